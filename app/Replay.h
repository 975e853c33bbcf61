#pragma once
#include "app/RecordingFile.h"
#include "engine/core/Event.h"
#include "engine/platform/Clock.h"

#include <cstdint>
#include <string>

namespace lk {

class GameContext;

// Plays a recording back into a game built as the recorded one was: at each frame it puts the
// recorded inputs in place of any live ones, sets the clock to what it read then, raises the
// recorded trips to the background and back, and compares the state's checksum with the one
// noted then.
class ReplayFeed {
  public:
    ReplayFeed(GameContext& ctx, const Recording& recording);
    ~ReplayFeed();
    ReplayFeed(const ReplayFeed&) = delete;
    ReplayFeed& operator=(const ReplayFeed&) = delete;

    // The clock the replayed game reads.
    Clock& GameClock() { return clock_; }
    // Before each frame: what happened between the recorded frames (the app going away or back).
    void BeforeFrame();
    // The first frame whose state differed from the recording's, or -1 while they agree.
    int64_t FirstDifference() const { return firstDifference_; }
    int ChecksCompared() const { return compared_; }

  private:
    void OnFrame(std::vector<InputSystem::Raw>& events);
    GameContext& ctx_;
    const Recording& recording_;
    FakeClock clock_;
    size_t next_ = 0;
    int64_t firstDifference_ = -1;
    int compared_ = 0;
};

// After the replay: says on stderr whether it reached the recorded run's state frame for frame and
// at the end; true when it did.
bool ReportReplay(const ReplayFeed& feed, const Recording& recording, GameContext& ctx);

// --replay FILE: reads the recording and plays it, headless or (with --window) in a window.
int RunReplay(const struct RunConfig& config);

}  // namespace lk
