#include "engine/run/FixedStep.h"

#include "engine/run/Frame.h"

#include <algorithm>
#include <cmath>

namespace lk {

int FixedStep::Add(double realSeconds) {
    if (!(realSeconds > 0)) return 0;  // a clock that went back, or no time at all
    accumulated_ = std::min(accumulated_ + realSeconds, kMaxBacklog);
    // A hair under a whole step counts as one, so that frame times that add up to n steps on
    // paper give n steps despite rounding.
    const double due = std::floor(accumulated_ / kStep + 1e-6);
    accumulated_ = std::max(0.0, accumulated_ - due * kStep);
    steps_ += static_cast<int64_t>(due);
    return static_cast<int>(due);
}

int AdvanceFrame(GameContext& ctx, FixedStep& clock, double realSeconds, Renderer* renderer) {
    const int steps = clock.Add(realSeconds);
    for (int i = 0; i < steps; ++i) StepFrame(ctx, static_cast<float>(FixedStep::kStep));
    DrawFrame(ctx, renderer);
    return steps;
}

}  // namespace lk
