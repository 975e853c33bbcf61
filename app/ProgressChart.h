#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lk {

class GameContext;

// One moment of a run, as the progression chart shows it.
struct ChartSample {
    double seconds = 0;  // game time since the run began
    int zone = 1;
    int highestLevel = 0;      // the highest monster reached (level 1 is the first)
    double goldPerSecond = 0;  // gold earned over the last interval, per second
    double prestige = 0;       // prestige points held
    int resets = 0;
    int spiritLevels = 0;     // levels over every spirit collected
    double killsPerHour = 0;  // hunters killed over the last interval, per hour
};

// The figures of one moment that a balance trace writes as a row.
struct TraceRow {
    double hour = 0;
    int zone = 1, highest = 1;
    double gold = 0, goldPerSecond = 0, gems = 0;
    int upgrades = 0;
    double prestige = 0;
    int resets = 0, spiritLevels = 0, infectionLevel = 1;
    int64_t kills = 0, merges = 0;  // in that hour
};

// The balance trace: one CSV row per simulated hour of a run (--trace).
class TraceRecorder {
  public:
    static const char* Header();
    // Call once a frame; a row is noted at every whole hour of game time.
    void Tick(GameContext& ctx, double seconds);
    const std::vector<TraceRow>& Rows() const { return rows_; }
    // The header and every row; false with a reason when the file cannot be written.
    bool Write(const std::string& path, std::string& error) const;
    static std::string Line(const TraceRow& r);

  private:
    double nextAt_ = 3600;
    double lastGold_ = -1;
    int64_t lastKills_ = 0, lastMerges_ = 0;
    std::vector<TraceRow> rows_;
};

// Reads a trace back (a header line, then rows) as chart samples; false with a reason.
bool ReadTrace(const std::string& path, std::vector<ChartSample>& out, std::string& error);

// Notes the run's progress at a fixed interval of game time.
class ChartRecorder {
  public:
    explicit ChartRecorder(double intervalSeconds) : interval_(intervalSeconds > 0 ? intervalSeconds : 60) {}
    // Call once a frame with the game time played so far.
    void Tick(GameContext& ctx, double seconds);
    const std::vector<ChartSample>& Samples() const { return samples_; }

  private:
    double interval_;
    double nextAt_ = 0;
    double lastGold_ = -1, lastAt_ = 0;
    int64_t lastKills_ = 0;
    std::vector<ChartSample> samples_;
};

// Draws zone, highest monster level, gold per second (log scale), prestige points with spirit
// levels, and kills per hour (log scale) against time, five panels on one time axis, with the game's own
// renderer offscreen. False with a reason.
bool DrawProgressChart(const std::vector<ChartSample>& samples, const std::string& title,
                       const std::string& path, std::string& error);

}  // namespace lk
