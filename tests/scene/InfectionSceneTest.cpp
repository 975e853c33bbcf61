/*
 * Plays the infection minigame on a booted game, with a fake match board in its place, and checks
 * what the manager, the attacks, the result card and the save data do. The fixture puts the board
 * in and loads the default state; the tests then enter a game, feed it moves and hits and advance
 * the clock. A first move starts the time, hits wear a monster down to its cure, and cures raise
 * the score, which the result card credits as experience. Order matters in the helpers: a game
 * must be entered before hits can land, and the clock must be started before it can run out.
 */
#include "engine/anim/Animator.h"
#include "engine/platform/RemoteValues.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/combat/AnimationWrapper.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/infection/InfectedAttackManager.h"
#include "game/infection/InfectedAvatar.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/InfectionCounter.h"
#include "game/infection/InfectionScene.h"
#include "game/infection/LevelBarDisplay.h"
#include "game/infection/PostMatchReward.h"
#include "game/infection/RewardTicker.h"
#include "game/board/MonsterAvatar.h"
#include "presentation/Palette.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "services/analytics/AnalyticsManager.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"

#include <algorithm>
#include <cmath>

namespace lk {
namespace {

// The match board as the infection game sees it: it records what it is told and shows a
// grid of coloured pieces so that shots look like a game.
class FakeBoard : public IMatchBoard {
  public:
    // Clears the lock and the game-over mark, so a replay begins open, but leaves dragging and the
    // hint as the test set them. The starts count tells a first game (1) from playing again (2).
    void StartGame() override {
        ++starts;
        locked = over = false;
        canMove = true;
    }
    void ClearBoard() override { ++clears; }
    void SetLocked(bool l) override { locked = l; }
    bool Locked() const override { return locked; }
    void SetGameIsOver(bool o) override { over = o; }
    bool GameIsOver() const override { return over; }
    bool CanMove() const override { return canMove; }
    bool AnyDragging() const override { return dragging; }
    std::optional<MatchHint> BestMoveHint() override { return hint; }

