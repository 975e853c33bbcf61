#pragma once
#include "app/RecordingFile.h"
#include "engine/core/Event.h"
#include "engine/platform/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Device;
class Clipboard;

// Plays a recording back into a game built as the recorded one was: at each frame it puts the
// recorded inputs in place of any live ones, sets the clock to what it read then, raises the
// recorded trips to the background and back, and compares the state's checksum with the one
// noted then. The game asks the device and the clipboard through the feed while it is attached:
// the system's alerts, the clipboard's text and the network's reachability are answered from the
// recording, never by the device; links and folders are not opened again.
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
    // The recorded answers (alerts, pastes) the replay has not asked for yet.
    size_t AnswersLeft() const { return answers_.size() - nextAnswer_; }
    // A replay without a window of its own takes the recorded window's size, so that what it draws
    // is what the player saw; one in a window keeps the window's.
    bool takeScreen = true;

  private:
    class DeviceTap;
    class ClipboardTap;
    void OnFrame(std::vector<InputSystem::Raw>& events);
    // The recorded answer of this kind at this frame, or null when the replay asked something the
    // recorded run did not (it has parted ways).
    const RecordedEvent* TakeAnswer(RecordedEvent::Kind kind);
    void Differs(int64_t frame) {
        if (firstDifference_ < 0) firstDifference_ = frame;
    }
    GameContext& ctx_;
    const Recording& recording_;
    FakeClock clock_;
    size_t next_ = 0;
    std::vector<size_t> answers_;  // the indices of the answers among the events
    size_t nextAnswer_ = 0;
    bool reachable_ = true;
    int64_t firstDifference_ = -1;
    int compared_ = 0;
    Device* device_ = nullptr;
    Clipboard* clipboard_ = nullptr;
    std::unique_ptr<DeviceTap> deviceTap_;
    std::unique_ptr<ClipboardTap> clipboardTap_;
};

// One frame of a replay in a window: up to the recording's showFrom, as many recorded steps as
// `budgetSeconds` of the machine's time allow, undrawn; from there on, the `due` steps the wall
// clock made due, each after what happened before it. Never past the recording's end. Returns
// the steps run.
int StepReplay(GameContext& ctx, ReplayFeed& feed, const Recording& recording, int due, double budgetSeconds);

// After the replay: says on stderr whether it reached the recorded run's state frame for frame and
// at the end; true when it did.
bool ReportReplay(const ReplayFeed& feed, const Recording& recording, GameContext& ctx);

// --replay FILE: reads the recording and plays it, headless or (with --window) in a window.
int RunReplay(const struct RunConfig& config);

}  // namespace lk
