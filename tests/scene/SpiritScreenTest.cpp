// The spirit screen in the real game scene, by presses and drags: opening and closing it,
// equipping spirits by dragging their figures onto the slots, taking them out by a tap, and the
// detail popup's two ways up.
#include "BoardFixture.h"
#include "app/Bot.h"
#include "Shots.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/combat/CombatManager.h"
#include "game/economy/CurrencyController.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/ForestSpiritPopup.h"
#include "game/spirits/ForestSpiritScreen.h"
#include "game/spirits/SpiritAssignSlot.h"
#include "game/spirits/SpiritAvatar.h"
#include "game/spirits/SpiritSlot.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/ScrollView.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"

#include <algorithm>

namespace lk {
namespace {

// Drives the spirit screen of the booted game scene through presses and drags, then reads the
// results from the spirit manager, the widgets, the receivers' values and the played sounds. Tests
// that need spirits grant them with Collect, open the screen with OpenByButton, and reach rows and
// slots through Entry, Figure and Slot. SetUp finds two spirits by the receiver they drive, so a
// test can follow a drop on a slot through to the multiplier it changes. Movements take time, so
// the driver must be advanced before a position is compared.
class SpiritScreen : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        sm = ForestSpiritManager::Instance(d.Ctx());
        screen = ObjectFinder::FindFirst<ForestSpiritScreen>(d.Ctx());
        ASSERT_NE(sm, nullptr);
        ASSERT_NE(screen, nullptr);
        // Entry and Figure index allSlots by spirit number and Slot indexes assignSlots by 0 to 2,
        // none of them checking bounds, so both sizes are settled here first.
        ASSERT_EQ(screen->allSlots.size(), static_cast<size_t>(sm->TotalSpirits()));
        ASSERT_EQ(screen->assignSlots.size(), 3u);
        // The two spirits are looked up by what they drive rather than by a fixed number, so
        // reordering the content does not upset the tests.
        spiritMult = IndexOf("GameManager.SetSpiritMult");
        damage = IndexOf("CombatManager.SetDamageMult");
        ASSERT_GE(spiritMult, 0);
        ASSERT_GE(damage, 0);
    }
    // Returns the first spirit bound to the receiver, or -1 when none is, which SetUp turns into a
    // failure before the value can be used as an index.
    int IndexOf(const std::string& receiver) const {
        for (int i = 0; i < sm->TotalSpirits(); ++i)
            if (sm->GetSpirit(i)->receiver == receiver) return i;
        return -1;
    }
    // Puts a spirit into an exact state: collected, at the given level counted from 0, holding the
    // given cards. Collect(damage, 2, 0) leaves it at the third level with no cards.
    void Collect(int index, int level = 0, int cards = 1) {
        ForestSpirit* s = sm->GetSpirit(index);
        // Unlocks the spirit, and has to come before the two assignments: run after them it would
        // add its card to the count asked for, making 4 into 5.
        s->IncrementCards(1);
        s->currentLevel = level;
        s->currentCards = cards;
        s->SetIsNew(s->isNew);  // tells the screens
    }
    void OpenByButton() {
        ASSERT_TRUE(d.Click("Canvas/BottomBar/spirits"));
        // By the end of this wait the board and the screen rest at their final positions, which
        // the tests compare exactly.
        d.Advance(0.4f);
        ASSERT_TRUE(screen->open);
    }
    // A row of the list, scrolled into view first, as a player would.
    Node* Entry(int index) {
        Node* row = &screen->allSlots[static_cast<size_t>(index)]->GetNode();
        // Scroll, lay out again and run a frame, in this order, so that the press that follows
        // aims at the place the row has moved to.
        screen->scroll->EnsureVisible(row);
        screen->scroll->Rebuild();
        d.Step(1);
        return row;
    }
    // Where a player grabs an entry's figure: its medallion.
    Node* Figure(int index) {
        // Called for its scrolling; the row it returns is not needed. The anchor returned below
        // belongs to the entry, so it stays there even while the figure itself sits in a slot.
        Entry(index);
        return &screen->allSlots[static_cast<size_t>(index)]->unequippedAnchor->GetNode();
    }
    Node* Slot(int s) { return &screen->assignSlots[static_cast<size_t>(s)]->GetNode(); }
    // Looks through the sounds gathered since the list was last cleared, so a test clears the list
    // just before the action whose sound it wants to prove.
    bool Played(const std::string& key) {
        const auto& shots = d.Audio().shots;
        return std::any_of(shots.begin(), shots.end(), [&](const auto& s) { return s.clip == key; });
    }
    double Mult() const { return gm->spiritMult; }
    float Damage() { return CombatManager::Instance(d.Ctx())->damageMult; }
    // The multiplier a percentage becomes in the two receivers used here: 25 gives 1.25, and 0
    // gives the neutral 1.
    static double Stored(float p) { return 1 + p / 100.0; }

