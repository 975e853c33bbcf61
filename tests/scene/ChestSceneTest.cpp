#include "engine/anim/Animator.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/AchievementManager.h"
#include "game/economy/AchievementSlot.h"
#include "game/economy/BoostManager.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/ChestDisplay.h"
#include "game/rewards/ChestManager.h"
#include "game/rewards/GiftManager.h"
#include "game/rewards/SpiritCounter.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/SpiritAvatar.h"
#include "persistence/SaveManager.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/RestartFixture.h"
#include "tests/scene/Shots.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <functional>
#include <set>

namespace lk {
namespace {

// Every card the spirits hold: nobody upgrades during these tests, so each granted card is here.
int Cards(GameContext& ctx) {
    int n = 0;
    for (const ForestSpirit& s : ForestSpiritManager::Instance(ctx)->allSpirits) n += s.currentCards;
    return n;
}

// The chest screen's main button once it shows `label`; false if it does not within the time.
bool WaitForButton(TestDriver& d, ChestManager* m, const std::string& label, float seconds = 5) {
    for (int i = 0; i < seconds * 60; ++i) {
        if (m->button->GetNode().ActiveInHierarchy() && m->buttonText->text == label) return true;
        d.Step(1);
    }
    return false;
}

class ChestScene : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        chests = ChestManager::Instance(d.Ctx());
        ASSERT_NE(chests, nullptr);
        ASSERT_NE(ForestSpiritManager::Instance(d.Ctx()), nullptr);
        ASSERT_EQ(chests->chestTemplates.at(0).spiritCount, 3);
    }
    // Presses the main button when it reads `label`.
    void Press(const std::string& label) {
        ASSERT_TRUE(WaitForButton(d, chests, label))
            << "no \"" << label << "\" (shows \"" << chests->buttonText->text << "\")";
        ASSERT_TRUE(d.Click(&chests->button->GetNode()));
    }
    ChestManager* chests = nullptr;
};

TEST_F(ChestScene, ASerialisedListOpensTheFirstAndQueuesTheRest) {
    chests->OpenChests("0,,x,1");
    EXPECT_TRUE(chests->opening);
    EXPECT_EQ(chests->Current().chest, 0);
    ASSERT_EQ(chests->chestQueue.size(), 1u);
    EXPECT_EQ(chests->chestQueue.front().chest, 1);
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->StackContains(chests->indexID.Index(d.Ctx())));
    EXPECT_EQ(ChestManager::Shared(d.Ctx()).chestsOpened, 2);
    // A kind past the table is skipped with a word in the log, and so are halves and blanks.
    chests->OpenChests("7,-1, 1,1.5");
    EXPECT_EQ(chests->chestQueue.size(), 1u);
    EXPECT_TRUE(sink->Contains("There is no chest 7", LogLevel::Warning));
    chests->OpenChests("");
    EXPECT_EQ(chests->chestQueue.size(), 1u);
}

// However the screen is closed, a chest of three gives three cards, each exactly once.
TEST_F(ChestScene, ClosingAtAnyCardGrantsEveryCardOnce) {
    struct Case {
        const char* when;
        int cardsSeen;  // cards revealed before the back key
    };
    for (const Case c :
         {Case{"before Open", 0}, Case{"at the second card", 2}, Case{"at the last card", 3}}) {
        SCOPED_TRACE(c.when);
        const int before = Cards(d.Ctx());
        chests->OpenChest(0);
        ASSERT_TRUE(WaitForButton(d, chests, "Open"));
        EXPECT_EQ(Cards(d.Ctx()), before);  // nothing drawn yet
        for (int i = 0; i < c.cardsSeen; ++i) {
            ASSERT_NO_FATAL_FAILURE(Press(i == 0 ? "Open" : "Next"));
            EXPECT_EQ(Cards(d.Ctx()), before + i + 1);  // granted as it is drawn
        }
        if (c.cardsSeen > 0) {
            ASSERT_TRUE(WaitForButton(d, chests, c.cardsSeen < 3 ? "Next" : "Done"));
        }
        d.Back();
        EXPECT_FALSE(chests->opening);
        EXPECT_FALSE(chests->chestOverlay->ActiveSelf());
        EXPECT_EQ(Cards(d.Ctx()), before + 3);
        EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
        d.Advance(1);
        chests->Close();  // a second close grants nothing more
        EXPECT_EQ(Cards(d.Ctx()), before + 3);
    }
}

