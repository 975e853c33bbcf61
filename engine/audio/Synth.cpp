#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace lk {
namespace {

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

uint64_t SeedOf(const std::string& key, int variant) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char ch : key) h = (h ^ ch) * 1099511628211ull;
    return h ^ (static_cast<uint64_t>(variant + 1) * 0x9E3779B97F4A7C15ull);
}

float Note(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}

// One cycle of sine in a table: effects run several swept oscillators a sample, and a lookup with
// linear interpolation is far cheaper than std::sin at no audible cost.
constexpr int kSineSize = 4096;
const float* SineTable() {
    static const std::array<float, kSineSize + 1> table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
        return t;
    }();
    return table.data();
}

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

void Add(Canvas& c, const Voice& v) {
    const float* sine = SineTable();
    const size_t start = static_cast<size_t>(std::max(0.0f, v.at) * kRate);
    const size_t n = static_cast<size_t>(std::max(0.0f, v.length) * kRate);
    if (n == 0) return;
    c.Grow(start + n);

    const float sweepSeconds = v.sweepTime > 0 ? std::min(v.sweepTime, v.length) : v.length;
    const size_t sweepN = std::max<size_t>(1, static_cast<size_t>(sweepSeconds * kRate));
    const float sweepMul =
        v.freqEnd > 0 ? std::pow(v.freqEnd / v.freq, 1.0f / static_cast<float>(sweepN)) : 1.0f;
    const float decayMul = v.decay > 0 ? std::exp(-1.0f / (v.decay * kRate)) : 1.0f;
    const float fmMul = v.fmDecay > 0 ? std::exp(-1.0f / (v.fmDecay * kRate)) : 1.0f;
    const size_t attackN = static_cast<size_t>(v.attack * kRate);
    const size_t releaseN = std::min(n, static_cast<size_t>(v.release * kRate));
    const float lpA = v.lowpass > 0 ? OnePole(v.lowpass) : 0.0f;
    const float hpA = v.highpass > 0 ? OnePole(v.highpass) : 0.0f;
    const float edgeNorm = 1.0f / SoftClip(v.edge);
    const float vibDepth = v.vibratoSemis * 0.057762265f;  // ln(2) / 12: semitones to a ratio

    float f = v.freq;
    double phase = 0, modPhase = 0, vibPhase = 0;
    float decayLevel = 1, fmLevel = 1;
    float noiseA = 0, noiseLp = 0, lpState = 0, hpState = 0, crackle = 0;
    for (size_t i = 0; i < n; ++i) {
        float env;
        if (i < attackN) {
            env = static_cast<float>(i) / static_cast<float>(attackN);
        } else {
            env = v.sustain + (1.0f - v.sustain) * decayLevel;
            decayLevel *= decayMul;
        }
        if (n - i <= releaseN) env *= Smoothstep(static_cast<float>(n - i) / static_cast<float>(releaseN));

        float hz = f;
        if (vibDepth != 0) {
            hz *= 1.0f + vibDepth * Sin(sine, vibPhase);
            vibPhase += v.vibratoHz / kRate;
        }
        const float dt = hz / kRate;

        float x = 0;
        switch (v.wave) {
            case Wave::Sine: {
                double p = phase;
                if (v.fmIndex != 0) {
                    p += v.fmIndex * fmLevel * Sin(sine, modPhase) / kTwoPi;
                    modPhase += dt * v.fmRatio;
                    fmLevel *= fmMul;
                }
                x = Sin(sine, p);
                break;
            }
            case Wave::Triangle: {
                float t = static_cast<float>(phase - std::floor(phase));
                x = 4.0f * std::fabs(t - 0.5f) - 1.0f;
                break;
            }
            case Wave::Square:  // a saturated sine: square-ish with rounded edges
                x = SoftClip(v.edge * Sin(sine, phase)) * edgeNorm;
                break;
            case Wave::Saw: {
                float t = static_cast<float>(phase - std::floor(phase));
                x = 2.0f * t - 1.0f - PolyBlep(t, std::min(dt, 0.5f));
                break;
            }
            case Wave::Noise:  // white noise through a (sweeping) low-pass at `freq`
                if ((i & 31) == 0) noiseA = OnePole(hz);
                noiseLp += noiseA * (c.rng.Bipolar() - noiseLp);
                x = noiseLp * 1.7f;
                break;
            case Wave::Crackle:  // sparse pops of random strength, like embers or debris
                if (c.rng.Uniform() < hz / kRate)
                    crackle = c.rng.Range(0.4f, 1.0f) * (c.rng.Uniform() < 0.5f ? -1 : 1);
                x = crackle;
                crackle *= 0.93f;
                break;
        }
        phase += dt;
        if (phase > 1e6) phase -= std::floor(phase);

        if (lpA > 0) {
            lpState += lpA * (x - lpState);
            x = lpState;
        }
        if (hpA > 0) {
            hpState += hpA * (x - hpState);
            x -= hpState;
        }
        c.buf[start + i] += x * env * v.amp;
        if (i < sweepN) f *= sweepMul;
    }
}

// A feedback echo with a darkening repeat, for sparkles and magic.
void Echo(Canvas& c, float delaySeconds, float feedback) {
    const size_t d = std::max<size_t>(1, static_cast<size_t>(delaySeconds * kRate));
    const int repeats = static_cast<int>(std::ceil(std::log(0.01f) / std::log(feedback)));
    c.Grow(c.buf.size() + d * static_cast<size_t>(repeats));
    const float a = OnePole(3500);
    float lp = 0;
    for (size_t i = d; i < c.buf.size(); ++i) {
        lp += a * (c.buf[i - d] - lp);
        c.buf[i] += feedback * lp;
    }
}

