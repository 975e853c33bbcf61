/*
 * Plays a Recording back into a running game and tells whether the game went the same way.
 * ReplayFeed takes the place of the input route, the device and the clipboard; one cursor, next_,
 * hands out the events bound to a frame, and another, nextAnswer_, the answers the game has to ask
 * for. StepReplay calls BeforeFrame ahead of each StepFrame, and OnFrame fills in the inputs when
 * they are routed. ReportReplay gives the verdict from the differences noted on the way and the
 * closing figures.
 */
#include "app/Replay.h"

#include "app/Recorder.h"
#include "app/Runner.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileRead.h"
#include "engine/run/FixedStep.h"
#include "engine/run/Frame.h"
#include "engine/scene/GameContext.h"
#include "engine/sdl/SdlBackend.h"

#include <chrono>
#include <cstdio>

namespace lk {

namespace {

// The parse result is not looked at: the clock text must be one that ReadRecording has accepted.
DateTime StartOf(const Recording& r) {
    DateTime t;
    DateTime::FromText(r.clock, t);
    return t;
}

}  // namespace

// The device the replayed game asks: what it answered in the recorded run comes from the
// recording; the rest goes to the device the replay runs on, but for links and folders, which a
// replay leaves shut.
class ReplayFeed::DeviceTap : public Device {
  public:
    DeviceTap(ReplayFeed& f, Device& inner) : f_(f), inner_(inner) {}
    // A headless run's device only counted the back key on the main screen; a window asks to quit.
    void SendToBackground() override {
        if (!f_.recording_.headless) inner_.SendToBackground();
    }
    void KeepScreenAwake(bool awake) override { inner_.KeepScreenAwake(awake); }
    void SetTargetFrameRate(int framesPerSecond) override { inner_.SetTargetFrameRate(framesPerSecond); }
    bool IsNetworkReachable() override { return f_.reachable_; }
    void OpenURL(const std::string& url) override { f_.ctx_.log.Info("The replay opens no link: " + url); }
    bool OpenFolder(const std::string&) override { return false; }
    std::string DataFolder() override { return inner_.DataFolder(); }
    int ShowMessageBox(const std::string& title, const std::string&,
                       const std::vector<std::string>&) override {
        const RecordedEvent* e = f_.TakeAnswer(RecordedEvent::Kind::Alert);
        if (!e) return kNoMessageBox;  // the game's own card asks, as where no alert can open
        // Another title counts as a difference, but the recorded answer is still given, so the run
        // goes on.
        if (e->text != title) f_.Differs(f_.ctx_.time.frameCount);
        return e->answer;
    }

  private:
    ReplayFeed& f_;
    Device& inner_;
};

// The clipboard the replayed game reads: the recorded texts, in order. What the game copies stays
// here, off the system's clipboard.
class ReplayFeed::ClipboardTap : public Clipboard {
  public:
    explicit ClipboardTap(ReplayFeed& f) : f_(f) {}
    void SetText(const std::string& text) override { copied_ = text; }
    std::string GetText() override {
        const RecordedEvent* e = f_.TakeAnswer(RecordedEvent::Kind::Paste);
        // Without a matching answer the game gets an empty text; TakeAnswer has noted the
        // difference by then.
        return e ? e->text : std::string();
    }

