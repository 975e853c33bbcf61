#include "app/Recorder.h"
#include "app/Replay.h"
#include "engine/anim/Tween.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/KeyboardNavigator.h"
#include "engine/ui/Keys.h"
#include "engine/ui/Widgets.h"
#include "game/board/KeyboardCarry.h"
#include "game/board/MonsterAvatar.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/UpgradeSlot.h"
#include "game/tutorial/BasicTutorialManager.h"
#include "presentation/OptionsMenu.h"
#include "presentation/UIScreen.h"
#include "presentation/UIManager.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// The arrow key that goes most directly from the ring towards `target`, 0 when it is there.
int ArrowToward(KeyboardNavigator& nav, Node* target) {
    Node* at = nav.Focused();
    if (!at || !nav.RingShown()) return keys::Tab;
    if (at == target) return 0;
    const Vec2 d = nav.FocusBox(*target).Center() - nav.FocusBox(*at).Center();
    if (std::fabs(d.x) > std::fabs(d.y)) return d.x > 0 ? keys::Right : keys::Left;
    return d.y > 0 ? keys::Down : keys::Up;
}

// Walks the ring to `target` with the arrows, as a player looking at the screen would; false
// when it never got there.
bool ArrowTo(TestDriver& d, KeyboardNavigator& nav, Node* target) {
    for (int i = 0; i < 20; ++i) {
        const int key = ArrowToward(nav, target);
        if (key == 0) return true;
        d.PressKey(key);
    }
    return nav.Focused() == target;
}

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

// The board's tiles are in the keyboard's reach as a grid, joined to the fight above and the
// bar of buttons below; a carried monster goes from tile to tile only.
TEST_F(KeyboardPlay, ArrowsWalkTheBoardAsAGridAndLeaveItForTheButtonsAround) {
    struct Case {
        const char* from;
        int key;
        const char* to;  // a path, or a folder the focus must land in
    };
    const Case cases[] = {
        {"Canvas/Board/MergeSlot0", keys::Right, "Canvas/Board/MergeSlot1"},
        {"Canvas/Board/MergeSlot1", keys::Left, "Canvas/Board/MergeSlot0"},
        {"Canvas/Board/MergeSlot1", keys::Down, "Canvas/Board/MergeSlot5"},
        {"Canvas/Board/MergeSlot9", keys::Up, "Canvas/Board/MergeSlot5"},
        {"Canvas/Board/MergeSlot0", keys::Up, "Canvas/AttackSlots/AttackSlot0"},
        {"Canvas/Board/MergeSlot3", keys::Up, "Canvas/AttackSlots/AttackSlot2"},
        {"Canvas/AttackSlots/AttackSlot1", keys::Down, "Canvas/Board/MergeSlot1"},
        {"Canvas/Board/MergeSlot8", keys::Down, "Canvas/BottomBar"},
        {"Canvas/Board/MergeSlot11", keys::Down, "Canvas/BottomBar"},
        {"Canvas/BottomBar/upgrades", keys::Up, "Canvas/Board"},
    };
    auto within = [](Node* n, Node* folder) {
        for (Node* p = n; p; p = p->Parent())
            if (p == folder) return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        d.PressKey(keys::Tab);
        nav->Focus(d.Find(c.from));
        d.PressKey(c.key);
        Node* to = d.Find(c.to);
        ASSERT_NE(to, nullptr);
        EXPECT_TRUE(nav->Focused() == to ||
                    (to->name.find("Slot") == std::string::npos && within(nav->Focused(), to)))
            << FocusName();
    }
    // Held, a monster stays on the board: down from the bottom row there is no tile.
    Board({-1, -1, -1, -1, -1, -1, -1, -1, 2});
    d.PressKey(keys::Tab);
    nav->Focus(&gm->mergeSlots[8]->GetNode());
    d.PressKey(keys::Return);
    ASSERT_EQ(KeyboardCarry::Instance(d.Ctx())->Held(), gm->mergeSlots[8]);
    d.PressKey(keys::Down);
    EXPECT_EQ(nav->Focused(), &gm->mergeSlots[8]->GetNode()) << FocusName();
    d.PressKey(keys::Up);
    EXPECT_EQ(nav->Focused(), &gm->mergeSlots[4]->GetNode()) << FocusName();
    d.PressKey(keys::Escape);
}