// A small room: four damped combs into two all-passes. Gives chimes and fanfares air.
void Reverb(Canvas& c, float mix, float size = 1.0f) {
    static constexpr int kCombs[4] = {1116, 1188, 1277, 1356};
    static constexpr int kPasses[2] = {556, 441};
    const float feedback = 0.70f + 0.12f * std::clamp(size, 0.0f, 1.5f);
    const size_t tail = static_cast<size_t>((0.25f + 0.5f * size) * kRate);
    c.Grow(c.buf.size() + tail);
    const size_t n = c.buf.size();
    std::vector<float> wet(n, 0.0f);
    for (int delay : kCombs) {
        std::vector<float> line(static_cast<size_t>(delay * size + 1), 0.0f);
        size_t pos = 0;
        float damp = 0;
        for (size_t i = 0; i < n; ++i) {
            float out = line[pos];
            damp += 0.35f * (out - damp);
            line[pos] = c.buf[i] + damp * feedback;
            wet[i] += out * 0.25f;
            if (++pos == line.size()) pos = 0;
        }
    }
    for (int delay : kPasses) {
        std::vector<float> line(static_cast<size_t>(delay), 0.0f);
        size_t pos = 0;
        for (size_t i = 0; i < n; ++i) {
            float buffered = line[pos];
            float in = wet[i];
            wet[i] = buffered - 0.5f * in;
            line[pos] = in + 0.5f * buffered;
            if (++pos == line.size()) pos = 0;
        }
    }
    for (size_t i = 0; i < n; ++i) c.buf[i] += mix * wet[i];
}

float Peak(const std::vector<float>& buf) {
    float peak = 0;
    for (float s : buf) peak = std::max(peak, std::fabs(s));
    return peak;
}

std::shared_ptr<AudioClip> ToClip(const std::string& name, const std::vector<float>& buf, float peakDb) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->samples.resize(buf.size());
    const float peak = Peak(buf);
    const float scale = peak > 0 ? std::pow(10.0f, peakDb / 20.0f) / peak * 32767.0f : 0.0f;
    for (size_t i = 0; i < buf.size(); ++i) {
        float s = std::round(buf[i] * scale);
        clip->samples[i] = static_cast<int16_t>(std::clamp(s, -32767.0f, 32767.0f));
    }
    return clip;
}

// The last steps every effect shares: no DC, soft clipping, no trailing silence, fades against
// clicks, and one loudness (-3 dBFS peak) so the game's volumes alone set the balance.
AudioClipPtr Finish(const std::string& name, Canvas& c) {
    std::vector<float>& b = c.buf;
    if (b.empty()) return nullptr;
    const float dc = OnePole(20);
    float low = 0;
    for (float& s : b) {
        low += dc * (s - low);
        s -= low;
    }
    float peak = Peak(b);
    if (peak <= 0) return nullptr;
    const float norm = SoftClip(c.drive);
    for (float& s : b) s = SoftClip(c.drive * s / peak) / norm;

    size_t end = b.size();
    while (end > 0 && std::fabs(b[end - 1]) < 0.002f) --end;  // -54 dB
    end = std::min(b.size(), end + static_cast<size_t>(0.005f * kRate));
    b.resize(std::max<size_t>(end, 64));

    const size_t fadeIn = std::min(b.size() / 4, static_cast<size_t>(0.002f * kRate));
    const size_t fadeOut = std::min(b.size() / 4, static_cast<size_t>(0.008f * kRate));
    for (size_t i = 0; i < fadeIn; ++i) b[i] *= Smoothstep(static_cast<float>(i) / fadeIn);
    for (size_t i = 0; i < fadeOut; ++i) b[b.size() - 1 - i] *= Smoothstep(static_cast<float>(i) / fadeOut);
    return ToClip(name, b, -3.0f);
}

// ---- The recipes: one function per key. Notes are MIDI numbers, mostly in G major so effects
// ---- sit with the music.

// A bell or chime: a sine lit up by a fast-fading modulator, with a faint inharmonic partial.
void Bell(Canvas& c, float at, float hz, float len, float gain, float ratio = 3.5f, float index = 2.0f) {
    Add(c, Voice(Wave::Sine, at, len, hz)
               .Env(0.001f, len * 0.35f, 0, len * 0.3f)
               .Fm(ratio, index, 0.05f)
               .Gain(gain));
    Add(c, Voice(Wave::Sine, at, len * 0.5f, hz * 2.76f).Env(0.001f, len * 0.1f).Gain(gain * 0.18f));
}

// A soft brass-like note: a filtered saw over a triangle an octave down.
void Horn(Canvas& c, float at, float hz, float len, float gain) {
    Add(c, Voice(Wave::Saw, at, len, hz)
               .Env(0.012f, 0.25f, 0.55f, std::min(0.2f, len * 0.4f))
               .Lowpass(hz * 3.0f)
               .Vibrato(5.5f, len > 0.4f ? 0.12f : 0.0f)
               .Gain(gain));
    Add(c, Voice(Wave::Triangle, at, len, hz * 0.5f)
               .Env(0.01f, 0.3f, 0.5f, std::min(0.2f, len * 0.4f))
               .Gain(gain * 0.5f));
}

void Click(Canvas& c) {
    const float p = c.pitch;
    Add(c, Voice(Wave::Sine, 0, 0.06f, 1900 * p).Sweep(1500 * p, 0.01f).Env(0.0005f, 0.012f).Gain(0.8f));
    Add(c, Voice(Wave::Triangle, 0, 0.05f, 780 * p).Env(0.0005f, 0.008f).Gain(0.45f));
    Add(c, Voice(Wave::Noise, 0, 0.012f, 5000).Highpass(1500).Env(0.0003f, 0.003f).Gain(0.35f));
}

