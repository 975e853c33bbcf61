/*
 * Records a run for replay: each frame's input, together with what the game took in from outside,
 * such as the clock, the network state, alert answers and pasted text. While it lives, a Recorder
 * hooks the input route and stands its taps in for the context's device and clipboard, and all of
 * them add to one event list kept in frame order. Take copies that list with closing figures,
 * either for Write or for a problem report, which puts the recording and a screenshot into a new
 * folder. Checksums of the game's state join the list at intervals.
 */
#include "app/Recorder.h"

#include "app/Runner.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/Paths.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/InputField.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveManager.h"
#include "services/notifications/DesktopNotifications.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>

namespace lk {

namespace {

// The folder's files a run reads, as a recording names them.
struct FolderFile {
    const char* path;
    std::string Recording::*field;
};
// Reading and writing the folder both walk this table, so a file added here is handled in both
// directions.
const FolderFile kFolderFiles[] = {
    {SaveManager::kFileName, &Recording::save},
    {"Monster1/gameData.txt.bak", &Recording::saveBackup},
    {"prefs.json", &Recording::prefs},
    {"remote-config.json", &Recording::remoteConfig},
    {"services.json", &Recording::services},
    {DesktopNotificationServices::kFileName, &Recording::notifications},
};

}  // namespace

// Drops the figures that can differ between two runs of the same play. Erasing a key the summary
// lacks does nothing.
void EraseMachineFigures(nlohmann::json& summary) {
    for (const char* machine :
         {"wall", "speed", "peakMemoryMB", "sounds", "errors", "warnings", "seconds", "frames", "nodes"})
        summary.erase(machine);
}

nlohmann::json GameStateFigures(GameContext& ctx) {
    nlohmann::json j = Summary(ctx, 0, 0, 0);
    EraseMachineFigures(j);
    return j;
}

// The JSON library keeps object keys sorted by default, so equal figures give the same text and
// the same checksum.
uint32_t GameStateCheck(GameContext& ctx) {
    const std::string text = GameStateFigures(ctx).dump();
    return SaveCodec::Crc32(text.data(), text.size());
}

// A file that is missing, unreadable or over the size limit leaves its field as it was; its error
// is dropped, since a folder need not hold them all.
void ReadFolderInto(const std::string& dataDir, Recording& recording) {
    for (const FolderFile& f : kFolderFiles) {
        std::string text, error;
        if (ReadRegularFile(dataDir + "/" + f.path, kMaxSaveFileBytes * 4, text, error))
            recording.*f.field = text;
    }
}

// An empty field writes nothing, so a file already in the folder under that name stays. The first
// failure stops the loop and leaves the files before it written. A parent folder that cannot be
// made shows up as the failed write, which fills in why.
bool WriteFolderFrom(const Recording& recording, const std::string& dataDir, std::string& why) {
    for (const FolderFile& f : kFolderFiles) {
        const std::string& text = recording.*f.field;
        if (text.empty()) continue;
        const std::string path = dataDir + "/" + f.path;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!WriteFileWhole(path, text, why)) return false;
    }
    return true;
}

// Returns the report's folder, or an empty string with the reason in why. The recording is
// required; a missing screenshot or a folder that does not open still counts as success, and
// opened is set only then.
std::string ReportProblem(GameContext& ctx, std::string& why, bool* opened) {
    ProblemReports& reports = ctx.Statics<ProblemReports>();
    if (!reports.recorder || reports.folder.empty()) {
        why = "this run keeps no recording";
        return "";
    }
    const DateTime now = ctx.clock ? ctx.clock->Now() : DateTime{};
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "report-%04d-%02d-%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    std::filesystem::path dir;
    std::error_code ec;
    // create_directories gives false without an error when the folder exists, so a second report
    // in the same second moves on to the name ending in -2. A real error ends the search at once.
    for (int n = 1; n < 1000; ++n) {
        dir = std::filesystem::path(reports.folder) /
              (n == 1 ? std::string(stamp) : stamp + ("-" + std::to_string(n)));
        if (std::filesystem::create_directories(dir, ec)) break;
        if (ec) {
            why = "the folder " + dir.string() + " cannot be made (" + ec.message() + ")";
            return "";
        }
    }
    const int64_t frames = ctx.time.frameCount;
    // Play time is counted at 60 frames a second: 3600 frames give 60 seconds.
    const std::string summary = Summary(ctx, frames / 60.0, frames, 0).dump();
    Recording recording = reports.recorder->Take(frames, summary);
    // Showing starts shownFrames before the end, or at 0 in a shorter run: 500 frames with 600 to
    // show would give -100, so 0 is kept.
    recording.showFrom = std::max<int64_t>(0, frames - reports.shownFrames);
    if (!WriteFileWhole((dir / ProblemReports::kRecordingName).string(), WriteRecording(recording), why))
        return "";
    // The picture is a help, not the report: without one the recording still goes. It is the
    // window's picture at the window's size (the run's default where there is no window).
    const bool window = !ctx.headless && ctx.screen.windowWidth > 1 && ctx.screen.windowHeight > 1;
    if (!SdlBackend::RenderToPng(ctx, (dir / ProblemReports::kScreenshotName).string(),
                                 window ? ctx.screen.windowWidth : reports.shotWidth,
                                 window ? ctx.screen.windowHeight : reports.shotHeight))
        ctx.log.Warning("The problem report has no screenshot: the screen could not be drawn");
    // Where no file manager can show it, the player is told where it is instead.
    const bool shown = ctx.device && ctx.device->OpenFolder(dir.string());
    if (opened) *opened = shown;
    ctx.log.Info("Problem report written to " + dir.string() + (shown ? ", its folder opened" : ""));
    return dir.string();
}