    ForestSpiritManager* sm = nullptr;
    ForestSpiritScreen* screen = nullptr;
    int spiritMult = -1, damage = -1;
};

TEST_F(SpiritScreen, OpensByItsButtonAndClosesByButtonAndBackKey) {
    Node* board = d.Find("Canvas/Board");
    ASSERT_NE(board, nullptr);
    d.Audio().shots.clear();
    OpenByButton();
    EXPECT_TRUE(Played("Click"));
    EXPECT_TRUE(Played("Transition"));
    // Board and screen move as a pair: the board is pushed aside by offsetPos while the screen
    // comes to rest at 0. Closing must bring the board back to exactly 0.
    EXPECT_FLOAT_EQ(board->position.x, -screen->offsetPos);
    EXPECT_FLOAT_EQ(screen->spiritScreen->position.x, 0);
    EXPECT_FLOAT_EQ(screen->spiritsGroup->alpha, 1);
    EXPECT_FALSE(UIManager::Instance(d.Ctx())->IsScreenClear());
    for (auto* s : screen->assignSlots) EXPECT_TRUE(s->isFocussed);
    // Nothing collected yet: the intro shows.
    EXPECT_TRUE(screen->introPanel->ActiveInHierarchy());

    ASSERT_TRUE(d.Click(d.Find("Canvas/SpiritScreen/Panel/Buttons/Close")));
    d.Advance(0.4f);
    EXPECT_FALSE(screen->open);
    EXPECT_FLOAT_EQ(board->position.x, 0);
    EXPECT_FALSE(screen->spiritScreen->ActiveSelf());
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
    for (auto* s : screen->assignSlots) EXPECT_FALSE(s->isFocussed);

    // Opened a second time to try the back key, which also shows that the first close left the
    // screen able to open again.
    OpenByButton();
    d.Back();
    d.Advance(0.4f);
    EXPECT_FALSE(screen->open);
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
    EXPECT_FLOAT_EQ(board->position.x, 0);
}

TEST_F(SpiritScreen, EntriesShowOnlyCollectedSpiritsWithTheirProgress) {
    Collect(spiritMult, 0, 1);
    Collect(damage, sm->GetSpirit(damage)->MaxLevel(), 3);
    OpenByButton();
    EXPECT_FALSE(screen->introPanel->ActiveSelf());
    int shown = 0;
    // ActiveSelf adds 1 for a visible row and 0 for a hidden one, so the sum is the number of rows
    // shown.
    for (auto* e : screen->allSlots) shown += e->GetNode().ActiveSelf();
    EXPECT_EQ(shown, 2);
    const SpiritSlot* low = screen->allSlots[static_cast<size_t>(spiritMult)];
    const ForestSpirit* s = sm->GetSpirit(spiritMult);
    // One card of the four needed gives "1/4" and a bar filled to 1 / 4 = 0.25. Levels are stored
    // from 0 but shown from 1, so level 0 reads "1".
    EXPECT_EQ(low->cardText->text, "1/4");
    EXPECT_EQ(low->levelText->text, "1");
    EXPECT_FLOAT_EQ(low->levelFill->fillAmount, 0.25f);
    EXPECT_EQ(low->nameText->text, s->spiritName);
    EXPECT_EQ(low->tierText->text,
              "<color=#" + GetHexForTier(s->tier) + ">" + TierName(s->tier) + "</color>");
    EXPECT_TRUE(low->newNotification->ActiveSelf());
    const SpiritSlot* top = screen->allSlots[static_cast<size_t>(damage)];
    // At the last level the three cards held are not shown against a requirement: the text is
    // "Max" and the bar is full.
    EXPECT_EQ(top->cardText->text, "Max");
    EXPECT_FLOAT_EQ(top->levelFill->fillAmount, 1);
    // The unequipped figure rests on its entry.
    d.Advance(1);
    SpiritAvatar* a = sm->GetAvatar(spiritMult);
    EXPECT_TRUE(a->GetNode().ActiveInHierarchy());
    EXPECT_LT(Vec2::Distance(a->GetNode().WorldPosition(), low->unequippedAnchor->GetNode().WorldPosition()),
              1.0f);
    // One collected while the screen is open comes out on its entry at once.
    int later = -1;
    // Stops at the first spirit still locked; the assertion below fails if the content has no
    // third spirit to collect.
    for (int i = 0; i < sm->TotalSpirits() && later < 0; ++i)
        if (!sm->GetSpirit(i)->Unlocked()) later = i;
    ASSERT_GE(later, 0);
    Collect(later, 0, 1);
    d.Advance(1);
    EXPECT_TRUE(screen->allSlots[static_cast<size_t>(later)]->GetNode().ActiveSelf());
    EXPECT_TRUE(sm->GetAvatar(later)->GetNode().ActiveInHierarchy());
    EXPECT_FALSE(sm->GetAvatar(later)->Hidden());
    // Closing clears every new badge.
    d.Back();
    d.Advance(0.4f);
    EXPECT_FALSE(s->isNew);
    // The spirit is in no slot, so with the screen shut its figure has no place on the main view.
    EXPECT_FALSE(a->GetNode().ActiveSelf());
}