void Hit(Canvas& c) {
    const float p = c.pitch;
    Add(c, Voice(Wave::Sine, 0, 0.17f, 170 * p).Sweep(55 * p, 0.07f).Env(0.001f, 0.06f).Gain(1.0f));
    Add(c, Voice(Wave::Noise, 0, 0.06f, 1800 * p).Sweep(400, 0.04f).Env(0.0005f, 0.012f).Gain(0.7f));
    Add(c, Voice(Wave::Triangle, 0, 0.04f, 320 * p).Sweep(120 * p).Env(0.0005f, 0.01f).Gain(0.3f));
    c.drive = 2.0f;
}

void Spawn(Canvas& c) {
    const float p = c.pitch;
    Add(c, Voice(Wave::Sine, 0, 0.09f, 320 * p).Sweep(980 * p, 0.05f).Env(0.002f, 0.03f).Gain(0.9f));
    Add(c, Voice(Wave::Sine, 0.045f, 0.08f, 520 * p).Sweep(1500 * p, 0.04f).Env(0.002f, 0.025f).Gain(0.5f));
    Add(c, Voice(Wave::Noise, 0, 0.01f, 3000).Env(0.0005f, 0.003f).Gain(0.1f));
}

void CoinCollect(Canvas& c) {
    static constexpr float kFirst[3] = {83, 85, 81};  // B5, C#6, A5, each up a fourth
    const float a = Note(kFirst[c.variant % 3]), b = Note(kFirst[c.variant % 3] + 5);
    Add(c, Voice(Wave::Square, 0, 0.08f, a).Edge(1.5f).Env(0.001f, 0.04f, 0, 0.02f).Gain(0.25f));
    Bell(c, 0, a, 0.09f, 0.5f);
    Add(c, Voice(Wave::Square, 0.07f, 0.35f, b).Edge(1.5f).Env(0.001f, 0.12f).Gain(0.25f));
    Bell(c, 0.07f, b, 0.42f, 0.6f);
    Reverb(c, 0.15f, 0.6f);
}

void Merge(Canvas& c) {
    const float p = c.pitch;
    Add(c, Voice(Wave::Noise, 0, 0.36f, 500 * p)
               .Sweep(4500 * p)
               .Highpass(300)
               .Env(0.22f, 0, 1, 0.12f)
               .Gain(0.35f));
    Add(c, Voice(Wave::Triangle, 0, 0.32f, 220 * p)
               .Sweep(880 * p)
               .Env(0.15f, 0, 1, 0.1f)
               .Vibrato(7, 0.3f)
               .Gain(0.3f));
    const float chord[3] = {79, 86, 91};  // G5, D6, G6
    for (int i = 0; i < 3; ++i) Bell(c, 0.28f + 0.03f * i, Note(chord[i]) * p, 0.4f, 0.45f, 1.0f, 1.2f);
    Reverb(c, 0.25f, 0.8f);
}

void Die(Canvas& c) {
    const float p = c.pitch;
    Add(c, Voice(Wave::Noise, 0, 0.4f, 3500 * p).Sweep(250 * p).Env(0.01f, 0.12f, 0, 0.05f).Gain(0.8f));
    Add(c, Voice(Wave::Triangle, 0, 0.3f, 660 * p).Sweep(160 * p).Env(0.005f, 0.1f).Gain(0.35f));
    Add(c, Voice(Wave::Sine, 0, 0.2f, 220 * p).Sweep(90 * p).Env(0.003f, 0.06f).Gain(0.4f));
}

void Negative(Canvas& c) {
    const float notes[2] = {52, 48};  // E3 down to C3
    for (int i = 0; i < 2; ++i) {
        const float at = 0.17f * i, len = i == 0 ? 0.16f : 0.26f, hz = Note(notes[i]);
        Add(c,
            Voice(Wave::Square, at, len, hz).Edge(3).Env(0.005f, 0.2f, 0.7f, 0.04f).Lowpass(1400).Gain(0.5f));
        Add(c, Voice(Wave::Saw, at, len, hz * 1.006f).Env(0.005f, 0.2f, 0.7f, 0.04f).Lowpass(900).Gain(0.3f));
    }
}

void Positive(Canvas& c) {
    const float notes[2] = {79, 83};  // G5 up to B5
    for (int i = 0; i < 2; ++i) {
        const float at = 0.09f * i, hz = Note(notes[i]);
        Add(c, Voice(Wave::Triangle, at, 0.35f, hz).Env(0.003f, 0.18f, 0, 0.05f).Gain(0.5f));
        Add(c, Voice(Wave::Sine, at, 0.35f, hz).Env(0.003f, 0.18f, 0, 0.05f).Fm(2, 1.0f, 0.05f).Gain(0.5f));
        Add(c, Voice(Wave::Sine, at, 0.2f, hz * 2).Env(0.003f, 0.08f).Gain(0.12f));
    }
    Reverb(c, 0.2f, 0.6f);
}

void Unlock(Canvas& c) {
    const float arp[4] = {79, 83, 86, 91};  // G5 B5 D6 G6
    for (int i = 0; i < 4; ++i) Horn(c, 0.08f * i, Note(arp[i] - 12), i == 3 ? 0.65f : 0.14f, 0.45f);
    Add(c, Voice(Wave::Triangle, 0.24f, 0.65f, Note(79)).Env(0.01f, 0.4f, 0.3f, 0.2f).Gain(0.25f));
    const float sparkle[4] = {91, 95, 98, 103};
    for (int i = 0; i < 4; ++i) Bell(c, 0.36f + 0.06f * i, Note(sparkle[i]), 0.3f, 0.2f);
    Reverb(c, 0.3f, 1.0f);
}