namespace {
// Kept in the context's statics, so the waiting report is one per context and outlives the call
// that asked for it.
struct PendingReport {
    EventToken afterDraw;
};
}  // namespace

// Puts the report off until the next draw is done. While one is waiting, a further request returns
// without calling its own done.
void ReportProblemAfterFrame(
    GameContext& ctx,
    std::function<void(const std::string& folder, bool opened, const std::string& why)> done) {
    PendingReport& pending = ctx.Statics<PendingReport>();
    if (pending.afterDraw) return;
    pending.afterDraw = ctx.onAfterDraw.Subscribe([&ctx, done = std::move(done)] {
        // Unsubscribing comes first, so the report is made for one draw and not for each that
        // follows.
        ctx.onAfterDraw.Unsubscribe(ctx.Statics<PendingReport>().afterDraw);
        std::string why;
        bool opened = false;
        const std::string folder = ReportProblem(ctx, why, &opened);
        if (done) done(folder, opened, why);
    });
}

// Writes beside the target and then renames over it, so a failed write leaves the old file whole.
// Both failure paths remove the temporary file.
bool WriteFileWhole(const std::string& path, const std::string& text, std::string& why) {
    const std::string tmp = path + ".tmp-recording";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Buffered text may fail only when it reaches the disk, so it is flushed before the stream
        // is tested. The block's end then closes the file ahead of the rename.
        out.flush();
        if (!out) {
            why = "could not write " + tmp;
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        why = "could not write " + path + " (" + ec.message() + ")";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// The game's device, with every answer it gives noted at the frame it was asked in.
class Recorder::DeviceTap : public Device {
  public:
    DeviceTap(Recorder& r, Device& inner) : r_(r), inner_(inner) {}
    void SendToBackground() override { inner_.SendToBackground(); }
    void KeepScreenAwake(bool awake) override { inner_.KeepScreenAwake(awake); }
    void SetTargetFrameRate(int framesPerSecond) override { inner_.SetTargetFrameRate(framesPerSecond); }
    bool IsNetworkReachable() override {
        const bool reachable = inner_.IsNetworkReachable();
        // Seldom changing: only a change is worth a line. The replay takes it at the start of its
        // frame (the first, for one seen while the game was being built).
        if (reachable != r_.reachable_) {
            // The state is compared with the last one noted, which starts from the header's
            // offline flag. A change seen at frame 0 is filed under frame 1.
            r_.reachable_ = reachable;
            r_.Add(RecordedEvent::Kind::Network, std::max<int64_t>(1, r_.ctx_.time.frameCount)).on =
                reachable;
        }
        return reachable;
    }
    void OpenURL(const std::string& url) override { inner_.OpenURL(url); }
    bool OpenFolder(const std::string& path) override { return inner_.OpenFolder(path); }
    std::string DataFolder() override { return inner_.DataFolder(); }
    int ShowMessageBox(const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons) override {
        // The box is waited for before the answer is added, so events noted meanwhile may already
        // be in the list under the next frame.
        const int answer = inner_.ShowMessageBox(title, message, buttons);
        RecordedEvent& e = r_.Add(RecordedEvent::Kind::Alert, r_.ctx_.time.frameCount);
        e.answer = answer;
        e.text = title;
        return answer;
    }

  private:
    Recorder& r_;
    Device& inner_;
};

// The game's clipboard, with every text read from it noted.
class Recorder::ClipboardTap : public Clipboard {
  public:
    ClipboardTap(Recorder& r, Clipboard& inner) : r_(r), inner_(inner) {}
    void SetText(const std::string& text) override { inner_.SetText(text); }
    std::string GetText() override {
        std::string text = inner_.GetText();
        r_.Add(RecordedEvent::Kind::Paste, r_.ctx_.time.frameCount).text = text;
        return text;
    }

  private:
    Recorder& r_;
    Clipboard& inner_;
};

// The taps forward to the device and clipboard found here, so those must outlive the recorder.
// Without a device no tap is set and the context's stays null.
Recorder::Recorder(GameContext& ctx, FrameClock& clock, Recording header)
    : ctx_(ctx), clock_(clock), recording_(std::move(header)) {
    recording_.clock = clock_.Now().ToText();
    reachable_ = !recording_.offline;
    ctx_.Input().onRoute = [this](std::vector<InputSystem::Raw>& events) { OnFrame(events); };
    // Going away and coming back happen between frames, before the next one's input.
    subs_.Add(ctx_.onApplicationPause, [this](bool paused) {
        Add(RecordedEvent::Kind::Pause, ctx_.time.frameCount + 1).paused = paused;
    });
    device_ = ctx_.device;
    if (device_) {
        deviceTap_ = std::make_unique<DeviceTap>(*this, *device_);
        ctx_.device = deviceTap_.get();
    }
    clipboard_ = ctx_.clipboard;
    clipboardTap_ = std::make_unique<ClipboardTap>(*this, ClipboardOf(ctx_));
    ctx_.clipboard = clipboardTap_.get();
}

// The input hook captures this recorder and must go with it. Device and clipboard are put back
// only where the tap is still in place, so one set later by other code is kept.
Recorder::~Recorder() {
    ctx_.Input().onRoute = nullptr;
    if (deviceTap_ && ctx_.device == deviceTap_.get()) ctx_.device = device_;
    if (ctx_.clipboard == clipboardTap_.get()) ctx_.clipboard = clipboard_;
}

RecordedEvent& Recorder::Add(RecordedEvent::Kind kind, int64_t frame) {
    // What happens between frames belongs to the next one, and may be told in the middle of a frame
    // (the system's alert lets the window's focus go while the game waits for it): an answer of
    // this frame then goes before it, so the events stay in frame order.
    auto& events = recording_.events;
    // Steps back over later frames only, so events of one frame keep the order they were added in.
    // With frames 7, 7, 8 in the list, a new 7 lands just before the 8.
    auto at = events.end();
    while (at != events.begin() && std::prev(at)->frame > frame) --at;
    RecordedEvent& e = *events.emplace(at);
    e.kind = kind;
    e.frame = frame;
    return e;
}

void Recorder::NoteFocus(bool focused) {
    Add(RecordedEvent::Kind::Focus, ctx_.time.frameCount + 1).on = focused;
}

// Within a frame the order is check, clock, screen size, then input, so the checksum covers the
// state before this frame's input is handled.
void Recorder::OnFrame(std::vector<InputSystem::Raw>& events) {
    const int64_t frame = ctx_.time.frameCount;
    // Frame 1 is left out, as 0 divides evenly by any interval. With an interval of 100, checks
    // would fall on frames 101, 201 and so on.
    if (frame > 1 && (frame - 1) % kCheckEveryFrames == 0)
        Add(RecordedEvent::Kind::Check, frame).check = GameStateCheck(ctx_);
    if (clock_.Latch()) Add(RecordedEvent::Kind::Clock, frame).clock = clock_.Now().ToText();
    // The first frame notes the window's size too, so a replay draws what the player saw.
    if (ctx_.screen.windowWidth != width_ || ctx_.screen.windowHeight != height_) {
        width_ = ctx_.screen.windowWidth;
        height_ = ctx_.screen.windowHeight;
        RecordedEvent& e = Add(RecordedEvent::Kind::Screen, frame);
        e.width = width_;
        e.height = height_;
    }
    // The raw events are copied and the list is left unchanged for the game to handle.
    for (const InputSystem::Raw& raw : events) Add(RecordedEvent::Kind::Input, frame).raw = raw;
}

// Works on a copy, so recording goes on afterwards and a run can be taken more than once.
Recording Recorder::Take(int64_t frames, const std::string& summary) const {
    Recording r = recording_;
    r.frames = frames;
    r.summary = summary;
    return r;
}

bool Recorder::Write(const std::string& path, int64_t frames, const std::string& summary,
                     std::string& why) const {
    return WriteFileWhole(path, WriteRecording(Take(frames, summary)), why);
}

}  // namespace lk
