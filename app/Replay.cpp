#include "app/Replay.h"

#include "app/Recorder.h"
#include "app/Runner.h"
#include "engine/platform/FileRead.h"
#include "engine/scene/GameContext.h"

#include <cstdio>

namespace lk {

namespace {

DateTime StartOf(const Recording& r) {
    DateTime t;
    DateTime::FromText(r.clock, t);
    return t;
}

}  // namespace

ReplayFeed::ReplayFeed(GameContext& ctx, const Recording& recording)
    : ctx_(ctx), recording_(recording), clock_(StartOf(recording)) {
    ctx_.Input().onRoute = [this](std::vector<InputSystem::Raw>& events) { OnFrame(events); };
}

ReplayFeed::~ReplayFeed() {
    ctx_.Input().onRoute = nullptr;
}

void ReplayFeed::BeforeFrame() {
    const auto& events = recording_.events;
    const int64_t frame = ctx_.time.frameCount + 1;
    while (next_ < events.size() && events[next_].frame == frame &&
           events[next_].kind == RecordedEvent::Kind::Pause)
        ctx_.onApplicationPause.Raise(events[next_++].paused);
}

void ReplayFeed::OnFrame(std::vector<InputSystem::Raw>& live) {
    // Only what was recorded reaches the game: a replay in a window ignores the pointer.
    live.clear();
    const auto& events = recording_.events;
    const int64_t frame = ctx_.time.frameCount;
    // Anything left from an earlier frame was never reached in time: the replay has parted ways.
    while (next_ < events.size() && events[next_].frame < frame) {
        if (firstDifference_ < 0) firstDifference_ = events[next_].frame;
        ++next_;
    }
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
                if (GameStateCheck(ctx_) != e.check && firstDifference_ < 0) firstDifference_ = frame - 1;
                break;
            case RecordedEvent::Kind::Pause:
                ctx_.onApplicationPause.Raise(e.paused);
                break;
        }
    }
}

bool ReportReplay(const ReplayFeed& feed, const Recording& recording, GameContext& ctx) {
    nlohmann::json recorded = nlohmann::json::parse(recording.summary, nullptr, false);
    if (recorded.is_discarded() || !recorded.is_object()) recorded = nlohmann::json::object();
    EraseMachineFigures(recorded);
    const nlohmann::json now = GameStateFigures(ctx);
    if (feed.FirstDifference() >= 0) {
        std::fprintf(stderr, "The replay parted from the recording after frame %lld\n",
                     static_cast<long long>(feed.FirstDifference()));
        return false;
    }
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