void Victory(Canvas& c) {
    const float pickup[3] = {67, 71, 74};  // G4 B4 D5, then the G major chord
    for (int i = 0; i < 3; ++i) Horn(c, 0.1f * i, Note(pickup[i]), 0.12f, 0.4f);
    const float chord[3] = {79, 83, 86};
    for (float m : chord) Horn(c, 0.32f, Note(m - 12), 0.8f, 0.3f);
    Add(c, Voice(Wave::Triangle, 0.32f, 0.8f, Note(55)).Env(0.01f, 0.5f, 0.4f, 0.25f).Gain(0.35f));
    const float sparkle[4] = {91, 95, 98, 103};
    for (int i = 0; i < 4; ++i) Bell(c, 0.5f + 0.09f * i, Note(sparkle[i]), 0.35f, 0.2f);
    Reverb(c, 0.3f, 0.9f);
}

void GemSpawn(Canvas& c) {
    static constexpr float kScale[6] = {88, 91, 93, 95, 98, 100};  // E6 .. E7, pentatonic
    int step = c.rng.Int(2);
    for (int i = 0; i < 5; ++i) {
        Bell(c, 0.035f * i, Note(kScale[std::min(step, 5)]), 0.25f, 0.35f, 2.0f, 1.5f);
        step += 1 + c.rng.Int(2);
        if (step > 5) step = 3 + c.rng.Int(3);
    }
    Add(c, Voice(Wave::Noise, 0, 0.22f, 12000).Highpass(6000).Env(0.06f, 0.08f).Gain(0.08f));
    Reverb(c, 0.3f, 0.8f);
}

void Swap(Canvas& c) {
    const float p = c.pitch;
    const bool up = c.variant % 2 == 0;
    Add(c, Voice(Wave::Noise, 0, 0.14f, (up ? 1200 : 5000) * p)
               .Sweep((up ? 5000 : 1200) * p, 0.09f)
               .Highpass(600)
               .Env(0.04f, 0.05f, 0, 0.03f)
               .Gain(0.8f));
    Add(c, Voice(Wave::Sine, 0, 0.1f, 600 * p).Sweep(1200 * p).Env(0.03f, 0.04f).Gain(0.1f));
}

void Popup(Canvas& c) {
    const float p = c.pitch;
    Add(c,
        Voice(Wave::Sine, 0, 0.12f, 520 * p).Sweep(880 * p, 0.05f).Env(0.003f, 0.05f, 0, 0.03f).Gain(0.8f));
    Add(c, Voice(Wave::Triangle, 0, 0.1f, 1040 * p).Sweep(1760 * p, 0.05f).Env(0.003f, 0.03f).Gain(0.15f));
}

void Purchase(Canvas& c) {
    // The register's "ka" (two mechanical clicks) and then its "ching".
    for (int i = 0; i < 2; ++i) {
        Add(c, Voice(Wave::Noise, 0.05f * i, 0.02f, 4000)
                   .Highpass(1500)
                   .Env(0.0005f, 0.006f)
                   .Gain(0.6f - 0.2f * i));
        Add(c, Voice(Wave::Sine, 0.05f * i, 0.03f, 1200 - 200.0f * i).Env(0.0005f, 0.008f).Gain(0.3f));
    }
    Add(c,
        Voice(Wave::Sine, 0.09f, 0.6f, 2100).Env(0.001f, 0.22f, 0, 0.1f).Fm(1.41f, 3.0f, 0.08f).Gain(0.45f));
    Add(c, Voice(Wave::Sine, 0.09f, 0.5f, 2100 * 1.5f).Env(0.001f, 0.15f, 0, 0.1f).Gain(0.22f));
    Add(c, Voice(Wave::Sine, 0.09f, 0.3f, 2100 * 2.32f).Env(0.001f, 0.06f).Gain(0.1f));
    for (int i = 0; i < 4; ++i) Bell(c, c.rng.Range(0.1f, 0.3f), c.rng.Range(3000, 5000), 0.12f, 0.1f);
    Reverb(c, 0.15f, 0.6f);
}

void Bonus(Canvas& c) {
    const float run[8] = {74, 76, 79, 81, 83, 86, 88, 91};
    for (int i = 0; i < 8; ++i) {
        const float at = 0.045f * i, hz = Note(run[i]);
        Add(c, Voice(Wave::Triangle, at, 0.3f, hz).Env(0.002f, 0.15f, 0, 0.05f).Gain(0.35f));
        Bell(c, at, hz, 0.3f, 0.3f, 2.0f, 1.0f);
    }
    Echo(c, 0.12f, 0.3f);
    Reverb(c, 0.15f, 0.7f);
}

void ChestIn(Canvas& c) {
    Add(c, Voice(Wave::Sine, 0, 0.25f, 130).Sweep(55, 0.08f).Env(0.001f, 0.09f).Gain(1.0f));
    Add(c, Voice(Wave::Noise, 0, 0.1f, 900).Sweep(300).Env(0.001f, 0.03f).Gain(0.5f));
    for (int i = 0; i < 2; ++i) {
        const float at = 0.09f + 0.06f * i;
        Add(c, Voice(Wave::Triangle, at, 0.04f, 700 - 80.0f * i).Env(0.0005f, 0.015f).Gain(0.3f));
        Add(c, Voice(Wave::Noise, at, 0.02f, 2500).Env(0.0005f, 0.005f).Gain(0.2f));
    }
    Bell(c, 0.1f, Note(86), 0.3f, 0.2f);
    c.drive = 1.5f;
}

