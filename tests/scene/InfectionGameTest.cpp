// The infection game in the whole game, the way a player meets it: the icon appears after
// enough merges, the intro leads to the board, real drags make runs whose attacks cure monsters,
// the clock runs out into the result screen, and the way back finds the merge board caught up.
#include "BoardFixture.h"
#include "Shots.h"
#include "engine/scene/Node.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/InfectionCounter.h"
#include "game/infection/PostMatchReward.h"
#include "game/match3/MatchManager.h"
#include "presentation/UIScreen.h"

#include <functional>

namespace lk {
namespace {

Node* Descendant(Node* n, const std::string& name) {
    if (!n) return nullptr;
    if (n->name == name) return n;
    for (size_t i = 0; i < n->ChildCount(); ++i)
        if (Node* f = Descendant(n->Child(i), name)) return f;
    return nullptr;
}

class InfectionGame : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        m = InfectedGameManager::Instance(d.Ctx());
        ASSERT_NE(m, nullptr);
        board = dynamic_cast<MatchManager*>(m->board);
        ASSERT_NE(board, nullptr) << "the infection game plays on the real match board";
    }
    // Drags the board's best move, as a player's finger would, and lets it resolve.
    bool PlayBestMove() {
        Vec2 from, to;
        if (!board->CanMove() || board->Locked() || !board->BestMoveDrag(from, to)) return false;
        d.DragFromTo(from, to);
        d.Advance(0.8f);
        return true;
    }
    InfectedGameManager* m = nullptr;
    MatchManager* board = nullptr;
};

TEST_F(InfectionGame, FromTheIconThroughAGameAndBackToACaughtUpBoard) {
    // A new player is offered the game after twice the usual merges.
    EXPECT_EQ(m->mergesToNext, 2 * m->mergeInterval);
    EXPECT_FALSE(m->entryIcon->ActiveInHierarchy());
    for (int i = 0; i < 2 * m->mergeInterval; ++i) InfectionCounter::CountMerge(d.Ctx());
    d.Step(1);
    ASSERT_TRUE(m->entryIcon->ActiveInHierarchy());
    d.Advance(1.5f);  // it pops in
    SceneShot(d.Ctx(), "infection-offer");

    const int onBoard = static_cast<int>(gm->mergeSlots.size() - gm->GetAllEmptyMergeSlots().size());
    ASSERT_TRUE(d.Click(m->entryIcon));
    d.Advance(0.4f);
    ASSERT_TRUE(m->introScreen->IsOpen()) << "the first time, the intro explains the game";
    ASSERT_TRUE(d.Click(Descendant(&m->introScreen->GetNode(), "Play")));
    d.Advance(m->timeToTransition / 2);
    EXPECT_EQ(gm->CurrentState(), GameState::Transitioning);
    SceneShot(d.Ctx(), "infection-slide");
    d.Advance(m->timeToTransition / 2 + 0.2f);
    ASSERT_EQ(gm->CurrentState(), GameState::Infection);
    EXPECT_EQ(m->mergesToNext, m->mergeInterval);
    EXPECT_EQ(m->currentState, InfectedGameState::PreGame);
    std::string why;
    EXPECT_TRUE(board->BoardConsistent(why)) << why;

    // The clock waits for the first run.
    const float full = m->remainingTime;
    d.Advance(3);
    EXPECT_EQ(m->remainingTime, full);

    const double curedBefore = StatTracker::Instance(d.Ctx())->GetStat("cured");
    bool sawHit = false;
    for (int move = 0; move < 60 && m->infectedLevel < 1 && m->currentState != InfectedGameState::PostGame;
         ++move) {
        if (!PlayBestMove()) d.Advance(0.3f);
        sawHit = sawHit || m->currentHealth < m->maxHealth;
        if (move == 2) SceneShot(d.Ctx(), "infection-board");
    }
    EXPECT_EQ(m->currentState, InfectedGameState::InGame);
    EXPECT_TRUE(sawHit);
    ASSERT_GE(m->infectedLevel, 1) << "runs of real drags cure a monster";
    EXPECT_GT(m->score, 0);
    EXPECT_GT(StatTracker::Instance(d.Ctx())->GetStat("cured"), curedBefore);

    // Time runs out: the result screen counts the game up, then offers the way back.
    d.Advance(m->remainingTime + 1);
    d.Advance(21);
    ASSERT_EQ(m->currentState, InfectedGameState::PostGame);
    PostMatchReward* result = m->resultScreen;
    ASSERT_NE(result, nullptr);
    for (int i = 0; i < 40 && result->runningDisplay; ++i) d.Advance(0.25f);
    EXPECT_FALSE(result->runningDisplay);
    ASSERT_TRUE(result->exitButton->ActiveInHierarchy());
    SceneShot(d.Ctx(), "infection-result");
    EXPECT_GT(m->currentXp + m->currentLevel, 0) << "the score became experience";

    ASSERT_TRUE(d.Click(result->exitButton));
    d.Advance(m->timeToTransition + 0.5f);
    EXPECT_EQ(gm->CurrentState(), GameState::MainGame);
    // The monsters that came while the player was away are on the board now.
    const int after = static_cast<int>(gm->mergeSlots.size() - gm->GetAllEmptyMergeSlots().size());
    EXPECT_GT(after, onBoard);
    std::string broken;
    EXPECT_TRUE(board->BoardConsistent(broken) || !board->IsIdle()) << broken;
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

}  // namespace
}  // namespace lk