// The same board in two games: one played with a finger's drags, one from the keyboard.
class CarryAgainstDrag : public KeyboardPlay {
  protected:
    void SetUp() override {
        KeyboardPlay::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(BootGame(dragGame.Ctx(), LAIRKEEP_CONTENT_DIR, Options(), error)) << error;
        dragGame.Step(2);
        for (TestDriver* g : {&d, &dragGame}) {
            GameManager* m = GameManager::Instance(g->Ctx());
            m->maxSpawnTime = 1e9f;  // nothing lands on the board but what a case puts there
            m->spawnTime = 0;
            m->highestReached = m->MaxIndex();  // no celebration cards over the board
        }
    }
    // Empties both boards and lays the same monsters on them (slots in AllSlots order).
    void Lay(const std::vector<std::pair<int, int>>& monsters, bool knockOutFighter) {
        for (TestDriver* g : {&d, &dragGame}) {
            GameManager* m = GameManager::Instance(g->Ctx());
            for (MergeSlot* s : m->AllSlots()) s->SetupEmpty(true);
            for (auto [slot, level] : monsters)
                m->AddMonsterToSlot(m->AllSlots()[static_cast<size_t>(slot)],
                                    level < 0 ? m->MaxIndex() : level);
            g->Step(1);
            if (knockOutFighter) m->DamageMonster(m->attackSlots[0]->AvatarIndex(), 1e15);
            g->Advance(0.5f);  // the last case's sounds are out of the window that keeps repeats quiet
        }
    }
    // A finger's drag from one tile to another, through the threshold and over the tiles between.
    static void DragBetween(TestDriver& g, Node* from, Node* to) {
        const Vec2 a = from->WorldPosition(), b = to->WorldPosition();
        g.PressAt(a);
        g.MoveTo(a + Vec2{0, -40});
        for (int i = 1; i <= 8; ++i) g.MoveTo(Vec2::Lerp(a + Vec2{0, -40}, b, i / 8.0f));
        g.ReleaseAt(b);
    }
    TestDriver dragGame{21};
};

