#include "engine/audio/Synth.h"

#include "engine/audio/SynthKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace lk {
namespace synth {

uint64_t SeedOf(const std::string& key, int variant) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char ch : key) h = (h ^ ch) * 1099511628211ull;
    return h ^ (static_cast<uint64_t>(variant + 1) * 0x9E3779B97F4A7C15ull);
}

float Note(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}

const float* SineTable() {
    static const std::array<float, kSineSize + 1> table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
        return t;
    }();
    return table.data();
}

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
void Reverb(Canvas& c, float mix, float size) {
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

// A bell or chime: a sine lit up by a fast-fading modulator, with a faint inharmonic partial.
void Bell(Canvas& c, float at, float hz, float len, float gain, float ratio, float index) {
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

AudioClipPtr MakeClip(const Recipe& recipe, int variant) {
    const int v = ((variant % recipe.variants) + recipe.variants) % recipe.variants;
    Canvas canvas(recipe.key, v);
    recipe.make(canvas);
    return Finish(recipe.key, canvas);
}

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
void Pluck(Loop& loop, size_t start, float hz, float gain, float seconds) {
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
// the end is already in the start. The first time round is kept only as far as the second needs
// it, its last `d` samples, so the loop (megabytes) is never copied.
void LoopRoom(Loop& loop) {
    const size_t size = loop.buf.size();
    const size_t delays[2] = {static_cast<size_t>(0.053f * kRate), static_cast<size_t>(0.079f * kRate)};
    const float feedback[2] = {0.28f, 0.22f};
    std::vector<float> ring;
    for (int k = 0; k < 2; ++k) {
        if (delays[k] >= size) continue;
        const size_t d = delays[k];
        const float fb = feedback[k];
        std::vector<float>& buf = loop.buf;
        // The first time round: the start echoes the dry end, the rest its own first pass.
        ring.assign(d, 0.0f);
        for (size_t i = 0; i < d; ++i) ring[i] = buf[i] + fb * buf[i + size - d];
        size_t at = 0;  // i % d
        for (size_t i = d; i < size; ++i) {
            ring[at] = buf[i] + fb * ring[at];
            if (++at == d) at = 0;
        }
        // The second, in place: the start echoes the first pass's end (now from `at` on), the
        // rest this pass.
        for (size_t i = 0; i < d; ++i) {
            buf[i] = buf[i] + fb * ring[at];
            if (++at == d) at = 0;
        }
        for (size_t i = d; i < size; ++i) buf[i] = buf[i] + fb * buf[i - d];
    }
}

}  // namespace synth

AudioClipPtr Synth::Resample(const AudioClipPtr& clip, float pitch) {
    if (!clip || !(pitch > 0) || !std::isfinite(pitch) || clip->Samples().empty()) return clip;
    pitch = std::clamp(pitch, 0.125f, 8.0f);
    const std::vector<int16_t>& in = clip->Samples();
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
