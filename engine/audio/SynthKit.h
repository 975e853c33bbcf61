#pragma once
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The synthesiser's tools: oscillators, noise, envelopes, filters, echo and room, the last steps
// every clip shares, and the instruments of a looping tune. The game writes its sounds with them.
namespace lk::synth {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr double kTwoPi = 6.283185307179586;

// splitmix64: tiny, fast and the same on every platform, so a clip never changes between builds.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Uniform() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
    float Range(float a, float b) { return a + (b - a) * Uniform(); }
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }
    int Int(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

  private:
    uint64_t state_;
};

// The seed of a key's take: the same on every platform and build.
uint64_t SeedOf(const std::string& key, int variant);

// The frequency of a MIDI note number.
float Note(float midi);

// One cycle of sine in a table: effects run several swept oscillators a sample, and a lookup with
// linear interpolation is far cheaper than std::sin at no audible cost.
constexpr int kSineSize = 4096;
const float* SineTable();

// Sine of a phase given in cycles (any value; only the fraction counts).
inline float Sin(const float* table, double cycles) {
    double frac = cycles - std::floor(cycles);
    double x = frac * kSineSize;
    int i = static_cast<int>(x);
    if (i >= kSineSize) i = kSineSize - 1;
    float t = static_cast<float>(x - i);
    return table[i] + (table[i + 1] - table[i]) * t;
}

