/*
 * Makes deferred clips' samples at most once, either on a background thread or on the thread that
 * first reads them. AudioClip::Prepare queues the shared DeferredSamples, the worker calls Get on
 * it, and call_once settles any race with a reader.
 */
#include "engine/audio/AudioClip.h"

#include <condition_variable>
#include <deque>
#include <thread>

namespace lk {

namespace {

// One thread that makes deferred samples in the order they were asked for, started on the first
// request. At exit it finishes the one in hand and leaves the rest.
class BackgroundMaker {
  public:
    static BackgroundMaker& Get() {
        static BackgroundMaker maker;
        return maker;
    }
    // False when no thread can be had.
    bool Queue(std::shared_ptr<DeferredSamples> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked under the lock, so two callers cannot both start the thread. The job is pushed
        // only after the start succeeds.
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Run(); });
            } catch (...) {
                return false;
            }
        }
        jobs_.push_back(std::move(job));
        wake_.notify_one();
        return true;
    }
    ~BackgroundMaker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

  private:
    void Run() {
        for (;;) {
            std::shared_ptr<DeferredSamples> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                // Tested before the queue is looked at, so jobs still waiting at exit are skipped.
                if (stop_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs outside the lock, so Queue need not wait while samples are being made.
            job->Get();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<DeferredSamples>> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

const std::vector<int16_t>& DeferredSamples::Get() {
    static const std::vector<int16_t> silence;
    std::call_once(once_, [this] {
        made_ = make_();
        make_ = nullptr;
        // Set after made_ is written; the release pairs with the acquire in Ready.
        ready_.store(true, std::memory_order_release);
    });
    return made_ ? made_->Samples() : silence;
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name,
                                               std::function<std::shared_ptr<const AudioClip>()> make) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->deferred = std::make_shared<DeferredSamples>(std::move(make));
    return clip;
}

void AudioClip::Prepare() const {
    if (Ready()) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    deferred->Get();
#else
    // The queue shares ownership of the samples, so the clip may go away first.
    if (!BackgroundMaker::Get().Queue(deferred)) deferred->Get();
#endif
}

}  // namespace lk
