/*
 * Runs coroutines as cooperative tasks: Start runs a routine at once up to its first wait, the
 * awaiters note in the task what it waits for, and Tick resumes the tasks whose wait is over. When
 * one routine awaits another, `current` names the innermost frame to resume and `continuation` the
 * way back. Stopping only marks a task; Compact destroys its frames once `ticking_` is 0, so a
 * routine can stop itself while it runs.
 */
#include "engine/run/Routine.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace lk {

coro::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        if (p.task) p.task->current = p.continuation;
        return p.continuation;
    }
    // Nobody awaits a root routine, so control goes back to Resume, which then finds the root
    // done.
    return coro::noop_coroutine();
}

coro::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& pp = parent.promise();
    // The child shares its parent's task, so a wait deep in a chain is noted where the scheduler
    // looks. Returning the child's handle starts it at once.
    handle.promise().task = pp.task;
    handle.promise().continuation = parent;
    if (pp.task) {
        pp.task->current = handle;
        pp.task->kind = WaitKind::None;
    }
    return handle;
}

void WaitSeconds::await_suspend(Routine::Handle h) noexcept {
    auto* t = h.promise().task;
    if (!t) return;
    t->kind = WaitKind::Seconds;
    // An absolute moment: 2.5 seconds asked for at time 10 end at the first Tick with time 12.5 or
    // later.
    t->target = t->scheduler->GetTime().time + seconds;
}

void WaitRealtime::await_suspend(Routine::Handle h) noexcept {
    auto* t = h.promise().task;
    if (!t) return;
    t->kind = WaitKind::Realtime;
    t->target = t->scheduler->GetTime().unscaledTime + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) noexcept {
    auto* t = h.promise().task;
    if (!t) return;
    t->kind = WaitKind::Frame;
    // Ready wants a higher count, so a wait begun in frame 7 cannot end before frame 8, even if
    // Tick still comes in frame 7.
    t->frame = t->scheduler->GetTime().frameCount;
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    auto* t = h.promise().task;
    if (!t) return;
    t->kind = WaitKind::Until;
    t->predicate = std::move(predicate);
}

RoutineScheduler::~RoutineScheduler() {
    tasks_.clear();
}

uint64_t RoutineScheduler::Start(Routine r, Component* owner) {
    if (!r.Valid()) return 0;
    auto task = std::make_unique<RoutineTask>();
    task->id = ++nextId_;
    task->owner = owner;
    task->scheduler = this;
    task->root = std::move(r);
    task->root.handle.promise().task = task.get();
    task->current = task->root.handle;
    // The first run may start other routines and make `tasks_` reallocate; the task itself stays
    // where it is, and Compact does nothing while it runs.
    RoutineTask* raw = task.get();
    tasks_.push_back(std::move(task));
    Resume(*raw);
    return raw->finished ? 0 : raw->id;
}

void RoutineScheduler::Resume(RoutineTask& t) {
    // Cleared before resuming, since the routine may set its next wait during the call.
    t.kind = WaitKind::None;
    t.predicate = nullptr;
    ++ticking_;
    t.current.resume();
    --ticking_;
    if (t.root.handle && t.root.handle.done()) t.finished = true;
}

bool RoutineScheduler::Ready(RoutineTask& t) const {
    switch (t.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::Frame:
            return time_.frameCount > t.frame;
        case WaitKind::Seconds:
            return time_.time >= t.target;
        case WaitKind::Realtime:
            return time_.unscaledTime >= t.target;
        case WaitKind::Until:
            return t.predicate ? t.predicate() : true;
    }
    return true;
}

void RoutineScheduler::Tick() {
    ++ticking_;
    // Routines started during the pass are left for the next Tick; Start has already run their
    // first stretch. Indexing stays valid when `tasks_` grows, and the raised `ticking_` keeps it
    // from shrinking.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineTask& t = *tasks_[i];
        if (t.finished) continue;
        if (!Ready(t)) continue;
        if (t.finished) continue;  // the predicate may have stopped it
        Resume(t);
    }
    --ticking_;
    Compact();
}

void RoutineScheduler::Stop(uint64_t id) {
    for (auto& t : tasks_)
        if (t->id == id) t->finished = true;
    if (ticking_ == 0) Compact();
}

void RoutineScheduler::StopAll(Component* owner) {
    // A null owner stops nothing, rather than every routine started without one.
    if (!owner) return;
    for (auto& t : tasks_)
        if (t->owner == owner) t->finished = true;
    if (ticking_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    for (auto& t : tasks_)
        if (t->id == id) return !t->finished;
    return false;
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (auto& t : tasks_) n += !t->finished;
    return n;
}

void RoutineScheduler::Compact() {
    if (ticking_ != 0) return;
    // Destroying a finished task's frames may run destructors that start or stop routines.
    std::vector<std::unique_ptr<RoutineTask>> done;
    // Stable, so the remaining routines keep the order they were started in.
    auto it = std::stable_partition(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->finished; });
    for (auto j = it; j != tasks_.end(); ++j) done.push_back(std::move(*j));
    tasks_.erase(it, tasks_.end());
    // By now `tasks_` holds only live tasks, so destructors run here may change it.
    done.clear();
}

}  // namespace lk