TEST_F(CarryAgainstDrag, EnterLetsGoWhereADragWouldAndTheBoardsRulesDecide) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> monsters;  // (slot, level); attack tiles are 0-2, -1 the last level
        int from, to;
        bool knockOutFighter;
        int fromAfter, toAfter;  // levels after, -1 empty, -2 the last
        const char* advice;      // what the caption promises over the tile
    };
    const Case cases[] = {
        {"twins merge", {{3, 2}, {4, 2}}, 3, 4, false, -1, 3, "Enter: merge"},
        {"onto an empty tile it moves", {{3, 2}}, 3, 4, false, -1, 2, "Enter: move here"},
        {"onto another monster they swap", {{3, 2}, {4, 3}}, 3, 4, false, 3, 2, "Enter: swap them"},
        {"onto an attack tile it goes to fight", {{3, 2}}, 3, 0, false, -1, 2, "Enter: send it to fight"},
        {"from the fight back to the board", {{0, 4}}, 0, 7, false, -1, 4, "Enter: move here"},
        {"two of the last monster fuse into one",
         {{3, -1}, {4, -1}},
         3,
         4,
         false,
         -1,
         -2,
         "Enter: fuse them for gold"},
        {"let go over its own tile it stays", {{3, 2}, {4, 2}}, 3, 3, false, 2, 2, "Arrows: choose a tile"},
        {"a fallen fighter is not swapped with",
         {{3, 2}, {0, 7}},
         3,
         0,
         true,
         2,
         7,
         "Knocked out: it stays put"},
    };
    auto level = [](GameManager* m, int slot) {
        MergeSlot* s = m->AllSlots()[static_cast<size_t>(slot)];
        if (!s->IsActive()) return -1;
        return s->ItemIndex() == m->MaxIndex() ? -2 : s->ItemIndex();
    };
    GameManager* dm = GameManager::Instance(dragGame.Ctx());
    auto* carry = KeyboardCarry::Instance(d.Ctx());
    ASSERT_NE(carry, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(c.monsters, c.knockOutFighter);
        const int merges = GameManager::Shared(d.Ctx()).merges;
        const int heard[2][2] = {{d.Audio().CountOf("Merge"), d.Audio().CountOf("Swap")},
                                 {dragGame.Audio().CountOf("Merge"), dragGame.Audio().CountOf("Swap")}};

        DragBetween(dragGame, &dm->AllSlots()[static_cast<size_t>(c.from)]->GetNode(),
                    &dm->AllSlots()[static_cast<size_t>(c.to)]->GetNode());

        MergeSlot* from = gm->AllSlots()[static_cast<size_t>(c.from)];
        MergeSlot* to = gm->AllSlots()[static_cast<size_t>(c.to)];
        d.PressKey(keys::Tab);
        ASSERT_TRUE(ArrowTo(d, *nav, &from->GetNode())) << FocusName();
        EXPECT_EQ(nav->CaptionShown(), "Enter: pick it up");
        d.PressKey(keys::Return);
        ASSERT_EQ(carry->Held(), from);
        EXPECT_TRUE(from->IsDragging()) << "picked up as a drag begins";
        EXPECT_TRUE(nav->Held());
        ASSERT_TRUE(ArrowTo(d, *nav, &to->GetNode())) << FocusName();
        EXPECT_EQ(carry->Over(), to);
        EXPECT_EQ(nav->CaptionShown(), std::string(c.advice) + "\nEsc: put it back");
        d.PressKey(keys::Space);
        d.Step(5);
        dragGame.Step(5);

        EXPECT_EQ(level(gm, c.from), c.fromAfter);
        EXPECT_EQ(level(gm, c.to), c.toAfter);
        for (size_t i = 0; i < gm->AllSlots().size(); ++i) {
            EXPECT_EQ(level(gm, static_cast<int>(i)), level(dm, static_cast<int>(i))) << "slot " << i;
            EXPECT_EQ(gm->AllSlots()[i]->State(), dm->AllSlots()[i]->State()) << "slot " << i;
        }
        EXPECT_EQ(GameManager::Shared(d.Ctx()).merges - merges,
                  GameManager::Shared(dragGame.Ctx()).merges - (merges));
        EXPECT_EQ(GameManager::Shared(d.Ctx()).fusions, GameManager::Shared(dragGame.Ctx()).fusions);
        EXPECT_EQ(d.Audio().CountOf("Merge") - heard[0][0], dragGame.Audio().CountOf("Merge") - heard[1][0]);
        EXPECT_EQ(d.Audio().CountOf("Swap") - heard[0][1], dragGame.Audio().CountOf("Swap") - heard[1][1]);
        // Let go: nothing is held, and the keys are the navigator's again.
        EXPECT_EQ(carry->Held(), nullptr);
        EXPECT_FALSE(from->IsDragging());
        EXPECT_FALSE(nav->Held());
        EXPECT_FALSE(d.Ctx().Input().HasFocus());
        EXPECT_EQ(nav->Focused(), &to->GetNode()) << "the ring stays where it was let go";
    }
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
    EXPECT_EQ(dragGame.Ctx().log.ErrorCount(), 0);
}