    int starts = 0, clears = 0;
    bool locked = false, over = false, canMove = true, dragging = false;
    // The tutorial test expects the hand at exactly this point, with Horizontal set by the final
    // true. Emptying the optional stands for a board without a move.
    std::optional<MatchHint> hint = MatchHint{{540, 1500, 0}, 3, 4, true};
};

// Nothing here is random, so each run of the shots gets the same pieces in the same places.
void Pieces(Node* holder) {
    const Color colours[] = {Color::RGB(0xff7a1f), Color::RGB(0x7fd6ff), Color::RGB(0x8ee63a),
                             Color::RGB(0xfff07a), Color::RGB(0xfff6c8)};
    const Shape shapes[] = {Shape::Circle, Shape::Diamond, Shape::Heart, Shape::Star, Shape::RoundedRect};
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y) {
            Node* p = holder->AddChild("Piece");
            // Columns run from -420 to 420, centred on the holder, and rows from -400 to 350.
            // Pieces of 110 leave gaps of 30 across and 15 down.
            p->position = {-420 + x * 140.0f, -400 + y * 125.0f};
            p->size = {110, 110};
            auto* img = p->AddComponent<Image>();
            // The extra (x * y) % 3 breaks up what would be plain diagonal stripes. At x = 1, y =
            // 1 the sum is 3 + 2 + 1 = 6, so k is 1: a light blue diamond. One k picks both shape
            // and colour, which keeps the two paired.
            const int k = (x * 3 + y * 2 + (x * y) % 3) % 5;
            img->shape = shapes[k];
            img->color = colours[k];
            img->outlineColor = palette::Outline;
            img->outlineWidth = 5;
            img->shadow = 6;
        }
}

class InfectScene : public BoardFixture {
  protected:
    // The base fixture has to boot the game first, because the context and the scene parts used
    // below come from it.
    void SetUp() override {
        BoardFixture::SetUp();
        d.Ctx().remote = &remote;
        remote.group = "GroupA";  // the group that plays it when the remote values say nothing
        std::string error;
        // The tests keep their own copy of the content, to compare reward texts with and to
        // configure a second manager in the save test.
        ASSERT_TRUE(LoadInfectionContent(LAIRKEEP_CONTENT_DIR, content, error)) << error;
        // The game's own infection game, played on a board of the test's.
        parts = d.Ctx().Statics<InfectionSceneParts>();
        ASSERT_NE(parts.manager, nullptr);
        // The fake goes in before a test enters a game, so the start, lock and game-over calls
        // land where the tests can read them.
        parts.manager->board = &board;
        m = parts.manager;
        m->LoadDefault();
        d.Step(1);
    }
    // Straight into a game, past the intro and the slide.
    void Enter() {
        // Set before entering, or the tutorial overlay and its hand would come up as they do in
        // the tutorial test.
        m->tutorialDone = true;
        m->EnterMinigame();
        // The tenth of a second on top carries the game past the last frame of the slide, when the
        // state has become Infection.
        d.Advance(m->timeToTransition + 0.1f);
        ASSERT_EQ(gm->CurrentState(), GameState::Infection);
        ASSERT_NE(m->CurrentAvatar(), nullptr);
    }
    // Lands n hits at once, as the attacks would.
    void Hits(int n) {
        // Each hit is announced before it lands. An announced attack that never lands holds up the
        // end of the game, so the pairs leave nothing pending for PlayToTheEnd.
        for (int i = 0; i < n; ++i) {
            m->RegisterIncomingAttack();
            m->Hit();
        }
    }
    void CureOne() {
        // The health is read once, before the first hit, so the loop gives exactly the blows this
        // monster needs: 7 for the first, 8 for the second.
        Hits(m->currentHealth);
        // Waits out both delays, the next monster's arrival and then the unlocking of the board,
        // so CureOne can be called again straight away.
        d.Advance(InfectedGameManager::kNewMonsterAfter + InfectedGameManager::kUnlockAfter + 0.05f);
    }
    void PlayToTheEnd() {
        // Without a move the clock stands still and the game would stay in PreGame.
        m->RegisterMoveMade();
        m->RegisterActionInProgress(false);
        // The remaining time is read after the start, so this works from a fresh game or a
        // half-played one. It needs no attack in flight, since one would delay PostGame.
        d.Advance(m->remainingTime + 0.2f);
        ASSERT_EQ(m->currentState, InfectedGameState::PostGame);
    }
    void WaitPresentation() {
        // Stops after 600 frames at the latest, so a presentation that never finishes fails the
        // test instead of hanging it.
        for (int i = 0; i < 60 * 10 && parts.result->runningDisplay; ++i) d.Step(1);
        ASSERT_FALSE(parts.result->runningDisplay);
    }
    double Stat(const std::string& id) { return StatTracker::Instance(d.Ctx())->GetStat(id); }