  private:
    ReplayFeed& f_;
    std::string copied_;
};

ReplayFeed::ReplayFeed(GameContext& ctx, const Recording& recording)
    : ctx_(ctx), recording_(recording), clock_(StartOf(recording)) {
    reachable_ = !recording_.offline;
    // Answers get a list of their own because they are handed out when the game asks, not when
    // their frame begins. It holds indexes into the events, in recorded order.
    for (size_t i = 0; i < recording_.events.size(); ++i)
        if (recording_.events[i].IsAnswer()) answers_.push_back(i);
    ctx_.Input().onRoute = [this](std::vector<InputSystem::Raw>& events) { OnFrame(events); };
    device_ = ctx_.device;
    // With no device there is nothing to pass calls on to, so the context keeps its null. The
    // clipboard tap needs no such test, as it does not use the one it replaces.
    if (device_) {
        deviceTap_ = std::make_unique<DeviceTap>(*this, *device_);
        ctx_.device = deviceTap_.get();
    }
    clipboard_ = ctx_.clipboard;
    clipboardTap_ = std::make_unique<ClipboardTap>(*this);
    ctx_.clipboard = clipboardTap_.get();
}

// The route's lambda holds `this` and must go with it. Device and clipboard are put back just
// where the tap is still in place, so one set by someone else since then stays.
ReplayFeed::~ReplayFeed() {
    ctx_.Input().onRoute = nullptr;
    if (deviceTap_ && ctx_.device == deviceTap_.get()) ctx_.device = device_;
    if (ctx_.clipboard == clipboardTap_.get()) ctx_.clipboard = clipboard_;
}

// The next answer must match in kind and in exact frame. On a miss the cursor stays: a paste
// recorded in frame 40 but asked for in 41 gives null, and since its frame has passed it holds
// back the answers after it too. They then show up in AnswersLeft.
const RecordedEvent* ReplayFeed::TakeAnswer(RecordedEvent::Kind kind) {
    const int64_t frame = ctx_.time.frameCount;
    if (nextAnswer_ < answers_.size()) {
        const RecordedEvent& e = recording_.events[answers_[nextAnswer_]];
        if (e.kind == kind && e.frame == frame) {
            ++nextAnswer_;
            return &e;
        }
    }
    Differs(frame);
    return nullptr;
}

void ReplayFeed::BeforeFrame() {
    const auto& events = recording_.events;
    // The frame about to be stepped, as the counter still shows the last one. Pauses at the head
    // of its events are raised here, before StepFrame; the first event of another kind, focus
    // aside, stops the loop and leaves the rest to OnFrame.
    const int64_t frame = ctx_.time.frameCount + 1;
    // The focus reaches only the window's music, never the game: it is in the recording for
    // whoever reads it.
    for (; next_ < events.size() && events[next_].frame == frame; ++next_) {
        const RecordedEvent& e = events[next_];
        if (e.kind == RecordedEvent::Kind::Pause)
            ctx_.onApplicationPause.Raise(e.paused);
        else if (e.kind != RecordedEvent::Kind::Focus)
            break;
    }
}

void ReplayFeed::OnFrame(std::vector<InputSystem::Raw>& live) {
    // Only what was recorded reaches the game: a replay in a window ignores the pointer.
    live.clear();
    const auto& events = recording_.events;
    const int64_t frame = ctx_.time.frameCount;
    // Anything left from an earlier frame was never reached in time: the replay has parted ways.
    // Answers are given when the game asks, and counted apart.
    for (; next_ < events.size() && events[next_].frame < frame; ++next_)
        if (!events[next_].IsAnswer()) Differs(events[next_].frame);
    for (; next_ < events.size() && events[next_].frame == frame; ++next_) {
        const RecordedEvent& e = events[next_];
        switch (e.kind) {
            case RecordedEvent::Kind::Input:
                live.push_back(e.raw);
                break;
            case RecordedEvent::Kind::Clock: {
                DateTime t;
                if (DateTime::FromText(e.clock, t)) clock_.Set(t);
                break;
            }
            case RecordedEvent::Kind::Check:
                ++compared_;
                // This frame's inputs are still waiting in `live`, so the state compared is the
                // one the frame before left behind: a mismatch at frame 121 is put down to 120.
                if (GameStateCheck(ctx_) != e.check) Differs(frame - 1);
                break;
            case RecordedEvent::Kind::Pause:
                ctx_.onApplicationPause.Raise(e.paused);
                break;
            case RecordedEvent::Kind::Network:
                reachable_ = e.on;
                break;
            case RecordedEvent::Kind::Screen:
                if (takeScreen)
                    ctx_.screen = SdlBackend::Letterbox(e.width, e.height, ctx_.screen.canvasWidth,
                                                        ctx_.screen.canvasHeight);
                break;
            // Nothing to do, but passing them here moves next_ on to the events behind them.
            // TakeAnswer finds the answers through its own cursor.
            case RecordedEvent::Kind::Focus:
            case RecordedEvent::Kind::Alert:
            case RecordedEvent::Kind::Paste:
                break;
        }
    }
}

int StepReplay(GameContext& ctx, ReplayFeed& feed, const Recording& recording, int due,
               double budgetSeconds) {
    int steps = 0;
    auto step = [&] {
        feed.BeforeFrame();
        StepFrame(ctx, static_cast<float>(FixedStep::kStep));
        ++steps;
    };
    if (ctx.time.frameCount < recording.showFrom) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(budgetSeconds);
        // Catching up ignores `due` and runs until showFrom or until the budget is spent. The test
        // comes after the step, so even a budget of zero moves the replay on by one frame a call.
        do step();
        while (ctx.time.frameCount < recording.showFrom && std::chrono::steady_clock::now() < until);
        return steps;
    }
    // Stops at the recorded end: at frame 998 of 1000 with 4 steps due, it takes 2 and returns 2.
    for (int i = 0; i < due && ctx.time.frameCount < recording.frames; ++i) step();
    return steps;
}