// Whatever ends a carry but Enter, the monster goes home and nothing else happens.
TEST_F(KeyboardPlay, EscAPointerPressOrACardPutsACarriedMonsterBack) {
    struct Case {
        const char* name;
        std::function<void()> interrupt;
    };
    auto* carry = KeyboardCarry::Instance(d.Ctx());
    auto* ui = UIManager::Instance(d.Ctx());
    const Case cases[] = {
        {"Esc", [&] { d.PressKey(keys::Escape); }},
        {"a press of the pointer",
         [&] {
             d.ClickAt({540, 20});
         }},
        {"a card opening over the board", [&] { UpgradeManager::Instance(d.Ctx())->upgradeScreen->Open(); }},
    };
    gm->maxSpawnTime = 1e9f;
    // A carried monster takes the keys, not typed text: a phone's keyboard stays down.
    int textWanted = 0;
    d.Ctx().Input().onTextInputWanted = [&](bool on) { textWanted += on; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board({2, 2});
        const int merges = GameManager::Shared(d.Ctx()).merges;
        MergeSlot* from = gm->mergeSlots[0];
        d.PressKey(keys::Tab);
        ASSERT_TRUE(ArrowTo(d, *nav, &from->GetNode())) << FocusName();
        d.PressKey(keys::Return);
        ASSERT_EQ(carry->Held(), from);
        d.PressKey(keys::Right);
        ASSERT_EQ(carry->Over(), gm->mergeSlots[1]);
        EXPECT_EQ(nav->CaptionShown(), "Enter: merge\nEsc: put it back");
        // Held up over its twin, which lights as under a finger.
        EXPECT_LT(from->avatarHolder->WorldPosition().y, gm->mergeSlots[1]->AnchorWorldPos().y - 30);
        EXPECT_NEAR(from->avatarHolder->WorldPosition().x, gm->mergeSlots[1]->AnchorWorldPos().x, 1);
        EXPECT_TRUE(gm->mergeSlots[1]->dragHighlight->GetNode().ActiveSelf());

        c.interrupt();
        d.Advance(1);
        EXPECT_EQ(carry->Held(), nullptr);
        EXPECT_FALSE(from->IsDragging());
        EXPECT_EQ(GameManager::Shared(d.Ctx()).merges, merges) << "no merge";
        EXPECT_EQ(from->ItemIndex(), 2);
        EXPECT_EQ(gm->mergeSlots[1]->ItemIndex(), 2);
        EXPECT_EQ(from->avatarHolder->Parent(), &from->GetNode()) << "home on its tile";
        EXPECT_LT(Vec2::Distance(from->avatarHolder->position, from->avatarHome), 2);
        EXPECT_FALSE(gm->mergeSlots[1]->dragHighlight->GetNode().ActiveSelf());
        EXPECT_FALSE(d.Ctx().Input().HasFocus());
        EXPECT_FALSE(nav->Held());
        // Esc while carrying is not the back key: the game did not go to the background.
        EXPECT_EQ(d.Device().sentToBackground, 0);
        while (!ui->IsScreenClear()) {
            d.PressKey(keys::Escape);
            d.Advance(0.5f);
        }
    }
    EXPECT_EQ(textWanted, 0);
}