    MemoryRemoteValues remote;
    FakeBoard board;
    InfectionContent content;
    InfectionSceneParts parts;
    InfectedGameManager* m = nullptr;
};

TEST_F(InfectScene, ANewPlayerIsOfferedTheGameAfter200MergesAndEnteringResetsTheCount) {
    Node* icon = &parts.entryIcon->GetNode();
    // One merge short of the offer: 200 - 199 leaves 1 and the icon still hidden.
    for (int i = 0; i < 199; ++i) InfectionCounter::CountMerge(d.Ctx());
    EXPECT_EQ(m->mergesToNext, 1);
    EXPECT_FALSE(icon->ActiveSelf());
    InfectionCounter::CountMerge(d.Ctx());
    EXPECT_TRUE(icon->ActiveSelf());
    d.Step(1);
    EXPECT_EQ(m->entryAnimator->CurrentState(), "In");

    // The first press tells what it is about; its button starts the slide.
    ASSERT_TRUE(d.Click(icon));
    d.Advance(0.3f);
    ASSERT_TRUE(parts.intro->IsOpen());
    ASSERT_TRUE(d.Click(&parts.introPlay->GetNode()));
    EXPECT_EQ(gm->CurrentState(), GameState::Transitioning);
    // Entering sets the count for the next offer to 100, half of what the first one took.
    EXPECT_EQ(m->mergesToNext, 100);
    EXPECT_FALSE(icon->ActiveSelf());
    // The flag is 1 from the start of the slide and back at 0 once the player has returned to the
    // main game.
    EXPECT_EQ(UIManager::Instance(d.Ctx())->effectOverrideFlags, 1);
    // Caught midway: the main panels leave to the right while the minigame comes in from the left.
    d.Advance(1);
    EXPECT_GT(m->mainPanels[0]->position.x, 0);
    EXPECT_LT(m->minigamePanel->position.x, 0);
    d.Advance(1.1f);
    EXPECT_EQ(gm->CurrentState(), GameState::Infection);
    // Compared exactly, because the slide must end on its final values and not merely near them.
    EXPECT_EQ(m->minigamePanel->position.x, 0);
    EXPECT_EQ(m->minigameGroup->alpha, 1);
    EXPECT_EQ(m->mainPanelGroups[0]->alpha, 0);
    EXPECT_EQ(board.starts, 1);
    EXPECT_EQ(m->currentState, InfectedGameState::PreGame);
}

TEST_F(InfectScene, WithTheRemoteSwitchOffMergesCountButTheIconStaysHidden) {
    remote.Set("infectOn", "false");
    // Fifty merges more than needed: the count stops at 0 and does not go negative.
    for (int i = 0; i < 250; ++i) InfectionCounter::CountMerge(d.Ctx());
    EXPECT_EQ(m->mergesToNext, 0);
    EXPECT_FALSE(parts.entryIcon->GetNode().ActiveSelf());
    remote.Set("infectOn", "true");
    // The count is already 0, so with the switch back on a single further merge is enough to show
    // the icon.
    InfectionCounter::CountMerge(d.Ctx());
    EXPECT_TRUE(parts.entryIcon->GetNode().ActiveSelf());
}

// The goal of curing monsters is listed only while the mode can be played.
TEST_F(InfectScene, TheCuredGoalFollowsTheRemoteSwitch) {
    Node* row = d.Find("Canvas/Screens/Achievements/Card/Body/List/Content/cured");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->ActiveSelf());
    remote.Set("infectOn", "false");
    // The row is checked only after this call, which applies the switch to the list.
    m->CheckAchievementDisplay();
    EXPECT_FALSE(row->ActiveSelf());
    remote.Set("infectOn", "true");
    m->CheckAchievementDisplay();
    EXPECT_TRUE(row->ActiveSelf());
}

TEST_F(InfectScene, TheClockStartsOnlyWithTheFirstExplosion) {
    Enter();
    EXPECT_EQ(m->maxTime, 45);
    // Longer than the whole 45 seconds, yet no time may pass before a move.
    d.Advance(60);
    EXPECT_EQ(m->currentState, InfectedGameState::PreGame);
    EXPECT_EQ(m->remainingTime, 45);
    EXPECT_FALSE(m->timeBarRoot->ActiveSelf());
    m->RegisterMoveMade();
    EXPECT_TRUE(m->timeBarRoot->ActiveSelf());
    d.Advance(1);
    EXPECT_NEAR(m->remainingTime, 44, 0.05);
    EXPECT_EQ(m->timeText->text, "44s");
}

TEST_F(InfectScene, ThreeCuresMakeTheFourthMonsterTougherAndScore700) {
    Enter();
    EXPECT_EQ(m->currentHealth, 7);
    // Compared as a difference, so the test does not depend on what the statistic held before.
    const double cured = Stat("cured");
    for (int i = 0; i < 3; ++i) CureOne();
    EXPECT_EQ(m->infectedLevel, 3);
    EXPECT_EQ(m->maxHealth, 10);
    EXPECT_EQ(m->currentHealth, 10);
    // The first cure is worth 100, as the next test shows, so the second and third bring 600
    // between them.
    EXPECT_EQ(m->score, 700);
    EXPECT_EQ(Stat("cured") - cured, 3);
    // The score itself is right at once; its label is read only after two seconds.
    d.Advance(2);
    EXPECT_EQ(m->scoreText->text, "700");
}

