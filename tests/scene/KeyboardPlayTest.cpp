#include "engine/ui/KeyboardNavigator.h"
#include "engine/ui/Keys.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/UpgradeSlot.h"
#include "presentation/OptionsMenu.h"
#include "presentation/UIScreen.h"
#include "presentation/UIManager.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"

#include <algorithm>

namespace lk {
namespace {

// A player with a keyboard and no pointer: they see the ring and press Tab until it is where
// they want, then Enter.
class KeyboardPlay : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        if (HasFatalFailure()) return;
        nav = d.Ctx().Instance<KeyboardNavigator>();
        ASSERT_NE(nav, nullptr);
    }
    // Tabs until the ring is on `target`; false when a whole round never reached it.
    bool TabTo(Node* target, int mods = 0) {
        for (int i = 0; i < 80; ++i) {
            if (nav->RingShown() && nav->Focused() == target) return true;
            d.PressKey(keys::Tab, mods);
        }
        return false;
    }
    std::string FocusName() const { return nav->Focused() ? nav->Focused()->name : "<none>"; }
    KeyboardNavigator* nav = nullptr;
};

TEST_F(KeyboardPlay, OpenTheUpgradesBuyOneAndCloseWithKeysOnly) {
    auto* upgrades = UpgradeManager::Instance(d.Ctx());
    auto* cc = CurrencyController::Instance(d.Ctx());
    cc->AddCurrency(3000 - cc->CurrentGold(), CurrencyType::Gold);
    gm->highestReached = 5;  // the spawn level bought meets no new monster to celebrate
    EXPECT_FALSE(nav->RingShown()) << "no ring until a key is used";

    ASSERT_TRUE(TabTo(d.Find("Canvas/BottomBar/upgrades"))) << FocusName();
    {
        Node* ring = d.Find("KeyboardFocus");
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(ring->ActiveSelf()) << "the ring shows";
        const Vec2 at = d.Find("Canvas/BottomBar/upgrades")->WorldPosition();
        EXPECT_NEAR(ring->position.x, at.x, 0.5f);
        EXPECT_NEAR(ring->position.y, at.y, 0.5f);
    }
    SceneShot(d.Ctx(), "keyboard-focus-ring");
    d.PressKey(keys::Return);
    d.Advance(0.5f);
    ASSERT_FALSE(UIManager::Instance(d.Ctx())->IsScreenClear()) << "Enter opened the upgrades";

    // The card covers the board: the ring moved onto it, and Tab walks only what is on it now.
    auto onCard = [](Node* n) {
        for (Node* p = n; p; p = p->Parent())
            if (p->name == "Screens") return true;
        return false;
    };
    EXPECT_TRUE(nav->RingShown() && onCard(nav->Focused())) << FocusName();
    for (Node* n : nav->Reachable()) {
        bool onTop = false;
        for (Node* p = n; p && !onTop; p = p->Parent()) onTop = p->name == "Screens";
        EXPECT_TRUE(onTop) << n->name << " is under the open card";
    }
    UpgradeSlot* level = upgrades->levelUpgrade.slot;
    ASSERT_TRUE(TabTo(&level->button->GetNode())) << FocusName();
    const double price = upgrades->levelUpgrade.Price();
    d.PressKey(keys::Space);
    EXPECT_EQ(upgrades->levelUpgrade.currentLevel, 1) << "Space bought it";
    EXPECT_DOUBLE_EQ(cc->CurrentGold(), 3000 - price);

    d.PressKey(keys::Escape);
    d.Advance(0.5f);
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear())
        << "Esc closed it; open: " << UIManager::Instance(d.Ctx())->StackSize();
    for (UIScreen* s : ObjectFinder::FindAll<UIScreen>(d.Ctx()))
        if (s->IsOpen()) ADD_FAILURE() << s->GetNode().name << " is open";
    EXPECT_TRUE(nav->RingShown() && !onCard(nav->Focused())) << "back on the main screen: " << FocusName();
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

TEST_F(KeyboardPlay, ArrowsGoToTheNeighbourAndShiftTabGoesBack) {
    Node* power = d.Find("Canvas/BottomBar/upgrades");
    Node* boost = d.Find("Canvas/BottomBar/boosts");
    ASSERT_TRUE(power && boost);
    ASSERT_TRUE(TabTo(power));
    d.PressKey(keys::Right);
    EXPECT_EQ(nav->Focused(), boost) << FocusName();
    d.PressKey(keys::Left);
    EXPECT_EQ(nav->Focused(), power) << FocusName();
    d.PressKey(keys::Tab);
    EXPECT_EQ(nav->Focused(), boost) << "the next in reading order is the one to the right";
    d.PressKey(keys::Tab, keymods::Shift);
    EXPECT_EQ(nav->Focused(), power);
    d.PressKey(keys::Up);
    EXPECT_NE(nav->Focused(), power) << "up leaves the bottom bar";
    // A press of the pointer puts the keys away.
    d.ClickAt({540, 20});
    EXPECT_FALSE(nav->RingShown());
}

TEST_F(KeyboardPlay, TheOptionsAndSettingsCardsPlayFromTheKeyboard) {
    ASSERT_TRUE(TabTo(d.Find("Canvas/TopBar/OptionsButton"))) << FocusName();
    d.PressKey(keys::Return);
    d.Advance(0.5f);
    auto* menu = OptionsMenu::Instance(d.Ctx());
    ASSERT_TRUE(menu->IsOpen());
    ASSERT_TRUE(TabTo(d.Find("Canvas/Screens/Options/Card/SettingsButton"))) << FocusName();
    d.PressKey(keys::Return);
    d.Advance(0.5f);
    ASSERT_TRUE(TabTo(d.Find("Canvas/Screens/Settings/Card/Body/Notation/Cycle"))) << FocusName();
    d.PressKey(keys::Return);
    EXPECT_EQ(CurrencyController::FormatToString(1.5e36), "1.5e36");
    d.PressKey(keys::Escape);
    d.Advance(0.5f);
    EXPECT_TRUE(menu->IsOpen()) << "Esc closes the topmost card only";
    d.PressKey(keys::Escape);
    d.Advance(0.5f);
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
}

}  // namespace
}  // namespace lk