// Every card of two chests through the buttons a player presses: the first chest's last card
// leads on to the queued one, and only the very last shows "Done" and the more-button.
TEST_F(ChestScene, QueuedChestsAreRevealedCardByCard) {
    const int before = Cards(d.Ctx());
    const int second = chests->chestTemplates.at(1).spiritCount;
    chests->OpenChest(0);
    EXPECT_EQ(chests->state, ChestState::Spawning);
    EXPECT_EQ(chests->chestAnimator->CurrentState(), "ChestIn");
    EXPECT_EQ(d.Audio().CountOf("ChestIn"), 1);
    chests->OpenChest(1);  // while the first runs
    ASSERT_EQ(chests->chestQueue.size(), 1u);
    EXPECT_EQ(chests->Current().chest, 0);
    int shown = 0;
    for (int chest : {0, 1}) {
        const int total = chests->chestTemplates[static_cast<size_t>(chest)].spiritCount;
        for (int card = 0; card < total; ++card) {
            if (chest == 1 && card == 0) {
                ASSERT_NO_FATAL_FAILURE(Press("Next"));  // on to the queued one
            }
            ASSERT_NO_FATAL_FAILURE(Press(card == 0 ? "Open" : "Next"));
            EXPECT_EQ(chests->Current().chest, chest);
            EXPECT_EQ(chests->countText->text, std::to_string(card + 1) + "/" + std::to_string(total));
            EXPECT_EQ(chests->state, ChestState::Opening);
            d.Advance(ChestManager::kOpenSeconds + 0.05f);
            EXPECT_EQ(chests->state, ChestState::Displaying);
            ASSERT_NE(chests->ShownAvatar(), nullptr);
            EXPECT_EQ(chests->ShownAvatar()->currentState, SpiritState::Chest);
            const bool last = chest == 1 && card == total - 1;
            ASSERT_TRUE(WaitForButton(d, chests, last ? "Done" : "Next"));
            ++shown;
            EXPECT_TRUE(chests->revealObject->ActiveSelf());
            EXPECT_EQ(chests->nameText->text.rfind("Spirit of ", 0), 0u);
            EXPECT_NE(chests->nameText->text.find("\n<size=36><color=#"), std::string::npos);
            EXPECT_TRUE(chests->spiritCounter->GetNode().ActiveSelf());
            EXPECT_EQ(chests->moreButton->GetNode().ActiveSelf(), last);
        }
    }
    EXPECT_EQ(shown, 3 + second);
    EXPECT_EQ(Cards(d.Ctx()), before + 3 + second);
    EXPECT_GE(d.Audio().CountOf("ChestUnlock"), 1);
    ASSERT_TRUE(d.Click(&chests->button->GetNode()));  // "Done"
    EXPECT_FALSE(chests->opening);
    EXPECT_EQ(Cards(d.Ctx()), before + 3 + second);
}

// With a chest on its last card, one more chest turns "Done" into "Next".
TEST_F(ChestScene, AChestGivenOnTheLastCardIsNext) {
    chests->OpenChest(0);
    for (const char* label : {"Open", "Next", "Next"}) ASSERT_NO_FATAL_FAILURE(Press(label));
    ASSERT_TRUE(WaitForButton(d, chests, "Done"));
    EXPECT_TRUE(chests->moreButton->GetNode().ActiveSelf());
    chests->OpenChest(2);
    EXPECT_EQ(chests->buttonText->text, "Next");
    EXPECT_FALSE(chests->moreButton->GetNode().ActiveSelf());
    ASSERT_NO_FATAL_FAILURE(Press("Next"));
    EXPECT_EQ(chests->Current().chest, 2);
    EXPECT_TRUE(WaitForButton(d, chests, "Open"));
}

TEST_F(ChestScene, AChestMidRevealIsDrawn) {
    chests->OpenChest(2);
    ASSERT_NO_FATAL_FAILURE(Press("Open"));
    ASSERT_NO_FATAL_FAILURE(Press("Next"));
    // The figure has landed, the plate is up and the bar is filling.
    for (int i = 0; i < 300 && !chests->revealObject->ActiveSelf(); ++i) d.Step(1);
    d.Advance(0.8f);
    const std::string path = SceneShot(d.Ctx(), "chest-reveal");
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    // The name plate's parchment is where it belongs, and the chest's lid glows open.
    const SDL_Color plate = ShotPixel(shot, {540 + 380, 960 - 150 + 60});
    EXPECT_GT(plate.r, 180);
    EXPECT_GT(plate.g, 150);
    EXPECT_EQ(chests->chestDisplay->picture->sprite, chests->chestTemplates[2].openSprite);
    SDL_FreeSurface(shot);
}

