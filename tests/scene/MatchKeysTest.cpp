// The match board from the keyboard: a cursor over the cells, Enter to choose a piece, an arrow
// to swap it, Esc to let it go; in a board of its own and in the whole game's infection game.
#include "engine/anim/Animator.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/KeyGrab.h"
#include "engine/ui/KeyboardNavigator.h"
#include "engine/ui/Keys.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/InfectionCounter.h"
#include "game/match3/MatchKeys.h"
#include "presentation/UIScreen.h"
#include "tests/game/MatchFixture.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lk {
namespace {

// A ring and its caption, as the game builds them, for a scene that has none of its own.
KeyboardNavigator* AddNavigator(GameContext& ctx) {
    // Ring and caption are built first because the navigator is handed both at the end. The scene
    // owns all the nodes, so the caller must not delete the returned navigator.
    Node* ringNode = ctx.GetScene().CreateNode("KeyboardFocus");
    auto* ring = ringNode->AddComponent<Image>();
    ring->color = colors::Gold.WithAlpha(0.12f);
    ring->outlineWidth = 10;
    // The ring lies over the board's pieces; as a raycast target it would take pointer presses
    // meant for what is under it. The caption's box is set the same way.
    ring->raycastTarget = false;
    ringNode->SetActive(false);
    Node* caption = ctx.GetScene().CreateNode("KeyboardCaption");
    auto* pill = caption->AddComponent<Image>();
    pill->color = colors::Black.WithAlpha(0.85f);
    pill->raycastTarget = false;
    auto* text = caption->AddChild("Text")->AddComponent<Text>();
    text->fontSize = 38;
    caption->SetActive(false);
    auto* nav = ctx.GetScene().CreateNode("Navigator")->AddComponent<KeyboardNavigator>();
    nav->ring = ring;
    nav->captionBox = caption;
    nav->caption = text;
    return nav;
}

// A match board of its own with a navigator added by the test. The navigator's nodes sit in the
// scene outside the canvas, so they outlive a rebuilt board, while keys belongs to the board and
// has to be fetched again.
class MatchKeysScene : public MatchFixture {
  protected:
    void SetUp() override {
        MatchFixture::SetUp();
        nav = AddNavigator(d.Ctx());
        Wire();
    }
    // Call after every Build: the component sits on the board's node, so the old pointer dangles
    // once the canvas is destroyed.
    void Wire() {
        keys = m->GetNode().GetComponent<MatchKeys>();
        ASSERT_NE(keys, nullptr);
    }
    // Replaces the whole board to change its mode. The order matters: the step lets the destroyed
    // canvas go before a new one is built, and the fresh host sets the moves and actions back to
    // zero, so a case can count from the start.
    void Rebuild(bool dragMode) {
        MatchContent c = TestMatchContent();
        c.dragMode = dragMode;
        canvas->Destroy();
        d.Step(1);
        host = FakeMatchHost{};
        Build(c);
        Wire();
        // The ring and its caption stay above the new board.
        nav->ring->GetNode().SetAsLastSibling();
        nav->captionBox->SetAsLastSibling();
    }
    // Walks the cursor to a cell with the arrows (Tab first brings the focus onto the board).
    bool CursorTo(int c, int r) {
        // One key per round, with the goal tested before the press, so at most 40 presses. A
        // cursor that is stuck ends in false and not in an endless loop.
        for (int i = 0; i < 40; ++i) {
            if (!nav->RingShown() || nav->Focused() != &m->GetNode()) {
                d.PressKey(keys::Tab);
                continue;
            }
            if (keys->column == c && keys->row == r) return true;
            // Columns first, then rows. Rows count upwards from the bottom, so a smaller row needs
            // Up: from (0, 6) to (3, 2) that is three times Right and four times Down.
            d.PressKey(keys->column < c   ? keys::Right
                       : keys->column > c ? keys::Left
                       : keys->row < r    ? keys::Up
                                          : keys::Down);
        }
        return false;
    }
    // The fixture's one move: the odd piece at (1, 1) goes down between the two on row 0.
    void OneMove() {
        // The background has to lie first, since the three odd pieces are then set into it.
        Background();
        Odd({{0, 0}, {2, 0}, {1, 1}});
    }
    KeyboardNavigator* nav = nullptr;
    // Shares its name with the namespace of key codes. Before a :: only namespaces and types are
    // looked up, so keys::Tab means the key and keys->row the component.
    MatchKeys* keys = nullptr;
};

TEST_F(MatchKeysScene, TheCursorWalksTheCellsAndStopsAtTheEdges) {
    d.PressKey(keys::Tab);
    ASSERT_EQ(nav->Focused(), &m->GetNode()) << "the board is one stop of the focus";
    EXPECT_EQ(keys->column, 0);
    EXPECT_EQ(keys->row, m->N() - 1) << "Tab enters where reading starts: the top left";
    EXPECT_EQ(nav->CaptionShown(), "Enter: choose this piece");
    // The cursor is already in the top left corner, so both presses push against an edge and must
    // change neither the cell nor the focus.
    d.PressKey(keys::Left);
    d.PressKey(keys::Up);
    EXPECT_EQ(keys->column, 0);
    EXPECT_EQ(keys->row, m->N() - 1);
    EXPECT_EQ(nav->Focused(), &m->GetNode()) << "nothing lies past the edge: the focus stays";
    ASSERT_TRUE(CursorTo(3, 2));
    d.Step(2);
    const Vec2 ring = d.Ctx().GetScene().Root().FindChild("KeyboardFocus")->position;
    EXPECT_LT(Vec2::Distance(ring, m->CellPosition(3, 2)), 1) << "the ring rings the cursor's cell";
    SceneShot(d.Ctx(), "match-keyboard-cursor");
}

// Runs the same checks over swaps that make a run, make none or leave the board, and once more in
// drag mode, where a swap is not checked until the release. One arrow has to do the work of both
// the drag and the release.
TEST_F(MatchKeysScene, EnterAndAnArrowSwapAsAFingersPressAndReleaseWould) {
    struct Case {
        const char* name;
        bool dragMode;
        int c, r, key;
        int movesMade;  // pieces popped
        int swaps;      // swap sounds: there and back for one that makes no run
        bool stays;     // the chosen piece is back where it was once it is over
    };
    // The run cases play the move that OneMove sets up, from (1, 1) down to (1, 0), and pop three
    // pieces. The other two start from cells away from it, where nothing pops.
    const Case cases[] = {
        {"a swap that makes a run", false, 1, 1, keys::Down, 3, 1, false},
        {"a swap that makes none goes back", false, 4, 4, keys::Right, 0, 2, true},
        {"off the edge the piece only shakes", false, 0, 4, keys::Left, 0, 1, true},
        {"in drag mode a swap that makes a run", true, 1, 1, keys::Down, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild(c.dragMode);
        OneMove();
        MatchPiece* p = m->At(c.c, c.r);
        const Vec2 home = p->IconPosition();
        ASSERT_TRUE(CursorTo(c.c, c.r));
        // Cleared after the cursor's walk, so the click and swap counts cover just the choice and
        // the swap.
        sounds.clear();
        d.PressKey(keys::Return);
        EXPECT_EQ(keys->Chosen(), p);
        EXPECT_TRUE(p->isDragging) << "pressed as a finger presses it";
        EXPECT_EQ(Played("Click", 0.125f), 1);
        EXPECT_TRUE(keys->grab->Holding());
        EXPECT_TRUE(nav->Held());
        d.Step(3);
        EXPECT_EQ(p->animator->CurrentState(), "Highlight");
        // Column 1 picks out the two cases that make a run.
        if (c.c == 1) SceneShot(d.Ctx(), "match-keyboard-chosen");
        d.PressKey(c.key);
        EXPECT_EQ(keys->Chosen(), nullptr);
        EXPECT_FALSE(keys->grab->Holding());
        EXPECT_FALSE(nav->Held());
        // Through the swap (and back): the pieces that popped then, before any refill's cascade.
        d.Advance(0.45f);
        EXPECT_EQ(host.movesMade, c.movesMade);
        EXPECT_EQ(Played("Swap", 0.25f), c.swaps);
        // The result is left unchecked on purpose: a piece that only shakes at the edge starts no
        // action, so in that case the wait simply runs to its limit.
        StepUntilEnds(1, 120);
        d.Advance(1.5f);
        EXPECT_FALSE(p->isDragging);
        if (c.stays) {
            EXPECT_EQ(m->At(c.c, c.r), p);
            EXPECT_LT(Vec2::Distance(p->IconPosition(), home), 0.5f);
        } else {
            // The moved piece has left its cell for good; where it is now, after the pop and the
            // refill, is not fixed.
            EXPECT_NE(m->At(c.c, c.r), p);
        }
        std::string why;
        EXPECT_TRUE(m->BoardConsistent(why)) << why;
        d.Advance(0.7f);
        EXPECT_FALSE(m->AnyDragging());
    }
}

TEST_F(MatchKeysScene, EscEnterOrAPressLetsAChosenPieceGoUnmoved) {
    // The lambdas capture the fixture by reference and are called within this test, so nothing
    // they refer to is gone by then.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Esc", [&] { d.PressKey(keys::Escape); }},
        {"Enter again", [&] { d.PressKey(keys::Return); }},
        {"a press of the pointer",
         [&] {
             d.ClickAt({540, 60});
         }},
    };
    for (const auto& [name, letGo] : ways) {
        SCOPED_TRACE(name);
        // All three ways are tried on the same board, so it is laid out anew for each and given a
        // second to come to rest.
        Background();
        d.Advance(1);
        ASSERT_TRUE(CursorTo(4, 4));
        MatchPiece* p = m->At(4, 4);
        d.PressKey(keys::Return);
        ASSERT_EQ(keys->Chosen(), p);
        // Choosing the piece made a sound of its own; from here on only letting go is heard, and
        // that must not include a swap.
        sounds.clear();
        letGo();
        d.Step(2);
        EXPECT_EQ(keys->Chosen(), nullptr);
        EXPECT_FALSE(p->isDragging);
        // The grab has to give the input focus back, or later keys would still go to the board.
        EXPECT_FALSE(d.Ctx().Input().HasFocus());
        EXPECT_EQ(Played("Swap", 0.25f), 0);
        EXPECT_EQ(m->At(4, 4), p);
        EXPECT_TRUE(m->CanMove());
        EXPECT_FALSE(d.Ctx().Input().GetBackDown()) << "Esc went to the piece, not to the back key";
    }
}

// The whole game: the infection game opened and played from the keyboard.
class InfectionByKeys : public BoardFixture {
  protected:
    // Uses the navigator the game itself created, unlike the scene above, which adds its own. The
    // lookups follow the base's SetUp, which starts that game.
    void SetUp() override {
        BoardFixture::SetUp();
        nav = d.Ctx().Instance<KeyboardNavigator>();
        infection = InfectedGameManager::Instance(d.Ctx());
        ASSERT_TRUE(nav && infection);
        // The infection game holds its board through a more general type. The cast gives null for
        // any other kind of board, and the next line stops the test there.
        board = dynamic_cast<MatchManager*>(infection->board);
        ASSERT_NE(board, nullptr);
        keys = board->GetNode().GetComponent<MatchKeys>();
        ASSERT_NE(keys, nullptr);
    }
    // Tests before pressing, so a target that already has the focus costs no key. Gives up after
    // 80 presses if the focus never gets there.
    bool TabTo(Node* target) {
        for (int i = 0; i < 80; ++i) {
            if (nav->RingShown() && nav->Focused() == target) return true;
            d.PressKey(keys::Tab);
        }
        return false;
    }
    // Focus first, since the arrows move the cursor only while the board has it. The cell is
    // compared once more after the loop, so the thirtieth press still counts.
    bool CursorTo(int c, int r) {
        if (!TabTo(&board->GetNode())) return false;
        for (int i = 0; i < 30 && (keys->column != c || keys->row != r); ++i)
            d.PressKey(keys->column < c   ? keys::Right
                       : keys->column > c ? keys::Left
                       : keys->row < r    ? keys::Up
                                          : keys::Down);
        return keys->column == c && keys->row == r;
    }
    static int ArrowFor(SwapDirection s) {
        switch (s) {
            case SwapDirection::LEFT:
                return keys::Left;
            case SwapDirection::RIGHT:
                return keys::Right;
            case SwapDirection::UP:
                return keys::Up;
            default:
                // Covers DOWN, but NULL_DIRECTION lands here too, so pass a direction that has
                // been set.
                return keys::Down;
        }
    }
    // A snapshot column by column. It compares by type and not by piece, so two pieces of one type
    // that stayed swapped would look unchanged; the test therefore checks the moved piece
    // separately.
    std::vector<const MatchPieceType*> Types() const {
        std::vector<const MatchPieceType*> t;
        for (int c = 0; c < board->N(); ++c)
            for (int r = 0; r < board->N(); ++r) t.push_back(board->At(c, r)->type);
        return t;
    }
    KeyboardNavigator* nav = nullptr;
    InfectedGameManager* infection = nullptr;
    MatchManager* board = nullptr;
    MatchKeys* keys = nullptr;
};

TEST_F(InfectionByKeys, OpenedAndPlayedWithAValidAndAnInvalidSwap) {
    for (int i = 0; i < 2 * infection->mergeInterval; ++i) InfectionCounter::CountMerge(d.Ctx());
    d.Advance(1.5f);
    ASSERT_TRUE(TabTo(infection->entryIcon));
    d.PressKey(keys::Return);
    d.Advance(0.5f);
    ASSERT_TRUE(infection->introScreen->IsOpen());
    Node* play = nullptr;
    // Looks among the nodes the keyboard can reach at this moment, so a Play button on a closed
    // screen does not count. With several of that name the last one wins.
    for (Node* n : nav->Reachable())
        if (n->name == "Play") play = n;
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(TabTo(play));
    d.PressKey(keys::Return);
    d.Advance(infection->timeToTransition + 0.5f);
    ASSERT_EQ(gm->CurrentState(), GameState::Infection);
    ASSERT_TRUE(board->IsIdle());

    // A swap that makes no run: the two pieces change places and come back.
    MatchPiece* wrong = nullptr;
    SwapDirection wrongWay = SwapDirection::NULL_DIRECTION;
    // Both loops stop at the first find. Rows end one short of the top because each piece is
    // paired with the one above it.
    for (int c = 0; c < board->N() && !wrong; ++c)
        for (int r = 0; r + 1 < board->N() && !wrong; ++r) {
            MatchPiece* p = board->At(c, r);
            MatchPiece* q = board->At(c, r + 1);
            // A swap moves two pieces, so both must fail to make a run: the lower one going up and
            // the upper one going down.
            if (!board->MoveIsSuccess(*p, p->type, SwapDirection::UP) &&
                !board->MoveIsSuccess(*q, q->type, SwapDirection::DOWN))
                wrong = p, wrongWay = SwapDirection::UP;
        }
    ASSERT_NE(wrong, nullptr);
    const std::vector<const MatchPieceType*> before = Types();
    // Copied now because the piece's own column and row change when it is swapped.
    const int wc = wrong->column, wr = wrong->row;
    ASSERT_TRUE(CursorTo(wc, wr));
    d.PressKey(keys::Return);
    ASSERT_EQ(keys->Chosen(), wrong);
    const int swaps = d.Audio().CountOf("Swap");
    d.PressKey(ArrowFor(wrongWay));
    EXPECT_EQ(d.Audio().CountOf("Swap"), swaps + 1) << "it swapped";
    d.Advance(1.5f);
    EXPECT_EQ(Types(), before) << "and swapped back";
    EXPECT_EQ(board->At(wc, wr), wrong);
    EXPECT_EQ(infection->currentHealth, infection->maxHealth) << "nothing was fired";
    EXPECT_EQ(infection->currentState, InfectedGameState::PreGame) << "no move was made";

    // The best move, from the keys: it pops a run, whose attacks hit, and starts the game's clock.
    std::optional<MatchManager::Cluster> best = board->GetBestMove();
    ASSERT_TRUE(best.has_value());
    Vec2 from, to;
    ASSERT_TRUE(board->BestMoveDrag(from, to));
    MatchPiece* mover = nullptr;
    // BestMoveDrag gives points on the screen, not cells, so the piece is found by its icon
    // standing within one pixel of the start.
    for (int c = 0; c < board->N(); ++c)
        for (int r = 0; r < board->N(); ++r)
            if (Vec2::Distance(board->At(c, r)->IconPosition(), from) < 1) mover = board->At(c, r);
    ASSERT_NE(mover, nullptr);
    const Vec2 way = to - from;
    // The longer axis of the drag decides the arrow. Screen y grows downwards, so a positive y
    // means Down, although row numbers grow upwards.
    const int arrow = std::fabs(way.x) > std::fabs(way.y) ? (way.x > 0 ? keys::Right : keys::Left)
                                                          : (way.y > 0 ? keys::Down : keys::Up);
    ASSERT_TRUE(CursorTo(mover->column, mover->row));
    d.PressKey(keys::Return);
    ASSERT_EQ(keys->Chosen(), mover);
    d.Step(10);
    SceneShot(d.Ctx(), "infection-keyboard-chosen");
    d.PressKey(arrow);
    d.Advance(2);
    EXPECT_EQ(infection->currentState, InfectedGameState::InGame);
    EXPECT_LT(infection->currentHealth, infection->maxHealth);
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

}  // namespace
}  // namespace lk