TEST_F(SpiritScreen, DraggingAFigureOntoASlotEquipsItAndATapTakesItOut) {
    // Level 1 rather than 0, so the check further down would notice a slot that sent the first
    // level's magnitude instead of the current one.
    Collect(spiritMult, 1, 0);
    const ForestSpirit* s = sm->GetSpirit(spiritMult);
    const double before = Mult();
    OpenByButton();
    d.Advance(1);
    d.Audio().shots.clear();
    ASSERT_TRUE(d.Drag(Figure(spiritMult), Slot(1)));
    EXPECT_EQ(sm->slots[1], spiritMult);
    EXPECT_TRUE(Played("Equip"));
    // The drop itself sends the effect: the multiplier is compared before any time is given to the
    // figure's flight.
    EXPECT_NEAR(Mult(), Stored(s->GetMagnitudeAtLevel(1)), 1e-5);
    EXPECT_NE(Mult(), before);
    EXPECT_EQ(screen->assignSlots[1]->effectText->text, s->GetShortDescription());
    EXPECT_FALSE(screen->assignSlots[1]->emptySymbol->ActiveSelf());
    // The figure flies to the slot.
    d.Advance(1);
    EXPECT_LT(Vec2::Distance(s->avatar->GetNode().WorldPosition(),
                             screen->assignSlots[1]->anchorHolder->GetNode().WorldPosition()),
              1.0f);

    d.Audio().shots.clear();
    ASSERT_TRUE(d.Click(Slot(1)));
    EXPECT_EQ(sm->slots[1], -1);
    EXPECT_TRUE(Played("Click"));
    // Emptying a slot sends the spirit's default magnitude; without that the receiver would keep
    // the boosted value after the spirit has left.
    EXPECT_NEAR(Mult(), Stored(s->defaultMagnitude), 1e-5);
    EXPECT_TRUE(screen->assignSlots[1]->emptySymbol->ActiveSelf());
    EXPECT_EQ(sm->GetState(spiritMult), SpiritState::Unequipped);
}

