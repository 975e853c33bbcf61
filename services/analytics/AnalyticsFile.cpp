/*
 * Appends analytics events to a local file, one JSON object per line. Each public event call
 * passes its values as JSON text to a common writer, which adds time, session, installation and
 * test group, rotating the file first if it has grown too large. Nothing is written before
 * Initialize or after Stop, nor once opening the file has failed.
 */
#include "services/analytics/AnalyticsFile.h"

#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/remoteconfig/ABTest.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace lk {

std::string RandomHexId() {
    std::random_device rd;
    // Two 32-bit draws fill the high and low halves; zero padding keeps the length at sixteen,
    // which InstallId checks.
    const uint64_t v = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string InstallId(GameContext& ctx) {
    static constexpr const char* kKey = "installId";
    // Without preferences nothing can be kept, so each call draws a new id.
    if (!ctx.prefs) return RandomHexId();
    std::string id = ctx.prefs->GetString(kKey);
    if (id.size() != 16) {
        id = RandomHexId();
        ctx.prefs->SetString(kKey, id);
    }
    return id;
}

AnalyticsFile::AnalyticsFile(GameContext& ctx, std::string folder) : ctx_(ctx), folder_(std::move(folder)) {}

void AnalyticsFile::Initialize() {
    // Stopping and starting again continues the same session.
    if (session_.empty()) session_ = RandomHexId();
    // The player's A/B group goes with every event, as the service's custom dimension.
    dimension_ = ABTest::Name(ABTest::GetGroup(ctx_));
    started_ = true;
}

void AnalyticsFile::NewEvent(const std::string& eventName) {
    Write(eventName, "{}");
}

void AnalyticsFile::NewEvent(const std::string& eventName, float value) {
    nlohmann::json v{{"value", value}};
    Write(eventName, v.dump());
}

void AnalyticsFile::NewProgressionEvent(AnalyticsProgressionType type, int score,
                                        const std::vector<std::string>& values) {
    const int t = static_cast<int>(type);
    const char* status = t == 1 ? "Start" : t == 2 ? "Complete" : t == 3 ? "Fail" : "Undefined";
    nlohmann::json v{{"status", status}, {"score", score}, {"progression", values}};
    Write("Progression", v.dump());
}

void AnalyticsFile::Write(const std::string& event, const std::string& valuesJson) {
    if (!started_ || failed_) return;
    namespace fs = std::filesystem;
    const std::string path = Path();
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A missing file sets ec and skips rotation. The size is checked before the append, so a file
    // can pass the limit by its last line.
    if (!ec && size >= maxBytes) {
        // If the rename fails, events go on into the current file.
        fs::rename(path, folder_ + "/analytics.1.jsonl", ec);
        if (ec) ctx_.log.Warning("Analytics file not rotated: " + ec.message());
    }
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    nlohmann::json line{{"time", now},
                        {"session", session_},
                        {"install", InstallId(ctx_)},
                        {"group", dimension_},
                        {"event", event},
                        {"values", nlohmann::json::parse(valuesJson, nullptr, false)}};
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        // Once: a folder we cannot write to must not flood the log.
        failed_ = true;
        ctx_.log.Warning("Analytics events not written: cannot open " + path);
        return;
    }
    // Invalid UTF-8 is replaced rather than thrown on, and the compact form keeps the event on one
    // line.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    ++written_;
}

}  // namespace lk
