// The game has one clock and keeps its dice apart from its pictures: a window that draws at any
// rate, and a run with its effects off, play the same game as a headless run.
#include "app/Bot.h"
#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "engine/run/FixedStep.h"
#include "engine/run/Frame.h"
#include "game/board/GameManager.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "tests/scene/SceneOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace lk {
namespace {

// Everything that says which game was played: the board, the balances, the counts, and where the
// gameplay dice stand (the next number they would roll).
std::string GameState(GameContext& ctx) {
    std::ostringstream out;
    auto* gm = GameManager::Instance(ctx);
    out << "frames " << ctx.time.frameCount << " board";
    for (auto* s : gm->AllSlots()) out << ' ' << (s->IsActive() ? s->ItemIndex() : -1);
    const auto& shared = GameManager::Shared(ctx);
    out << " spawns " << shared.spawns << " merges " << shared.merges << " highest " << gm->highestReached;
    auto* cc = CurrencyController::Instance(ctx);
    out.precision(17);
    out << " gold " << cc->totalGold << " gems " << cc->totalDiamonds;
    out << " kills " << StatTracker::Instance(ctx)->GetStat("kills");
    out << " zone " << ZoneManager::Instance(ctx)->currentLevel;
    Random dice = ctx.random;
    out << " dice " << dice.NextU64();
    return out.str();
}

void Boot(TestDriver& d, const GameSceneOptions& options) {
    std::string error;
    ASSERT_TRUE(BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, options, error)) << error;
    d.Ctx().GetScene().CreateNode("Bot")->AddComponent<Bot>();
}

constexpr int kSteps = 60 * 150;  // two and a half minutes of play

TEST(OneClock, FrameTimesAddUpToWholeSteps) {
    struct Case {
        const char* display;
        double frameSeconds;
        int frames;
        int64_t steps;
    };
    const Case cases[] = {
        {"60 Hz", 1.0 / 60, 60, 60},
        {"144 Hz", 1.0 / 144, 144, 60},
        {"30 Hz", 1.0 / 30, 30, 60},
        {"a stall is caught up only so far", 2.0, 1, 15},
        {"a clock that went back", -0.5, 4, 0},
        {"no time", 0.0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        FixedStep clock;
        for (int i = 0; i < c.frames; ++i) clock.Add(c.frameSeconds);
        EXPECT_EQ(clock.Steps(), c.steps);
        EXPECT_LT(clock.Pending(), 1.0);
    }
}

TEST(OneClock, AWindowDrawingAtAnyRatePlaysTheHeadlessGame) {
    TestDriver headless(5);
    Boot(headless, PastTutorial());
    headless.Step(kSteps);

    // The window's loop: real frame times of 4 to 40 ms, as a busy desktop gives them; the game's
    // clock moves with the steps the loop runs.
    TestDriver window(5);
    Boot(window, PastTutorial());
    FixedStep clock;
    Random frameTimes(77);
    int64_t ran = 0;
    while (ran < kSteps) {
        double seconds = frameTimes.RangeD(0.004, 0.040);
        // The last frame lands exactly on the step count of the headless run.
        seconds = std::min(seconds, (kSteps - ran) * FixedStep::kStep - clock.Pending() * FixedStep::kStep);
        const int64_t before = clock.Steps();
        AdvanceFrame(window.Ctx(), clock, seconds, nullptr);
        window.Clock().Advance((clock.Steps() - before) * FixedStep::kStep);
        ran = clock.Steps();
    }
    ASSERT_EQ(ran, kSteps);
    EXPECT_EQ(GameState(window.Ctx()), GameState(headless.Ctx()));
    EXPECT_GT(GameManager::Shared(headless.Ctx()).merges, 0) << "the bot should have played";
}

TEST(OneClock, EffectsOffLeaveTheGameAlone) {
    TestDriver plain(9);
    Boot(plain, PastTutorial());
    plain.Step(kSteps);
    EXPECT_GT(plain.Audio().played, 0) << "sounds should have played in the first run";

    // No sound device at all, and every picture rolls other dice: the game must not notice.
    TestDriver quiet(9);
    quiet.Ctx().audio = nullptr;
    quiet.Ctx().looksRandom.Seed(123456789);
    GameSceneOptions silent = PastTutorial();
    silent.sounds = false;
    Boot(quiet, silent);
    quiet.Step(kSteps);
    EXPECT_EQ(GameState(quiet.Ctx()), GameState(plain.Ctx()));
}

}  // namespace
}  // namespace lk
