/*
 * Tests the match-three board: first the reader of its content file, then directions, runs, the
 * move search, board filling, the run sound and the combo text. The content tests work on JSON
 * alone, while the board tests share one board `m` with a host that counts, a log sink and a
 * driver `d` that moves time. A typical scenario lays a quiet board with Background(), puts
 * matching pieces down with Odd(), calls the board directly and reads the `inUse` flags and
 * counters. Time moves only through d.Step and d.Advance, so immediate results are read before the
 * clock runs.
 */
#include "engine/audio/AudioDevice.h"
#include "tests/game/MatchFixture.h"

#include <set>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lk {
namespace {

using D = SwapDirection;
using MT = MatchesType;

// Adds nothing to the fixture; the name groups these tests under MatchBoard.
class MatchBoard : public MatchFixture {};

// ---- the content file ----

TEST(MatchContentFile, ShipsASquareBoardOfFiveDistinctPieces) {
    MatchContent c;
    std::string error;
    ASSERT_TRUE(ReadMatchContent(ShippedContent("match3.json"), c, error)) << error;
    EXPECT_EQ(c.rows, c.columns);
    ASSERT_GE(c.pieceTypes.size(), 5u);
    std::set<std::string> attacks, sprites;
    // The sets drop duplicates. Attacks may repeat among the pieces as long as all five ids occur,
    // while a repeated sprite makes its set smaller than the piece list and fails the size check
    // below.
    for (const auto& t : c.pieceTypes) {
        attacks.insert(t.attackId);
        sprites.insert(t.sprite);
    }
    // Every kind of attack the infection game knows, and a shape of its own for every piece.
    EXPECT_EQ(attacks, (std::set<std::string>{"fire", "frost", "poison", "lightning", "holy"}));
    EXPECT_EQ(sprites.size(), c.pieceTypes.size());
}

TEST(MatchContentFile, BadFilesNameTheFileAndTheField) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        const char* error;
    };
    // Each entry breaks one rule of the shipped file, so the cases lean on its contents: indices
    // up to 4 need five pieces, and "same name" needs another piece called Ember. "too small" sets
    // both sides to 2, keeping the board square so that the size rule is the one that answers.
    const Case cases[] = {
        {"not square", [](auto& j) { j["board"]["columns"] = 7; },
         "match3.json: board.columns: the board must be square"},
        {"too small", [](auto& j) { j["board"]["rows"] = j["board"]["columns"] = 2; },
         "match3.json: board.rows"},
        {"two types",
         [](auto& j) {
             // Both entries are copied into a new array before the assignment replaces the list
             // they come from.
             j["pieceTypes"] = nlohmann::json::array({j["pieceTypes"][0], j["pieceTypes"][1]});
         },
         "match3.json: pieceTypes: needs at least three"},
        {"no name", [](auto& j) { j["pieceTypes"][1].erase("name"); },
         "match3.json: pieceTypes[1].name: expected a text"},
        {"empty name", [](auto& j) { j["pieceTypes"][0]["name"] = ""; },
         "match3.json: pieceTypes[0].name: must not be empty"},
        {"same name", [](auto& j) { j["pieceTypes"][2]["name"] = "Ember"; },
         "match3.json: pieceTypes[2].name"},
        {"empty attack", [](auto& j) { j["pieceTypes"][3]["attackId"] = ""; },
         "match3.json: pieceTypes[3].attackId"},
        {"no picture", [](auto& j) { j["pieceTypes"][0]["sprite"] = "coin"; },
         "match3.json: pieceTypes[0].sprite"},
        {"bad colour", [](auto& j) { j["pieceTypes"][4]["color"] = "red"; },
         "match3.json: pieceTypes[4].color"},
        {"no switch", [](auto& j) { j["input"].erase("swapBack"); }, "match3.json: input.swapBack"},
        {"no threshold", [](auto& j) { j["input"].erase("dragThreshold"); },
         "match3.json: input.dragThreshold"},
        {"no tiers", [](auto& j) { j["comboTierColours"] = nlohmann::json::array(); },
         "match3.json: comboTierColours"},
        {"no types", [](auto& j) { j.erase("pieceTypes"); }, "match3.json: pieceTypes: expected a list"},
    };
    for (const Case& k : cases) {
        // A fresh copy for every case, so the damage done by one never reaches the next.
        nlohmann::json doc = ShippedContent("match3.json");
        k.spoil(doc);
        MatchContent c;
        std::string error;
        EXPECT_FALSE(ReadMatchContent(doc, c, error)) << k.what;
        // rfind with position 0 can only match at the start, so this is a "starts with" test: the
        // expected text may be just the file and field, with the wording after it left free.
        EXPECT_EQ(error.rfind(k.error, 0), 0u) << k.what << ": " << error;
    }
}

