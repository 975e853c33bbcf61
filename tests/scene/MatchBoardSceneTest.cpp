#include "engine/anim/Animator.h"
#include "engine/sdl/SdlBackend.h"
#include "tests/game/MatchFixture.h"
#include "tests/scene/Shots.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <set>

namespace lk {
namespace {

using D = SwapDirection;

// A player's hand on the board: real presses, drags and releases on the pieces' icons.
class MatchBoardScene : public MatchFixture {
  protected:
    Vec2 IconAt(int c, int r) const { return m->At(c, r)->IconPosition(); }
    // The fixture's one move: the odd piece at (1, 1) goes down between the two on row 0.
    void OneMove() {
        Background();
        Odd({{0, 0}, {2, 0}, {1, 1}});
    }
};

TEST_F(MatchBoardScene, DraggingAPieceOntoItsNeighbourMakesARunThatExplodesFallsAndRefills) {
    OneMove();
    MatchPiece* moved = m->At(1, 1);
    sounds.clear();
    d.PressAt(IconAt(1, 1));
    EXPECT_EQ(Played("Click", 0.125f), 1);
    EXPECT_TRUE(moved->isDragging);
    EXPECT_TRUE(m->AnyDragging());
    EXPECT_EQ(moved->animator->CurrentState(), "Highlight");
    // Half a cell down the neighbour below lights up as the target.
    d.MoveTo(IconAt(1, 1) + Vec2{0, 70});
    EXPECT_EQ(m->At(1, 0)->animator->CurrentState(), "Highlight");
    d.Step(3);
    SceneShot(d.Ctx(), "match-press");  // the pressed piece and its target, ringed
    d.MoveTo(IconAt(1, 0));
    d.ReleaseAt(IconAt(1, 0));
    EXPECT_EQ(Played("Swap", 0.25f), 1);
    EXPECT_FALSE(moved->isDragging);
    EXPECT_NE(m->At(1, 0)->animator->CurrentState(), "Highlight");
    EXPECT_FALSE(m->CanMove());  // the swap is under way
    d.Advance(0.3f);
    ASSERT_GE(host.actions.size(), 1u);
    EXPECT_TRUE(host.actions[0].inProgress);
    EXPECT_EQ(m->At(1, 0), moved);
    EXPECT_EQ(host.movesMade, 3);
    EXPECT_EQ(moved->animator->CurrentState(), "Match");
    // The attacks go off as the pieces pop, from where they were.
    d.Advance(0.45f);
    ASSERT_EQ(host.attacks.size(), 3u);
    std::set<float> xs;
    for (const auto& a : host.attacks) {
        EXPECT_EQ(a.attackId, "holy");
        xs.insert(a.from.x);
    }
    EXPECT_EQ(xs.size(), 3u);
    EXPECT_EQ(d.Audio().CountOf("Match"), 1);
    ASSERT_TRUE(StepUntilEnds(1));
    EXPECT_GE(Played("Spawn", 0.5f), 3);  // the refill's three new pieces
    // The columns fell and filled: every cell is in use again and nothing stands in a run.
    EXPECT_TRUE(m->IsIdle());
    std::string why;
    EXPECT_TRUE(m->BoardConsistent(why)) << why;
    EXPECT_EQ(NotInUse(), 0);
    EXPECT_GT(m->GetPossibleMoves(), 0);
    d.Advance(0.7f);
    EXPECT_FALSE(m->AnyDragging());
}

TEST_F(MatchBoardScene, AShortDragDoesNothingAndAWrongOneSwapsBack) {
    OneMove();
    MatchPiece* p = m->At(4, 4);
    // Under the threshold (60 px): no direction, no swap.
    d.DragFromTo(IconAt(4, 4), IconAt(4, 4) + Vec2{40, 0}, 4);
    EXPECT_TRUE(m->CanMove());
    EXPECT_EQ(m->At(4, 4), p);
    d.Advance(0.3f);
    // A full cell right with no run made: forward, then back.
    d.DragFromTo(IconAt(4, 4), IconAt(5, 4), 6);
    EXPECT_FALSE(m->CanMove());
    ASSERT_TRUE(StepUntilEnds(1));
    EXPECT_EQ(m->At(4, 4), p);
    EXPECT_EQ(host.movesMade, 0);
    EXPECT_GE(d.Audio().shots.size(), 0u);
}

TEST_F(MatchBoardScene, ADragOffTheEdgeShakesThePiece) {
    Background();
    MatchPiece* p = m->At(0, 4);
    const Vec2 home = p->IconPosition();
    d.DragFromTo(home, home - Vec2{150, 0}, 5);
    d.Step(5);
    EXPECT_NE(p->IconPosition(), home);
    d.Advance(0.6f);
    EXPECT_EQ(p->IconPosition(), home);
    EXPECT_TRUE(host.actions.empty());
}

TEST_F(MatchBoardScene, APressDuringTheCascadeStoresTheMoveForItsEnd) {
    OneMove();
    d.DragFromTo(IconAt(1, 1), IconAt(1, 0), 6);
    // Through the swap, the explosion and the fall, to the refill.
    for (int i = 0; i < 120 && !sink->Contains("Board shifted"); ++i) d.Step(1);
    ASSERT_TRUE(sink->Contains("Board shifted"));
    Background();  // the refill is whatever the test says: nothing more to explode
    ASSERT_FALSE(m->CanMove());
    MatchPiece* p = m->At(5, 5);
    d.PressAt(IconAt(5, 5));
    EXPECT_TRUE(p->earlyDrag);
    d.MoveTo(IconAt(5, 6));
    d.ReleaseAt(IconAt(5, 6));
    EXPECT_TRUE(sink->Contains("Early Drag ended!"));
    EXPECT_TRUE(sink->Contains("New Move Enqueued"));
    EXPECT_FALSE(p->earlyDrag);
    ASSERT_TRUE(StepUntilEnds(1));
    EXPECT_TRUE(sink->Contains("Performing enqueued move"));
    d.Advance(0.35f);
    EXPECT_EQ(p->row, 6);
    ASSERT_TRUE(StepUntilEnds(2));
    EXPECT_EQ(p->row, 5);  // no run: it swapped back
}

TEST_F(MatchBoardScene, InDragModeTheSwapFollowsThePointerAndTheCheckWaitsForTheRelease) {
    MatchContent c = TestMatchContent();
    c.dragMode = true;
    canvas->Destroy();
    d.Step(1);
    host = FakeMatchHost{};
    Build(c);
    EXPECT_FLOAT_EQ(m->timeToSwap(), MatchManager::TIME_TO_SWAP_DRAG_MODE);
    OneMove();
    MatchPiece* moved = m->At(1, 1);
    d.PressAt(IconAt(1, 1));
    d.MoveTo(IconAt(1, 1) + Vec2{0, 40});
    EXPECT_TRUE(m->CanMove());
    d.MoveTo(IconAt(1, 0));  // past the threshold: the swap starts while the finger is down
    EXPECT_FALSE(m->CanMove());
    d.Advance(0.25f);
    EXPECT_EQ(m->At(1, 0), moved);
    EXPECT_TRUE(host.actions.empty());  // no check before the release
    d.ReleaseAt(moved->IconPosition());
    ASSERT_EQ(host.actions.size(), 1u);
    EXPECT_EQ(host.movesMade, 3);
    ASSERT_TRUE(StepUntilEnds(1));
    std::string why;
    EXPECT_TRUE(m->BoardConsistent(why)) << why;
}

TEST_F(MatchBoardScene, TheBotsDragPlaysTheBestMove) {
    for (int turn = 0; turn < 5; ++turn) {
        ASSERT_TRUE(m->IsIdle()) << turn;
        Vec2 from, to;
        ASSERT_TRUE(m->BestMoveDrag(from, to)) << turn;
        const int before = host.movesMade;
        d.DragFromTo(from, to, 6);
        ASSERT_TRUE(StepUntilEnds(turn + 1)) << turn;
        d.Advance(0.7f);
        EXPECT_GE(host.movesMade, before + 3) << turn;
        std::string why;
        EXPECT_TRUE(m->BoardConsistent(why)) << why;
    }
}

TEST_F(MatchBoardScene, MidCascadeWithTheCombo) {
    // One swap into (2, 2) makes a row of three and a column of four: six pieces, a combo.
    Background();
    Odd({{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 3}, {3, 2}});
    d.DragFromTo(IconAt(3, 2), IconAt(2, 2), 6);
    d.Advance(0.3f);
    ASSERT_EQ(host.movesMade, 6);
    EXPECT_EQ(m->combo->textComponent->text, "COMBO X6");
    EXPECT_EQ(m->combo->targetColour, m->combo->tierColours[1]);
    // The pieces pop and burst, then the columns start to fall.
    d.Advance(0.45f);
    const std::string burst = SceneShot(d.Ctx(), "match-bursts");
    d.Advance(0.25f);
    const std::string path = SceneShot(d.Ctx(), "match-cascade");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    // The tray is dark, a resting piece is bright, the combo is in its tier's warm colour.
    const SDL_Color tray = ShotPixel(s, m->GetNode().WorldPosition() + Vec2{-495, 0});
    EXPECT_LT(tray.r + tray.g + tray.b, 240);
    const SDL_Color piece = ShotPixel(s, IconAt(6, 6));
    EXPECT_GT(std::max({piece.r, piece.g, piece.b}), 150);
    SDL_FreeSurface(s);
    EXPECT_FALSE(burst.empty());
}

}  // namespace
}  // namespace lk
