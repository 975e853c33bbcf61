/*
 * Brings the game into a full state, opens a screen over it, lets game time run until the opening
 * motion has settled, then checks the layout and keeps a picture. The layout checks turn scene
 * nodes into upright rectangles and ask whether one lies within another or whether two stay clear
 * of each other. The order inside a test matters: state is set first, then comes the tap, then the
 * wait, because boxes and pictures describe the scene as it stands at that moment. Where one test
 * visits several screens, it goes back or taps on from the open one, so each step depends on the
 * one before.
 */
#include "app/QuitConfirm.h"
#include "engine/sdl/DesktopDevice.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/Widgets.h"
#include "game/board/MonsterLibrary.h"
#include "game/combat/MonsterKnockoutManager.h"
#include "game/economy/AchievementManager.h"
#include "game/economy/BonusManager.h"
#include "game/economy/BoostManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/UpgradeSlot.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/InfectionCounter.h"
#include "game/infection/InfectionScene.h"
#include "game/infection/PostMatchReward.h"
#include "game/rewards/ChestManager.h"
#include "game/rewards/CurrencyBlast.h"
#include "game/rewards/StoreScene.h"
#include "game/spirits/ForestSpiritManager.h"
#include "presentation/ScrollView.h"
#include "services/notifications/NotificationDisplay.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "story/StoryManager.h"
#include "tests/scene/RetentionFixture.h"
#include "tests/scene/Shots.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <string>
#include <vector>