// What a finger taps on a tile, Enter taps too: a fallen fighter cannot be carried, and Enter
// offers to wake it; a present on a tile opens.
TEST_F(KeyboardPlay, EnterTapsWhatCannotBeCarried) {
    struct Case {
        const char* name;
        std::function<MergeSlot*()> lay;
        const char* caption;
        TileState after;
    };
    const Case cases[] = {
        {"a fallen fighter",
         [&] {
             gm->AddMonsterToSlot(gm->attackSlots[0], 7);
             d.Step(1);
             gm->DamageMonster(gm->attackSlots[0]->AvatarIndex(), 1e15);
             d.Step(2);
             EXPECT_TRUE(gm->attackSlots[0]->CurrentAvatar()->IsDead());
             return gm->attackSlots[0];
         },
         "Enter: revive it", TileState::Active},
        {"a present",
         [&] {
             gm->mergeSlots[5]->SetupGift();
             d.Advance(0.5f);
             return gm->mergeSlots[5];
         },
         "Enter: open the present", TileState::Empty},
    };
    auto* ui = UIManager::Instance(d.Ctx());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board({});
        MergeSlot* slot = c.lay();
        d.PressKey(keys::Tab);
        ASSERT_TRUE(ArrowTo(d, *nav, &slot->GetNode())) << FocusName();
        EXPECT_EQ(nav->CaptionShown(), c.caption);
        d.PressKey(keys::Return);
        d.Advance(0.5f);
        EXPECT_EQ(KeyboardCarry::Instance(d.Ctx())->Held(), nullptr);
        EXPECT_FALSE(sink->Contains("Cannot move unconscious monster"));
        EXPECT_FALSE(ui->IsScreenClear()) << "its card is open";
        EXPECT_EQ(slot->State(), c.after);
        for (int i = 0; i < 5 && !ui->IsScreenClear(); ++i) {
            d.PressKey(keys::Escape);
            d.Advance(0.5f);
        }
    }
}

TEST_F(KeyboardPlay, AHeldMonsterLooksLifted) {
    Board({3, 3, 1, -1, 5});
    gm->maxSpawnTime = 1e9f;
    d.PressKey(keys::Tab);
    ASSERT_TRUE(ArrowTo(d, *nav, &gm->mergeSlots[0]->GetNode()));
    d.Step(20);
    SceneShot(d.Ctx(), "keyboard-ring-on-monster");
    d.PressKey(keys::Return);
    d.PressKey(keys::Right);
    d.Step(20);
    EXPECT_TRUE(d.Find("KeyboardFocus")->ActiveSelf());
    EXPECT_TRUE(nav->Held());
    EXPECT_EQ(nav->ring->outlineColor, nav->heldColour) << "the ring changes colour while holding";
    SceneShot(d.Ctx(), "keyboard-held-monster");
    // It bobs while held, and holds still with reduced motion.
    auto travel = [&] {
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 60; ++i) {
            d.Step(1);
            const float y = gm->mergeSlots[0]->avatarHolder->WorldPosition().y;
            low = std::min(low, y), high = std::max(high, y);
        }
        return high - low;
    };
    EXPECT_GT(travel(), 4);
    d.Ctx().Tweens().reducedMotion = true;
    EXPECT_LT(travel(), 0.01f);
}

// A new player with a keyboard and no pointer: the tutorial, then the game.
class NewKeyboardPlayer : public KeyboardPlay {
  protected:
    GameSceneOptions Options() const override {
        GameSceneOptions o;
        o.tutorial = true;
        return o;
    }
    // Picks up the monster on one tile and lets it go on another, with arrows and Enter only.
    void CarryByKeys(MergeSlot* from, MergeSlot* to) {
        if (!nav->RingShown()) d.PressKey(keys::Tab);
        ASSERT_TRUE(ArrowTo(d, *nav, &from->GetNode())) << FocusName();
        d.PressKey(keys::Return);
        ASSERT_EQ(KeyboardCarry::Instance(d.Ctx())->Held(), from) << "picked up";
        ASSERT_TRUE(ArrowTo(d, *nav, &to->GetNode())) << FocusName();
        d.PressKey(keys::Return);
    }
    // Two monsters of one level on the board's merge tiles; false when there are none.
    bool Twins(MergeSlot*& a, MergeSlot*& b) {
        for (MergeSlot* x : gm->mergeSlots)
            for (MergeSlot* y : gm->mergeSlots)
                if (x != y && x->IsActive() && y->IsActive() && x->ItemIndex() == y->ItemIndex() &&
                    x->ItemIndex() < gm->MaxIndex()) {
                    a = x, b = y;
                    return true;
                }
        return false;
    }
};