TEST_F(SpiritScreen, ADropOnAnOccupiedSlotReplacesAndAnEquippedEntryStays) {
    Collect(spiritMult, 0, 0);
    Collect(damage, 2, 0);
    OpenByButton();
    ASSERT_TRUE(d.Drag(Figure(damage), Slot(0)));
    ASSERT_EQ(sm->slots[0], damage);
    EXPECT_NEAR(Damage(), Stored(sm->GetSpirit(damage)->GetMagnitudeAtLevel(2)), 1e-5);
    // An equipped spirit's entry does not pick its figure up.
    ASSERT_TRUE(d.Drag(Figure(damage), Slot(2)));
    // Both slots are checked: the drag must neither copy the spirit into slot 2 nor take it out of
    // slot 0.
    EXPECT_EQ(sm->slots[2], -1);
    EXPECT_EQ(sm->slots[0], damage);
    // Another spirit dropped on the slot takes it; the first falls back to its default.
    ASSERT_TRUE(d.Drag(Figure(spiritMult), Slot(0)));
    EXPECT_EQ(sm->slots[0], spiritMult);
    EXPECT_EQ(sm->GetState(damage), SpiritState::Unequipped);
    EXPECT_NEAR(Damage(), Stored(sm->GetSpirit(damage)->defaultMagnitude), 1e-5);
    // Dropped beside the slots, a figure floats back to its entry.
    ASSERT_TRUE(d.Drag(Figure(damage), d.Find("Canvas/SpiritScreen/Panel/Header")));
    EXPECT_EQ(sm->GetState(damage), SpiritState::Unequipped);
    d.Advance(1.5f);
    EXPECT_LT(Vec2::Distance(
                  sm->GetAvatar(damage)->GetNode().WorldPosition(),
                  screen->allSlots[static_cast<size_t>(damage)]->unequippedAnchor->GetNode().WorldPosition()),
              1.0f);
}

TEST_F(SpiritScreen, ARowDraggedBesideItsFigureScrollsTheList) {
    for (int i = 0; i < 6; ++i) Collect(i, 0, 1);
    OpenByButton();
    d.Advance(1);
    // The press starts at the row's own position, not at the medallion that Figure returns,
    // because the medallion would pick the figure up instead of scrolling.
    Node* row = Entry(0);
    const Vec2 from = row->WorldPosition();
    // Canvas y grows downward, so -300 is an upward drag, which raises the scroll offset.
    d.DragFromTo(from, from + Vec2{0, -300});
    d.Step(2);
    // A loose bound: it proves that the list clearly moved without tying the test to the exact
    // distance gained from a drag of 300.
    EXPECT_GT(screen->scroll->Offset(), 100);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(sm->slots[static_cast<size_t>(s)], -1);
    EXPECT_FALSE(screen->allSlots[0]->dragging);
    EXPECT_FALSE(sm->GetAvatar(0)->dragging);
}

