#include "engine/ui/Widgets.h"
#include "game/board/BoardView.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/HunterAvatar.h"
#include "game/combat/HunterSlot.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "game/rewards/GiftManager.h"
#include "game/tutorial/BasicTutorialManager.h"
#include "presentation/UIFogTest.h"
#include "presentation/UIManager.h"
#include "presentation/tutorial/HandHint.h"
#include "presentation/tutorial/TutorialHint.h"
#include "story/StoryManager.h"
#include "persistence/SaveManager.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/RestartFixture.h"
#include "tests/scene/Shots.h"

#include <SDL.h>
#include <SDL_image.h>

namespace lk {
namespace {

// A truly new player: the shipped game's new game, tutorial and all.
class NewPlayer : public BoardFixture {
  protected:
    GameSceneOptions Options() const override {
        GameSceneOptions o;
        o.sounds = true;
        o.tutorial = true;
        return o;
    }
    BasicTutorialManager* Tut() { return BasicTutorialManager::Instance(d.Ctx()); }
    UIFogTest* Fog() { return ObjectFinder::FindFirst<UIFogTest>(d.Ctx()); }
    TutorialHint* Hint() { return ObjectFinder::FindFirst<TutorialHint>(d.Ctx()); }

    // Watches a hand for `seconds` as a player would: where its finger is first seen pressing,
    // and the farthest it goes from there. False if it never showed.
    bool WatchHand(Node* hand, float seconds, Vec2& from, Vec2& to) {
        bool seen = false;
        float farthest = -1;
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            d.Step(1);
            Image* picture = hand->GetComponentInChildren<Image>();
            if (!hand->ActiveInHierarchy() || !picture || picture->color.a < 0.3f) continue;
            const Vec2 p = hand->WorldPosition();
            if (!seen) from = p;
            seen = true;
            if (Vec2::Distance(p, from) > farthest) {
                farthest = Vec2::Distance(p, from);
                to = p;
            }
        }
        return seen;
    }
    Node* TutorialHand() { return d.Find("Canvas/Tutorial/Hand"); }
    Node* BoardHand() { return BoardView::Instance(d.Ctx())->hand; }
    int HuntersEntering() {
        int n = 0;
        if (auto* e = EnemyManager::Instance(d.Ctx()))
            for (auto* s : e->slots)
                n += s->GetNode().ActiveSelf() && s->hunterAvatar &&
                     s->hunterAvatar->CurrentState() == CombatState::Entering;
        return n;
    }
    int ActiveHunters() {
        int n = 0;
        if (auto* e = EnemyManager::Instance(d.Ctx()))
            for (auto* s : e->slots) n += s->GetNode().ActiveInHierarchy() && s->IsActive();
        return n;
    }
    // The spotlight's hole as the player sees it once it has settled.
    void ExpectSpotOn(Vec2 where, float within) {
        UIFogTest* fog = Fog();
        ASSERT_TRUE(fog->Showing());
        EXPECT_LT(Vec2::Distance(fog->RevealCentre(), where), within);
    }
};

TEST_F(NewPlayer, ANewGameBeginsTheTutorialAndHoldsTheRestBack) {
    BasicTutorialManager* tut = Tut();
    ASSERT_NE(tut, nullptr);
    EXPECT_TRUE(tut->Running());
    EXPECT_EQ(tut->currentStage, 0);
    EXPECT_TRUE(gm->spawnPaused);
    EXPECT_TRUE(UIManager::Shared(d.Ctx()).allLocked);
    // Within a second the hand shows the first merge and the hint says what to do.
    d.Advance(0.9f);
    EXPECT_TRUE(TutorialHand()->ActiveInHierarchy());
    EXPECT_TRUE(Hint()->Showing());
    EXPECT_NE(Hint()->Shown().find("merge"), std::string::npos);
    // Nothing that opens a screen is on the bars; the screens would not open anyway.
    EXPECT_FALSE(d.Find("Canvas/TopBar/OptionsButton")->ActiveInHierarchy());
    EXPECT_FALSE(d.Find("Canvas/BottomBar/upgrades")->ActiveInHierarchy());
    d.Click("Canvas/TopBar/OptionsButton");
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
    // The board holds still: no spawns, no hunters coming on, no presents, no stories while it runs.
    const int spawns = GameManager::Shared(d.Ctx()).spawns;
    if (auto* gifts = GiftManager::Instance(d.Ctx())) gifts->nextGift = 0.5f;
    d.Advance(20);
    EXPECT_EQ(GameManager::Shared(d.Ctx()).spawns, spawns);
    EXPECT_EQ(HuntersEntering(), 0);
    EXPECT_EQ(ActiveHunters(), 0);
    for (auto* s : gm->mergeSlots) EXPECT_NE(s->State(), TileState::Gift);
    ASSERT_NE(StoryManager::Instance(d.Ctx()), nullptr);
    EXPECT_FALSE(StoryManager::Instance(d.Ctx())->tutorialCompleted);
    // Coming back from an hour away pays no welcome-back during the tutorial.
    d.AwayFor(3600);
    d.Advance(2);
    EXPECT_TRUE(sink->Contains("Cancelling"));
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
    EXPECT_TRUE(tut->Running());
}

TEST_F(NewPlayer, FollowingTheHandTakesThemThroughInUnderAMinute) {
    const double started = d.Ctx().time.unscaledTime;
    const std::string shots = "tutorial_";
    // Stage 0: the hand shows a drag from one monster onto its twin; the spotlight is on the pair.
    Vec2 from, to;
    ASSERT_TRUE(WatchHand(TutorialHand(), 3, from, to));
    d.Advance(1);
    ExpectSpotOn(
        (gm->mergeSlots[0]->GetNode().WorldPosition() + gm->mergeSlots[1]->GetNode().WorldPosition()) / 2,
        20);
    // Caught mid-gesture, the way the player sees it most of the time.
    for (int f = 0; f < 180 && !(Vec2::Distance(TutorialHand()->WorldPosition(), from) > 80 &&
                                 TutorialHand()->GetComponentInChildren<Image>()->color.a > 0.9f);
         ++f)
        d.Step(1);
    SceneShot(d.Ctx(), shots + "0_merge");
    EXPECT_LT(Vec2::Distance(from, gm->mergeSlots[0]->GetNode().WorldPosition()), 30);
    EXPECT_LT(Vec2::Distance(to, gm->mergeSlots[1]->GetNode().WorldPosition()), 30);
    d.DragFromTo(from, to);
    EXPECT_TRUE(sink->Contains("Completing stage 0"));
    EXPECT_EQ(gm->highestReached, 1);

    // Stage 1: the new monster's celebration, over everything; the fog and hand have gone.
    EXPECT_EQ(Tut()->currentStage, 1);
    d.Advance(1.5f);
    EXPECT_FALSE(TutorialHand()->ActiveInHierarchy());
    EXPECT_FALSE(Hint()->Showing());
    Node* awesome = d.Find("Canvas/Screens/NewMonster/Screen/Awesome");
    ASSERT_NE(awesome, nullptr);
    ASSERT_TRUE(awesome->ActiveInHierarchy());
    SceneShot(d.Ctx(), shots + "1_new_monster");
    ASSERT_TRUE(d.Click(awesome));
    EXPECT_TRUE(sink->Contains("Completing stage 1"));

    // Stage 2: the board's hand sweeps a monster to the first attack tile under the spotlight.
    EXPECT_EQ(Tut()->currentStage, 2);
    EXPECT_TRUE(UIManager::Shared(d.Ctx()).allLocked);  // still shown around: screens stay shut
    d.Step(1);
    EXPECT_GT(HuntersEntering(), 0);  // the hunters it is to fight come on
    Vec2 from2, to2;
    ASSERT_TRUE(WatchHand(BoardHand(), 2.2f, from2, to2));
    d.Advance(1);
    ExpectSpotOn(gm->attackSlots[0]->GetNode().WorldPosition(), 20);
    EXPECT_TRUE(Hint()->Showing());
    SceneShot(d.Ctx(), shots + "2_to_battle");
    EXPECT_LT(Vec2::Distance(to2, gm->attackSlots[0]->GetNode().WorldPosition()), 30);
    // A drop on an empty merge tile is not what is asked: nothing moves, the stage stays.
    MergeSlot* source = gm->GetActiveSlot();
    d.DragFromTo(from2, gm->mergeSlots[7]->GetNode().WorldPosition());
    EXPECT_TRUE(source->IsActive());
    EXPECT_EQ(Tut()->currentStage, 2);
    d.DragFromTo(from2, to2);
    EXPECT_TRUE(gm->attackSlots[0]->IsActive());

    // Done: everything it held back comes back.
    BasicTutorialManager* tut = Tut();
    EXPECT_TRUE(tut->TutorialCompleted());
    EXPECT_LT(d.Ctx().time.unscaledTime - started, 60);
    EXPECT_FALSE(gm->spawnPaused);
    EXPECT_FALSE(UIManager::Shared(d.Ctx()).allLocked);
    EXPECT_TRUE(d.Find("Canvas/TopBar/OptionsButton")->ActiveInHierarchy());
    EXPECT_TRUE(d.Find("Canvas/BottomBar/shop")->ActiveInHierarchy());
    EXPECT_TRUE(StoryManager::Instance(d.Ctx())->tutorialCompleted);
    const int spawns = GameManager::Shared(d.Ctx()).spawns;
    d.Advance(8);
    EXPECT_GT(GameManager::Shared(d.Ctx()).spawns, spawns);
    EXPECT_FALSE(Fog()->Showing());
    EXPECT_FALSE(Hint()->Showing());
    EXPECT_FALSE(BoardHand()->ActiveInHierarchy());
    SceneShot(d.Ctx(), shots + "3_done");
    d.Advance(12);
    EXPECT_GT(ActiveHunters(), 0);  // walked in, and the fighter is at them
    ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
    EXPECT_FALSE(UIManager::Instance(d.Ctx())->IsScreenClear());
    EXPECT_EQ(sink->Count(LogLevel::Error), 0u);
}

// The fog darkens the board around the spotlight and leaves the spotlit tiles as they are.
TEST_F(NewPlayer, TheSpotlightIsBrightAndTheRestIsDark) {
    d.Advance(3);
    const std::string path = SceneShot(d.Ctx(), "tutorial_fog_pixels");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    auto brightness = [&](Vec2 p) {
        SDL_Color c = ShotPixel(s, p);
        return c.r + c.g + c.b;
    };
    // A tile's rim inside the hole against the same tile's rim two rows down, in the fog.
    const Vec2 lit = gm->mergeSlots[0]->GetNode().WorldPosition() + Vec2{-95, -95};
    const Vec2 dark = gm->mergeSlots[8]->GetNode().WorldPosition() + Vec2{-95, -95};
    EXPECT_GT(brightness(lit), 2 * brightness(dark));
    SDL_FreeSurface(s);
}

// The same player starting the game again on the same data folder.
class NewPlayerAgain : public RestartFixture {
  protected:
    void Boot(const DateTime& now, const GameSceneOptions& options = GameSceneOptions{false, true, true}) {
        ASSERT_NO_FATAL_FAILURE(BootAt(now, 8, options));
        d->Step(2);
        gm = GameManager::Instance(d->Ctx());
        tut = BasicTutorialManager::Instance(d->Ctx());
        ASSERT_NE(tut, nullptr);
    }
    GameManager* gm = nullptr;
    BasicTutorialManager* tut = nullptr;
};

TEST_F(NewPlayerAgain, LeavingBeforeTheFirstMergeShowsItAgain) {
    const DateTime start(2024, 5, 1, 9, 0, 0);
    ASSERT_NO_FATAL_FAILURE(Boot(start));
    SaveManager::ForceSave(d->Ctx());
    ASSERT_NO_FATAL_FAILURE(Boot(start.AddHours(2)));
    EXPECT_TRUE(tut->Running());
    EXPECT_EQ(tut->currentStage, 0);
    EXPECT_TRUE(gm->spawnPaused);
    // The board as it was left: the two twins still there to merge, nothing paid for the absence.
    EXPECT_EQ(gm->mergeSlots[0]->ItemIndex(), gm->mergeSlots[1]->ItemIndex());
    EXPECT_TRUE(gm->mergeSlots[0]->IsActive() && gm->mergeSlots[1]->IsActive());
    d->Advance(2);
    EXPECT_TRUE(sink->Contains("Cancelling"));
    EXPECT_TRUE(UIManager::Instance(d->Ctx())->IsScreenClear());
}

TEST_F(NewPlayerAgain, LeavingAfterTheFirstMergeCountsAsSeen) {
    const DateTime start(2024, 5, 1, 9, 0, 0);
    ASSERT_NO_FATAL_FAILURE(Boot(start));
    ASSERT_TRUE(d->Drag(&gm->mergeSlots[0]->GetNode(), &gm->mergeSlots[1]->GetNode()));
    EXPECT_EQ(tut->currentStage, 1);
    SaveManager::ForceSave(d->Ctx());  // gone with the celebration on screen
    ASSERT_NO_FATAL_FAILURE(Boot(start.AddHours(1)));
    EXPECT_TRUE(tut->TutorialCompleted());
    EXPECT_FALSE(gm->spawnPaused);
    EXPECT_FALSE(UIManager::Shared(d->Ctx()).allLocked);
    EXPECT_TRUE(d->Find("Canvas/BottomBar/shop")->ActiveInHierarchy());
    EXPECT_FALSE(ObjectFinder::FindFirst<UIFogTest>(d->Ctx())->Showing());
}

// A save whose flag says the tutorial never ran, over a board played for a while: the game goes
// on as it was, it does not pause the board for a tutorial about tiles that are no longer there.
TEST_F(NewPlayerAgain, APlayedBoardIsNeverPutThroughItAgain) {
    const DateTime start(2024, 5, 1, 9, 0, 0);
    ASSERT_NO_FATAL_FAILURE(Boot(start, PastTutorial()));
    for (auto* s : gm->AllSlots()) s->SetupEmpty(true);
    gm->AddMonsterToSlot(gm->attackSlots[0], 4);
    gm->AddMonsterToSlot(gm->mergeSlots[3], 2);
    gm->highestReached = 5;
    d->Step(1);
    tut->tutorialCompleted = false;  // as an older or damaged save would have it
    tut->currentStage = 0;
    SaveManager::ForceSave(d->Ctx());
    ASSERT_NO_FATAL_FAILURE(Boot(start.AddHours(1)));
    EXPECT_TRUE(tut->TutorialCompleted());
    EXPECT_FALSE(tut->Running());
    EXPECT_FALSE(gm->spawnPaused);
    EXPECT_FALSE(UIManager::Shared(d->Ctx()).allLocked);
    EXPECT_EQ(gm->attackSlots[0]->ItemIndex(), 4);
    EXPECT_TRUE(sink->Contains("taken as done"));
    EXPECT_FALSE(d->Find("Canvas/Tutorial/Hand")->ActiveInHierarchy());
}

}  // namespace
}  // namespace lk