// ---- directions ----

TEST_F(MatchBoard, DirectionsNeighboursAndBounds) {
    EXPECT_EQ(MatchManager::OppositeDirection(D::LEFT), D::RIGHT);
    EXPECT_EQ(MatchManager::OppositeDirection(D::UP), D::DOWN);
    EXPECT_EQ(MatchManager::OppositeDirection(D::NULL_DIRECTION), D::NULL_DIRECTION);
    // UP adds one to the row and RIGHT one to the column, so (0, 0) is the bottom left corner and
    // (7, 7) the top right. The null direction counts as a valid move and leads back to the piece
    // itself.
    const MatchPiece& corner = *m->At(0, 0);
    EXPECT_FALSE(m->CheckForValidMove(corner, D::LEFT));
    EXPECT_FALSE(m->CheckForValidMove(corner, D::DOWN));
    EXPECT_TRUE(m->CheckForValidMove(corner, D::UP));
    EXPECT_TRUE(m->CheckForValidMove(corner, D::NULL_DIRECTION));
    EXPECT_FALSE(m->CheckForValidMove(*m->At(7, 7), D::RIGHT));
    EXPECT_FALSE(m->CheckForValidMove(*m->At(7, 7), D::UP));
    EXPECT_EQ(m->GetPieceByDirection(corner, D::UP), m->At(0, 1));
    EXPECT_EQ(m->GetPieceByDirection(corner, D::RIGHT), m->At(1, 0));
    EXPECT_EQ(m->GetPieceByDirection(corner, D::NULL_DIRECTION), &corner);
    EXPECT_EQ(m->GetPieceByDirection(corner, D::LEFT), nullptr);  // off the board: none
    EXPECT_TRUE(m->InBounds(7, 0));
    EXPECT_FALSE(m->InBounds(8, 0));
    EXPECT_FALSE(m->InBounds(0, -1));
}

// ---- runs ----

TEST_F(MatchBoard, AFiveRunFromColumnZeroIsReportedOnceAndExplodesWhole) {
    Background();
    Odd({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // The order matters: the call from column 0 takes all five pieces out of use, which is why the
    // calls from columns 1 to 4 then find no run. The host counts one per piece, hence 5.
    EXPECT_TRUE(m->CheckMatches(0, 0, MT::HORIZONTAL));
    for (int x = 1; x <= 4; ++x) EXPECT_FALSE(m->CheckMatches(x, 0, MT::HORIZONTAL)) << x;
    for (int x = 0; x <= 4; ++x) EXPECT_FALSE(m->At(x, 0)->inUse) << x;
    EXPECT_TRUE(m->At(5, 0)->inUse);
    EXPECT_EQ(host.movesMade, 5);
}

TEST_F(MatchBoard, LAndTShapesExplodeWholeAndTheirCornerOnce) {
    struct Case {
        const char* shape;
        std::initializer_list<std::pair<int, int>> cells;
    };
    // Each shape is two runs of three sharing one cell, so 3 + 3 - 1 = 5 pieces. A shared piece
    // exploded twice would bring the host's count to 6.
    const Case cases[] = {
        {"L", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}},
        {"T", {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, 2}}},
        {"cross", {{3, 3}, {4, 3}, {5, 3}, {4, 2}, {4, 4}}},
    };
    for (const Case& k : cases) {
        Background();
        Odd(k.cells);
        host.movesMade = 0;
        EXPECT_FALSE(m->AnyMatches() == false) << k.shape;
        // The routine does its first exploding as soon as it is started, so the counts below are
        // read without a step in between.
        m->StartRoutine(m->CheckForMatches(false));
        EXPECT_EQ(NotInUse(), 5) << k.shape;
        EXPECT_EQ(host.movesMade, 5) << k.shape;  // the shared piece explodes once
        // Stopped before time moves, so the routine cannot carry on with this board while the
        // steps below run.
        m->StopAllRoutines();
        d.Step(40);  // the pending attacks fire
    }
}

