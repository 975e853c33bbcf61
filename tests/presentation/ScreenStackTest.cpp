/*
 * Checks the stack of open screens that the UI manager keeps and how the back button works through
 * it. Opening a screen puts it on top, back closes the top one, and with nothing left back sends
 * the app to the background. Closing takes a screen off the stack at once, while its node stays
 * active until the closing transition has played. The tests also cover what can get in the way,
 * such as locks, block flags and screens that refuse, and what follows the stack: the backdrop,
 * hidden objects, camera mask and sounds.
 */
#include "engine/headless/TestDriver.h"
#include "engine/ui/Widgets.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

class Screens : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx.log.AddSink(sink);
        manager = ctx.GetScene().CreateNode("UI")->AddComponent<UIManager>();
        Node* backdrop = ctx.GetScene().CreateNode("Backdrop");
        manager->panelBacking = backdrop->AddComponent<Image>();
        // Starts fully transparent, so any opacity seen later comes from the manager's fade.
        manager->panelBacking->color = colors::Black.WithAlpha(0);
        a = MakeScreen("A");
        b = MakeScreen("B");
    }
    UIScreen* MakeScreen(const std::string& name) {
        Node* n = ctx.GetScene().CreateNode(name);
        auto* s = n->AddComponent<UIScreen>();
        // Each screen starts out hidden, and Open has to bring its node up.
        n->SetActive(false);
        return s;
    }
    TestDriver d{2};
    GameContext& ctx = d.Ctx();
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    UIManager* manager = nullptr;
    UIScreen* a = nullptr;
    UIScreen* b = nullptr;
};

TEST_F(Screens, BackClosesInReverseOrderThenLeavesTheApp) {
    a->Open();
    b->Open();
    EXPECT_FALSE(manager->IsScreenClear());
    d.Back();
    EXPECT_FALSE(b->IsOpen());
    EXPECT_TRUE(a->IsOpen());
    d.Back();
    EXPECT_FALSE(a->IsOpen());
    EXPECT_TRUE(manager->IsScreenClear());
    EXPECT_EQ(d.Device().sentToBackground, 0);
    // The stack is empty, so this press no longer closes a screen but leaves the app.
    d.Back();
    EXPECT_EQ(d.Device().sentToBackground, 1);
    EXPECT_TRUE(sink->Contains("ClosingApp"));
}

TEST_F(Screens, ClosedScreenDeactivatesOnceItsTransitionIsOut) {
    a->Open();
    d.Step(20);
    EXPECT_FLOAT_EQ(a->GetNode().GetComponent<Group>()->alpha, 1);
    a->Close();
    int frames = 0;
    // The limit of 120 frames keeps a transition that never ends from hanging the run; the node
    // check after the loop would then fail.
    while (a->Transitioning() && frames < 120) {
        EXPECT_TRUE(a->GetNode().ActiveSelf());
        d.Step(1);
        ++frames;
    }
    // Shows that the closing was really played over several frames and not cut short.
    EXPECT_GT(frames, 5);
    EXPECT_FALSE(a->GetNode().ActiveSelf());
    a->Open();
    a->Close();
    a->Open();  // reopened while going out: stays up
    // Long enough for the closing that was begun to have run out. If reopening did not cancel it,
    // the node would be switched off by now.
    d.Advance(0.5f);
    EXPECT_TRUE(a->GetNode().ActiveSelf());
    EXPECT_FLOAT_EQ(a->GetNode().GetComponent<Group>()->alpha, 1);
}

TEST_F(Screens, RemovingFromTheMiddleKeepsTheOrder) {
    UIScreen* c = MakeScreen("C");
    a->Open();
    b->Open();
    c->Open();
    // B leaves the stack from between A and C. Back must then close C, still on top, and leave A
    // alone.
    manager->RemoveFromStack(b->ScreenID());
    EXPECT_EQ(manager->StackSize(), 2u);
    EXPECT_FALSE(manager->StackContains(b->ScreenID()));
    d.Back();
    EXPECT_FALSE(c->IsOpen());
    EXPECT_TRUE(a->IsOpen());
}

