#pragma once
#include "services/analytics/AnalyticsManager.h"

#include <cstdint>
#include <string>

namespace lk {

class GameContext;

// The desktop's analytics: one JSON line per event appended to "analytics.jsonl" in the data
// folder (time, session, event, values). Past kMaxBytes the file becomes "analytics.1.jsonl"
// (replacing the older one) and a new file starts.
class AnalyticsFile : public IAnalyticsPlatform {
  public:
    static constexpr uint64_t kMaxBytes = 1 << 20;

    AnalyticsFile(GameContext& ctx, std::string folder);
    void Initialize() override;
    void Stop() override { started_ = false; }
    bool Started() const override { return started_; }
    void NewEvent(const std::string& eventName) override;
    void NewEvent(const std::string& eventName, float value) override;
    void NewProgressionEvent(AnalyticsProgressionType type, int score,
                             const std::vector<std::string>& progressionValues) override;

    std::string Path() const { return folder_ + "/analytics.jsonl"; }
    long long Written() const { return written_; }
    uint64_t maxBytes = kMaxBytes;

  private:
    void Write(const std::string& event, const std::string& valuesJson);

    GameContext& ctx_;
    std::string folder_;
    std::string session_;
    std::string dimension_;
    bool started_ = false;
    bool failed_ = false;
    long long written_ = 0;
};

// A random id made once per installation and kept in the preferences; never read from the machine.
std::string InstallId(GameContext& ctx);
// Sixteen random hex digits from the system's random source.
std::string RandomHexId();

}  // namespace lk