TEST_F(InfectScene, ACureLocksTheBoardUntilTheNextMonsterIsReady) {
    Enter();
    InfectedAvatar* first = m->CurrentAvatar();
    // Six of 7 hits leave 1 health, so the bar stands at 1/7 and the board is still open.
    Hits(6);
    EXPECT_NEAR(m->healthBar->fillAmount, 1.0f / 7, 1e-5);
    EXPECT_FALSE(board.locked);
    Hits(1);
    EXPECT_TRUE(m->dying);
    EXPECT_TRUE(board.locked);
    EXPECT_EQ(m->CurrentAvatar(), nullptr);
    Hits(1);  // a late hit on the monster being cured changes nothing
    EXPECT_EQ(m->score, 100);
    // The timeline after the cure: no monster at 0.6 s, the next one at 0.65 s with the board
    // still locked, and the board open at 0.9 s.
    d.Advance(0.6f);
    EXPECT_EQ(m->CurrentAvatar(), nullptr);
    d.Advance(0.05f);
    ASSERT_NE(m->CurrentAvatar(), nullptr);
    EXPECT_EQ(m->currentHealth, 8);
    EXPECT_TRUE(board.locked);
    d.Advance(0.25f);
    EXPECT_FALSE(board.locked);
    EXPECT_FALSE(m->dying);
    // The cured one walks off, fades from its first second and is gone at its second.
    EXPECT_TRUE(first->exiting);
    EXPECT_EQ(first->monsterAvatar->GetCombatState(), CombatState::Entering);
    EXPECT_GT(first->GetNode().position.x, 0);
    d.Advance(0.5f);
    // Alpha falls from 1 to 0 over the second second, so at 1.4 s it is about 0.6. The avatar's
    // own elapsed time is used, which spares the test from frame rounding.
    EXPECT_NEAR(first->canvasGroup->alpha, 2 - first->ExitElapsed(), 0.02);
    // Taken while the monster still exists. After the next wait the pointer may no longer be
    // followed, and only the token can tell that the node is gone.
    std::weak_ptr<void> alive = first->GetNode().AliveToken();
    d.Advance(0.7f);
    EXPECT_TRUE(alive.expired());
}

TEST_F(InfectScene, SevenAttacksInFlightDoNotLockTheBoardTheEighthDoes) {
    Enter();
    InfectedAttackManager* attacks = parts.attacks;
    const Vec2 target = attacks->target->WorldPosition();
    // Seven attacks equal the first monster's 7 health, so the board stays open; the eighth is
    // more than it can take.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(attacks->Attack(i % 2 ? "holy" : "poison", {200.0f + i * 100, 1500}));
        // Half a world unit either way on each axis.
        const float most = 0.5f * InfectedAttackManager::kPointsPerUnit;
        // The aim is spread around the target, so only its limits can be tested, not an exact
        // point.
        EXPECT_LE(std::fabs(attacks->LastAim().x - target.x), most);
        EXPECT_LE(std::fabs(attacks->LastAim().y - target.y), most);
    }
    EXPECT_EQ(m->incomingHits, 7);
    EXPECT_FALSE(board.locked);
    ASSERT_TRUE(attacks->Attack("lightning", {900, 1600}));
    EXPECT_TRUE(board.locked);
    EXPECT_EQ(attacks->InFlight(), 8);
    // Time enough for the eight to land, which brings the pending count back to 0.
    d.Advance(2);
    EXPECT_EQ(m->incomingHits, 0);
    EXPECT_EQ(m->infectedLevel, 1);  // seven cured it, the eighth came too late
    EXPECT_EQ(m->score, 100);
    // An attack kind nobody authored flies nowhere and is reported.
    EXPECT_FALSE(attacks->Attack("shadow", {500, 1500}));
    // A refused attack must not be counted as incoming, or the end of the game would wait for a
    // hit that cannot come.
    EXPECT_EQ(m->incomingHits, 0);
    EXPECT_TRUE(sink->Contains("No infection attack kind \"shadow\"", LogLevel::Error));
    sink->lines.clear();  // the fixture's log stays clean otherwise
}

TEST_F(InfectScene, TheBoardsAttackHookLaunchesFromThePiece) {
    Enter();
    // Goes through the manager's hook, and both counts must agree: one hit expected, one attack
    // flying.
    m->Attack("frost", {300, 1500, 0});
    EXPECT_EQ(m->incomingHits, 1);
    EXPECT_EQ(parts.attacks->InFlight(), 1);
}

TEST_F(InfectScene, TheEndWaitsForAttacksInFlightButNotForever) {
    Enter();
    m->RegisterMoveMade();
    m->RegisterIncomingAttack();  // one that never lands
    // The time is up by a tenth of a second, but the pending hit keeps the game in InGame.
    d.Advance(m->remainingTime + 0.1f);
    EXPECT_EQ(m->currentState, InfectedGameState::InGame);
    d.Advance(19);
    EXPECT_EQ(m->currentState, InfectedGameState::InGame);
    // The checks stand 19.1 s and 20.3 s after the time ran out, so the limit on waiting lies
    // between them.
    d.Advance(1.2f);
    EXPECT_EQ(m->currentState, InfectedGameState::PostGame);
    EXPECT_TRUE(board.over);
}

