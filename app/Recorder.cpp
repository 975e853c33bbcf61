#include "app/Recorder.h"

#include "app/Runner.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/scene/GameContext.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveManager.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace lk {

namespace {

// The folder's files a run reads, as a recording names them.
struct FolderFile {
    const char* path;
    std::string Recording::*field;
};
const FolderFile kFolderFiles[] = {
    {SaveManager::kFileName, &Recording::save},
    {"Monster1/gameData.txt.bak", &Recording::saveBackup},
    {"prefs.json", &Recording::prefs},
    {"remote-config.json", &Recording::remoteConfig},
};

}  // namespace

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

uint32_t GameStateCheck(GameContext& ctx) {
    const std::string text = GameStateFigures(ctx).dump();
    return SaveCodec::Crc32(text.data(), text.size());
}

void ReadFolderInto(const std::string& dataDir, Recording& recording) {
    for (const FolderFile& f : kFolderFiles) {
        std::string text, error;
        if (ReadRegularFile(dataDir + "/" + f.path, kMaxSaveFileBytes * 4, text, error))
            recording.*f.field = text;
    }
}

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

std::string ReportProblem(GameContext& ctx, std::string& why) {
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
    const std::string summary = Summary(ctx, frames / 60.0, frames, 0).dump();
    if (!reports.recorder->Write((dir / ProblemReports::kRecordingName).string(), frames, summary, why))
        return "";
    // The picture is a help, not the report: without one the recording still goes.
    if (!SdlBackend::RenderToPng(ctx, (dir / ProblemReports::kScreenshotName).string(), reports.shotWidth,
                                 reports.shotHeight))
        ctx.log.Warning("The problem report has no screenshot: the screen could not be drawn");
    if (ctx.device) ctx.device->OpenURL("file://" + dir.string());
    ctx.log.Info("Problem report written to " + dir.string());
    return dir.string();
}

bool WriteFileWhole(const std::string& path, const std::string& text, std::string& why) {
    const std::string tmp = path + ".tmp-recording";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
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

Recorder::Recorder(GameContext& ctx, FrameClock& clock, Recording header)
    : ctx_(ctx), clock_(clock), recording_(std::move(header)) {
    recording_.clock = clock_.Now().ToText();
    ctx_.Input().onRoute = [this](std::vector<InputSystem::Raw>& events) { OnFrame(events); };
    // Going away and coming back happen between frames, before the next one's input.
    subs_.Add(ctx_.onApplicationPause, [this](bool paused) {
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::Pause;
        e.frame = ctx_.time.frameCount + 1;
        e.paused = paused;
        recording_.events.push_back(std::move(e));
    });
}

Recorder::~Recorder() {
    ctx_.Input().onRoute = nullptr;
}

void Recorder::OnFrame(std::vector<InputSystem::Raw>& events) {
    const int64_t frame = ctx_.time.frameCount;
    if (frame > 1 && (frame - 1) % kCheckEveryFrames == 0) {
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::Check;
        e.frame = frame;
        e.check = GameStateCheck(ctx_);
        recording_.events.push_back(std::move(e));
    }
    if (clock_.Latch()) {
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::Clock;
        e.frame = frame;
        e.clock = clock_.Now().ToText();
        recording_.events.push_back(std::move(e));
    }
    for (const InputSystem::Raw& raw : events) {
        RecordedEvent e;
        e.frame = frame;
        e.raw = raw;
        recording_.events.push_back(std::move(e));
    }
}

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
