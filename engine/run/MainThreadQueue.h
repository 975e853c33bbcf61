#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace lk {

// Work handed in from other threads; the frame loop drains it on the main thread. Callers on
// other threads only ever touch the queue, never a scene object.
class MainThreadQueue {
  public:
    void Post(std::function<void()> f) {
        std::lock_guard<std::mutex> g(m_);
        q_.push_back(std::move(f));
    }
    // Runs everything posted so far, in order; work posted while draining waits for next time.
    size_t Drain() {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> g(m_);
            work.swap(q_);
        }
        for (auto& f : work)
            if (f) f();
        return work.size();
    }
    size_t Pending() const {
        std::lock_guard<std::mutex> g(m_);
        return q_.size();
    }

  private:
    mutable std::mutex m_;
    std::vector<std::function<void()>> q_;
};

}  // namespace lk