TEST_F(InfectScene, TheEndCountsTheGameAndTellsAnalyticsAtMilestones) {
    const double games = Stat("infectGames");
    Enter();
    CureOne();
    PlayToTheEnd();
    EXPECT_EQ(Stat("infectGames"), games + 1);
    // One cure is worth 100, which becomes the high score.
    EXPECT_EQ(Stat("infectHiscore"), 100);
    EXPECT_EQ(InfectedGameManager::Statics(d.Ctx()).gamesPlayed, 1);
    EXPECT_EQ(InfectedGameManager::Statics(d.Ctx()).cured, 1);
    const auto& events = AnalyticsManager::Events(d.Ctx());
    // The first game played is itself a milestone.
    EXPECT_NE(std::find(events.begin(), events.end(), "Infection:GamesPlayed_1"), events.end());
}

TEST_F(InfectScene, BackDuringThePresentationDoesNothingAfterItReturnsAndGrants) {
    Enter();
    // The cure's 100 points bring the experience to 800, past the 750 of the first level, so
    // exactly one reward waits.
    m->currentXp = 700;  // the first level is 50 away
    CureOne();
    PlayToTheEnd();
    ASSERT_TRUE(parts.result->IsShown());
    d.Advance(1);
    ASSERT_TRUE(parts.result->runningDisplay);
    d.Back();
    EXPECT_TRUE(parts.result->IsShown());
    EXPECT_EQ(gm->CurrentState(), GameState::Infection);
    WaitPresentation();
    EXPECT_EQ(m->rewardsToConsume.size(), 1u);
    // Read before leaving, because the reward is paid out only on the way back to the main game.
    const double gems = CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Diamonds);
    d.Back();
    EXPECT_FALSE(parts.result->IsShown());
    d.Advance(m->timeToTransition + 0.1f);
    EXPECT_EQ(gm->CurrentState(), GameState::MainGame);
    EXPECT_FALSE(m->minigamePanel->ActiveSelf());
    EXPECT_EQ(UIManager::Instance(d.Ctx())->effectOverrideFlags, 0);
    EXPECT_EQ(UIManager::Instance(d.Ctx())->StackSize(), 0u);
    // The list is empty as soon as the slide is over, while the balance is checked three seconds
    // later, when the gems have arrived.
    EXPECT_TRUE(m->rewardsToConsume.empty());
    d.Advance(3);  // the gems fly to the counter
    EXPECT_EQ(CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Diamonds), gems + 10);
}

TEST_F(InfectScene, TheResultTellsTheCuresAndFillsTheBarLevelByLevel) {
    struct Case {
        int cures;
        const char* line;
    };
    // None and one have wordings of their own; the plural is checked below with three cures.
    const Case cases[] = {{0, "Keep matching to cure monsters!"}, {1, "You cured 1 monster!"}};
    for (const Case& c : cases) {
        parts.result->Display(2300, c.cures, true);
        d.Step(1);
        EXPECT_TRUE(parts.result->runningDisplay);
        WaitPresentation();
        EXPECT_EQ(parts.result->curedText->text, c.line);
        parts.result->CloseInstantly();
        // Each Display credits its 2300 points for good, so level, experience and rewards go back
        // to zero here. Otherwise the next one would start from level 2 and the figures below
        // would not hold.
        m->currentLevel = 0;
        m->currentXp = 0;
        m->rewardsToConsume.clear();
        m->owedLevels.clear();
    }
    RewardTicker* ticker = parts.result->rewardTicker;
    const int ticksBefore = ticker->Ticks();
    parts.result->Display(2300, 3, true);
    WaitPresentation();
    EXPECT_EQ(parts.result->curedText->text, "You cured 3 monsters!");
    EXPECT_EQ(parts.result->scoreText->text, "2,300");
    // 2300 points pay for two levels, 750 and then 1500, and leave 50 towards the 2750 of the
    // next. The label counts from one, so two finished levels read as Level 3.
    EXPECT_EQ(parts.result->LevelsAnnounced(), 2);
    EXPECT_EQ(parts.result->levelBar->levelText->text, "Level 3");
    EXPECT_EQ(parts.result->levelBar->xpText->text, "50/2750");
    // Rewards are indexed from zero: 0 and 1 have been earned, so 2 is next.
    EXPECT_EQ(parts.result->nextRewardDesc->text, content.infectionRewards[2].shortDesc);
    EXPECT_GT(ticker->Ticks(), ticksBefore);
    EXPECT_FALSE(ticker->IsPlaying());
    EXPECT_TRUE(parts.playAgainButton->GetNode().ActiveSelf());
    EXPECT_TRUE(parts.exitButton->GetNode().ActiveSelf());
}

