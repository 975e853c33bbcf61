/*
 * Makes the game's effects and music in memory and judges them by measurement: peak level, length,
 * energy per frequency band, quiet ends and exact repeatability. The helpers reduce a clip's
 * 16-bit samples to numbers, and the tests compare those with fixed limits or with other clips.
 * Effects are addressed by key and variant, music by its length in seconds. Nothing is played, so
 * no audio device is involved.
 */
#include "game/art/GameSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

namespace lk {
namespace {

constexpr double kFullScale = 32767.0;
constexpr double kPi = 3.141592653589793;

// Gives the loudest sample in decibels below full scale. The floor of 1 keeps the logarithm away
// from zero, so a silent clip reads about -90 dB rather than minus infinity.
double PeakDb(const AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return 20.0 * std::log10(std::max(peak, 1) / kFullScale);
}

// The range must lie inside the samples and count must not be zero. The squares are summed as
// doubles, since two full-scale squares already come to the limit of a 32-bit int.
double Rms(const std::vector<int16_t>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

int MaxAbs(const std::vector<int16_t>& s, size_t from, size_t count) {
    int peak = 0;
    for (size_t i = from; i < from + count; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

// A coarse sound print: the length and how the energy splits over six octave-wide bands (found
// with cascaded one-pole low-passes). Two recipes that came out the same would match on all of it.
struct Print {
    double seconds = 0;
    double bands[6] = {};
};

// For each cut the samples pass through two low-passes in a row, and the energy that is left is
// the energy below that cut. Neighbouring results are then subtracted to get bands: shares of 0.2,
// 0.5, 0.5, 0.9 and 1 give bands of 0.2, 0.3, 0, 0.4, 0.1 and 0. The clip must not be silent,
// because total is a divisor.
Print PrintOf(const AudioClip& clip) {
    static constexpr double kCuts[5] = {250, 700, 1800, 4000, 8000};
    Print p;
    p.seconds = clip.Seconds();
    double below[5] = {}, total = 0;
    for (int k = 0; k < 5; ++k) {
        // The filter's step per sample, between 0 and 1: the higher the cut, the closer y1 follows
        // the signal.
        const double a = 1.0 - std::exp(-2.0 * kPi * kCuts[k] / AudioClip::kSampleRate);
        double y1 = 0, y2 = 0;
        for (int16_t s : clip.samples) {
            y1 += a * (s - y1);
            y2 += a * (y1 - y2);
            below[k] += y2 * y2;
        }
    }
    for (int16_t s : clip.samples) total += static_cast<double>(s) * s;
    double previous = 0;
    for (int k = 0; k < 5; ++k) {
        // The filters overlap, so a share could come out above 1 or below the previous one. The
        // clamp and the running maximum keep the bands from going negative and make the six of
        // them add up to 1.
        const double share = std::min(1.0, below[k] / total);
        p.bands[k] = std::max(0.0, share - previous);
        previous = std::max(previous, share);
    }
    p.bands[5] = 1.0 - previous;
    return p;
}

// Takes the largest single difference, not a sum, so one clear difference is enough to tell two
// sounds apart. The logarithm makes the length ratio the same whichever clip comes first; 0.04 is
// about 4% in length or 4 points of energy share.
double Distance(const Print& a, const Print& b) {
    double d = std::fabs(std::log(a.seconds / b.seconds));
    for (int k = 0; k < 6; ++k) d = std::max(d, std::fabs(a.bands[k] - b.bands[k]));
    return d;
}

// Goes through the keys in order and through the variants within each key. The thread test matches
// clips by position, so this order has to be the same on each call.
std::vector<AudioClipPtr> AllClips() {
    std::vector<AudioClipPtr> clips;
    for (const std::string& key : GameSounds::Keys())
        for (int v = 0; v < GameSounds::VariantCount(key); ++v) clips.push_back(GameSounds::MakeClip(key, v));
    return clips;
}

TEST(GameSoundKeys, CoverEveryKeyTheGamePlaysOnce) {
    const std::vector<std::string> keys = GameSounds::Keys();
    // A set drops duplicates, so equal sizes mean that no key is listed twice.
    const std::set<std::string> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    for (const char* key :
         {"Bonus",    "ChestIn", "ChestUnlock", "Click",      "CoinCollect", "Die",      "Equip",
          "GemSpawn", "Hit",     "Merge",       "Negative",   "Popup",       "Positive", "Purchase",
          "Revive",   "Spawn",   "Swap",        "Transition", "Unlock",      "Victory",  "Fire",
          "Frost",    "Arcane",  "Cast",        "Explode",    "Match",       "Tick",     "Whoosh"})
        EXPECT_TRUE(unique.count(key)) << key;
}

TEST(GameSoundKeys, VariantCountsAreOneToThree) {
    for (const std::string& key : GameSounds::Keys()) {
        EXPECT_GE(GameSounds::VariantCount(key), 1) << key;
        EXPECT_LE(GameSounds::VariantCount(key), 3) << key;
    }
    for (const char* key : {"Hit", "Click", "Spawn", "CoinCollect"})
        EXPECT_EQ(GameSounds::VariantCount(key), 3) << key;
}

TEST(GameSoundKeys, UnknownKeyHasNoClip) {
    for (const char* key : {"", "click", "Nope", "Click "}) {
        EXPECT_EQ(GameSounds::MakeClip(key), nullptr) << key;
        EXPECT_EQ(GameSounds::VariantCount(key), 0) << key;
    }
}

TEST(GameSoundClip, EveryTakeIsShortLevelAndClickFree) {
    for (const std::string& key : GameSounds::Keys()) {
        for (int v = 0; v < GameSounds::VariantCount(key); ++v) {
            SCOPED_TRACE(key + " variant " + std::to_string(v));
            const AudioClipPtr clip = GameSounds::MakeClip(key, v);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->name, key);
            EXPECT_GE(clip->Seconds(), 0.02f);
            EXPECT_LE(clip->Seconds(), 1.6f);
            // A peak of -3 dB is about 23,200 of 32,767.
            EXPECT_NEAR(PeakDb(*clip), -3.0, 0.5);
            // Both ends sit at silence, so starting or cutting a clip never pops.
            EXPECT_LE(std::abs(clip->samples.front()), 100);
            EXPECT_LE(std::abs(clip->samples.back()), 100);
            // Eight samples at each end must stay under about 983, so the sound has to ramp in and
            // out; a single zero sample at the edge would not be enough.
            EXPECT_LT(MaxAbs(clip->samples, 0, 8), 0.03 * kFullScale);
            EXPECT_LT(MaxAbs(clip->samples, clip->samples.size() - 8, 8), 0.03 * kFullScale);
            // No offset left over from sweeps and filters: a DC shift thumps at start and end.
            double mean = 0;
            for (int16_t s : clip->samples) mean += s;
            EXPECT_LT(std::fabs(mean / clip->samples.size()), 0.02 * kFullScale);
        }
    }
}

TEST(GameSoundClip, DistinctKeysSoundDifferent) {
    const std::vector<std::string> keys = GameSounds::Keys();
    std::vector<Print> prints;
    for (const std::string& key : keys) prints.push_back(PrintOf(*GameSounds::MakeClip(key)));
    // Starting j at i + 1 compares each pair once and no clip with itself.
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_GT(Distance(prints[i], prints[j]), 0.04)
                << keys[i] << " and " << keys[j] << " sound alike";
}

TEST(GameSoundClip, VariantsAreOtherTakesOfTheSameSound) {
    for (const std::string& key : GameSounds::Keys()) {
        const int count = GameSounds::VariantCount(key);
        const AudioClipPtr first = GameSounds::MakeClip(key, 0);
        for (int v = 1; v < count; ++v) {
            SCOPED_TRACE(key + " variant " + std::to_string(v));
            const AudioClipPtr other = GameSounds::MakeClip(key, v);
            EXPECT_NE(other->samples, first->samples);
            // A logarithm within 0.25 keeps a variant's length between about 0.78 and 1.28 times
            // that of the first take.
            EXPECT_LT(std::fabs(std::log(other->Seconds() / first->Seconds())), 0.25);
        }
        // Any integer picks a take, wrapping both ways.
        EXPECT_EQ(GameSounds::MakeClip(key, count)->samples, first->samples) << key;
        // With three takes, 3 wraps to 0 and -1 wraps to 2. A bare % in C++ would leave -1
        // negative, so the wrap must handle that side itself.
        EXPECT_EQ(GameSounds::MakeClip(key, -1)->samples, GameSounds::MakeClip(key, count - 1)->samples)
            << key;
    }
}

TEST(GameSoundClip, SameKeyAlwaysMakesTheSameSamplesOnAnyThread) {
    const std::vector<AudioClipPtr> serial = AllClips();
    // Sized before the threads start, so each thread writes to its own element and nothing moves
    // while they run. The results are read only after the joins.
    std::vector<std::vector<AudioClipPtr>> parallel(3);
    std::vector<std::thread> threads;
    // The threads build the same full set at the same time, so state shared between calls, such as
    // one common random generator, would show up as differing samples.
    for (auto& out : parallel) threads.emplace_back([&out] { out = AllClips(); });
    for (std::thread& t : threads) t.join();
    for (const auto& run : parallel) {
        ASSERT_EQ(run.size(), serial.size());
        for (size_t i = 0; i < serial.size(); ++i)
            EXPECT_EQ(run[i]->samples, serial[i]->samples) << serial[i]->name;
    }
}

TEST(GameMusic, LoopsWithoutASeam) {
    for (int seconds : {32, 10}) {
        SCOPED_TRACE(seconds);
        const AudioClipPtr music = GameSounds::MakeMusicLoop(seconds);
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->name, "Music");
        const std::vector<int16_t>& s = music->samples;
        ASSERT_EQ(s.size(), static_cast<size_t>(seconds) * AudioClip::kSampleRate);
        // The jump from the last sample back to the first is no bigger than a step inside the loop.
        int largestStep = 0;
        // The subtraction is done in int, so a swing between the two 16-bit extremes does not
        // overflow.
        for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
        // And the loop does not fade out and in again around the seam, nor drop out anywhere.
        const size_t second = AudioClip::kSampleRate, window = second / 20;
        const double whole = Rms(s, 0, s.size());
        const double head = Rms(s, 0, window), tail = Rms(s, s.size() - window, window);
        EXPECT_GT(head, 0.25 * whole);
        EXPECT_GT(tail, 0.25 * whole);
        for (size_t from = 0; from + second <= s.size(); from += second)
            EXPECT_GT(Rms(s, from, second), 0.3 * whole) << "quiet second at " << from / second;
    }
}

TEST(GameMusic, SitsUnderTheEffects) {
    const AudioClipPtr music = GameSounds::MakeMusicLoop();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->samples.size(), 32u * AudioClip::kSampleRate);
    EXPECT_NEAR(PeakDb(*music), -9.0, 1.0);
    // Every effect peaks at the same level (checked above), so one stands for all.
    EXPECT_GT(PeakDb(*GameSounds::MakeClip("Click")), PeakDb(*music) + 4.0);
}

TEST(GameMusic, IsTheSameEveryRun) {
    EXPECT_EQ(GameSounds::MakeMusicLoop(8)->samples, GameSounds::MakeMusicLoop(8)->samples);
}

// The tune to the last sample, as the players know it: a faster or leaner way of making it must
// make this one. Short loops, whose room delays come near the loop's length, included.
TEST(GameMusic, IsTheTuneItHasAlwaysBeen) {
    const std::pair<int, uint64_t> known[] = {
        {1, 0xaf4a464d3235d166ull}, {3, 0x0611cd4c7688064eull}, {8, 0xd213fb5ff5b7650cull}};
    for (const auto& [seconds, hash] : known) {
        const AudioClipPtr music = GameSounds::MakeMusicLoop(seconds);
        uint64_t h = 1469598103934665603ull;  // FNV-1a over the samples
        // The cast to 16 unsigned bits matters: a negative sample would otherwise be sign-extended
        // and flip the upper bits of the hash too. Each step takes in a whole sample, not a byte,
        // so a bytewise FNV-1a gives other values than these.
        for (int16_t v : music->samples) h = (h ^ static_cast<uint16_t>(v)) * 1099511628211ull;
        EXPECT_EQ(h, hash) << seconds << " s";
    }
}

TEST(GameMusic, NonPositiveLengthHasNoMusic) {
    // A length of zero or less gives a null pointer, not an empty clip, so callers have to test
    // for it.
    EXPECT_EQ(GameSounds::MakeMusicLoop(0), nullptr);
    EXPECT_EQ(GameSounds::MakeMusicLoop(-5), nullptr);
}

}  // namespace
}  // namespace lk