void ChestUnlock(Canvas& c) {
    for (int i = 0; i < 2; ++i) {  // the latch, then the bolt
        const float at = 0.06f * i;
        Add(c, Voice(Wave::Noise, at, 0.015f, 6000).Highpass(2000).Env(0.0003f, 0.004f).Gain(0.5f));
        Add(c, Voice(Wave::Sine, at, 0.05f, i == 0 ? 2600.0f : 1800.0f)
                   .Env(0.0005f, 0.02f)
                   .Fm(1.7f, 2, 0.01f)
                   .Gain(0.4f));
    }
    Add(c, Voice(Wave::Noise, 0.1f, 0.26f, 600).Sweep(3000).Highpass(300).Env(0.15f, 0, 1, 0.08f).Gain(0.3f));
    const float chord[4] = {86, 90, 93, 98};  // D major, rising
    for (int i = 0; i < 4; ++i) Bell(c, 0.25f + 0.03f * i, Note(chord[i]), 0.5f, 0.35f, 1.0f, 1.5f);
    Reverb(c, 0.3f, 0.9f);
}

void Equip(Canvas& c) {
    Add(c, Voice(Wave::Noise, 0, 0.15f, 9000).Highpass(3000).Env(0.001f, 0.05f).Gain(0.4f));
    Add(c, Voice(Wave::Sine, 0, 0.35f, 1760).Env(0.001f, 0.15f, 0, 0.05f).Fm(2.41f, 2.5f, 0.06f).Gain(0.6f));
    Add(c, Voice(Wave::Sine, 0.04f, 0.25f, 2637).Env(0.001f, 0.12f).Gain(0.3f));
    Add(c, Voice(Wave::Sine, 0, 0.12f, 220).Sweep(110).Env(0.001f, 0.04f).Gain(0.4f));
    Reverb(c, 0.15f, 0.5f);
}

void Revive(Canvas& c) {
    const float chord[3] = {67, 71, 74};  // G major, rising into place from a fourth below
    for (float m : chord) {
        const float hz = Note(m);
        Add(c, Voice(Wave::Triangle, 0, 0.7f, hz * 0.75f)
                   .Sweep(hz, 0.3f)
                   .Env(0.15f, 0, 1, 0.3f)
                   .Vibrato(5, 0.15f)
                   .Gain(0.25f));
        Add(c, Voice(Wave::Sine, 0, 0.7f, hz * 1.5f).Sweep(hz * 2, 0.3f).Env(0.15f, 0, 1, 0.3f).Gain(0.08f));
    }
    const float sparkle[3] = {91, 95, 98};
    for (int i = 0; i < 3; ++i) Bell(c, 0.45f + 0.05f * i, Note(sparkle[i]), 0.3f, 0.2f);
    Reverb(c, 0.35f, 1.0f);
}

void Transition(Canvas& c) {
    const bool up = c.variant % 2 == 0;
    Add(c, Voice(Wave::Noise, 0, 0.45f, up ? 400.0f : 2200.0f)
               .Sweep(up ? 2200.0f : 400.0f, 0.3f)
               .Highpass(200)
               .Env(0.18f, 0.12f, 0, 0.05f)
               .Gain(0.6f));
    Add(c, Voice(Wave::Sine, 0, 0.4f, up ? 160.0f : 320.0f)
               .Sweep(up ? 320.0f : 160.0f)
               .Env(0.15f, 0.15f)
               .Gain(0.25f));
}

void Fire(Canvas& c) {
    Add(c, Voice(Wave::Noise, 0, 0.55f, 900).Sweep(600).Highpass(150).Env(0.06f, 0.25f, 0, 0.08f).Gain(0.6f));
    Add(c, Voice(Wave::Crackle, 0, 0.5f, 60).Lowpass(5000).Highpass(1500).Env(0.01f, 0.25f).Gain(0.8f));
    Add(c, Voice(Wave::Sine, 0, 0.4f, 90).Sweep(60).Env(0.03f, 0.2f).Gain(0.3f));
}

void Frost(Canvas& c) {
    static constexpr float kIce[5] = {96, 98, 100, 103, 105};
    Add(c, Voice(Wave::Sine, 0, 0.12f, 3520).Env(0.0005f, 0.05f).Gain(0.4f));
    for (int i = 0; i < 6; ++i)
        Bell(c, c.rng.Range(0.0f, 0.2f), Note(kIce[c.rng.Int(5)]), 0.3f, 0.25f, 2.76f, 1.2f);
    Add(c, Voice(Wave::Noise, 0, 0.5f, 12000).Highpass(4000).Env(0.01f, 0.2f, 0, 0.1f).Gain(0.25f));
    Reverb(c, 0.35f, 0.9f);
}

void Arcane(Canvas& c) {
    const float hz = Note(69);
    Add(c, Voice(Wave::Sine, 0, 0.6f, hz)
               .Sweep(hz * 1.5f, 0.3f)
               .Vibrato(9, 0.8f)
               .Fm(1.5f, 1.5f, 0.3f)
               .Env(0.03f, 0.3f, 0, 0.1f)
               .Gain(0.5f));
    Add(c, Voice(Wave::Sine, 0, 0.6f, hz * 1.5f)
               .Sweep(hz * 2.25f, 0.3f)
               .Vibrato(9, 0.8f)
               .Env(0.03f, 0.3f, 0, 0.1f)
               .Gain(0.3f));
    Add(c, Voice(Wave::Triangle, 0, 0.5f, hz * 0.5f).Env(0.03f, 0.25f, 0, 0.1f).Gain(0.2f));
    Echo(c, 0.09f, 0.35f);
}

