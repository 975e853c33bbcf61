/*
 * Drives timers, polling loops, cross-thread callbacks, an object pool and an update limiter by
 * stepping a headless frame loop, so that time passes only when a test asks for it. Each test gets
 * its own driver and reaches the services through its context. Most tests start something, step a
 * known number of frames, and compare counters that their callbacks raised by reference. Those
 * counters are locals, so a callback must not outlive the test that made it.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/ObjectFinder.h"
#include "services/general/BaseTimer.h"
#include "services/general/ObjectPool.h"

#include <gtest/gtest.h>

#include <thread>

namespace lk {
namespace {

class Timers : public ::testing::Test {
  protected:
    TestDriver d{5};
    GameContext& ctx = d.Ctx();
};

// 29 frames fall short of half a second and 31 reach it; checking on both sides shows the call
// comes neither early nor much too late. The further 60 frames show that it does not repeat.
TEST_F(Timers, StartTimerCallsOnceAfterDurationAndCleansUp) {
    int calls = 0;
    double at = -1;
    SetTimer::StartTimer(ctx, 0.5f, [&] {
        ++calls;
        at = ctx.time.unscaledTime;
    });
    EXPECT_NE(d.FindByName("Timer 0.5s"), nullptr);
    d.Step(29);
    EXPECT_EQ(calls, 0);
    d.Step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(at, 0.5 - 1e-6);
    d.Step(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(d.FindByName("Timer 0.5s"), nullptr);
}

TEST_F(Timers, ZeroDurationCompletesNextFrameNotInTheCall) {
    int calls = 0;
    SetTimer::StartTimer(ctx, 0, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    d.Step(1);
    EXPECT_EQ(calls, 1);
}

// Traces one timer of 2 seconds: one second runs, five paused ones don't count, so 1 is left. The
// tolerance of 0.02 covers time passing in whole frames.
TEST_F(Timers, PauseActivateAndIncrement) {
    SetTimer* t = SetTimer::CreateTimerInScene(ctx, "t");
    t->SetTimerDuration(2);
    int done = 0;
    t->TimerCompleteAction.Subscribe([&] { ++done; });
    EXPECT_EQ(t->TimeRemaining(), 0);
    t->ActivateTimer(true);
    d.Advance(1);
    t->IsPaused = true;
    d.Advance(5);
    EXPECT_NEAR(t->TimeRemaining(), 1, 0.02);
    t->ActivateTimer(true);  // running: carries on, no restart
    EXPECT_NEAR(t->TimeRemaining(), 1, 0.02);
    t->IsPaused = false;
    d.Advance(1.05f);
    EXPECT_EQ(done, 1);
    t->ActivateTimer(true);  // ran out: a full new period
    EXPECT_FLOAT_EQ(t->TimeRemaining(), 2);
    // Taking 10 from 3 goes past zero, and the timer completes inside the call, with no frame
    // stepped.
    t->SetTimeRemaining(3);
    t->IncrementRemainingTime(-10);
    EXPECT_EQ(done, 2);
    t->IncrementRemainingTime(-10);  // inactive now: nothing happens
    EXPECT_EQ(done, 2);
}

// The timer must already count as run out when its handler is called; otherwise activating it
// there would merely carry on the ended period.
TEST_F(Timers, ReactivatingFromTheHandlerStartsAFreshPeriod) {
    SetTimer* t = SetTimer::CreateTimerInScene(ctx, "loop");
    t->SetTimerDuration(1);
    int done = 0;
    t->TimerCompleteAction.Subscribe([&] {
        ++done;
        t->ActivateTimer(true);
    });
    t->ActivateTimer(true);
    d.Advance(3.1f);  // each period ends on the first frame at or past it
    EXPECT_EQ(done, 3);
}

TEST_F(Timers, WhileLoopPollsUntilTheConditionHolds) {
    bool cond = false;
    int done = 0;
    TimerWhileLoop(
        ctx, [&] { return cond; }, [&] { ++done; });
    d.Advance(1);
    EXPECT_EQ(done, 0);
    cond = true;
    d.Advance(0.15f);
    EXPECT_EQ(done, 1);
    d.Step(2);
    EXPECT_EQ(d.FindByName("TimerWhileLoop"), nullptr);
    bool atOnce = false;
    // A condition that already holds completes inside the call, unlike a timer of zero length,
    // which waits for a frame.
    TimerWhileLoop(
        ctx, [] { return true; }, [&] { atOnce = true; });
    EXPECT_TRUE(atOnce);
}

// Callbacks from other threads only ever run on the main thread, from the frame loop; none
// runs on the caller's thread, however many arrive in one frame.
TEST_F(Timers, ThreadSafeCallbacksRunOnTheFrameLoop) {
    const auto mainId = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    // The vector needs no lock: the worker only queues, and the callbacks that fill it run on the
    // main thread.
    std::thread worker([&] {
        for (int i = 0; i < 11; ++i)
            ThreadSafeCallbackController::CallbackOnThreadSafe(
                ctx, [&] { ranOn.push_back(std::this_thread::get_id()); });
    });
    worker.join();
    EXPECT_TRUE(ranOn.empty());
    d.Step(1);
    ASSERT_EQ(ranOn.size(), 11u);
    for (auto id : ranOn) EXPECT_EQ(id, mainId);
}

struct Pooled : Component, IPoolObject {
    Component* PoolObjectComponent() override { return this; }
    int returned = 0;
    void OnReturnToPool() override { ++returned; }
};

TEST_F(Timers, PoolHandsOutCopiesAndTakesThemBack) {
    Node* holder = ctx.GetScene().CreateNode("Pool");
    holder->SetActive(false);  // configure before Awake builds the copies
    auto* pool = holder->AddComponent<ObjectPoolGeneric<Pooled>>();
    pool->totalObjectsToPool = 3;
    pool->templateName = "Popup";
    pool->ObjectTemplate = [](GameContext& c, Node* parent, const std::string& name) {
        return c.GetScene().CreateNode(name, parent)->AddComponent<Pooled>();
    };
    holder->SetActive(true);
    ASSERT_EQ(pool->TotalPooledObjects(), 3);
    EXPECT_EQ(pool->AllPooledObjects()[2]->GetNode().name, "Popup2");
    Node* stage = ctx.GetScene().CreateNode("Stage");
    std::vector<Pooled*> taken;
    for (int i = 0; i < 3; ++i) {
        Pooled* p = pool->GetFirstAvailableObject();
        ASSERT_NE(p, nullptr);
        // Moving the object away from the pool is what makes it count as taken. The later fetch of
        // the same object isn't followed by a move, so Reset finds it still at home.
        p->GetNode().SetParent(stage);
        taken.push_back(p);
    }
    EXPECT_EQ(pool->GetFirstAvailableObject(), nullptr);
    EXPECT_EQ(pool->GetAvailableObjectsRemaining(), 0);
    int ended = 0;
    pool->objectEndLifespanEvent.Subscribe([&](Pooled*) { ++ended; });
    taken[1]->LifespanEndAction.Raise(taken[1]);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(taken[1]->returned, 1);
    EXPECT_EQ(pool->GetFirstAvailableObject(), taken[1]);
    pool->Reset();
    EXPECT_EQ(pool->GetAvailableObjectsRemaining(), 3);
    EXPECT_EQ(taken[1]->returned, 1);  // already home: not returned twice
}

struct Counter : Component {
    int updates = 0;
    void Update(float) override { ++updates; }
};

TEST_F(Timers, ThrottledComponentRunsEveryNthFrame) {
    Node* n = ctx.GetScene().CreateNode("throttled");
    auto* c = n->AddComponent<Counter>();
    auto* limit = n->AddComponent<LimitComponentUpdateFrames>();
    limit->limitComponent = c;
    limit->updateEveryFrame = 4;
    d.Step(1);  // first frame runs before the limiter's first LateUpdate
    // Counting from here leaves the unthrottled first frame out: 40 frames at one in 4 give 10
    // updates.
    int base = c->updates;
    d.Step(40);
    EXPECT_EQ(c->updates - base, 10);
}

}  // namespace
}  // namespace lk
