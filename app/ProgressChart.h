#pragma once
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
};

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
    std::vector<ChartSample> samples_;
};

// Draws zone, highest monster level and gold per second (log scale) against time, three
// panels on one time axis, with the game's own renderer offscreen. False with a reason.
bool DrawProgressChart(const std::vector<ChartSample>& samples, const std::string& title,
                       const std::string& path, std::string& error);

}  // namespace lk
