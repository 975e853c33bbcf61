#include "engine/anim/Animator.h"
#include "engine/anim/Particles.h"
#include "tests/game/MatchFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace lk {
namespace {

using D = SwapDirection;

class MatchTurn : public MatchFixture {
  protected:
    // Frames from the action's start to its end as the host heard them.
    int64_t ActionFrames() const {
        EXPECT_EQ(host.actions.size(), 2u);
        if (host.actions.size() < 2) return -1;
        EXPECT_TRUE(host.actions[0].inProgress);
        EXPECT_FALSE(host.actions[1].inProgress);
        return host.actions[1].frame - host.actions[0].frame;
    }
    static int Frames(float seconds) { return static_cast<int>(std::lround(seconds * 60)); }
};

TEST_F(MatchTurn, ASwapWithoutARunGoesForwardAndBack) {
    Background();
    MatchPiece* a = m->At(0, 0);
    MatchPiece* b = m->At(1, 0);
    const Vec2 home = a->IconPosition(), there = b->IconPosition();
    ASSERT_TRUE(m->SwapPieces(a, D::RIGHT, true));
    EXPECT_FALSE(m->CanMove());
    d.Step(Frames(0.15f));
    EXPECT_GT(a->IconPosition().x, home.x + 60);  // out-circular: well past halfway at half time
    // Forward over 0.3 s, then the check, which swaps back at once.
    d.Step(Frames(0.15f) + 1);
    ASSERT_EQ(host.actions.size(), 1u);
    const int64_t checkFrame = host.actions[0].frame;
    EXPECT_EQ(m->At(1, 0), a);  // the model swapped when the animation ended
    ASSERT_TRUE(StepUntilEnds(1));
    EXPECT_EQ(ActionFrames(), Frames(0.4f) + 1);  // 0.4 s and one frame after the check
    EXPECT_EQ(m->At(0, 0), a);
    EXPECT_EQ(m->At(1, 0), b);
    EXPECT_EQ(a->IconPosition(), home);
    EXPECT_EQ(b->IconPosition(), there);
    EXPECT_TRUE(m->CanMove());
    EXPECT_GT(checkFrame, 0);
    EXPECT_EQ(host.movesMade, 0);
}

TEST_F(MatchTurn, WithoutSwapBackTheSwapStaysAndTheActionEndsSooner) {
    m->swapBack = false;
    Background();
    MatchPiece* a = m->At(0, 0);
    ASSERT_TRUE(m->SwapPieces(a, D::RIGHT, true));
    ASSERT_TRUE(StepUntilEnds(1));
    EXPECT_EQ(ActionFrames(), Frames(0.25f) + 1);
    EXPECT_EQ(m->At(1, 0), a);
    std::string why;
    EXPECT_TRUE(m->BoardConsistent(why)) << why;
}

TEST_F(MatchTurn, ASwapOffTheBoardShakesAndChangesNothing) {
    Background();
    MatchPiece* a = m->At(0, 3);
    const Vec2 home = a->IconPosition();
    EXPECT_FALSE(m->SwapPieces(a, D::LEFT, true));
    EXPECT_TRUE(m->CanMove());
    d.Step(10);
    EXPECT_NE(a->IconPosition(), home);  // shaking
    d.Step(30);
    EXPECT_EQ(a->IconPosition(), home);
    EXPECT_EQ(m->At(0, 3), a);
    EXPECT_TRUE(host.actions.empty());
}

TEST_F(MatchTurn, ARunAtTheBottomMakesThePiecesAboveFallThreeRows) {
    Background();
    Odd({{2, 0}, {2, 1}, {2, 2}});
    MatchPiece* above[5];
    for (int r = 3; r < 8; ++r) above[r - 3] = m->At(2, r);
    MatchPiece* gone[3] = {m->At(2, 0), m->At(2, 1), m->At(2, 2)};
    m->StartRoutine(m->CheckForMatches(false));
    EXPECT_EQ(host.movesMade, 3);
    // The explosion, then the fall: the board holds the fallen pieces three rows lower at once,
    // and their icons get there over the fall, slowly at first.
    d.Advance(0.4f + 2 / 60.0f);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(m->At(2, r), above[r]) << r;
    d.Advance(0.2f);
    EXPECT_GT(Vec2::Distance(above[0]->IconPosition(), m->CellPosition(2, 0)), 180);
    d.Advance(0.2f + 1 / 60.0f);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(above[r]->row, r);
        EXPECT_LT(Vec2::Distance(above[r]->IconPosition(), m->CellPosition(2, r)), 0.5f) << r;
    }
    // The exploded pieces are the new ones in the top three cells.
    std::set<MatchPiece*> top{m->At(2, 5), m->At(2, 6), m->At(2, 7)};
    EXPECT_EQ(top, (std::set<MatchPiece*>{gone[0], gone[1], gone[2]}));
    for (int r = 5; r < 8; ++r) {
        EXPECT_TRUE(m->At(2, r)->inUse);
        EXPECT_EQ(m->At(2, r)->row, r);
        EXPECT_LT(Vec2::Distance(m->At(2, r)->IconPosition(), m->CellPosition(2, r)), 0.5f);
    }
    EXPECT_EQ(host.attacks.size(), 3u);
    EXPECT_EQ(host.attacks[0].attackId, "holy");
    EXPECT_TRUE(sink->Contains("Board shifted 3 times, clearing enqueued move"));
    ASSERT_TRUE(StepUntilEnds(1));
    EXPECT_TRUE(m->IsIdle());
    std::string why;
    EXPECT_TRUE(m->BoardConsistent(why)) << why;
}