TEST_F(Screens, LockedScreensDoNotOpen) {
    manager->OnTutorialStart();
    a->Open();
    EXPECT_FALSE(a->IsOpen());
    manager->OnTutorialComplete();
    a->Open();
    EXPECT_TRUE(a->IsOpen());
}

TEST_F(Screens, BlockFlagsAndRefusingScreens) {
    manager->SetBlockClose(true);
    // The flag alone makes the screen count as not clear, although nothing is open. Back then does
    // nothing, so the app does not go to the background either.
    EXPECT_FALSE(manager->IsScreenClear());
    d.Back();
    EXPECT_EQ(d.Device().sentToBackground, 0);
    manager->SetBlockClose(false);
    a->canBeForcedClosed = false;
    a->Open();
    d.Back();
    EXPECT_TRUE(a->IsOpen());  // refuses and absorbs the press
    manager->SetBlockBack(true);
    // The screen would now agree to close, so only the block on back can be keeping it open.
    a->canBeForcedClosed = true;
    d.Back();
    EXPECT_TRUE(a->IsOpen());  // back ignored entirely
}

TEST_F(Screens, GenericEntryClosesThroughItsAction) {
    int closed = 0;
    const int id = 999;
    // The manager runs the action and leaves the removal to it. The id given to the wrapper must
    // therefore be the one the action removes, or the entry stays on the stack.
    manager->AddToStack(std::make_unique<UIGenericWrapper>(
        [&] {
            ++closed;
            manager->RemoveFromStack(id);
        },
        id));
    d.Back();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(manager->IsScreenClear());
}

TEST_F(Screens, ClearedEventBackdropAndHiddenObjects) {
    Node* hud = ctx.GetScene().CreateNode("HudBit");
    manager->hideObjects.push_back(hud);
    int cleared = 0;
    UIManager::Shared(ctx).OnUICleared.Subscribe([&] { ++cleared; });
    a->Open();
    EXPECT_FALSE(hud->ActiveSelf());
    d.Advance(0.2f);
    EXPECT_NEAR(manager->panelBacking->color.a, UIManager::kBackdropOpacity, 1e-3);
    a->Close();
    // The event comes with the closing itself, before any time has passed, and the hidden object
    // returns at the same moment.
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(hud->ActiveSelf());
    d.Advance(0.2f);
    EXPECT_NEAR(manager->panelBacking->color.a, 0, 1e-3);
    // With an override the backdrop ignores that many entries.
    manager->effectOverrideFlags = 1;
    a->Open();
    EXPECT_EQ(manager->cameraMask, manager->normalMask);
    b->Open();
    EXPECT_EQ(manager->cameraMask, manager->uiMask);
}

// Closing goes from the top down: B closes, then A at the bottom refuses and the loop ends there.
TEST_F(Screens, ForceCloseAllStopsAtARefusingScreen) {
    a->Open();
    b->Open();
    a->canBeForcedClosed = false;
    manager->ForceCloseAll();
    EXPECT_FALSE(b->IsOpen());
    EXPECT_TRUE(a->IsOpen());
}

TEST_F(Screens, ForceCloseAllGivesUpOnAnEntryThatNeverLeaves) {
    // The empty action never removes its entry, so the stack cannot shrink. The loop must give up
    // after a limited number of tries and log it, or this call would not return.
    manager->AddToStack(std::make_unique<UIGenericWrapper>([] {}, 5));
    manager->ForceCloseAll();
    EXPECT_TRUE(sink->Contains("Screen Iterator Overflow!", LogLevel::Error));
}

TEST_F(Screens, OpeningPlaysPopupAndClosingClick) {
    std::vector<std::string> sounds;
    // Takes the place of the context's sound output, so the keys can be recorded without an audio
    // manager.
    ctx.playSound = [&](const std::string& k, float) { sounds.push_back(k); };
    a->Open();
    a->Close();
    EXPECT_EQ(sounds, (std::vector<std::string>{"Popup", "Click"}));
}

}  // namespace
}  // namespace lk
