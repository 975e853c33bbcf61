#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lk {

// Samples made once, when first wanted: by the background maker ahead of time, or by the first
// reader, who waits instead when the maker is already at it. The game's clips are synthesised,
// which takes longer than the rest of its start-up, and a machine without sound needs none.
struct AudioClip;

class DeferredSamples {
  public:
    // `make` returns a clip made whole (or nullptr for silence), whose samples these become.
    explicit DeferredSamples(std::function<std::shared_ptr<const AudioClip>()> make)
        : make_(std::move(make)) {}
    DeferredSamples(const DeferredSamples&) = delete;
    DeferredSamples& operator=(const DeferredSamples&) = delete;
    // The samples, made on this thread if nobody has begun them.
    const std::vector<int16_t>& Get();
    bool Ready() const { return ready_.load(std::memory_order_acquire); }

  private:
    std::once_flag once_;
    std::function<std::shared_ptr<const AudioClip>()> make_;
    std::shared_ptr<const AudioClip> made_;
    std::atomic<bool> ready_{false};
};

// A mono sound at 44.1 kHz, 16-bit. Every clip of the game is made by the synthesiser, either
// at once (`samples`) or when first wanted (Deferred).
struct AudioClip {
    static constexpr int kSampleRate = 44100;
    std::string name;
    std::vector<int16_t> samples;
    std::shared_ptr<DeferredSamples> deferred;  // set on a clip made when first wanted

    // A clip with the samples of the clip `make` returns, made when they are first wanted, on
    // any thread.
    static std::shared_ptr<AudioClip> Deferred(std::string name,
                                               std::function<std::shared_ptr<const AudioClip>()> make);

    // The samples; a deferred clip's are made now, or waited for, the first time.
    const std::vector<int16_t>& Samples() const { return deferred ? deferred->Get() : samples; }
    // Whether Samples() returns at once.
    bool Ready() const { return !deferred || deferred->Ready(); }
    // Has a deferred clip made on the background maker, in the order asked; returns at once
    // (where there are no threads, it is made here and now).
    void Prepare() const;
    float Seconds() const { return static_cast<float>(Samples().size()) / kSampleRate; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace lk
