/*
 * Drives a board through spawns, merges, moves and swaps and checks what the player would see and
 * hear. A recorder takes the place of the context's sound hook, so sounds arrive as key and volume
 * pairs in the order they were played. One table of cases runs on a single shared board, and each
 * case settles before the next begins. A second test follows the ring that shows the spawn timer
 * on the next free tile.
 */
#include "engine/anim/Particles.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardView.h"
#include "presentation/UIManager.h"
#include "tests/scene/BoardFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lk {
namespace {

// The board's looks and sounds, as its rules make them happen.
class BoardViewing : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        view = BoardView::Instance(d.Ctx());
        ASSERT_NE(view, nullptr);
        // The recorder goes in after the base set-up, so nothing played during it reaches the
        // list. The lambda captures this and is valid only as long as the fixture.
        d.Ctx().playSound = [this](const std::string& key, float volume) {
            sounds.emplace_back(key, volume);
        };
    }
    std::vector<std::pair<std::string, float>> sounds;
    BoardView* view = nullptr;
};

TEST_F(BoardViewing, EachRuleIsSeenAndHeardAsBefore) {
    using Sounds = std::vector<std::pair<std::string, float>>;
    struct Case {
        const char* what;
        std::function<void()> act;
        Sounds heard;
        std::function<ParticleBurst*(BoardView&)> burst;  // the burst that plays, if any
    };
    const std::vector<Case> cases = {
        {"a spawn",
         [this] {
             Board({});
             sounds.clear();
             // A full timer makes the spawn due, so one step is enough to bring it.
             gm->spawnTime = gm->maxSpawnTime;
             d.Step(1);
         },
         {{"Spawn", 0.25f}},
         [](BoardView& v) { return v.spawnParticles; }},
        {"a double spawn is heard once",
         [this] {
             Board({});
             sounds.clear();
             gm->doubleSpawnChance = 1;
             gm->spawnTime = gm->maxSpawnTime;
             d.Step(1);
             // The cases share one board, so a forced chance goes back to 0 or it would leak into
             // later cases.
             gm->doubleSpawnChance = 0;
         },
         {{"Spawn", 0.25f}},
         [](BoardView& v) { return v.spawnParticles; }},
        {"a merge",
         [this] {
             Board({0, 0});
             // A mark of 10, far above the merged tile, keeps this from being a first-time merge
             // with its celebration.
             gm->highestReached = 10;
             sounds.clear();
             gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
         },
         {{"Merge", 0.75f}},
         [](BoardView& v) { return v.mergeParticles; }},
        {"a merge with a gem",
         [this] {
             Board({0, 0});
             gm->highestReached = 10;
             // A chance of 1 makes the gem certain. The sounds are compared in order: two for the
             // gem, then the merge.
             gm->gemMergeChance = 1;
             sounds.clear();
             gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
             gm->gemMergeChance = 0;
         },
         {{"GemSpawn", 0.75f}, {"GemSpawn", 0.75f}, {"Merge", 0.75f}},
         [](BoardView& v) { return v.mergeParticles; }},
        {"a first-time merge on a clear board: only its celebration is heard",
         [this] {
             Board({0, 0});
             gm->highestReached = 0;
             sounds.clear();
             gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
         },
         {},
         [](BoardView& v) { return v.mergeParticles; }},
        {"a first-time merge whose celebration waits behind a screen",
         [this] {
             Board({1, 1});
             gm->highestReached = 1;
             // A failed ASSERT leaves only this lambda; the loop still goes on to compare what was
             // heard.
             ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
             sounds.clear();
             gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
         },
         {{"Merge", 0.75f}},
         [](BoardView& v) { return v.mergeParticles; }},
        {"a move",
         [this] {
             // One tile leaves the second slot empty, so the same Merge call becomes a move.
             Board({2});
             sounds.clear();
             gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
         },
         {{"Swap", 0.25f}},
         nullptr},
        {"a swap",
         [this] {
             Board({2, 3});
             sounds.clear();
             gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
         },
         {{"Swap", 0.25f}},
         nullptr},
        {"a raised income multiplier",
         [this] {
             sounds.clear();
             gm->IncrementIncomeMult(3);
         },
         {{"Positive", 0.75f}},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // Only the board's own sounds: the gem's flight and the celebration screen have theirs.
        Sounds board;
        for (auto& s : sounds)
            if (s.first == "Spawn" || s.first == "Merge" || s.first == "GemSpawn" || s.first == "Swap" ||
                s.first == "Positive")
                board.push_back(s);
        EXPECT_EQ(board, c.heard);
        if (c.burst) {
            EXPECT_TRUE(c.burst(*view)->IsPlaying());
        }
        // Let the bursts and any celebration settle before the next case.
        d.Advance(3);
        // Closing one screen can let a waiting celebration open, so Back is repeated, a second
        // apart, until the screen is clear.
        while (!UIManager::Instance(d.Ctx())->IsScreenClear()) {
            d.Back();
            d.Advance(1);
        }
    }
    EXPECT_EQ(view->incomeMultLabel->text, "Current Income Multiplier: 3x");
}

TEST_F(BoardViewing, TheSpawnRingFollowsTheTimerAndTheNextFreeTile) {
    Board({0, 1});
    // Half the maximum gives a fill of 0.5; the one step moves the timer slightly, hence the
    // tolerance.
    gm->spawnTime = gm->maxSpawnTime / 2;
    d.Step(1);
    EXPECT_NEAR(view->spawnFill->fillAmount, 0.5f, 0.01f);
    EXPECT_TRUE(view->spawnFill->GetNode().ActiveInHierarchy());
    // The two tiles take slots 0 and 1, so slot 2 is the next free one.
    Vec2 next = gm->mergeSlots[2]->GetNode().WorldPosition();
    Vec2 ring = view->spawnFill->GetNode().WorldPosition();
    EXPECT_NEAR(ring.x, next.x, 1);
    EXPECT_NEAR(ring.y, next.y, 1);
    gm->SetSpawnPaused(true);
    gm->SetSpawningDisplay();
    EXPECT_FALSE(view->spawnFill->GetNode().ActiveSelf());
}

}  // namespace
}  // namespace lk