void Cast(Canvas& c) {
    Add(c, Voice(Wave::Sine, 0, 0.3f, 300)
               .Sweep(1400, 0.22f)
               .Vibrato(12, 0.4f)
               .Env(0.02f, 0.15f, 0, 0.05f)
               .Gain(0.5f));
    Add(c,
        Voice(Wave::Noise, 0, 0.28f, 1000).Sweep(6000).Highpass(800).Env(0.08f, 0.1f, 0, 0.05f).Gain(0.3f));
}

void Explode(Canvas& c) {
    Add(c, Voice(Wave::Noise, 0, 0.75f, 4000).Sweep(150, 0.5f).Env(0.002f, 0.2f, 0, 0.1f).Gain(1.0f));
    Add(c, Voice(Wave::Sine, 0, 0.6f, 90).Sweep(35).Env(0.002f, 0.25f, 0, 0.1f).Gain(0.9f));
    Add(c, Voice(Wave::Crackle, 0.05f, 0.5f, 40).Lowpass(3000).Env(0.01f, 0.2f).Gain(0.3f));
    c.drive = 2.5f;
}

void Match(Canvas& c) {
    const float p = c.pitch;
    const float notes[2] = {88, 95};  // E6 and B6
    for (int i = 0; i < 2; ++i) {
        const float hz = Note(notes[i]) * p;
        Add(c, Voice(Wave::Triangle, 0.04f * i, 0.25f, hz).Env(0.001f, 0.08f, 0, 0.04f).Gain(0.4f));
        Add(c, Voice(Wave::Sine, 0.04f * i, 0.25f, hz)
                   .Env(0.001f, 0.08f, 0, 0.04f)
                   .Fm(2, 1.0f, 0.03f)
                   .Gain(0.4f));
    }
}

void Tick(Canvas& c) {
    const float p = c.pitch;
    Add(c, Voice(Wave::Sine, 0, 0.03f, 3200 * p).Env(0.0003f, 0.006f).Gain(0.7f));
    Add(c, Voice(Wave::Noise, 0, 0.01f, 8000).Highpass(3000).Env(0.0002f, 0.002f).Gain(0.4f));
    Add(c, Voice(Wave::Sine, 0, 0.03f, 1600 * p).Env(0.0003f, 0.008f).Gain(0.3f));
}

void Whoosh(Canvas& c) {
    const float p = c.pitch;
    Add(c, Voice(Wave::Noise, 0, 0.4f, 500 * p)
               .Sweep(3000 * p, 0.18f)
               .Highpass(250)
               .Env(0.15f, 0.08f, 0, 0.05f)
               .Gain(0.8f));
}

struct Recipe {
    const char* key;
    int variants;
    void (*make)(Canvas&);
};

constexpr Recipe kRecipes[] = {
    {"Bonus", 1, Bonus},
    {"ChestIn", 1, ChestIn},
    {"ChestUnlock", 1, ChestUnlock},
    {"Click", 3, Click},
    {"CoinCollect", 3, CoinCollect},
    {"Die", 2, Die},
    {"Equip", 1, Equip},
    {"GemSpawn", 2, GemSpawn},
    {"Hit", 3, Hit},
    {"Merge", 1, Merge},
    {"Negative", 1, Negative},
    {"Popup", 2, Popup},
    {"Positive", 1, Positive},
    {"Purchase", 1, Purchase},
    {"Revive", 1, Revive},
    {"Spawn", 3, Spawn},
    {"Swap", 2, Swap},
    {"Transition", 2, Transition},
    {"Unlock", 1, Unlock},
    {"Victory", 1, Victory},
    // The attack effects' own keys.
    {"Fire", 1, Fire},
    {"Frost", 1, Frost},
    {"Arcane", 1, Arcane},
    {"Cast", 1, Cast},
    {"Explode", 1, Explode},
    {"Match", 2, Match},
    {"Tick", 2, Tick},
    {"Whoosh", 1, Whoosh},
};

const Recipe* FindRecipe(const std::string& key) {
    for (const Recipe& r : kRecipes)
        if (key == r.key) return &r;
    return nullptr;
}

// ---- Music: a calm forest loop. Everything is written into a circular buffer, so a note that
// ---- rings past the end sounds again at the start and the loop has no seam.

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
void PadNote(Loop& loop, size_t start, size_t n, float hz, float gain) {
    Rotor a(hz * 0.9977), b(hz * 1.0023, 0.25);
    const float attack = 0.9f * kRate, release = 1.2f * kRate;
    ForSpan(loop, start, n, [&](size_t idx, size_t i) {
        float env = 1;
        if (i < attack) env = Smoothstep(static_cast<float>(i) / attack);
        if (n - i < release) env *= Smoothstep(static_cast<float>(n - i) / release);
        double sa, ca, sb, cb;
        a.Step(sa, ca);
        b.Step(sb, cb);
        const double octave = 2.0 * sa * ca;  // sin 2x
        loop.buf[idx] += gain * env * static_cast<float>(sa + sb + 0.15 * octave);
    });
}