TEST_F(MatchTurn, AStoredMoveIsDroppedWhenTheCascadeGoesOnAndPlayedWhenItEnds) {
    for (bool another : {true, false}) {
        SCOPED_TRACE(another ? "another run" : "no further run");
        host.actions.clear();
        sink->lines.clear();
        Background();
        Odd({{0, 0}, {1, 0}, {2, 0}});
        m->StartRoutine(m->CheckForMatches(false));
        // Through the explosion and the fall, to the refill.
        for (int i = 0; i < 120 && !sink->Contains("Board shifted"); ++i) d.Step(1);
        ASSERT_TRUE(sink->Contains("Board shifted"));
        // The refill made whatever it made; the test decides what the next check finds.
        Background();
        if (another) Odd({{5, 5}, {5, 6}, {5, 7}});
        MatchPiece* p = m->At(3, 3);
        ASSERT_TRUE(m->EnqueueSwapMove(p, D::UP, true));
        ASSERT_TRUE(sink->Contains("New Move Enqueued"));
        ASSERT_TRUE(StepUntilEnds(1));
        if (another) {
            EXPECT_TRUE(sink->Contains("Match found, clearing enqueued move"));
            EXPECT_FALSE(sink->Contains("Performing enqueued move"));
        } else {
            EXPECT_TRUE(sink->Contains("Performing enqueued move"));
            EXPECT_FALSE(m->CanMove());  // the stored swap is under way
            d.Advance(0.35f);
            EXPECT_EQ(p->row, 4);
        }
        EXPECT_FALSE(m->enqueuedMove.has_value());
        d.Advance(3);
    }
}

TEST_F(MatchTurn, AStoredMoveNeedsBothPiecesInUse) {
    Background();
    m->At(3, 4)->inUse = false;
    EXPECT_FALSE(m->EnqueueSwapMove(m->At(3, 3), D::UP, true));
    EXPECT_FALSE(m->EnqueueSwapMove(m->At(0, 0), D::LEFT, true));
    EXPECT_TRUE(m->EnqueueSwapMove(m->At(3, 3), D::RIGHT, true));
    EXPECT_EQ(m->enqueuedMove->piece, m->At(3, 3));
}