TEST_F(SpiritScreen, ThePopupUpgradesByCardsAndByGemsAndRefusesWhatItCannot) {
    // Level 0 needs four cards, so the spirit starts ready to upgrade. This is why the gem button
    // stays hidden at first.
    Collect(spiritMult, 0, 4);
    OpenByButton();
    ASSERT_TRUE(d.Click(Entry(spiritMult)));
    d.Advance(0.4f);
    ForestSpiritPopup* popup = screen->popup;
    ASSERT_TRUE(popup->screen->IsOpen());
    ForestSpirit* s = sm->GetSpirit(spiritMult);
    EXPECT_EQ(popup->nameText->text, "Spirit of " + s->spiritName);
    EXPECT_EQ(popup->levelText->text, "Level 1");
    EXPECT_EQ(popup->levelUpText->text, "Upgrade Available!");
    EXPECT_EQ(popup->cardText->text, "4/4");
    EXPECT_EQ(popup->description->text, s->GetDescription());
    EXPECT_EQ(popup->nextDescription->text, s->GetNextDescription());
    EXPECT_FALSE(popup->gemUpgradeButton->GetNode().ActiveSelf());
    ASSERT_NE(popup->avatar, nullptr);
    EXPECT_EQ(popup->avatar->currentState, SpiritState::Demo);

    d.Audio().shots.clear();
    ASSERT_TRUE(d.Click(&popup->upgradeButton->GetNode()));
    EXPECT_EQ(s->currentLevel, 1);
    // The upgrade spends the four cards. The next level needs eight and none are held, hence
    // "Collect 8 more" and the gem button appearing.
    EXPECT_EQ(s->currentCards, 0);
    EXPECT_TRUE(Played("Equip"));
    EXPECT_EQ(popup->levelText->text, "Level 2");
    EXPECT_EQ(popup->levelUpText->text, "Collect 8 more to upgrade!");
    ASSERT_TRUE(popup->gemUpgradeButton->GetNode().ActiveSelf());

    // Too few gems: the refusal sound and nothing else.
    auto* cc = CurrencyController::Instance(d.Ctx());
    const double cost = s->GetGemCost();
    // Eight missing cards, each priced by tier: a tier of value 0 gives 8 * (5 * 1 + 10) = 120,
    // and value 1 gives 8 * (5 * 2 + 10) = 160.
    EXPECT_DOUBLE_EQ(cost, 8 * (5 * (1 + static_cast<int>(s->tier)) + 10));
    // Adds the difference to the present balance, so it ends one gem short whatever was held: with
    // 50 held and a cost of 120 it adds 69, making 119.
    cc->AddCurrency(cost - 1 - cc->GetCurrency(CurrencyType::Diamonds), CurrencyType::Diamonds);
    d.Audio().shots.clear();
    // Both ways up are tried while neither can be paid: no cards of the eight needed, and one gem
    // too few.
    ASSERT_TRUE(d.Click(&popup->upgradeButton->GetNode()));
    ASSERT_TRUE(d.Click(&popup->gemUpgradeButton->GetNode()));
    EXPECT_TRUE(Played("Negative"));
    EXPECT_FALSE(Played("Equip"));
    EXPECT_EQ(s->currentLevel, 1);
    EXPECT_DOUBLE_EQ(cc->GetCurrency(CurrencyType::Diamonds), cost - 1);

    // Enough gems: the missing cards are bought.
    cc->AddCurrency(1, CurrencyType::Diamonds);
    d.Step(1);
    d.Audio().shots.clear();
    ASSERT_TRUE(d.Click(&popup->gemUpgradeButton->GetNode()));
    EXPECT_EQ(s->currentLevel, 2);
    // The balance was cost - 1, one gem was added and the whole cost taken, so exactly nothing is
    // left.
    EXPECT_DOUBLE_EQ(cc->GetCurrency(CurrencyType::Diamonds), 0);
    EXPECT_TRUE(Played("Equip"));
    EXPECT_EQ(popup->levelText->text, "Level 3");

    d.Back();
    d.Advance(0.4f);
    EXPECT_FALSE(popup->screen->IsOpen());
    // The popup lets go of its demo figure when it closes, so the pointer must not be used after
    // this.
    EXPECT_EQ(popup->avatar, nullptr);
    EXPECT_TRUE(screen->open);  // the popup was on top of the spirit screen
}

TEST_F(SpiritScreen, AtTheTopThePopupShowsMaxAndNoWayUp) {
    Collect(damage, sm->GetSpirit(damage)->MaxLevel(), 0);
    OpenByButton();
    ASSERT_TRUE(d.Click(Entry(damage)));
    d.Advance(0.4f);
    ForestSpiritPopup* popup = screen->popup;
    EXPECT_EQ(popup->levelUpText->text, "Max Level");
    EXPECT_EQ(popup->cardText->text, "Max");
    // There is no next level to describe or to pay for, so the block and both buttons are hidden.
    EXPECT_FALSE(popup->nextLevelBlock->ActiveSelf());
    EXPECT_FALSE(popup->gemUpgradeButton->GetNode().ActiveSelf());
    EXPECT_FALSE(popup->upgradeButton->GetNode().ActiveSelf());
}