inline float Smoothstep(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// A rational stand-in for tanh (within 2% and exactly +-1 beyond +-3): soft clipping runs on
// every sample and std::tanh would be most of the cost of a clip.
inline float SoftClip(float x) {
    if (x <= -3.0f) return -1.0f;
    if (x >= 3.0f) return 1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// One-pole coefficient for a cutoff in Hz: cheap, gentle (6 dB per octave) and never unstable.
inline float OnePole(float hz) {
    hz = std::clamp(hz, 1.0f, kRate * 0.45f);
    return 1.0f - std::exp(static_cast<float>(-kTwoPi) * hz / kRate);
}

enum class Wave { Sine, Triangle, Square, Saw, Noise, Crackle };

// One sounding layer of a clip: an oscillator (or noise), its pitch sweep, envelope and filters.
// Built fluently: Voice(Wave::Sine, 0, 0.2f, 440).Sweep(880).Env(0.002f, 0.05f).Gain(0.5f).
struct Voice {
    Wave wave;
    float at;             // start in the clip, seconds
    float length;         // seconds, release included
    float freq;           // Hz; for noise the low-pass cutoff; for crackle the pops per second
    float freqEnd = 0;    // exponential sweep target; 0 keeps freq
    float sweepTime = 0;  // seconds the sweep takes; 0 = the whole voice
    float amp = 1;
    float attack = 0.002f, decay = 0, sustain = 1, release = 0.01f;  // decay 0 = none
    float lowpass = 0, highpass = 0;                                 // extra one-pole filters, Hz; 0 = off
    float vibratoHz = 0, vibratoSemis = 0;                           // pitch wobble
    float fmRatio = 0, fmIndex = 0, fmDecay = 0;                     // phase modulation for bells and glass
    float edge = 3;  // square hardness: low is round, high is buzzy

    Voice(Wave w, float start, float len, float hz) : wave(w), at(start), length(len), freq(hz) {}
    Voice& Sweep(float to, float time = 0) {
        freqEnd = to;
        sweepTime = time;
        return *this;
    }
    // Rises over a, falls towards s with time constant d, and fades out over the last r seconds.
    Voice& Env(float a, float d, float s = 0, float r = 0.01f) {
        attack = a;
        decay = d;
        sustain = s;
        release = r;
        return *this;
    }
    Voice& Gain(float g) {
        amp = g;
        return *this;
    }
    Voice& Lowpass(float hz) {
        lowpass = hz;
        return *this;
    }
    Voice& Highpass(float hz) {
        highpass = hz;
        return *this;
    }
    Voice& Vibrato(float hz, float semis) {
        vibratoHz = hz;
        vibratoSemis = semis;
        return *this;
    }
    Voice& Fm(float ratio, float index, float decaySeconds = 0) {
        fmRatio = ratio;
        fmIndex = index;
        fmDecay = decaySeconds;
        return *this;
    }
    Voice& Edge(float hardness) {
        edge = hardness;
        return *this;
    }
};

// The band-limiting correction of a saw's jump, so saws stay smooth at high notes.
inline float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// A clip under construction: float samples, its own random numbers and the variant's pitch.
struct Canvas {
    Canvas(const std::string& key, int v) : rng(SeedOf(key, v)), variant(v) {
        static constexpr float kPitches[3] = {1.0f, 1.0594631f, 0.9438743f};  // a semitone either way
        pitch = kPitches[v % 3];
    }
    std::vector<float> buf;
    Rng rng;
    int variant;
    float pitch = 1;
    float drive = 1.2f;  // soft-clip amount at the end; punchier sounds ask for more

    void Grow(size_t n) {
        if (buf.size() < n) buf.resize(n, 0.0f);
    }
};

// Adds one voice into the clip.
void Add(Canvas& c, const Voice& v);
// A feedback echo with a darkening repeat, for sparkles and magic.
void Echo(Canvas& c, float delaySeconds, float feedback);
// A small room: four damped combs into two all-passes. Gives chimes and fanfares air.
void Reverb(Canvas& c, float mix, float size = 1.0f);
float Peak(const std::vector<float>& buf);
// 16-bit samples scaled so the peak sits at peakDb.
std::shared_ptr<AudioClip> ToClip(const std::string& name, const std::vector<float>& buf, float peakDb);
// The last steps every effect shares: no DC, soft clipping, no trailing silence, fades against
// clicks, and one loudness (-3 dBFS peak) so the game's volumes alone set the balance.
AudioClipPtr Finish(const std::string& name, Canvas& c);

// A bell or chime: a sine lit up by a fast-fading modulator, with a faint inharmonic partial.
void Bell(Canvas& c, float at, float hz, float len, float gain, float ratio = 3.5f, float index = 2.0f);
// A soft brass-like note: a filtered saw over a triangle an octave down.
void Horn(Canvas& c, float at, float hz, float len, float gain);

// A recipe of a sound key: how many takes it has and how to write one.
struct Recipe {
    const char* key;
    int variants;
    void (*make)(Canvas&);
};
// One take of a recipe; any variant is accepted and wraps around, so a random pick never misses.
AudioClipPtr MakeClip(const Recipe& recipe, int variant);

// ---- Looping tunes. Everything is written into a circular buffer, so a note that rings past the
// ---- end sounds again at the start and the loop has no seam.

struct Loop {
    std::vector<float> buf;
    const float* sine = SineTable();
};

// Calls fn(index, i) for the n samples from `start`, wrapping around the loop.
template <typename Fn>
void ForSpan(Loop& loop, size_t start, size_t n, Fn&& fn) {
    const size_t size = loop.buf.size();
    size_t idx = start % size;
    for (size_t i = 0; i < n; ++i) {
        fn(idx, i);
        if (++idx == size) idx = 0;
    }
}

// A sine by rotation: two multiply-adds a sample, no table, no floor. Exact enough in double for
// the few seconds a music note lasts.
struct Rotor {
    explicit Rotor(double hz, double startCycles = 0)
        : c(std::cos(kTwoPi * startCycles)),
          s(std::sin(kTwoPi * startCycles)),
          dc(std::cos(kTwoPi * hz / kRate)),
          ds(std::sin(kTwoPi * hz / kRate)) {}
    // Returns the sine and cosine of this sample, then steps on.
    void Step(double& sinOut, double& cosOut) {
        sinOut = s;
        cosOut = c;
        const double nc = c * dc - s * ds;
        s = s * dc + c * ds;
        c = nc;
    }
    double c, s, dc, ds;
};

// A pad note: two slightly detuned sines and a faint octave, swelling in and out slowly.
void PadNote(Loop& loop, size_t start, size_t n, float hz, float gain);
// A plucked note: four harmonics, the higher ones dying faster, like a soft harp or kalimba.
void Pluck(Loop& loop, size_t start, float hz, float gain, float seconds = 1.6f);
// A soft kick: a sine dropping in pitch with a quick decay.
void Kick(Loop& loop, size_t start, float gain);
// A shaker or a wooden tock: a short burst of filtered noise.
void Shake(Loop& loop, size_t start, float gain, Rng& rng, float cutoff, float seconds);
// A light room on the whole loop: two feedback delays run twice round the circle, so the echo of
// the end is already in the start.
void LoopRoom(Loop& loop);

}  // namespace lk::synth