TEST_F(MatchBoard, DiagonalLinesExplodeOnlyWhenSwitchedOn) {
    for (bool diagonals : {false, true}) {
        Background();
        Odd({{0, 0}, {1, 1}, {2, 2}});
        // The first line climbs to the right and this one to the left, so both diagonals are
        // covered: two lines of three make the 6 expected below.
        Odd({{7, 0}, {6, 1}, {5, 2}});
        m->diagonalMatches = diagonals;
        // AnyMatches looks at straight runs only, and stays false even with diagonals switched on.
        EXPECT_FALSE(m->AnyMatches());
        m->StartRoutine(m->CheckForMatches(false));
        EXPECT_EQ(NotInUse(), diagonals ? 6 : 0) << diagonals;
        m->StopAllRoutines();
        d.Step(40);
    }
}

TEST_F(MatchBoard, CheckMatchNoResolveLeavesTheBoardAlone) {
    Background();
    Odd({{2, 5}, {2, 6}, {2, 7}});
    // A run is looked for from the given cell upwards: (2, 5) sees rows 5, 6 and 7, while (2, 6)
    // reaches the top edge after two.
    EXPECT_TRUE(m->CheckMatchNoResolve(2, 5, MT::VERTICAL));
    EXPECT_FALSE(m->CheckMatchNoResolve(2, 6, MT::VERTICAL));  // only two from there
    EXPECT_FALSE(m->CheckMatchNoResolve(2, 5, MT::HORIZONTAL));
    EXPECT_TRUE(m->AnyMatches());
    EXPECT_EQ(NotInUse(), 0);
    // The piece is not even marked as part of a run, so asking has no effect on a later resolve.
    EXPECT_FALSE(m->At(2, 5)->verticalMatch);
}

// ---- moves ----

TEST_F(MatchBoard, TheOneMoveOfTheSplitPairFixture) {
    Background();
    // The background alone must hold no move, or the counts after Odd() would say nothing about
    // the placed pieces.
    EXPECT_EQ(m->GetPossibleMoves(), 0);
    // Swapping (1, 1) with (1, 0) fills the gap and gives (0, 0), (1, 0), (2, 0).
    Odd({{0, 0}, {2, 0}, {1, 1}});
    EXPECT_EQ(m->GetPossibleMoves(), 1);
    const auto moves = m->GetAllValidMoves();
    ASSERT_EQ(moves.size(), 1u);
    // Moving (1, 1) down: the lower piece of the vertical swap comes first.
    EXPECT_EQ(moves[0].direction, MT::VERTICAL);
    EXPECT_EQ(moves[0].pieces[0], m->At(1, 0));
    EXPECT_EQ(moves[0].pieces[1], m->At(1, 1));
    auto hint = m->BestMoveHint();
    ASSERT_TRUE(hint.has_value());
    // The hint names the first piece of the swap, here the lower one, and not the odd piece that
    // sits at (1, 1).
    EXPECT_EQ(hint->column, 1);
    EXPECT_EQ(hint->row, 0);
    EXPECT_FALSE(hint->horizontal);
}

TEST_F(MatchBoard, AdjacentPairsAreTriedAtBothEnds) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> cells;
        int moves;
    };
    // In the first case (2, 5) moves right to (3, 5) and completes rows 3 to 5 of column 3. In the
    // fourth, (2, 4) moving down or (2, 2) moving up completes row 3, and swapping (2, 3) with (3,
    // 3) completes column 2, which makes three. In the last, the cell above the pair is off the
    // board, so only (0, 5) can be filled, from (1, 5).
    const Case cases[] = {
        {"vertical pair, piece left of the cell above", {{3, 3}, {3, 4}, {2, 5}}, 1},
        {"vertical pair, piece below the cell below", {{3, 3}, {3, 4}, {3, 1}}, 1},
        {"horizontal pair, piece right of the cell to the right", {{3, 3}, {4, 3}, {6, 3}}, 1},
        // Two tries of the pair, and the split pair above and below the cell moving right.
        {"horizontal pair, pieces above and below the cell to the left", {{3, 3}, {4, 3}, {2, 4}, {2, 2}}, 3},
        {"a pair on the edge", {{0, 6}, {0, 7}, {1, 5}}, 1},
    };
    for (const Case& k : cases) {
        Background();
        Odd(k.cells);
        EXPECT_EQ(m->GetPossibleMoves(), k.moves) << k.what;
    }
}