TEST_F(InfectScene, NoCureNoTick) {
    RewardTicker* ticker = parts.result->rewardTicker;
    // There are points to show but no cures, so the ticker must stay silent throughout.
    parts.result->Display(500, 0, true);
    WaitPresentation();
    EXPECT_EQ(ticker->Ticks(), 0);
}

TEST_F(InfectScene, ExperienceCreditedAtTheStartSurvivesASaveMidPresentation) {
    parts.result->Display(2300, 2, true);
    d.Advance(0.3f);
    ASSERT_TRUE(parts.result->runningDisplay);
    SaveDictionary saved;
    m->Save(saved);
    // Level and experience are already final though the bar is still filling: 2300 - 750 - 1500 =
    // 50. The owed list names the two levels, counted from zero, whose rewards have not been
    // handed out.
    EXPECT_EQ(std::get<int32_t>(saved["infectLvl"]), 2);
    EXPECT_DOUBLE_EQ(std::get<double>(saved["infectXp"]), 50);
    EXPECT_EQ(std::get<std::string>(saved["infectOwed"]), "0,1");

    // The app dies here; the next start grants the owed rewards on the board.
    const double gems = CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Diamonds);
    // A second manager in the same context plays the part of the next start. It is given its
    // content first and then loads the save.
    auto* next = d.Ctx().GetScene().CreateNode("NextRun")->AddComponent<InfectedGameManager>();
    next->Configure(content);
    next->Load(SaveDataWrapper(&saved));
    EXPECT_EQ(next->currentLevel, 2);
    EXPECT_EQ(next->rewardsToConsume.size(), 2u);
    d.Advance(3);
    EXPECT_TRUE(next->rewardsToConsume.empty());
    // Both rewards together add 10 gems, as much as the first level alone does in the test of the
    // back key.
    EXPECT_EQ(CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Diamonds), gems + 10);
    SaveDictionary after;
    next->Save(after);
    EXPECT_EQ(std::get<std::string>(after["infectOwed"]), "");
}

TEST_F(InfectScene, PlayingAgainFromTheResultEndsWithoutAnotherOffer) {
    Enter();
    PlayToTheEnd();
    WaitPresentation();
    ASSERT_TRUE(parts.playAgainButton->GetNode().ActiveInHierarchy());
    ASSERT_TRUE(d.Click(&parts.playAgainButton->GetNode()));
    EXPECT_FALSE(parts.result->IsShown());
    // Checked without advancing time: playing again restarts in place, with no slide.
    EXPECT_EQ(m->currentState, InfectedGameState::PreGame);
    EXPECT_TRUE(m->fromAd);
    EXPECT_EQ(board.starts, 2);
    EXPECT_FALSE(board.over);
    PlayToTheEnd();
    WaitPresentation();
    // The second game came from the offer, so its result leaves only the exit.
    EXPECT_FALSE(parts.playAgainButton->GetNode().ActiveSelf());
    ASSERT_TRUE(d.Click(&parts.exitButton->GetNode()));
    d.Advance(m->timeToTransition + 0.1f);
    EXPECT_EQ(gm->CurrentState(), GameState::MainGame);
}