// The scripted player opens the screen now and then, levels by cards first and by gems only
// with plenty to spare, and keeps its three strongest spirits in the slots.
TEST_F(SpiritScreen, TheBotLevelsItsSpiritsAndKeepsTheBestEquipped) {
    // Leaves out the two spirits already named, so the five collected below are all different.
    std::vector<int> others;
    for (int i = 0; i < sm->TotalSpirits(); ++i)
        if (i != spiritMult && i != damage) others.push_back(i);
    const int strong[] = {spiritMult, damage, others[0]};
    Collect(strong[0], 2, 0);
    Collect(strong[1], 1, 8);  // ready by cards
    Collect(strong[2], 1, 0);
    Collect(others[1], 0, 0);
    Collect(others[2], 0, 0);
    sm->Assign(0, others[2], false);  // a weak one in a slot
    auto* cc = CurrencyController::Instance(d.Ctx());
    const double gemCost = sm->GetSpirit(strong[2])->GetGemCost();
    // Sets the balance to the cost of one gem upgrade plus 1000, so that paying for it still
    // leaves plenty.
    cc->AddCurrency(gemCost + 1000 - cc->GetCurrency(CurrencyType::Diamonds), CurrencyType::Diamonds);
    Bot* bot = d.Ctx().GetScene().CreateNode("Bot")->AddComponent<Bot>();
    d.Advance(60);
    // By its cards, at least: the gems the bot takes from the calendar on the way may buy more.
    EXPECT_GE(sm->GetSpirit(strong[1])->currentLevel, 2);
    EXPECT_LT(sm->GetSpirit(strong[1])->currentCards, 8) << "the cards paid for a level";
    EXPECT_GE(sm->GetSpirit(strong[2])->currentLevel, 2);  // by gems, with plenty to spare
    EXPECT_GE(bot->spiritUpgrades, 2);
    EXPECT_GE(cc->GetCurrency(CurrencyType::Diamonds), bot->spiritGemReserve);
    // The slots hold the three highest levels (the rarer first among equals).
    std::vector<int> ranked;
    // Works out the expected order on its own from the final levels, because the bot may have
    // bought more upgrades than the two prepared here.
    for (int i = 0; i < sm->TotalSpirits(); ++i) ranked.push_back(i);
    ranked.erase(
        std::remove_if(ranked.begin(), ranked.end(), [&](int i) { return !sm->GetSpirit(i)->Unlocked(); }),
        ranked.end());
    // Higher level first, then higher tier, then lower index, since the sort is stable. Of two
    // spirits at level 2, one of tier value 3 comes before one of tier value 1.
    std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) {
        const ForestSpirit *x = sm->GetSpirit(a), *y = sm->GetSpirit(b);
        if (x->currentLevel != y->currentLevel) return x->currentLevel > y->currentLevel;
        return static_cast<int>(x->tier) > static_cast<int>(y->tier);
    });
    for (size_t k = 0; k < ranked.size(); ++k)
        EXPECT_EQ(sm->GetState(ranked[k]), k < 3 ? SpiritState::Equipped : SpiritState::Unequipped)
            << "spirit " << ranked[k] << " at level " << sm->GetSpirit(ranked[k])->currentLevel;
    EXPECT_FALSE(screen->open);
}

// The spirit screen with collected and uncollected spirits, the popup over it, and the main
// view with three equipped spirits.
TEST_F(SpiritScreen, Screenshots) {
    CurrencyController::Instance(d.Ctx())->AddCurrency(500, CurrencyType::Diamonds);
    OpenByButton();
    // Taken before anything is collected, because the intro panel goes away with the first spirit.
    SceneShot(d.Ctx(), "spirit_screen_intro");
    const int picks[] = {spiritMult, damage, 0, 1, 2, 3};
    int level = 0;
    // The two named spirits may also be among 0 to 3, so those already unlocked are skipped and
    // keep their level. The levels handed out run 0, 1, 2, 3 and then start again at 0.
    for (int i : picks)
        if (!sm->GetSpirit(i)->Unlocked()) Collect(i, level++ % 4, 2);
    ASSERT_TRUE(d.Drag(Figure(spiritMult), Slot(0)));
    ASSERT_TRUE(d.Drag(Figure(damage), Slot(1)));
    d.Advance(1.5f);
    SceneShot(d.Ctx(), "spirit_screen");
    ASSERT_TRUE(d.Click(Entry(0)));
    d.Advance(0.6f);
    SceneShot(d.Ctx(), "spirit_popup");
    d.Back();
    d.Advance(0.4f);
    int third = -1;
    // Slots 0 and 1 are filled and at least four different spirits were collected, so one that is
    // unequipped can be found.
    for (int i = 0; i < sm->TotalSpirits() && third < 0; ++i)
        if (sm->GetState(i) == SpiritState::Unequipped) third = i;
    ASSERT_GE(third, 0);
    ASSERT_TRUE(d.Drag(Figure(third), Slot(2)));
    ASSERT_EQ(sm->slots[2], third);
    // The earlier back key closed the popup; this one closes the spirit screen beneath it.
    d.Back();
    d.Advance(1.5f);
    EXPECT_FALSE(screen->open);
    SceneShot(d.Ctx(), "spirit_main_equipped");
}

}  // namespace
}  // namespace lk
