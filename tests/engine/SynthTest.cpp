/*
 * Checks that recipes become clips and that clips can be resampled to another pitch. Two recipes
 * defined here, one audible and one that writes nothing, go through MakeClip, which picks a take
 * by index. Resample is then tried on a straight ramp, where each expected sample can be worked
 * out by hand, and on a generated clip, where length, name and peak level are compared.
 */
#include "engine/audio/Synth.h"

#include "engine/audio/SynthKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lk {
namespace {

// Gives the peak relative to full scale. Samples are widened to int before abs so that -32768 has
// a positive counterpart, and the peak is raised to at least 1 so that a silent clip gives about
// -90.3 dB instead of the logarithm of zero.
double PeakDb(const AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return 20.0 * std::log10(std::max(peak, 1) / 32767.0);
}

// Sample i holds i * 10, so a resampled value divided by ten is the source position it was read
// from. Keep n at 3277 or less: beyond that the products no longer fit in 16 bits.
AudioClipPtr Ramp(int n) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "Ramp";
    for (int i = 0; i < n; ++i) clip->samples.push_back(static_cast<int16_t>(i * 10));
    return clip;
}

// A recipe of the test's own: a bell over a short noise burst, in two takes.
void Chime(synth::Canvas& c) {
    synth::Bell(c, 0, 880 * c.pitch, 0.3f, 0.6f);
    synth::Add(c, synth::Voice(synth::Wave::Noise, 0, 0.02f, 4000).Env(0.001f, 0.005f).Gain(0.3f));
}
constexpr synth::Recipe kChime{"Chime", 2, Chime};
void Silence(synth::Canvas&) {}

TEST(SynthRecipe, ATakeIsNamedLevelAndWrapsAround) {
    const AudioClipPtr first = synth::MakeClip(kChime, 0), second = synth::MakeClip(kChime, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->name, "Chime");
    EXPECT_NEAR(PeakDb(*first), -3.0, 0.5);
    EXPECT_NE(first->samples, second->samples);  // the second take is a semitone up, other noise
    EXPECT_EQ(synth::MakeClip(kChime, 2)->samples, first->samples);
    // Take numbers wrap in both directions: with two takes, 2 gives take 0 and -1 gives take 1.
    EXPECT_EQ(synth::MakeClip(kChime, -1)->samples, second->samples);
    EXPECT_EQ(synth::MakeClip(kChime, 0)->samples, first->samples);  // the same every time
}

TEST(SynthRecipe, ARecipeThatWritesNothingHasNoClip) {
    EXPECT_EQ(synth::MakeClip(synth::Recipe{"Silence", 1, Silence}, 0), nullptr);
}

struct ResampleCase {
    float pitch;
    size_t length;  // of a 1000-sample clip
};

void PrintTo(const ResampleCase& c, std::ostream* os) {
    *os << "pitch" << c.pitch;
}

// The expected length is 1000 divided by the pitch after it is held to the range 1/8 to 8, so
// pitch 100 gives 1000 / 8 = 125.
class SynthResample : public testing::TestWithParam<ResampleCase> {};

TEST_P(SynthResample, LengthFollowsPitch) {
    const AudioClipPtr out = Synth::Resample(Ramp(1000), GetParam().pitch);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->samples.size(), GetParam().length);
    EXPECT_EQ(out->name, "Ramp");
}

INSTANTIATE_TEST_SUITE_P(Pitches, SynthResample,
                         testing::Values(ResampleCase{2.0f, 500}, ResampleCase{0.5f, 2000},
                                         ResampleCase{1.0f, 1000}, ResampleCase{4.0f, 250},
                                         ResampleCase{100.0f, 125},     // held to 8
                                         ResampleCase{0.001f, 8000}));  // held to 1/8

TEST(SynthResampleValues, InterpolatesBetweenSamples) {
    const AudioClipPtr up = Synth::Resample(Ramp(1000), 2.0f);
    // At pitch 2, output i comes from source position 2i, whose value is 2i * 10.
    for (size_t i = 0; i < up->samples.size(); ++i) ASSERT_EQ(up->samples[i], static_cast<int16_t>(i * 20));
    const AudioClipPtr down = Synth::Resample(Ramp(1000), 0.5f);
    EXPECT_EQ(down->samples[0], 0);
    // Output 1 falls at source position 0.5, halfway between 0 and 10. In the same way 1997 falls
    // at 998.5, between 9980 and 9990.
    EXPECT_EQ(down->samples[1], 5);
    EXPECT_EQ(down->samples[2], 10);
    EXPECT_EQ(down->samples[1997], 9985);
    EXPECT_EQ(down->samples[1999], 9990);  // past the end it holds the last sample
}

TEST(SynthResampleValues, RealClipOctaveUpIsHalfAsLong) {
    const AudioClipPtr chime = synth::MakeClip(kChime, 0);
    const AudioClipPtr up = Synth::Resample(chime, 2.0f);
    EXPECT_EQ(up->samples.size(), chime->samples.size() / 2);
    EXPECT_EQ(up->name, "Chime");
    EXPECT_NEAR(PeakDb(*up), PeakDb(*chime), 1.0);
}

TEST(SynthResampleValues, BadInputGivesTheClipBack) {
    EXPECT_EQ(Synth::Resample(nullptr, 2.0f), nullptr);
    const AudioClipPtr clip = Ramp(10);
    // The comparison is between pointers, so the very same clip must come back and not an equal
    // copy.
    for (float pitch : {0.0f, -1.0f, std::nanf(""), INFINITY})
        EXPECT_EQ(Synth::Resample(clip, pitch), clip) << pitch;
}

}  // namespace
}  // namespace lk