// Reaching a tier that names a chest opens it beside the gems.
TEST_F(ChestScene, AnAchievementTierCanGiveAChest) {
    auto* achievements = AchievementManager::Instance(d.Ctx());
    Achievement* merges = nullptr;
    for (Achievement& a : achievements->achievements)
        if (a.id == "merges") merges = &a;
    ASSERT_NE(merges, nullptr);
    ASSERT_EQ(merges->GetChestAtTier(0), -1);
    const int chest = merges->GetChestAtTier(1);
    ASSERT_GE(chest, 0);
    StatTracker::Instance(d.Ctx())->SetStat("merges", merges->GetReqAtTier(1));
    // The row on the achievements screen shows the chest beside the gems of the tier that has one.
    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    d.Advance(0.4f);
    Node* row = d.Find("Canvas/Screens/Achievements/Card/Body/List/Content/merges");
    ASSERT_NE(row, nullptr);
    auto* slot = row->GetComponent<AchievementSlot>();
    EXPECT_FALSE(slot->chestIcon->GetNode().ActiveSelf()) << "the first tier pays gems only";
    achievements->Claim("merges");
    EXPECT_FALSE(chests->opening);
    EXPECT_TRUE(slot->chestIcon->GetNode().ActiveSelf());
    EXPECT_EQ(slot->chestIcon->sprite, chests->chestTemplates.at(static_cast<size_t>(chest)).closedSprite);
    SceneShot(d.Ctx(), "achievements-chest");
    achievements->Claim("merges");
    EXPECT_TRUE(chests->opening);
    EXPECT_EQ(chests->Current().chest, chest);
}

class GiftScene : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        gifts = GiftManager::Instance(d.Ctx());
        ASSERT_NE(gifts, nullptr);
    }
    MergeSlot* GiftTile() {
        for (auto* s : gm->mergeSlots)
            if (s->State() == TileState::Gift) return s;
        return nullptr;
    }
    GiftManager* gifts = nullptr;
};

TEST_F(GiftScene, TheTimerPlacesAGiftOnlyOnAnEmptyTile) {
    EXPECT_GE(gifts->nextGift, gifts->minTime - 1);  // drawn at start, less the frames since
    EXPECT_LE(gifts->nextGift, gifts->maxTime);
    struct Case {
        const char* board;
        bool full;
        float low, high;
    };
    const float lo = gifts->minTime, hi = gifts->maxTime;
    for (const Case c : {Case{"full", true, lo * 1.5f, hi * 1.5f},
                         Case{"one empty tile", false, 15 + lo * 1.333f, 15 + hi * 1.333f}}) {
        SCOPED_TRACE(c.board);
        std::vector<int> levels(gm->mergeSlots.size(), 0);
        if (!c.full) levels[5] = -1;
        Board({levels[0], levels[1], levels[2], levels[3], levels[4], levels[5], levels[6], levels[7],
               levels[8], levels[9], levels[10], levels[11]});
        gm->spawnPaused = true;  // nothing spawns into the empty tile meanwhile
        gifts->nextGift = 0.01f;
        d.Step(1);
        EXPECT_GE(gifts->nextGift, c.low - 0.1f);
        EXPECT_LE(gifts->nextGift, c.high);
        EXPECT_EQ(GiftTile() != nullptr, !c.full);
        if (!c.full) {
            EXPECT_EQ(GiftTile(), gm->mergeSlots[5]);
        }
        gm->spawnPaused = false;
    }
}

// The clock counts real time, and only while the board is on screen.
TEST_F(GiftScene, TheTimerRunsOnRealTimeOnTheBoardOnly) {
    gifts->nextGift = 100;
    d.Ctx().time.timeScale = 3;
    d.Advance(1);
    EXPECT_NEAR(gifts->nextGift, 99, 0.05f);
    d.Ctx().time.timeScale = 1;
    gm->SetCurrentState(GameState::Transitioning);
    d.Advance(1);
    EXPECT_NEAR(gifts->nextGift, 99, 0.05f);
    gm->SetCurrentState(GameState::MainGame);
}