TEST_F(MatchTurn, AForcedChainRerollsTheRefillUntilItHoldsARun) {
    Background();
    Odd({{0, 0}, {1, 0}, {2, 0}});
    host.forceChainAnswers = {true};
    m->StartRoutine(m->CheckForMatches(false));
    for (int i = 0; i < 120 && host.forceChainAsked == 0; ++i) d.Step(1);
    ASSERT_EQ(host.forceChainAsked, 1);
    // Asked at the refill: a run was forced in, re-rolling at least once, and one forced
    // cascade of the 4 to 6 is used.
    EXPECT_GE(m->countToForceChain, 3);
    EXPECT_LE(m->countToForceChain, 5);
    EXPECT_TRUE(m->AnyMatches());
    EXPECT_TRUE(sink->Contains("Had to re-attempt"));
    const int left = m->countToForceChain;
    // The next refills keep the cascade going while the count lasts.
    for (int i = 0; i < 60 * 10 && m->countToForceChain > 0; ++i) {
        const int before = m->countToForceChain;
        d.Step(1);
        // Each forced refill holds its run when it is made.
        if (before != m->countToForceChain) {
            EXPECT_TRUE(m->AnyMatches()) << m->countToForceChain;
        }
    }
    EXPECT_EQ(m->countToForceChain, 0);
    EXPECT_GE(host.forceChainAsked, left + 1);
    ASSERT_TRUE(StepUntilEnds(1, 60 * 30));
    EXPECT_GE(host.movesMade, 3 * (left + 2));
    std::string why;
    EXPECT_TRUE(m->BoardConsistent(why)) << why;
}

TEST_F(MatchTurn, LockedChecksWaitAndAFinishedGameStopsThem) {
    Background();
    Odd({{0, 0}, {1, 0}, {2, 0}});
    m->SetLocked(true);
    m->StartRoutine(m->CheckForMatches(false));
    d.Advance(1);
    EXPECT_EQ(NotInUse(), 0);
    m->SetLocked(false);
    d.Step(1);
    EXPECT_EQ(NotInUse(), 3);
    ASSERT_TRUE(StepUntilEnds(1));

    Background();
    Odd({{0, 0}, {1, 0}, {2, 0}});
    m->SetGameIsOver(true);
    m->StartRoutine(m->CheckForMatches(false));
    EXPECT_TRUE(sink->Contains("Game is over, exiting"));
    EXPECT_EQ(NotInUse(), 0);
    EXPECT_FALSE(m->CanMove());
}

TEST_F(MatchTurn, ClearingMidCascadeStopsItAndANewGameStartsClean) {
    Background();
    Odd({{0, 0}, {1, 0}, {2, 0}});
    m->StartRoutine(m->CheckForMatches(false));
    d.Advance(0.5f);
    m->ClearBoard();
    EXPECT_TRUE(m->board.empty());
    EXPECT_FALSE(m->IsIdle());
    EXPECT_EQ(m->GetPossibleMoves(), 0);
    m->ClearBoard();  // nothing left: nothing happens
    d.Advance(2);
    EXPECT_EQ(host.Ends(), 0);  // the stopped cascade never reports
    m->StartGame();
    d.Step(1);
    EXPECT_TRUE(m->IsIdle());
    EXPECT_FALSE(m->AnyDragging());
    EXPECT_EQ(m->matchPieceHolder->ChildCount(), 64u);
    std::string why;
    EXPECT_TRUE(m->BoardConsistent(why)) << why;
}

TEST_F(MatchTurn, TheConsistencyCheckNamesWhatIsWrong) {
    Background();
    std::string why;
    ASSERT_TRUE(m->BoardConsistent(why)) << why;
    Odd({{4, 4}, {4, 5}, {4, 6}});
    EXPECT_FALSE(m->BoardConsistent(why));
    EXPECT_EQ(why, "a run is left standing on an idle board");
    Background();
    std::swap(m->board[0][0], m->board[0][1]);
    EXPECT_FALSE(m->BoardConsistent(why));
    EXPECT_EQ(why, "the piece in cell (0, 0) thinks it is at (0, 1)");
}