TEST_F(MatchBoard, MovesNearTheMiddleScoreLowest) {
    using C = MatchManager::Cluster;
    // A pair in column 4 scores 0 even in rows 1 and 2, so lying low on the board costs it
    // nothing.
    C middle{nullptr, {m->At(4, 1), m->At(4, 2)}, MT::VERTICAL};
    C corner{nullptr, {m->At(0, 0), m->At(1, 0)}, MT::HORIZONTAL};
    EXPECT_FLOAT_EQ(m->GetMoveHeuristic(middle), 0);
    EXPECT_FLOAT_EQ(m->GetMoveHeuristic(corner), 14);
    // The order in a cluster follows position, not which piece is moved: the right piece comes
    // first in a horizontal swap and the lower one in a vertical swap.
    auto c = m->FormMoveCluster(m->At(1, 0), m->At(0, 0), D::LEFT);
    EXPECT_EQ(c.pieces[0], m->At(1, 0));
    EXPECT_EQ(c.direction, MT::HORIZONTAL);
    c = m->FormMoveCluster(m->At(1, 0), m->At(2, 0), D::RIGHT);
    EXPECT_EQ(c.pieces[0], m->At(2, 0));
    c = m->FormMoveCluster(m->At(1, 1), m->At(1, 0), D::DOWN);
    EXPECT_EQ(c.pieces[0], m->At(1, 0));
}

TEST_F(MatchBoard, AMoveFreeBoardHasNoHint) {
    Background();
    EXPECT_FALSE(m->BestMoveHint().has_value());
    Vec2 a, b;
    EXPECT_FALSE(m->BestMoveDrag(a, b));
}

// Any seed: no run, no two equal neighbours, a move unless 100 fills failed (and then it says so),
// and every move listed really makes a run.
TEST_F(MatchBoard, EveryFreshBoardIsPlayableAndEveryListedMoveWorks) {
    int checkedMoves = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        d.Ctx().random.Seed(seed);
        // Cleared for each seed, so the "Done after" line found below belongs to this fill.
        sink->lines.clear();
        m->CreateBoard();
        // No frame is stepped in this loop, so nodes destroyed while rebuilding are flushed by
        // hand.
        d.Ctx().GetScene().FlushDestroyed();
        ASSERT_FALSE(m->AnyMatches()) << seed;
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 8; ++r) {
                // Looking only right and up visits each neighbouring pair once.
                if (c + 1 < 8) {
                    ASSERT_NE(m->At(c, r)->type, m->At(c + 1, r)->type) << seed;
                }
                if (r + 1 < 8) {
                    ASSERT_NE(m->At(c, r)->type, m->At(c, r + 1)->type) << seed;
                }
            }
        ASSERT_TRUE(sink->Contains("Done after " + std::to_string(m->lastFillCount) + " attempts!")) << seed;
        // Stopping short of the limit means a move was found; at the limit the last fill is kept
        // whether it has one or not.
        if (m->lastFillCount < MatchManager::MAX_FILLS) {
            ASSERT_GT(m->GetPossibleMoves(), 0) << seed;
        }
        const auto moves = m->GetAllValidMoves();
        ASSERT_EQ(static_cast<int>(moves.size()), m->GetPossibleMoves());
        for (const auto& mv : moves) {
            MatchPiece* a = mv.pieces[0];
            MatchPiece* b = mv.pieces[1];
            ASSERT_EQ(std::abs(a->column - b->column) + std::abs(a->row - b->row), 1) << seed;
            // Only the types change places, so the move is tried without exploding anything. They
            // must be swapped back, because the other moves in the list were found on the
            // unchanged board.
            std::swap(a->type, b->type);
            EXPECT_TRUE(m->AnyMatches()) << seed << " at " << a->column << "," << a->row;
            std::swap(a->type, b->type);
            ++checkedMoves;
        }
    }
    // Guards against passing on empty lists: 300 boards must give more than one move each on
    // average.
    EXPECT_GT(checkedMoves, 300);
}