TEST_F(NewKeyboardPlayer, PlaysTheTutorialMergesFightsAndBuysWithKeysOnly) {
    auto* tut = BasicTutorialManager::Instance(d.Ctx());
    ASSERT_TRUE(tut && tut->Running());
    d.Advance(1);
    // Stage 0: the hand shows the first merge; the keys make it, and the ring's caption says how.
    d.PressKey(keys::Tab);
    ASSERT_TRUE(ArrowTo(d, *nav, &gm->mergeSlots[0]->GetNode())) << FocusName();
    d.Step(20);
    EXPECT_EQ(nav->CaptionShown(), "Enter: pick it up");
    SceneShot(d.Ctx(), "keyboard-tutorial");
    CarryByKeys(gm->mergeSlots[0], gm->mergeSlots[1]);
    EXPECT_TRUE(sink->Contains("Completing stage 0"));
    EXPECT_EQ(gm->highestReached, 1);
    // Stage 1: the new monster's card; the ring goes onto it.
    d.Advance(1.5f);
    Node* awesome = d.Find("Canvas/Screens/NewMonster/Screen/Awesome");
    ASSERT_TRUE(awesome && awesome->ActiveInHierarchy());
    ASSERT_TRUE(TabTo(awesome)) << FocusName();
    d.PressKey(keys::Return);
    EXPECT_TRUE(sink->Contains("Completing stage 1"));
    // Stage 2: a monster to the first attack tile, where the board's hand points.
    d.Advance(1);
    ASSERT_EQ(tut->currentStage, 2);
    MergeSlot* fighter = gm->GetActiveSlot();
    ASSERT_NE(fighter, nullptr);
    // An empty merge tile is not what is asked: held there and let go, nothing moves.
    CarryByKeys(fighter, gm->mergeSlots[7]);
    EXPECT_TRUE(fighter->IsActive());
    EXPECT_EQ(tut->currentStage, 2);
    CarryByKeys(fighter, gm->attackSlots[0]);
    EXPECT_TRUE(gm->attackSlots[0]->IsActive());
    EXPECT_TRUE(tut->TutorialCompleted());
    EXPECT_FALSE(gm->spawnPaused);

    // A second merge, of two monsters that came on their own.
    MergeSlot *a = nullptr, *b = nullptr;
    for (int i = 0; i < 60 && !Twins(a, b); ++i) d.Advance(1);
    ASSERT_TRUE(Twins(a, b)) << "spawns bring a pair";
    const int merges = GameManager::Shared(d.Ctx()).merges;
    CarryByKeys(a, b);
    EXPECT_EQ(GameManager::Shared(d.Ctx()).merges, merges + 1);
    EXPECT_EQ(GameManager::Shared(d.Ctx()).merges, 2);
    // Close whatever card the merge brought (a new monster).
    for (int i = 0; i < 5 && !UIManager::Instance(d.Ctx())->IsScreenClear(); ++i) {
        d.Advance(1.5f);
        d.PressKey(keys::Escape);
    }
    d.Advance(1);
    // The new monster joins the fight on the second tile.
    CarryByKeys(b, gm->attackSlots[1]);
    EXPECT_TRUE(gm->attackSlots[1]->IsActive());
    EXPECT_FALSE(b->IsActive());

    // The fighters earn the gold for the first upgrade; the keys buy it.
    auto* upgrades = UpgradeManager::Instance(d.Ctx());
    auto* cc = CurrencyController::Instance(d.Ctx());
    const double price = upgrades->levelUpgrade.Price();
    for (int i = 0; i < 900 && cc->CurrentGold() < price; ++i) d.Advance(1);
    ASSERT_GE(cc->CurrentGold(), price) << "the fight pays";
    for (int i = 0; i < 5 && !UIManager::Instance(d.Ctx())->IsScreenClear(); ++i) {
        d.PressKey(keys::Escape);
        d.Advance(1);
    }
    ASSERT_TRUE(TabTo(d.Find("Canvas/BottomBar/upgrades"))) << FocusName();
    d.PressKey(keys::Return);
    d.Advance(0.5f);
    ASSERT_TRUE(TabTo(&upgrades->levelUpgrade.slot->button->GetNode())) << FocusName();
    d.PressKey(keys::Return);
    EXPECT_EQ(upgrades->levelUpgrade.currentLevel, 1);
    d.PressKey(keys::Escape);
    d.Advance(0.5f);
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
    EXPECT_EQ(sink->Count(LogLevel::Error), 0u);
}