namespace lk {
namespace {

// Every screen of the game in the state where it holds the most, drawn by the real renderer:
// the pictures to look at (LAIRKEEP_SHOT_DIR keeps them), and checks that nothing of a card
// spills out of it or covers another part of it.
class AllScreens : public RetentionFixture {
  protected:
    // The node's upright rectangle in world units, with the pivot taken as a fraction of the
    // scaled size. A 200x100 node at (500, 300) with scale 0.5 and pivot (0.5, 0.5) gives {450,
    // 275, 100, 50}. Rotation plays no part in it.
    static Rect Box(const Node* n) {
        const Vec2 c = n->WorldPosition(), s = n->WorldScale();
        // A mirrored node has a negative scale. Without fabs its width or height would be
        // negative, and the edge comparisons in Inside and Apart would be turned round.
        const float w = n->size.x * std::fabs(s.x), h = n->size.y * std::fabs(s.y);
        return {c.x - w * n->pivot.x, c.y - h * n->pivot.y, w, h};
    }
    // True when inner sticks out by no more than one unit on any side: a right edge at 100.6
    // passes against an outer edge at 100, one at 101.5 does not.
    static bool Inside(const Rect& inner, const Rect& outer) {
        const float e = 1;  // rounding of scaled sizes
        return inner.x >= outer.x - e && inner.y >= outer.y - e &&
               inner.x + inner.w <= outer.x + outer.w + e && inner.y + inner.h <= outer.y + outer.h + e;
    }
    // Two boxes are apart as soon as one axis separates them. Touching counts as apart: a box from
    // 0 to 10 and another starting at 10 pass. Unlike Inside there is no slack, so the smallest
    // overlap fails.
    static bool Apart(const Rect& p, const Rect& q) {
        return p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
    }
    // The search starts at the parent, so a Mask on the node itself does not count, while one on
    // any ancestor does, even above the card being checked.
    static bool UnderMask(const Node* n) {
        for (const Node* p = n->Parent(); p; p = p->Parent())
            if (p->GetComponent<Mask>()) return true;
        return false;
    }
    // Every shown text of the card lies within the card (lists in a masked window are cut by
    // it; the title within its ribbon, which rides on the card's top edge).
    void ExpectTextsInside(const Node* card) {
        // The card is dereferenced here, so callers must pass a node that was found.
        const Rect cardBox = Box(card);
        // A depth-first walk with its own stack. The order of visits is of no importance, since
        // each text is judged alone.
        std::vector<const Node*> stack{card};
        while (!stack.empty()) {
            const Node* n = stack.back();
            stack.pop_back();
            // Children of a hidden node are never pushed, so its whole subtree drops out. That is
            // why ActiveSelf is enough here: the ancestors up to the card have already passed the
            // same test.
            if (!n->ActiveSelf()) continue;
            // Empty texts draw nothing and masked ones may reach past their window, so neither is
            // measured. Their children are still walked.
            if (auto* t = n->GetComponent<Text>(); t && !t->text.empty() && !UnderMask(n)) {
                // Only a direct parent named "Header" changes the limit. A text nested deeper
                // inside the header is measured against the card.
                const Node* header = n->Parent() && n->Parent()->name == "Header" ? n->Parent() : nullptr;
                const Rect outer = header ? Box(header) : cardBox;
                EXPECT_TRUE(Inside(Box(n), outer))
                    << n->name << " \"" << t->text << "\" leaves " << card->name;
            }
            for (size_t i = 0; i < n->ChildCount(); ++i) stack.push_back(n->Child(i));
        }
    }
    // The shown children of a card's body do not cover one another.
    void ExpectBodyApart(const Node* body, std::initializer_list<const char*> skip = {}) {
        // Direct children alone are gathered, and what they hold inside is not looked at. Hidden
        // children, those without width or height and those named in skip are left out, so the
        // remaining boxes have an area that could cover something.
        std::vector<const Node*> parts;
        for (size_t i = 0; i < body->ChildCount(); ++i) {
            const Node* c = body->Child(i);
            bool skipped = false;
            for (const char* s : skip) skipped |= c->name == s;
            if (c->ActiveSelf() && c->size.x > 0 && c->size.y > 0 && !skipped) parts.push_back(c);
        }
        // With b starting after a, each pair is compared once: four parts make six checks. The
        // failure text reads the body's parent, so the body must not be a root node.
        for (size_t a = 0; a < parts.size(); ++a)
            for (size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_TRUE(Apart(Box(parts[a]), Box(parts[b])))
                    << parts[a]->name << " covers " << parts[b]->name << " on " << body->Parent()->name;
    }
    // The layout checks rely on a screen keeping its contents under a direct child named "Card".
    Node* CardOf(const std::string& screen) { return d.Find("Canvas/Screens/" + screen + "/Card"); }
    // Takes the picture, then loads it back, so a file that is absent or cannot be decoded fails
    // the test. The ASSERT leaves this helper only, and the calling test runs on after it. The
    // loaded surface belongs to the caller of IMG_Load and is freed here.
    void Shoot(const std::string& name) {
        const std::string path = SceneShot(d.Ctx(), "all-" + name);
        SDL_Surface* s = IMG_Load(path.c_str());
        ASSERT_NE(s, nullptr) << path;
        SDL_FreeSurface(s);
    }
    CurrencyController* Cash() { return CurrencyController::Instance(d.Ctx()); }
    void Rich() {
        Cash()->AddCurrency(4e7, CurrencyType::Gold);
        Cash()->AddCurrency(5000, CurrencyType::Diamonds);
        d.Step(1);
    }
};

// Each row stands at a different level, from nearly new to sold out, so short and long texts share
// one picture.
TEST_F(AllScreens, UpgradesWithEveryRowAtWork) {
    auto* upgrades = UpgradeManager::Instance(d.Ctx());
    upgrades->levelUpgrade.SetLevel(1);  // "1 level higher" next: one level, no plural
    upgrades->speedUpgrade.SetLevel(12);
    upgrades->gemUpgrade.SetLevel(37);
    upgrades->doubleUpgrade.SetLevel(104);
    // At its highest level a row has nothing left to sell, which the check for "MAX" in its price
    // below depends on.
    upgrades->higherUpgrade.SetLevel(upgrades->higherUpgrade.maxLevel);
    Cash()->AddCurrency(3e6, CurrencyType::Gold);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/upgrades"));
    d.Advance(0.5f);
    Node* card = CardOf("Upgrades");
    ASSERT_NE(card, nullptr);
    ExpectTextsInside(card);
    // No row's words run into its price.
    for (UpgradeSlot* row :
         {upgrades->levelUpgrade.slot, upgrades->speedUpgrade.slot, upgrades->gemUpgrade.slot,
          upgrades->doubleUpgrade.slot, upgrades->higherUpgrade.slot}) {
        // Title and description are each held against the buy button, not against each other.
        const Rect buy = Box(&row->button->GetNode());
        EXPECT_TRUE(Apart(Box(&row->titleText->GetNode()), buy)) << row->titleText->text;
        EXPECT_TRUE(Apart(Box(&row->descriptionText->GetNode()), buy)) << row->descriptionText->text;
    }
    // The sentence describes the level that would be bought next: standing at 1, the next one is
    // 2, hence the plural.
    EXPECT_EQ(upgrades->levelUpgrade.slot->descriptionText->text, "Next: New monsters spawn 2 levels higher");
    EXPECT_EQ(upgrades->higherUpgrade.slot->costText->text, "MAX");
    Shoot("upgrades");
    // Done after the picture, with the screen still open. The row must rewrite its sentence within
    // SetLevel, as no step runs before the check. From level 0 the next is 1, which takes the
    // singular.
    upgrades->levelUpgrade.SetLevel(0);
    EXPECT_EQ(upgrades->levelUpgrade.slot->descriptionText->text, "Next: New monsters spawn 1 level higher");
}

// The slots follow the monster index, which counts from zero, so slot 0 is the first monster and
// slot 22 lies past the 21 set as reached.
TEST_F(AllScreens, TheBookWithMostMonstersMet) {
    gm->highestReached = 21;
    ASSERT_TRUE(d.Click("Canvas/BottomBar/collection"));
    d.Advance(0.5f);
    auto* lib = ObjectFinder::FindFirst<MonsterLibrary>(d.Ctx());
    ASSERT_NE(lib, nullptr);
    // It opens at the top, and the first row starts right under the window's top edge.
    EXPECT_FLOAT_EQ(lib->libraryScroller->NormalizedPosition(), 1.0f);
    const Rect window = Box(&lib->libraryScroller->GetNode());
    const Rect first = Box(&lib->slots.front()->GetNode());
    // y grows downwards, so the first row must begin at the window's top edge or up to 40 units
    // beneath it. A negative difference would mean that the row is cut off by the window.
    EXPECT_GE(first.y, window.y);
    EXPECT_LT(first.y - window.y, 40) << "a gap above the first row";
    EXPECT_EQ(lib->slots[0]->nameText->text, gm->GetWorldMonster(0).name);
    EXPECT_EQ(lib->slots[22]->nameText->text, "LOCKED");
    Shoot("book");

    // A tap on a card shows that monster's details; a locked one keeps its secrets.
    ASSERT_TRUE(d.Click(&lib->slots[1]->GetNode()));
    d.Advance(0.5f);
    ASSERT_TRUE(lib->detailScreen->IsOpen());
    EXPECT_EQ(lib->detailName->text, gm->GetWorldMonster(1).name);
    // The number shown is the index plus one: index 1 reads "2", and index 22 below reads "23".
    EXPECT_EQ(lib->detailNumber->text, "2");
    // The expected amount goes through the game's own formatter, so the check holds whatever
    // suffix or rounding that uses. It is searched for because the text may carry other words
    // around it.
    EXPECT_NE(
        lib->detailEarns->text.find(CurrencyController::FormatToString(3 * GameManager::GetDamageAtLevel(1))),
        std::string::npos)
        << lib->detailEarns->text;
    ASSERT_NE(lib->detailAvatar, nullptr);
    ExpectTextsInside(CardOf("LibraryDetail"));
    Shoot("book-detail");
    // One step back must close the details alone. The two checks after it tell that apart from
    // closing the book as well.
    d.Back();
    d.Advance(0.5f);
    EXPECT_FALSE(lib->detailScreen->IsOpen());
    EXPECT_TRUE(lib->screen->IsOpen()) << "back from the details is back in the book";
    // Opened by index, with no scrolling and no tap on the card. The name is withheld but the
    // number still shows.
    lib->ShowDetails(22);
    d.Advance(0.5f);
    EXPECT_EQ(lib->detailName->text, "???");
    EXPECT_EQ(lib->detailNumber->text, "23");
    Shoot("book-detail-locked");
}

// Runs a boost and both bonuses at once, which puts the greatest number of extra parts over the
// battle, and then measures those parts against one another.
TEST_F(AllScreens, BoostsRunningAndBothBonuses) {
    gm->highestReached = 25;  // the auto-merger's merges bring no celebration over the shots
    auto* boosts = BoostManager::Instance(d.Ctx());
    // Waits for the boost to be offered, for at most 54,000 steps, which is 15 minutes of game
    // time at 60 steps a second. The ASSERT after the loop tells an offer from a wait that ran
    // out.
    for (int i = 0; i < 900 * 60 && boosts->boostState != BoostState::Available; ++i) d.Step(1);
    ASSERT_EQ(boosts->boostState, BoostState::Available);
    d.Advance(1);
    ASSERT_TRUE(d.Click(boosts->boostButton->FindChild("Button")));
    d.Advance(0.5f);
    ExpectTextsInside(CardOf("Boost"));
    Shoot("boost-offer");
    ASSERT_TRUE(d.Click("Canvas/Screens/Boost/Card/Body/Activate"));
    d.Advance(0.5f);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/bonuses"));
    d.Advance(0.5f);
    // Both bonuses are claimed before the body is measured, so the boxes compared are those of the
    // running state, not of the offer.
    ASSERT_TRUE(d.Click("Canvas/Screens/Bonuses/Card/Body/DoubleIncome/FreeDouble"));
    ASSERT_TRUE(d.Click("Canvas/Screens/Bonuses/Card/Body/AutoMerge/FreeAutoMerge"));
    d.Advance(0.5f);
    Node* body = d.Find("Canvas/Screens/Bonuses/Card/Body");
    ASSERT_NE(body, nullptr);
    ExpectBodyApart(body);
    ExpectTextsInside(CardOf("Bonuses"));
    Shoot("bonuses");
    // The bonuses screen has to go first, because the ring is tapped later and the last picture is
    // of the bare battle.
    d.Back();
    d.Advance(0.5f);
    // The running boost's ring and the bonus pills cover neither the top bar nor the corner
    // buttons, nor one another.
    ASSERT_TRUE(boosts->boostRunningRoot->ActiveSelf());
    // These three parts must be showing before they are measured. A hidden one would still have a
    // box, and the comparison would prove nothing.
    auto* bonus = BonusManager::Instance(d.Ctx());
    ASSERT_TRUE(bonus->doubleNotification->ActiveSelf());
    ASSERT_TRUE(bonus->mergeNotification->ActiveSelf());
    // The order matters to the loop below: entry 0 is the top bar, entries 1 to 3 are the ring and
    // the two pills, and the corner parts follow.
    std::vector<const Node*> hud{d.Find("Canvas/TopBar/Bar"), boosts->boostRunningRoot,
                                 bonus->doubleNotification, bonus->mergeNotification};
    // Corner parts join the list only while they and their ancestors are active, so the number of
    // comparisons depends on what the game shows at this point.
    for (const char* name :
         {"Canvas/Battle/VaultIcon", "Canvas/Battle/DailyIcon", "Canvas/Battle/InfectionIcon",
          "Canvas/Battle/StoryIcon", "Canvas/Battle/ZoneLabel"})
        if (const Node* n = d.Find(name); n && n->ActiveInHierarchy()) hud.push_back(n);
    for (size_t a = 1; a < 4; ++a)  // the ring and the pills against everything else
        for (size_t b = 0; b < hud.size(); ++b) {
            // Skips a part against itself and pairs already seen. For a = 2 it compares b = 0, 3,
            // 4 and so on, as the pair 1 and 2 was done when a was 1. The bar at 0 is let through
            // each time because a never takes that value.
            if (b == a || (b < a && b != 0)) continue;
            ASSERT_NE(hud[a], nullptr);
            ASSERT_NE(hud[b], nullptr);
            EXPECT_TRUE(Apart(Box(hud[a]), Box(hud[b]))) << hud[a]->name << " covers " << hud[b]->name;
        }
    // Its notice says how long is left.
    ASSERT_TRUE(d.Click(boosts->boostRunningRoot));
    d.Advance(0.4f);
    EXPECT_NE(NotificationDisplay::Instance(d.Ctx())->displayText->text.find("Boost running"),
              std::string::npos);
    // Measured while the notice is up, against the whole list, the top bar included.
    const Rect notice = Box(d.Find("Canvas/Toast/Pill"));
    for (size_t b = 0; b < hud.size(); ++b)
        EXPECT_TRUE(Apart(notice, Box(hud[b]))) << "the notice covers " << hud[b]->name;
    Shoot("boost-running");
}

TEST_F(AllScreens, GoalsWithProgressAndAClaim) {
    // The counters and the gold are raised before the screen opens, so it is filled from them.
    // Nothing but the picture is checked here.
    auto* stats = StatTracker::Instance(d.Ctx());
    stats->IncrementStat("merges", 300);
    stats->IncrementStat("upgrades", 7);
    stats->IncrementStat("boosts", 1);
    Cash()->AddCurrency(2e7, CurrencyType::Gold);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    d.Advance(0.5f);
    Shoot("goals");
}

TEST_F(AllScreens, SpiritsWithCardsAndSlotsTaken) {
    auto* spirits = ForestSpiritManager::Instance(d.Ctx());
    ASSERT_NE(spirits, nullptr);
    // Gives 1, 4, 7, 10 and so on, so no two spirits hold the same number of added cards and their
    // progress differs in the picture.
    for (size_t i = 0; i < spirits->allSpirits.size(); ++i) spirits->allSpirits[i].IncrementCards(1 + 3 * i);
    // The cards come first, so both spirits named here have been given at least one by the time
    // they take a slot.
    spirits->Assign(0, 0, true);
    spirits->Assign(1, 1, true);
    d.Step(1);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/spirits"));
    d.Advance(0.6f);
    Shoot("spirits");
}

TEST_F(AllScreens, AChestRevealingItsCards) {
    auto* chests = ChestManager::Instance(d.Ctx());
    ASSERT_NE(chests, nullptr);
    // Opens the last template, the same one that back() reads below, so the count compared belongs
    // to the chest on show.
    chests->OpenChest(static_cast<int>(chests->chestTemplates.size()) - 1);
    d.Advance(1);
    // Before it opens, the pill over it says how many cards it holds.
    EXPECT_EQ(chests->countText->text, std::to_string(chests->chestTemplates.back().spiritCount) + " cards");
    Shoot("chest");
    // The tap opens the chest, so the picture of the closed one has to be taken before it. The
    // wait afterwards gives the cards time to turn up.
    ASSERT_TRUE(d.Click(&chests->button->GetNode()));
    d.Advance(2.5f);
    Shoot("chest-cards");
}

TEST_F(AllScreens, DailyAndVault) {
    ASSERT_TRUE(d.Click(&dailyParts.icon->GetNode()));
    d.Advance(0.5f);
    ASSERT_TRUE(dailyParts.menu->IsOpen());
    Shoot("daily");
    // The daily menu is closed before the vault's icon is tapped, since both icons belong to the
    // battle behind it.
    d.Back();
    d.Advance(0.5f);
    // The gem goes in before the vault's screen opens, so that the picture shows a vault that has
    // been paid into.
    vault->AddGems(1);
    d.Advance(0.5f);
    ASSERT_TRUE(d.Click(&vaultParts.icon->GetNode()));
    d.Advance(0.5f);
    ASSERT_TRUE(vaultParts.screen->IsOpen());
    Shoot("vault");
}

TEST_F(AllScreens, StoreAndCodes) {
    StoreSceneParts parts = FindStoreParts(d.Ctx());
    ASSERT_NE(parts.shopButton, nullptr);
    ASSERT_TRUE(d.Click(&parts.shopButton->GetNode()));
    d.Advance(0.5f);
    Shoot("store");
    // Tapped with the store still open: no step back lies between the two pictures.
    ASSERT_TRUE(d.Click(&parts.codesButton->GetNode()));
    d.Advance(0.5f);
    Shoot("codes");
}

TEST_F(AllScreens, KnockoutWithCoinsStillFlying) {
    Board({});
    // TryInstantiate fills this in. The same entry goes to the attack slot and then to
    // DamageMonster, which is what makes the blow land on the fighter in slot 0.
    int entry = 0;
    ASSERT_TRUE(gm->TryInstantiate(7, entry));
    gm->attackSlots[0]->Setup(entry, 7, true, false);
    d.Step(1);
    gm->DamageMonster(entry, 1e15);
    // A hunter's bounty, won on a clear board a moment before the player taps the fallen fighter.
    CurrencyBlast::AddGold(d.Ctx(), 500, {1000, 460}, true);
    d.Step(1);
    // The result of the tap is not checked here. The open revive screen below is the proof that it
    // landed.
    d.Click(&gm->attackSlots[0]->GetNode());
    d.Advance(0.3f);
    auto* knockouts = MonsterKnockoutManager::Instance(d.Ctx());
    ASSERT_TRUE(knockouts->reviveScreen->IsOpen());
    // A reward claimed on the card flies over it.
    CurrencyBlast::AddGems(d.Ctx(), 3, knockouts->purchaseButton->GetNode().WorldPosition());
    d.Advance(0.3f);
    Node* flying = d.Find("Canvas/Flying/CurrencyBlast");
    Node* over = d.Find("Canvas/FlyingOver");
    Node* screens = d.Find("Canvas/Screens");
    ASSERT_NE(flying, nullptr);
    ASSERT_NE(over, nullptr);
    // Among siblings the later one is drawn on top. The coins' layer must therefore come before
    // the screens and the gems' layer after them. The blast's parent is compared because the layer
    // itself, not the blast, is the sibling of the screens.
    EXPECT_LT(flying->Parent()->SiblingIndex(), screens->SiblingIndex());
    EXPECT_GT(over->SiblingIndex(), screens->SiblingIndex());
    // Counts the layer's direct children that are shown and carry the name; hidden ones add
    // nothing.
    auto count = [](const Node* layer, const std::string& name) {
        int n = 0;
        for (size_t i = 0; i < layer->ChildCount(); ++i)
            n += layer->Child(i)->ActiveSelf() && layer->Child(i)->name == name;
        return n;
    };
    EXPECT_GT(count(flying, "Coin"), 0) << "the fight's coins fly under the dialog";
    EXPECT_EQ(count(over, "Coin"), 0);
    EXPECT_GT(count(over, "Gem"), 0) << "the claimed gems fly over it";
    Node* root = &knockouts->reviveScreen->GetNode();
    // If the screen has no direct child named "Card", its root sets the limits instead.
    ExpectTextsInside(root->FindChild("Card") ? root->FindChild("Card") : root);
    Shoot("knockout");
}

TEST_F(AllScreens, WelcomeBackAfterEightHours) {
    // The fighter stands in its slot before the absence begins, so the time away is spent with a
    // monster in the fight.
    gm->AddMonsterToSlot(gm->attackSlots[0], 14);
    d.Step(1);
    d.AwayFor(8 * 3600);
    d.Advance(1);
    ASSERT_TRUE(TimeSinceAwayHandler::Instance(d.Ctx())->ScreenShown());
    ExpectTextsInside(CardOf("WelcomeBack"));
    Shoot("welcome-back");
}

TEST_F(AllScreens, TheInfectionOfferAndGame) {
    auto* infection = InfectedGameManager::Instance(d.Ctx());
    // With one merge left to go, the single CountMerge that follows is enough to bring up the
    // offer.
    infection->mergesToNext = 1;
    InfectionCounter::CountMerge(d.Ctx());
    d.Advance(1);
    // The struct is copied, but its members are pointers, so the checks below still read the live
    // state of the screens.
    auto parts = d.Ctx().Statics<InfectionSceneParts>();
    ASSERT_NE(parts.entryIcon, nullptr);
    ASSERT_TRUE(d.Click(&parts.entryIcon->GetNode()));
    d.Advance(0.5f);
    ASSERT_TRUE(parts.intro->IsOpen());
    Shoot("infection-intro");
    ASSERT_TRUE(d.Click(&parts.introPlay->GetNode()));
    d.Advance(3);
    // The first game's hint stands clear of the board drawn over it.
    Node* bubble = parts.panel->Find("TutorialOverlay/Bubble");
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(Apart(Box(bubble), Box(parts.boardHolder)));
    Shoot("infection-game");

    // To the end of the clock: the result card with its level track and rewards.
    infection->currentXp = 700;
    infection->RegisterMoveMade();
    infection->RegisterActionInProgress(false);
    // The time left is read once, and 0.2 seconds more carry the game past the end of its clock.
    // The result card may come later still, so the loop allows it up to 600 steps, or 10 seconds.
    d.Advance(infection->remainingTime + 0.2f);
    for (int i = 0; i < 60 * 10 && !parts.result->IsShown(); ++i) d.Step(1);
    ASSERT_TRUE(parts.result->IsShown());
    d.Advance(6);  // the score and the track have counted up
    Shoot("infection-result");
}

TEST_F(AllScreens, AStoryPageWithItsChoices) {
    auto* stories = ObjectFinder::FindFirst<StoryManager>(d.Ctx());
    ASSERT_NE(stories, nullptr);
    // Cuts the wait for the next story to a hundredth of a second, so the icon is there within the
    // two seconds that follow.
    stories->nextStoryCooldown = 0.01f;
    d.Advance(2);
    Node* icon = d.Find("Canvas/Battle/StoryIcon");
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(d.Click(icon));
    d.Advance(12);  // the page has typed itself out and shows its choices
    Shoot("story");
}

// Two monsters of index 8 merge into index 9, one above the highest reached, which makes it new.
// Its number counts from one, hence "10".
TEST_F(AllScreens, TheNewMonsterShowsItsNumberAlone) {
    Board({8, 8});
    gm->highestReached = 8;
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
    d.Advance(0.6f);
    Node* number = d.Find("Canvas/Screens/NewMonster/Screen")->FindDeep("Number");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetComponent<Text>()->text, "10");
    Shoot("new-monster");
}

TEST_F(AllScreens, EscOnTheMainScreenAsksWhetherToQuit) {
    // The desktop's device, wired as the window run wires it: the back key on the main screen
    // reaches it, and it asks.
    DesktopDevice desktop(d.Ctx().device ? d.Ctx().device->DataFolder() : "");
    Device* was = d.Ctx().device;
    d.Ctx().device = &desktop;
    bool quit = false;
    // Going back with nothing open asks the question, and the inner callback sets the flag. Both
    // hold quit by reference, so it has to outlive the card's use in this test.
    desktop.onBackAtTop = [this, &quit] { AskToQuit(d.Ctx(), [&quit] { quit = true; }); };
    d.Back();
    d.Advance(0.4f);
    Node* card = d.Find("Canvas/Screens/QuitConfirm");
    ASSERT_NE(card, nullptr);
    UIScreen* ask = card->GetComponent<UIScreen>();
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(ask->IsOpen());
    // Asking must not quit by itself.
    EXPECT_FALSE(quit);
    // The card is already up, so the former device returns before the picture is taken. The
    // desktop device is a local of this test and must not stay behind in the context.
    d.Ctx().device = was;
    ExpectTextsInside(CardOf("QuitConfirm"));
    Shoot("quit");
    // No, and the back key, close it and nothing quits; Yes quits.
    ASSERT_TRUE(d.Click("Canvas/Screens/QuitConfirm/Card/Body/No"));
    d.Advance(0.4f);
    EXPECT_FALSE(ask->IsOpen());
    // Asked anew so that the back key meets an open card. This time it must close the card,
    // neither asking again nor quitting.
    AskToQuit(d.Ctx(), [&quit] { quit = true; });
    d.Advance(0.4f);
    d.Back();
    d.Advance(0.4f);
    EXPECT_FALSE(ask->IsOpen());
    EXPECT_FALSE(quit);
    // Besides comparing the pointer, this call opens the card once more for the tap on Yes, with a
    // fresh callback.
    EXPECT_EQ(AskToQuit(d.Ctx(), [&quit] { quit = true; }), ask) << "one card, built once";
    d.Advance(0.4f);
    ASSERT_TRUE(d.Click("Canvas/Screens/QuitConfirm/Card/Body/Yes"));
    EXPECT_TRUE(quit);
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
}

}  // namespace
}  // namespace lk