// A plucked note: four harmonics, the higher ones dying faster, like a soft harp or kalimba.
// The harmonics come from the fundamental by the multiple-angle identities.
void Pluck(Loop& loop, size_t start, float hz, float gain, float seconds = 1.6f) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    const size_t attack = static_cast<size_t>(0.004f * kRate);
    float amps[4] = {1.0f, 0.45f, 0.2f, 0.08f};
    float muls[4];
    for (int k = 0; k < 4; ++k) muls[k] = std::exp(-(2.5f + 3.0f * k) / kRate);
    Rotor rotor(hz);
    ForSpan(loop, start, n, [&](size_t idx, size_t i) {
        double s1, c1;
        rotor.Step(s1, c1);
        const double s2 = 2 * s1 * c1, c2 = c1 * c1 - s1 * s1;
        const double s3 = s2 * c1 + c2 * s1, s4 = 2 * s2 * c2;
        const float x = static_cast<float>(amps[0] * s1 + amps[1] * s2 + amps[2] * s3 + amps[3] * s4);
        for (int k = 0; k < 4; ++k) amps[k] *= muls[k];
        float env = i < attack ? static_cast<float>(i) / attack : 1.0f;
        if (n - i < attack * 4) env *= static_cast<float>(n - i) / (attack * 4);
        loop.buf[idx] += gain * env * x;
    });
}

// A soft kick: a sine dropping in pitch with a quick decay.
void Kick(Loop& loop, size_t start, float gain) {
    const size_t n = static_cast<size_t>(0.25f * kRate);
    double phase = 0;
    float hz = 110, level = 1;
    const float hzMul = std::pow(45.0f / 110.0f, 1.0f / (0.12f * kRate));
    const float decay = std::exp(-1.0f / (0.07f * kRate));
    ForSpan(loop, start, n, [&](size_t idx, size_t i) {
        const float env = i < 40 ? static_cast<float>(i) / 40.0f : level;
        loop.buf[idx] += gain * env * Sin(loop.sine, phase);
        phase += hz / kRate;
        if (hz > 45) hz *= hzMul;
        if (i >= 40) level *= decay;
    });
}

// A shaker or a wooden tock: a short burst of filtered noise.
void Shake(Loop& loop, size_t start, float gain, Rng& rng, float cutoff, float seconds) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    const float hp = OnePole(cutoff);
    float low = 0, level = 1;
    const float decay = std::exp(-1.0f / (seconds * 0.25f * kRate));
    ForSpan(loop, start, n, [&](size_t idx, size_t i) {
        const float white = rng.Bipolar();
        low += hp * (white - low);
        const float env = i < 60 ? static_cast<float>(i) / 60.0f : level;
        loop.buf[idx] += gain * env * (white - low);
        if (i >= 60) level *= decay;
    });
}

// A light room on the whole loop: two feedback delays run twice round the circle, so the echo of
// the end is already in the start.
void LoopRoom(Loop& loop) {
    const size_t size = loop.buf.size();
    const size_t delays[2] = {static_cast<size_t>(0.053f * kRate), static_cast<size_t>(0.079f * kRate)};
    const float feedback[2] = {0.28f, 0.22f};
    for (int k = 0; k < 2; ++k) {
        if (delays[k] >= size) continue;
        const size_t d = delays[k];
        const std::vector<float> dry = loop.buf;
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < d; ++i) loop.buf[i] = dry[i] + feedback[k] * loop.buf[i + size - d];
            for (size_t i = d; i < size; ++i) loop.buf[i] = dry[i] + feedback[k] * loop.buf[i - d];
        }
    }
}

struct Chord {
    float bass;
    float pad[4];
};

// I - vi - IV - V in G major with added notes, soft and open.
constexpr Chord kProgression[4] = {
    {43, {55, 59, 62, 66}},  // Gmaj7
    {40, {55, 59, 62, 64}},  // Em7
    {48, {52, 55, 59, 64}},  // Cmaj7
    {50, {54, 57, 62, 64}},  // D6/9
};

constexpr float kPentatonic[8] = {67, 69, 71, 74, 76, 79, 81, 83};  // G4 .. B5

struct MelodyNote {
    int eighth;  // onset within the 4-bar phrase, in eighth notes (0..31)
    int degree;  // index into kPentatonic
    float gain;
};

// The nearest pentatonic degree that is a note of the chord (in any octave).
int NearestChordTone(int degree, const Chord& chord) {
    for (int dist = 0; dist < 8; ++dist)
        for (int sign : {-1, 1}) {
            const int d = degree + sign * dist;
            if (d < 0 || d > 7) continue;
            for (float m : chord.pad)
                if (static_cast<int>(kPentatonic[d] - m) % 12 == 0) return d;
        }
    return degree;
}

// One 4-bar phrase: a gentle walk over the pentatonic scale with chord tones on the strong beats,
// then one note, `closingDegree` (a tone of the last chord), ringing into the last bar.
std::vector<MelodyNote> MakePhrase(Rng& rng, int closingDegree) {
    static constexpr int kRhythms[4][8] = {
        {1, 0, 1, 0, 1, 1, 0, 0},
        {1, 0, 0, 1, 0, 0, 1, 0},
        {1, 0, 1, 1, 0, 0, 0, 0},
        {1, 0, 0, 0, 1, 0, 1, 0},
    };
    std::vector<MelodyNote> notes;
    int degree = 3 + rng.Int(2);
    for (int bar = 0; bar < 3; ++bar) {
        const int* rhythm = kRhythms[rng.Int(4)];
        for (int e = 0; e < 8; ++e) {
            if (!rhythm[e]) continue;
            degree = std::clamp(degree + rng.Int(5) - 2, 0, 7);
            if (e % 4 == 0) degree = NearestChordTone(degree, kProgression[bar]);
            notes.push_back({bar * 8 + e, degree, (e % 4 == 0 ? 1.0f : 0.8f) * rng.Range(0.85f, 1.0f)});
        }
    }
    notes.push_back({24, closingDegree, 1.0f});
    return notes;
}

}  // namespace