// Keys reach the game as input events like a pointer's, so a recording keeps them and its
// replay plays a game carried by keys to the same board, frame for frame.
TEST(KeyboardRecording, AGamePlayedByKeysReplaysToTheSameState) {
    auto boot = [](TestDriver& g) {
        std::string error;
        ASSERT_TRUE(BootGame(g.Ctx(), LAIRKEEP_CONTENT_DIR, PastTutorial(), error)) << error;
        g.Step(2);
    };
    TestDriver played{21}, replayed{21};
    ASSERT_NO_FATAL_FAILURE(boot(played));
    ASSERT_NO_FATAL_FAILURE(boot(replayed));
    GameManager* gm = GameManager::Instance(played.Ctx());
    KeyboardNavigator* nav = played.Ctx().Instance<KeyboardNavigator>();
    ASSERT_TRUE(gm->mergeSlots[0]->IsActive() && gm->mergeSlots[1]->IsActive());
    ASSERT_EQ(gm->mergeSlots[0]->ItemIndex(), gm->mergeSlots[1]->ItemIndex());

    Recording recording;
    {
        FrameClock clock(played.Clock());
        Recording header;
        header.seed = 21;
        Recorder recorder(played.Ctx(), clock, header);
        played.PressKey(keys::Tab);
        ASSERT_TRUE(ArrowTo(played, *nav, &gm->mergeSlots[2]->GetNode()));
        played.PressKey(keys::Return);
        played.PressKey(keys::Escape);  // put back: the back key, taken by the carry
        ASSERT_TRUE(ArrowTo(played, *nav, &gm->mergeSlots[0]->GetNode()));
        played.PressKey(keys::Space);
        ASSERT_TRUE(ArrowTo(played, *nav, &gm->mergeSlots[1]->GetNode()));
        played.PressKey(keys::Return);
        played.Advance(3);
        ASSERT_EQ(GameManager::Shared(played.Ctx()).merges, 1) << "the keys merged";
        recording = recorder.Take(played.Ctx().time.frameCount, "");
    }
    // Through the file's text and back.
    Recording read;
    std::string why;
    ASSERT_TRUE(ReadRecording(WriteRecording(recording), read, why)) << why;
    int keyEvents = 0, backEvents = 0;
    for (const RecordedEvent& e : read.events) {
        keyEvents += e.kind == RecordedEvent::Kind::Input && e.raw.kind == InputSystem::RawKind::Key;
        backEvents += e.kind == RecordedEvent::Kind::Input && e.raw.kind == InputSystem::RawKind::Back;
    }
    EXPECT_GE(keyEvents, 5);
    EXPECT_EQ(backEvents, 1);

    ReplayFeed feed(replayed.Ctx(), read);
    while (replayed.Ctx().time.frameCount < read.frames) {
        feed.BeforeFrame();
        replayed.Step(1);
    }
    EXPECT_EQ(feed.FirstDifference(), -1);
    EXPECT_GT(feed.ChecksCompared(), 0);
    EXPECT_EQ(GameManager::Shared(replayed.Ctx()).merges, 1);
    EXPECT_EQ(GameStateCheck(replayed.Ctx()), GameStateCheck(played.Ctx()));
    EXPECT_EQ(GameStateFigures(replayed.Ctx()), GameStateFigures(played.Ctx()));
}

}  // namespace
}  // namespace lk