bool ReportReplay(const ReplayFeed& feed, const Recording& recording, GameContext& ctx) {
    // The last argument turns exceptions off, so a summary that is not JSON comes back as
    // discarded and is replaced by an empty object.
    nlohmann::json recorded = nlohmann::json::parse(recording.summary, nullptr, false);
    if (recorded.is_discarded() || !recorded.is_object()) recorded = nlohmann::json::object();
    EraseMachineFigures(recorded);
    const nlohmann::json now = GameStateFigures(ctx);
    if (feed.FirstDifference() >= 0) {
        std::fprintf(stderr, "The replay parted from the recording after frame %lld\n",
                     static_cast<long long>(feed.FirstDifference()));
        return false;
    }
    if (feed.AnswersLeft() > 0) {
        std::fprintf(stderr, "The replay never asked for %zu of the device's recorded answers\n",
                     feed.AnswersLeft());
        return false;
    }
    // With an empty summary, the checks and the answers alone decide. Otherwise the figures must
    // be equal as a whole, and the loop prints those recorded ones that came out differently.
    if (!recording.summary.empty() && recorded != now) {
        for (auto it = recorded.begin(); it != recorded.end(); ++it)
            if (!now.contains(it.key()) || now[it.key()] != it.value())
                std::fprintf(stderr, "  %s: recorded %s, replayed %s\n", it.key().c_str(),
                             it.value().dump().c_str(),
                             now.contains(it.key()) ? now[it.key()].dump().c_str() : "nothing");
        std::fprintf(stderr, "The replay ended in another state than the recording\n");
        return false;
    }
    std::fprintf(stderr, "The replay reached the recorded state: %d checks over %lld frames agree\n",
                 feed.ChecksCompared(), static_cast<long long>(recording.frames));
    return true;
}

// Returns 2 when the file cannot be read or is not a whole recording, and otherwise what the
// chosen runner returns. The runner gets a pointer to the local `recording`, which lives until
// that call is over.
int RunReplay(const RunConfig& config) {
    std::string text, error;
    if (!ReadRegularFile(config.replay, Recording::kMaxBytes, text, error)) {
        std::fprintf(stderr, "Cannot replay %s: %s\n", config.replay.c_str(), error.c_str());
        return 2;
    }
    Recording recording;
    std::string why;
    if (!ReadRecording(text, recording, why)) {
        std::fprintf(stderr, "Cannot replay %s: %s\n", config.replay.c_str(), why.c_str());
        return 2;
    }
    return config.replayWindow ? RunWindow(config, &recording) : RunHeadless(config, &recording);
}

}  // namespace lk
