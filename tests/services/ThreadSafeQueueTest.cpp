#include "engine/headless/TestDriver.h"
#include "services/general/BaseTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lk {
namespace {

// While the frame loop is busy running queued callbacks, one handed in from another thread still
// waits for the loop: it never runs on the thread that handed it in.
TEST(ThreadSafeCallbacks, ACallbackArrivingWhileTheQueueDrainsWaitsForTheNextFrame) {
    TestDriver d{1};
    GameContext& ctx = d.Ctx();
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> draining{false}, posted{false};
    std::thread::id lateRanOn;
    int lateRuns = 0;
    ThreadSafeCallbackController::CallbackOnThreadSafe(ctx, [&] {
        draining = true;
        // Hold the queue busy until the other thread has handed its callback in (or a second passed).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!posted && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    });
    std::thread worker([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!draining && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        ThreadSafeCallbackController::CallbackOnThreadSafe(ctx, [&] {
            lateRanOn = std::this_thread::get_id();
            ++lateRuns;
        });
        posted = true;
    });
    d.Step(1);
    worker.join();
    ASSERT_TRUE(posted.load());
    EXPECT_EQ(lateRuns, 0);  // not on the worker, and not inside the drain that was running
    d.Step(1);
    EXPECT_EQ(lateRuns, 1);
    EXPECT_EQ(lateRanOn, mainId);
}

}  // namespace
}  // namespace lk
