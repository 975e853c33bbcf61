/*
 * Checks clips whose samples are made by a callback instead of up front. Each test builds a clip
 * with Deferred, then triggers the making by reading Samples, calling Prepare or resampling, and
 * looks at Ready and a shared counter to see when and how often the callback ran. The timed tests
 * depend on sleeps, so their margins have to stay below the making time they are paired with.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lk {
namespace {

// A clip whose making is counted, and which takes `ms` to make.
struct CountedClip {
    std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);
    AudioClipPtr clip;
    explicit CountedClip(int ms = 0) {
        // Copying the shared pointer lets the callback own the counter itself, so it can run on
        // another thread without reaching through this struct.
        auto made = this->made;
        clip = AudioClip::Deferred("Tone", [made, ms] {
            if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ++*made;
            auto c = std::make_shared<AudioClip>();
            c->name = "Tone";
            for (int i = 0; i < 4410; ++i) c->samples.push_back(static_cast<int16_t>(i % 200 - 100));
            return c;
        });
    }
};

bool WaitUntilReady(const AudioClip& clip) {
    // Gives up after 500 waits of 10 ms, about 5 seconds, so a maker that never finishes fails the
    // test rather than hanging it.
    for (int i = 0; i < 500 && !clip.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return clip.Ready();
}

TEST(DeferredClip, IsMadeOnceWhenFirstWanted) {
    CountedClip c;
    EXPECT_FALSE(c.clip->Ready());
    EXPECT_EQ(c.clip->name, "Tone");
    EXPECT_EQ(*c.made, 0);  // nothing made until asked
    EXPECT_EQ(c.clip->Samples().size(), 4410u);
    EXPECT_TRUE(c.clip->Ready());
    EXPECT_FLOAT_EQ(c.clip->Seconds(), 0.1f);
    EXPECT_EQ(c.clip->Samples()[1], -99);
    c.clip->Prepare();  // already made: nothing more
    EXPECT_EQ(*c.made, 1);
}

TEST(DeferredClip, PreparedInTheBackgroundWithoutWaiting) {
    CountedClip c(40);
    const auto before = std::chrono::steady_clock::now();
    c.clip->Prepare();
    // The limit must stay under the 40 ms of making, or a Prepare that did the work on this thread
    // would pass.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
    ASSERT_TRUE(WaitUntilReady(*c.clip));
    EXPECT_EQ(*c.made, 1);
    EXPECT_EQ(c.clip->Samples().size(), 4410u);
    EXPECT_EQ(*c.made, 1);
}

// A reader who comes while the background maker is at the clip waits for it, and both see the
// one clip made once.
TEST(DeferredClip, AReaderDuringTheMakingWaitsForIt) {
    CountedClip c(80);
    c.clip->Prepare();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<int16_t>& samples = c.clip->Samples();
    EXPECT_TRUE(c.clip->Ready());
    EXPECT_EQ(samples.size(), 4410u);
    EXPECT_EQ(*c.made, 1);
}

TEST(DeferredClip, NothingMadeIsSilence) {
    auto clip = AudioClip::Deferred("Nothing", [] { return AudioClipPtr(); });
    EXPECT_TRUE(clip->Samples().empty());
    EXPECT_TRUE(clip->Ready());
}

TEST(DeferredClip, ResamplesLikeAClipMadeWhole) {
    CountedClip c;
    auto whole = std::make_shared<AudioClip>();
    whole->samples = c.clip->Samples();
    CountedClip fresh;
    // Nothing has read fresh yet, so Resample itself has to trigger the making; the final count of
    // 1 shows that it did.
    const AudioClipPtr a = Synth::Resample(fresh.clip, 1.5f), b = Synth::Resample(whole, 1.5f);
    EXPECT_EQ(a->name, "Tone");
    EXPECT_EQ(a->samples, b->samples);
    EXPECT_EQ(*fresh.made, 1);
}

}  // namespace
}  // namespace lk
