#pragma once
#include "app/RecordingFile.h"
#include "engine/core/Event.h"
#include "engine/platform/Clock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lk {

class GameContext;
class Device;
class Clipboard;

// The game's clock read once a frame: every reading inside a frame is the same, so a recording
// that notes each change knows every time the game saw, and a replay can give it back.
class FrameClock : public Clock {
  public:
    explicit FrameClock(Clock& source) : source_(source), now_(source.Now()) {}
    DateTime Now() override { return now_; }
    double SteadySeconds() override { return source_.SteadySeconds(); }
    // Reads the source; true when the time moved on.
    bool Latch() {
        const DateTime n = source_.Now();
        const bool moved = n != now_;
        now_ = n;
        return moved;
    }

  private:
    Clock& source_;
    DateTime now_;
};

// The figures of the game's state that a replay must reach frame for frame: the headless summary
// without what depends on the machine or the device (wall time, speed, memory, sounds heard, log
// counts, the frame and time counters, the nodes that only a window or a bot adds).
nlohmann::json GameStateFigures(GameContext& ctx);
void EraseMachineFigures(nlohmann::json& summary);
uint32_t GameStateCheck(GameContext& ctx);

// The data folder's files a recording keeps, read before the run touches them.
void ReadFolderInto(const std::string& dataDir, Recording& recording);
// Writes them back into a fresh folder for a replay; false with the reason when it cannot.
bool WriteFolderFrom(const Recording& recording, const std::string& dataDir, std::string& why);

// Notes everything that reaches the game from outside, by frame, from the moment it is attached:
// every raw input as it is routed, the clock's changes, the app going to the background and back,
// the window's size and focus, and every answer the game gets from the device (the system's
// alerts, the clipboard's text, the network's reachability), with a checksum of the state once a
// second. The game reads the device and the clipboard through the recorder while it is attached;
// it puts the game's own back when it goes.
class Recorder {
  public:
    static constexpr int64_t kCheckEveryFrames = 60;

    // `header` holds the seed, the start clock and the folder's files; `clock` is the one the game reads.
    Recorder(GameContext& ctx, FrameClock& clock, Recording header);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The recording so far, closed with the frames played and the summary given.
    Recording Take(int64_t frames, const std::string& summary) const;
    const Recording& Data() const { return recording_; }
    // Writes Take(...) to `path` through a temporary file; false with the reason.
    bool Write(const std::string& path, int64_t frames, const std::string& summary, std::string& why) const;

    // The window lost or got back the keyboard focus, between frames (the window run tells).
    void NoteFocus(bool focused);

  private:
    class DeviceTap;
    class ClipboardTap;
    void OnFrame(std::vector<InputSystem::Raw>& events);
    RecordedEvent& Add(RecordedEvent::Kind kind, int64_t frame);
    GameContext& ctx_;
    FrameClock& clock_;
    Recording recording_;
    Subscriptions subs_;
    int width_ = 0, height_ = 0;  // the window's size as last noted
    bool reachable_ = true;       // the network as last answered
    Device* device_ = nullptr;    // the game's own, put back on leaving
    Clipboard* clipboard_ = nullptr;
    std::unique_ptr<DeviceTap> deviceTap_;
    std::unique_ptr<ClipboardTap> clipboardTap_;
};

// Where "Report a problem" finds the run's recording; the runner fills it in.
struct ProblemReports {
    static constexpr const char* kRecordingName = "recording.lkrec";
    static constexpr const char* kScreenshotName = "screen.png";
    Recorder* recorder = nullptr;
    std::string folder;  // each report goes into a folder of its own under this one
    int shotWidth = 540, shotHeight = 960;
    // A report holds the whole run, the only state a replay can rebuild exactly, and a replay in
    // a window shows its last ten minutes.
    int64_t shownFrames = 10 * 60 * 60;
};

// Writes the recording of the run so far and a picture of the screen into a new folder under
// ProblemReports::folder, and opens that folder for the player where a file manager can
// (`opened` says whether one took it). The folder, or empty with the reason in `why`.
std::string ReportProblem(GameContext& ctx, std::string& why, bool* opened = nullptr);
// The same once this frame is done and drawn, so that the report holds the state after a whole
// frame, where its replay ends too; then `done` hears the folder (empty with `why`) and whether
// it was opened. A second ask in the same frame is the same report.
void ReportProblemAfterFrame(
    GameContext& ctx,
    std::function<void(const std::string& folder, bool opened, const std::string& why)> done);

// Writes `text` to `path` whole: a temporary file beside it, flushed, then renamed over it.
bool WriteFileWhole(const std::string& path, const std::string& text, std::string& why);

}  // namespace lk