TEST_F(MatchBoard, ABoardThatCannotFindAMoveSaysSoAndIsPlayed) {
    // A thousand kinds of piece on a 3 x 3 board: a fill all but never holds a move, so the
    // hundred fills run out and the last one is played.
    MatchContent c = TestMatchContent();
    c.rows = c.columns = 3;
    MatchPieceType t = c.pieceTypes.front();
    c.pieceTypes.clear();
    // The kinds differ only in name. A move needs three alike among nine cells: 84 possible
    // triples, each alike about once in a million if drawn evenly, so a hundred fills find one in
    // less than 1% of games.
    for (int i = 0; i < 1000; ++i) {
        t.name = "Kind" + std::to_string(i);
        c.pieceTypes.push_back(t);
    }
    auto* small = BuildMatchBoard(d.Ctx(), canvas, c, &host);
    sink->lines.clear();
    small->StartGame();
    EXPECT_EQ(small->lastFillCount, MatchManager::MAX_FILLS);
    EXPECT_TRUE(sink->Contains("Done after 100 attempts!"));
    EXPECT_TRUE(sink->Contains("no move after 100 fills", LogLevel::Warning));
    EXPECT_EQ(small->GetPossibleMoves(), 0);
    EXPECT_FALSE(small->BestMoveHint().has_value());
    // The board still takes input although no move exists.
    EXPECT_TRUE(small->CanMove());
    std::string why;
    EXPECT_TRUE(small->BoardConsistent(why)) << why;
}

// ---- sound ----

TEST_F(MatchBoard, TheRunSoundWaitsAnEighthOfASecondAndRisesWithTheCombo) {
    Background();
    // The host counts the run's three pieces before the sound asks; each run on a row of its own.
    int row = 0;
    // Sets the count three short, since exploding the run adds its three pieces: run(11) starts
    // from 8.
    auto run = [&](int matchesAfter) {
        host.matchesThisMove = matchesAfter - 3;
        m->ExplodePieces({m->At(0, row), m->At(1, row), m->At(2, row)});
        ++row;
    };
    const int before = d.Audio().CountOf("Match");
    run(3);
    run(6);  // the same frame: no second sound
    EXPECT_EQ(d.Audio().CountOf("Match") - before, 1);
    EXPECT_FLOAT_EQ(m->lastRunPitch, 1.0f);
    // 0.1 s is still inside the 0.125 s wait, so run(7) is silent; the next 0.05 s brings the
    // total to 0.15 s and run(11) sounds.
    d.Advance(0.1f);
    run(7);
    EXPECT_EQ(d.Audio().CountOf("Match") - before, 1);
    d.Advance(0.05f);
    run(11);
    EXPECT_EQ(d.Audio().CountOf("Match") - before, 2);
    // The pitch rises by 0.0125 for each piece beyond the first three: 11 - 3 = 8 steps give 1.1.
    EXPECT_FLOAT_EQ(m->lastRunPitch, 1 + 8 * 0.0125f);
    EXPECT_FLOAT_EQ(d.Audio().shots.back().volume, MatchManager::RUN_SOUND_VOLUME);
}

// ---- combo ----

TEST_F(MatchBoard, TheComboSettlesIntoItsTierColour) {
    ComboReadout* combo = m->combo;
    combo->tierColours = {Color::RGB(0x111111), Color::RGB(0x222222), Color::RGB(0x333333)};
    struct Case {
        int value;
        int tier;
    };
    // The values fit a new tier every six, held at the last one: 11 is still tier 1, 12 is tier 2,
    // and 40 stays at tier 2 because only three colours exist.
    for (Case k : {Case{3, 0}, {6, 1}, {11, 1}, {12, 2}, {17, 2}, {40, 2}}) {
        combo->Setup(k.value);
        EXPECT_EQ(combo->targetColour, combo->tierColours[k.tier]) << k.value;
        EXPECT_EQ(combo->textComponent->text, "COMBO X" + std::to_string(k.value));
        EXPECT_EQ(combo->textComponent->color, colors::White);  // white at once
        // The text starts larger than its resting size and shrinks back, as the check after two
        // seconds shows.
        EXPECT_GT(combo->GetNode().scale.x, combo->scale.x);
    }
    // The last value set was 40, so the text settles into the third colour.
    d.Advance(2);
    EXPECT_NEAR(combo->textComponent->color.r, combo->tierColours[2].r, 0.01f);
    EXPECT_NEAR(combo->GetNode().scale.x, 1, 0.01f);
    EXPECT_NEAR(combo->GetNode().rotation, 0, 0.05f);
    // The fade waits a second and is called off by a combo in between.
    combo->FadeOut();
    // Half a second is still inside the wait, so Setup(8) comes in time; 1.5 s later the fade
    // would have been well under way had it not been called off.
    d.Advance(0.5f);
    combo->Setup(8);
    d.Advance(1.5f);
    EXPECT_GT(combo->textComponent->color.a, 0.9f);
    combo->FadeOut();
    // Long enough for the one-second wait and the whole fade after it.
    d.Advance(2.5f);
    EXPECT_LT(combo->textComponent->color.a, 0.01f);
}

}  // namespace
}  // namespace lk
