/*
 * Plays through the achievements screen as a player would, on a small scene filled from the
 * shipped content. Stats raised through StatTracker make a reward ready, a press on the row's
 * button claims it, and the tests follow the result into the gem balance, the top bar, the row,
 * the badge and the analytics events. Nodes are found by path, so the names given in SetUp() and
 * by the economy builder are part of what the tests rely on.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "game/economy/AchievementManager.h"
#include "game/economy/AchievementSlot.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyScene.h"
#include "game/economy/StatTracker.h"
#include "presentation/Palette.h"
#include "presentation/ScrollView.h"
#include "presentation/UIManager.h"
#include "presentation/UiKit.h"
#include "services/analytics/AnalyticsManager.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

// The economy on a small stand-in for the game scene: a top bar with the two counters, a bottom
// bar with the achievements button, the screens layer, and the shipped content.
class AchievementScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx.log.AddSink(sink);
        Scene& scene = ctx.GetScene();
        Node* managers = scene.CreateNode("Managers");
        managers->AddChild("UIManager")->AddComponent<UIManager>();
        Node* canvas = scene.CreateNode("Canvas");
        Node* top = canvas->AddChild("TopBar");
        ui::Counter(top, "Gold", {50, 32, 400, 96}, "coin", palette::Gold);
        ui::Counter(top, "Gems", {550, 32, 300, 96}, "gem", palette::Gem);
        Node* bottom = canvas->AddChild("BottomBar");
        ui::RoundButton(bottom, "achievements", {800, 1820}, 105, "trophy", palette::DuskLight, "Goals");
        Node* screens = canvas->AddChild("Screens");
        EconomyContent content;
        std::string error;
        // A fatal failure here ends SetUp(), and GoogleTest then skips the test body, so no test
        // runs on a half-built scene.
        ASSERT_TRUE(LoadEconomyContent(LAIRKEEP_CONTENT_DIR, content, error)) << error;
        BuildEconomy(ctx, content, managers, screens, bottom, top);
        d.Step(2);
    }
    Node* RowNode(const std::string& id) {
        return d.Find("Canvas/Screens/Achievements/Card/Body/List/Content/" + id);
    }
    // Gives null when the list's node is not found or has no ScrollView.
    ScrollView* List() {
        Node* n = d.Find("Canvas/Screens/Achievements/Card/Body/List");
        return n ? n->GetComponent<ScrollView>() : nullptr;
    }

    // Has to stay above ctx: members are initialised in declaration order, and ctx is bound to
    // what d.Ctx() returns.
    TestDriver d{17};
    GameContext& ctx = d.Ctx();
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
};

TEST_F(AchievementScreen, NewGameShowsItsBalancesOnTheCounters) {
    EXPECT_EQ(d.Find("Canvas/TopBar/Gold/Amount")->GetComponent<Text>()->text, "100");
    EXPECT_EQ(d.Find("Canvas/TopBar/Gems/Amount")->GetComponent<Text>()->text, "10");
    // The starting 100 plus 2400 makes 2500, shown shortened as 2.5k. No frame runs in between, so
    // the counter must update within the call.
    CurrencyController::Instance(ctx)->AddCurrency(2400, CurrencyType::Gold);
    EXPECT_EQ(d.Find("Canvas/TopBar/Gold/Amount")->GetComponent<Text>()->text, "2.5k");
}

TEST_F(AchievementScreen, ClaimingFromTheOpenedScreenPaysGemsAndAdvancesTheTier) {
    Node* badge = d.Find("Canvas/BottomBar/achievements/Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->ActiveSelf());
    // 30 merges are enough for the first tier, and the badge has to light up within this call,
    // before another frame.
    StatTracker::Instance(ctx)->IncrementStat("merges", 30);
    EXPECT_TRUE(badge->ActiveSelf());

    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    Node* screen = d.Find("Canvas/Screens/Achievements");
    ASSERT_TRUE(screen->ActiveSelf());
    EXPECT_FALSE(UIManager::Instance(ctx)->IsScreenClear());
    d.Advance(0.4f);  // the card has popped in

    Node* row = RowNode("merges");
    ASSERT_NE(row, nullptr);
    auto* slot = row->GetComponent<AchievementSlot>();
    EXPECT_EQ(slot->current->text, "Collect Reward");
    // A row out of view cannot be pressed, so the list is scrolled to it before the click.
    List()->EnsureVisible(row);
    d.Step(1);
    ASSERT_TRUE(d.Click(row->FindChild("Claim")));
    EXPECT_EQ(CurrencyController::Instance(ctx)->CurrentDiamonds(), 15);
    EXPECT_EQ(d.Find("Canvas/TopBar/Gems/Amount")->GetComponent<Text>()->text, "15");
    // The claim pays 5 gems on top of the starting 10 and moves the tier from 0 to 1. Progress
    // carries over rather than restarting, so the row now reads 30 of 250.
    EXPECT_EQ(AchievementManager::Instance(ctx)->Find("merges")->currentTier, 1);
    EXPECT_EQ(slot->description->text, "Merge 250 monsters");
    EXPECT_EQ(slot->current->text, "30/250");
    EXPECT_TRUE(slot->stars[0].active->ActiveSelf());
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_EQ(AnalyticsManager::Events(ctx).back(), "Achievement:merges:Level_1");

    // The spent button does nothing now.
    ASSERT_TRUE(d.Click(row->FindChild("Claim")));
    // With 30 of the 250 merges the next tier needs, a second press must leave the balance at 15.
    EXPECT_EQ(CurrencyController::Instance(ctx)->CurrentDiamonds(), 15);

    d.Back();
    // The screen node is inactive only after its closing animation, so time has to pass before the
    // checks.
    d.Advance(0.3f);
    EXPECT_FALSE(screen->ActiveSelf());
    EXPECT_TRUE(UIManager::Instance(ctx)->IsScreenClear());
    EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(AchievementScreen, TheListScrollsUnderTheFingerAndHidesWhatIsOutOfView) {
    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    d.Advance(0.4f);
    ScrollView* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->MaxOffset(), 0) << "the shipped achievements should not all fit at once";
    EXPECT_FLOAT_EQ(list->NormalizedPosition(), 1);

    // The last row starts out of view: neither drawn nor pressed.
    Node* last = list->content->Child(list->content->ChildCount() - 1);
    EXPECT_EQ(EffectiveAlpha(*last), 0);
    Vec2 listCentre = list->GetNode().WorldPosition();
    d.DragFromTo(listCentre + Vec2{0, 400}, listCentre + Vec2{0, -400}, 16);
    // The finger travels 800 pixels. This also needs shipped content with more than 700 to scroll,
    // a stricter demand than the check on MaxOffset() above.
    EXPECT_GT(list->Offset(), 700);
    // Lets the glide after the release die down, so that it cannot carry the list away from the
    // position set next.
    d.Advance(2);
    list->SetNormalizedPosition(0);
    d.Step(1);
    EXPECT_GT(EffectiveAlpha(*last), 0);
    EXPECT_FLOAT_EQ(list->Offset(), list->MaxOffset());

    // A row half scrolled out at the top: its cut-off claim button must not take the press.
    StatTracker::Instance(ctx)->IncrementStat("merges", 30);
    Node* first = list->content->Child(0);
    ASSERT_EQ(first->name, "merges");
    // Scrolls to an offset of 240, since the offset is (1 - position) * MaxOffset(). With a range
    // of 1200 the position would be 0.8, and 0.2 * 1200 = 240.
    list->SetNormalizedPosition(1 - 240 / list->MaxOffset());
    d.Step(1);
    EXPECT_GT(EffectiveAlpha(*first), 0);
    Node* claim = first->FindChild("Claim");
    auto hits = Raycast(ctx, claim->WorldPosition());
    ASSERT_FALSE(hits.empty());
    // The first hit is the one that receives the press, so a guard above the window has to lie
    // over the part of the row that is cut off.
    EXPECT_EQ(hits[0].node->name, "GuardTop");
    d.Click(claim);
    // The reward was ready, so a press that reached the button would have raised the balance from
    // 10 to 15.
    EXPECT_EQ(CurrencyController::Instance(ctx)->CurrentDiamonds(), 10);
}

}  // namespace
}  // namespace lk
