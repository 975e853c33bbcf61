#pragma once
#include <cstdint>

namespace lk {

// Frame time as the game sees it. The driver fills it in; nothing reads the wall clock.
struct Time {
    float deltaTime = 0;          // scaled by timeScale
    float unscaledDeltaTime = 0;  // real seconds of this frame
    float timeScale = 1;
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // real seconds since start
    int64_t frameCount = 0;

    void Advance(float realDt) {
        unscaledDeltaTime = realDt;
        deltaTime = realDt * timeScale;
        time += deltaTime;
        unscaledTime += realDt;
        ++frameCount;
    }
};

}  // namespace lk
