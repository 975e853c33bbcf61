#pragma once

#include <cstdint>

namespace lk {

class GameContext;
class Renderer;

// The game's one clock: the simulation always moves in steps of 1/60 s, whatever the display
// does. Real frame times go in, whole steps come out; what is left waits for the next frame. So a
// window and a headless run fed the same inputs at the same steps reach the same state.
class FixedStep {
  public:
    static constexpr double kStep = 1.0 / 60.0;
    // A stall (a dragged window, a breakpoint, a sleeping laptop) is not caught up past this: the
    // game slows for a moment instead of running hundreds of steps at once. Time away is the
    // clock's business, not the frame loop's.
    static constexpr double kMaxBacklog = 0.25;

    // Adds real seconds and returns how many steps are due now.
    int Add(double realSeconds);
    // The share of a step waiting in the accumulator, 0 to 1.
    double Pending() const { return accumulated_ / kStep; }
    int64_t Steps() const { return steps_; }

  private:
    double accumulated_ = 0;
    int64_t steps_ = 0;
};

// One frame of the window: runs the steps that `realSeconds` makes due, then draws once. Returns
// the steps run (0 when the display is faster than the simulation: the same state is drawn again).
int AdvanceFrame(GameContext& ctx, FixedStep& clock, double realSeconds, Renderer* renderer);

}  // namespace lk