AudioClipPtr Synth::MakeClip(const std::string& key, int variant) {
    const Recipe* recipe = FindRecipe(key);
    if (!recipe) return nullptr;
    const int v = ((variant % recipe->variants) + recipe->variants) % recipe->variants;
    Canvas canvas(key, v);
    recipe->make(canvas);
    return Finish(key, canvas);
}

std::vector<std::string> Synth::Keys() {
    std::vector<std::string> keys;
    for (const Recipe& r : kRecipes) keys.push_back(r.key);
    return keys;
}

int Synth::VariantCount(const std::string& key) {
    const Recipe* recipe = FindRecipe(key);
    return recipe ? recipe->variants : 0;
}

AudioClipPtr Synth::MakeMusicLoop(int seconds) {
    if (seconds <= 0) return nullptr;
    seconds = std::min(seconds, 600);
    Loop loop;
    const size_t total = static_cast<size_t>(seconds) * AudioClip::kSampleRate;
    loop.buf.assign(total, 0.0f);
    Rng rng(SeedOf("Music", 0));

    // Bars of about 2.67 s (90 beats a minute), a whole number of 4-bar progressions when the loop
    // is long enough, stretched so they fill the loop exactly.
    const int bars = seconds >= 8 ? 4 * std::max(1, static_cast<int>(std::lround(seconds / 10.667)))
                                  : std::max(1, static_cast<int>(std::lround(seconds / 2.667)));
    const double bar = static_cast<double>(total) / bars;
    const double eighth = bar / 8;
    // A time in samples, wrapped onto the loop (a pad that swells in before bar one starts at the end).
    auto at = [&](double samples) {
        const double wrapped = std::fmod(samples, static_cast<double>(total));
        return static_cast<size_t>(wrapped < 0 ? wrapped + static_cast<double>(total) : wrapped);
    };

    for (int b = 0; b < bars; ++b) {
        const Chord& chord = kProgression[b % 4];
        const size_t start = at(b * bar - 0.3 * kRate);  // swell in just before the bar line
        const size_t len = static_cast<size_t>(bar + 1.5 * kRate);
        for (float m : chord.pad) PadNote(loop, start, len, Note(m), 0.04f);
        Pluck(loop, at(b * bar), Note(chord.bass), 0.28f, 2.5f);
        Pluck(loop, at(b * bar + 4 * eighth), Note(chord.bass + 7), 0.14f, 1.5f);
    }

    // Phrase A, an answer B, then A again with a different close.
    // The closes are tones of the D chord under them: A5, D5, E5.
    const std::vector<MelodyNote> phraseA = MakePhrase(rng, 6);
    const std::vector<MelodyNote> phraseB = MakePhrase(rng, 3);
    std::vector<MelodyNote> phraseA2 = phraseA;
    phraseA2.back().degree = 4;
    for (int phrase = 0; phrase * 4 < bars; ++phrase) {
        const std::vector<MelodyNote>& notes = phrase % 2 ? phraseB : (phrase == 0 ? phraseA : phraseA2);
        for (const MelodyNote& n : notes) {
            const double onset = phrase * 4 * bar + n.eighth * eighth;
            if (onset >= static_cast<double>(total)) continue;
            const float hz = Note(kPentatonic[n.degree]);
            Pluck(loop, at(onset), hz, 0.2f * n.gain);
            Pluck(loop, at(onset + 3 * eighth), hz, 0.06f * n.gain);  // a soft echo, a dotted quarter later
        }
    }

    for (int b = 0; b < bars; ++b) {
        Kick(loop, at(b * bar), 0.35f);
        Kick(loop, at(b * bar + 4 * eighth), 0.18f);
        for (int e = 1; e < 8; e += 2)
            Shake(loop, at(b * bar + e * eighth), rng.Range(0.035f, 0.05f), rng, 5000, 0.06f);
        if (b % 2 == 1) Shake(loop, at(b * bar + 6 * eighth), 0.12f, rng, 700, 0.05f);
    }

    LoopRoom(loop);

    double mean = 0;
    for (float s : loop.buf) mean += s;
    mean /= static_cast<double>(total);
    float peak = 0;
    for (float& s : loop.buf) {
        s -= static_cast<float>(mean);
        peak = std::max(peak, std::fabs(s));
    }
    if (peak > 0)
        for (float& s : loop.buf) s = SoftClip(1.5f * s / peak);
    return ToClip("Music", loop.buf, -9.0f);
}

AudioClipPtr Synth::Resample(const AudioClipPtr& clip, float pitch) {
    if (!clip || !(pitch > 0) || !std::isfinite(pitch) || clip->samples.empty()) return clip;
    pitch = std::clamp(pitch, 0.125f, 8.0f);
    const std::vector<int16_t>& in = clip->samples;
    const size_t outLen = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(in.size()) / pitch));
    auto out = std::make_shared<AudioClip>();
    out->name = clip->name;
    out->samples.resize(outLen);
    for (size_t i = 0; i < outLen; ++i) {
        const double pos = static_cast<double>(i) * pitch;
        const size_t j = std::min(static_cast<size_t>(pos), in.size() - 1);
        const size_t k = std::min(j + 1, in.size() - 1);
        const double t = pos - static_cast<double>(j);
        out->samples[i] = static_cast<int16_t>(std::lround(in[j] + (in[k] - in[j]) * std::min(t, 1.0)));
    }
    return out;
}

}  // namespace lk