TEST_F(MatchTurn, PiecesPlayTheirAnimationsAndSounds) {
    MatchPiece* p = m->At(4, 4);
    EXPECT_EQ(p->animator->CurrentState(), "In");  // popped in by the start
    d.Advance(0.5f);
    EXPECT_EQ(p->animator->CurrentState(), "Idle");
    p->SetHighlight(true);
    EXPECT_EQ(p->animator->CurrentState(), "Highlight");
    p->SetHighlight(false);
    EXPECT_EQ(p->animator->CurrentState(), "Idle");
    p->Explode(0.4f);
    EXPECT_EQ(p->animator->CurrentState(), "Match");
    d.Advance(0.5f);
    EXPECT_EQ(p->animator->CurrentState(), "Gone");
    EXPECT_EQ(p->iconHolder->scale.x, 0);
    EXPECT_EQ(host.attacks.size(), 1u);
    p->SetupPiece(4, 4, &m->pieceTypes[0]);
    EXPECT_EQ(p->animator->CurrentState(), "In");
    EXPECT_EQ(p->pieceGraphic->sprite, m->pieceTypes[0].sprite);
    EXPECT_EQ(p->pieceGraphic->color, m->pieceTypes[0].color);
}

TEST_F(MatchTurn, BurstsFireOncePerColourAFrame) {
    const size_t pool = m->burstEffects.size();
    m->BurstAtPosition({100, 100}, Color::RGB(0xff0000));
    m->BurstAtPosition({300, 100}, Color::RGB(0xff0000));
    m->BurstAtPosition({500, 100}, Color::RGB(0x00ff00));
    EXPECT_EQ(m->burstEffects.size(), std::max<size_t>(pool, 2));
    EXPECT_EQ(m->burstEffects[0]->GetNode().WorldPosition(), (Vec2{300, 100}));
    EXPECT_EQ(m->burstEffects[1]->GetNode().WorldPosition(), (Vec2{500, 100}));
    d.Step(1);
    m->BurstAtPosition({700, 100}, Color::RGB(0x00ff00));  // a new frame starts the list again
    EXPECT_EQ(m->burstEffects[0]->GetNode().WorldPosition(), (Vec2{700, 100}));
}

TEST(MatchBurst, TakesTheHueAndKeepsEachColoursStrength) {
    TestDriver d;
    Node* n = d.Ctx().GetScene().CreateNode("Burst");
    auto* p = n->AddComponent<ParticleBurst>();
    p->colors = {colors::White, Color::RGB(0x800000), Color::RGB(0xff8080, 0.5f)};
    auto* h = n->AddComponent<ParticleSystemHueShifter>();
    h->particles = p;
    h->countToEmit = 7;
    h->EmitAsColour(Color::RGB(0x0000ff), true);
    EXPECT_EQ(p->Alive(), 7u);
    auto near = [](Color a, Color b) {
        return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f &&
               std::fabs(a.a - b.a) < 0.01f;
    };
    EXPECT_TRUE(near(p->colors[0], colors::White));               // no saturation: stays white
    EXPECT_TRUE(near(p->colors[1], Color::RGB(0x000080)));        // deep red to deep blue
    EXPECT_TRUE(near(p->colors[2], Color::RGB(0x8080ff, 0.5f)));  // pale stays pale, alpha kept
    // A second colour starts again from the authored colours, not from the blue.
    h->EmitAsColour(Color::RGB(0x00ff00), false);
    EXPECT_TRUE(near(p->colors[1], Color::RGB(0x008000)));
    EXPECT_EQ(p->Alive(), 7u);  // the earlier burst is cleared, the effect reused
}

}  // namespace
}  // namespace lk