// A player taps the present and claims it; what it gives happens at once.
TEST_F(GiftScene, TappingAGiftOffersItAndClaimingItGrantsIt) {
    const std::vector<Gift> all = gifts->gifts;
    struct Case {
        const char* what;
        std::string action;
        std::function<bool()> granted;
    };
    const Case cases[] = {
        {"a boost", "BoostManager.ActivateFreeBoost",
         [&] { return BoostManager::Instance(d.Ctx())->IsRunning(); }},
        {"a chest", "ChestManager.OpenChest", [&] { return ChestManager::Instance(d.Ctx())->opening; }},
    };
    int taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gifts->gifts.clear();
        for (const Gift& g : all)
            if (g.boostTrigger.action == c.action) gifts->gifts.push_back(g);
        ASSERT_FALSE(gifts->gifts.empty());
        Board({0, -1, 1});
        gifts->nextGift = 0.01f;
        d.Step(1);
        MergeSlot* tile = GiftTile();
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->giftObject->ActiveSelf());
        // It pops in and then bobs on its tile.
        EXPECT_LT(tile->giftObject->scale.x, 0.9f);
        std::set<int> heights;
        for (int f = 0; f < 60; ++f) {
            d.Step(1);
            heights.insert(static_cast<int>(std::lround(tile->giftObject->position.y)));
        }
        EXPECT_GE(heights.size(), 5u) << "the present should bob";
        EXPECT_NEAR(tile->giftObject->scale.x, 1, 0.05f);
        ASSERT_TRUE(d.Click(&tile->GetNode()));
        EXPECT_EQ(tile->State(), TileState::Empty);
        ASSERT_TRUE(gifts->freeScreen->IsOpen());
        const Gift& g = gifts->gifts[static_cast<size_t>(gifts->selectedGift)];
        EXPECT_EQ(gifts->freeText->text, g.boostDescription.GetDescription());
        EXPECT_EQ(gifts->freeIcon->sprite, g.boostSprite);
        EXPECT_EQ(gifts->freeLongText->text.find("{0}"), std::string::npos) << gifts->freeLongText->text;
        if (c.action == kOpenChestAction) {
            const int cards = ChestManager::Instance(d.Ctx())
                                  ->chestTemplates.at(static_cast<size_t>(g.boostTrigger.value))
                                  .spiritCount;
            EXPECT_EQ(gifts->freeLongText->text.rfind(std::to_string(cards) + " forest spirit cards", 0), 0u);
        }
        d.Advance(0.4f);
        SceneShot(d.Ctx(),
                  std::string("gift-free-screen-") + (c.action == kOpenChestAction ? "chest" : "boost"));
        ASSERT_TRUE(d.Click(gifts->freeScreen->GetNode().FindDeep("Claim")));
        EXPECT_EQ(GiftManager::Shared(d.Ctx()).giftsTaken, ++taken);
        EXPECT_TRUE(c.granted());
        EXPECT_FALSE(gifts->freeScreen->IsOpen());
        d.Back();  // closes the chest, if any
        d.Advance(0.5f);
    }
}

TEST_F(GiftScene, AGiftOnTheBoardIsDrawn) {
    Board({0, 1, -1, 2, 3, -1, 0, 1});
    gifts->nextGift = 0.01f;
    d.Step(1);
    ASSERT_NE(GiftTile(), nullptr);
    d.Advance(0.5f);
    SceneShot(d.Ctx(), "gift-on-board");
}

// A kill in the middle of a chest: the cards drawn are saved with the spirits, the rest with the
// chest, and the next start opens it again where it stopped.
class ChestRestart : public RestartFixture {};

TEST_F(ChestRestart, ASaveInTheMiddleOfAChestLosesNoCardAndGrantsNoneTwice) {
    const DateTime now = DateTime(2026, 3, 4, 10, 0, 0);
    ASSERT_NO_FATAL_FAILURE(BootAt(now, 5));
    d->Step(2);
    auto* chests = ChestManager::Instance(d->Ctx());
    const int before = Cards(d->Ctx());
    chests->OpenChest(0);
    ASSERT_TRUE(WaitForButton(*d, chests, "Open"));
    ASSERT_TRUE(d->Click(&chests->button->GetNode()));
    ASSERT_TRUE(WaitForButton(*d, chests, "Next"));
    EXPECT_EQ(Cards(d->Ctx()), before + 1);
    SaveManager::ForceSave(d->Ctx());
    d->Step(1);

    // Killed here: the next start reopens the chest at its second card.
    ASSERT_NO_FATAL_FAILURE(BootAt(now.AddSeconds(30), 6));
    d->Step(3);
    chests = ChestManager::Instance(d->Ctx());
    EXPECT_EQ(Cards(d->Ctx()), before + 1);
    ASSERT_TRUE(chests->opening);
    EXPECT_EQ(chests->Current().chest, 0);
    EXPECT_EQ(chests->Current().drawn, 1);
    ASSERT_TRUE(WaitForButton(*d, chests, "Open"));
    ASSERT_TRUE(d->Click(&chests->button->GetNode()));
    EXPECT_EQ(chests->countText->text, "2/3");
    // Saved again mid-card and closed with the back key: the last card comes at the close.
    SaveManager::ForceSave(d->Ctx());
    ASSERT_TRUE(WaitForButton(*d, chests, "Next"));
    d->Back();
    EXPECT_EQ(Cards(d->Ctx()), before + 3);
    SaveManager::ForceSave(d->Ctx());
    d->Step(1);

    ASSERT_NO_FATAL_FAILURE(BootAt(now.AddSeconds(60), 7));
    d->Step(3);
    EXPECT_EQ(Cards(d->Ctx()), before + 3);
    EXPECT_FALSE(ChestManager::Instance(d->Ctx())->opening);
}

}  // namespace
}  // namespace lk