TEST_F(InfectScene, TheTutorialHandPointsAtTheBestMoveAndTheIdlePromptReturns) {
    // Enter would mark the tutorial as done, so the steps are written out here.
    m->tutorialDone = false;
    m->EnterMinigame();
    d.Advance(m->timeToTransition + 0.1f);
    EXPECT_TRUE(m->tutorialOverlay->ActiveSelf());
    ASSERT_TRUE(m->tutorialHand->ActiveSelf());
    EXPECT_EQ(m->tutorialHand->WorldPosition().x, 540);
    EXPECT_EQ(m->tutorialHand->WorldPosition().y, 1500);
    EXPECT_TRUE(m->handAnimator->GetBool("Horizontal"));
    m->RegisterMoveMade();
    EXPECT_TRUE(m->tutorialDone);
    EXPECT_FALSE(m->tutorialOverlay->ActiveSelf());
    EXPECT_FALSE(m->tutorialHand->ActiveSelf());
    m->RegisterActionInProgress(false);
    // Pressing a piece keeps the prompt away; five idle seconds bring it back, vertical now.
    board.hint = MatchHint{{400, 1300, 0}, 2, 2, false};
    // Six seconds would be enough for the prompt, but time spent dragging does not count as idle.
    board.dragging = true;
    d.Advance(6);
    EXPECT_FALSE(m->tutorialHand->ActiveSelf());
    board.dragging = false;
    // Counted from the release: nothing at 4.5 s, the hand back at 5.1 s.
    d.Advance(4.5f);
    EXPECT_FALSE(m->tutorialHand->ActiveSelf());
    d.Advance(0.6f);
    EXPECT_TRUE(m->tutorialHand->ActiveSelf());
    EXPECT_FALSE(m->handAnimator->GetBool("Horizontal"));
    m->RegisterMoveMade();
    EXPECT_FALSE(m->tutorialHand->ActiveSelf());
    // With no move on the board there is no hint.
    board.hint.reset();
    d.Advance(6);
    EXPECT_FALSE(m->tutorialHand->ActiveSelf());
}

TEST_F(InfectScene, TheComboReadoutShowsFromTheSixthPieceAndFadesAtTheEnd) {
    std::vector<int> shown;
    int fades = 0;
    // The callbacks replace the display, so the test sees exactly which numbers were sent to it.
    m->showCombo = [&](int v) { shown.push_back(v); };
    m->fadeCombo = [&] { ++fades; };
    Enter();
    m->RegisterActionInProgress(true);
    for (int i = 0; i < 7; ++i) m->RegisterMoveMade();
    // The first five pieces send nothing; the sixth and seventh send 6 and 7.
    EXPECT_EQ(shown, (std::vector<int>{6, 7}));
    EXPECT_EQ(m->MatchesThisMove(), 7);
    m->RegisterActionInProgress(false);
    EXPECT_EQ(m->MatchesThisMove(), 0);
    EXPECT_EQ(fades, 1);
}

TEST_F(InfectScene, TheShakeOfAHitDiesAway) {
    Enter();
    InfectedAvatar* av = m->CurrentAvatar();
    Hits(1);
    EXPECT_FLOAT_EQ(av->lerp, 1.5f);
    d.Step(1);
    EXPECT_LT(av->lerp, 1.5f);
    // Half of 1.5 times 32 gives 24 points, the furthest the monster may be thrown sideways; the
    // small extra allows for rounding.
    EXPECT_LE(std::fabs(av->monsterAvatar->GetNode().position.x), 0.5f * 1.5f * 32 + 1e-3f);
    d.Advance(1.5f);
    EXPECT_LT(av->lerp, 0.01f);
}

TEST_F(InfectScene, ShotsOfTheIconTheIntroTheFightAndTheResult) {
    // One merge short, so the next call brings up the icon without counting 200.
    m->mergesToNext = 1;
    InfectionCounter::CountMerge(d.Ctx());
    d.Advance(1);
    SceneShot(d.Ctx(), "infection_icon");
    m->Open();
    d.Advance(0.5f);
    SceneShot(d.Ctx(), "infection_intro");
    parts.intro->CloseInstant();

    // The fake board draws nothing itself, so the pieces are laid into the holder for the picture.
    Pieces(parts.boardHolder);
    Enter();
    m->RegisterMoveMade();
    CureOne();
    d.Advance(0.5f);
    parts.attacks->Attack("fire", {260, 1400});
    parts.attacks->Attack("lightning", {820, 1650});
    parts.attacks->Attack("poison", {540, 1700});
    d.Advance(0.35f);
    // A hit shortly before the picture catches the monster while it still shakes.
    Hits(1);
    d.Step(9);
    SceneShot(d.Ctx(), "infection_fight");

    // With the 100 of the one cure this makes 700 of 750, so the bar is nearly full and no level
    // is gained.
    m->currentXp = 600;
    d.Advance(m->remainingTime + 2);
    WaitPresentation();
    SceneShot(d.Ctx(), "infection_result");
}

}  // namespace
}  // namespace lk
