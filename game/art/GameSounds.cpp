/*
 * Builds the game's sound effects and its background music from code instead of loading
 * recordings. An effect key is looked up in one constant table, and the function found there
 * layers synth voices, bells and horns onto a canvas that carries the variant number, pitch factor
 * and random source; the kit's clip maker runs it. The key list and variant counts come from the
 * same table, so the three cannot disagree. Music takes a separate path: it writes notes straight
 * into one sample buffer, wrapping times at its end so the result can repeat, then adds the room,
 * levels the samples and converts them to a clip.
 */
#include "game/art/GameSounds.h"

#include "engine/audio/SynthKit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace lk {
namespace {

using namespace synth;

// ---- The recipes: one function per key. Notes are MIDI numbers, mostly in G major so effects
// ---- sit with the music.

void Click(Canvas& c) {
    // The pitch factor multiplies the tonal layers only. The noise layer keeps its fixed 5000, so
    // the tick at the front stays the same while the body moves between variants.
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
    // Enters at 0.045 s, halfway through the first 0.09 s chirp and higher than it, so the two
    // overlap and are heard as one rising sound.
    Add(c, Voice(Wave::Sine, 0.045f, 0.08f, 520 * p).Sweep(1500 * p, 0.04f).Env(0.002f, 0.025f).Gain(0.5f));
    Add(c, Voice(Wave::Noise, 0, 0.01f, 3000).Env(0.0005f, 0.003f).Gain(0.1f));
}

void CoinCollect(Canvas& c) {
    // The variant picks the starting note, and the modulo keeps any non-negative variant inside
    // the table. Variant 1 gives 85 and then 85 + 5 = 90. This recipe ignores the canvas pitch, so
    // the table is its only source of variety.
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
    // The bells start at 0.28, 0.31 and 0.34 s, before the 0.36 s noise swell has ended, so the
    // chord grows out of the swell with no gap. Lengthening the swell means moving these too.
    for (int i = 0; i < 3; ++i) Bell(c, 0.28f + 0.03f * i, Note(chord[i]) * p, 0.4f, 0.45f, 1.0f, 1.2f);
    Reverb(c, 0.25f, 0.8f);
}

void Die(Canvas& c) {
    const float p = c.pitch;
    // All three layers sweep downwards together, and each start and end frequency carries the
    // pitch factor, so a variant shifts the whole fall without changing its shape.
    Add(c, Voice(Wave::Noise, 0, 0.4f, 3500 * p).Sweep(250 * p).Env(0.01f, 0.12f, 0, 0.05f).Gain(0.8f));
    Add(c, Voice(Wave::Triangle, 0, 0.3f, 660 * p).Sweep(160 * p).Env(0.005f, 0.1f).Gain(0.35f));
    Add(c, Voice(Wave::Sine, 0, 0.2f, 220 * p).Sweep(90 * p).Env(0.003f, 0.06f).Gain(0.4f));
}

void Negative(Canvas& c) {
    const float notes[2] = {52, 48};  // E3 down to C3
    for (int i = 0; i < 2; ++i) {
        // The first note lasts 0.16 s and the second starts at 0.17 s, which leaves a 0.01 s gap
        // between them. The last note is held longer, for 0.26 s.
        const float at = 0.17f * i, len = i == 0 ? 0.16f : 0.26f, hz = Note(notes[i]);
        Add(c,
            Voice(Wave::Square, at, len, hz).Edge(3).Env(0.005f, 0.2f, 0.7f, 0.04f).Lowpass(1400).Gain(0.5f));
        // Tuned 0.6 percent above the square, about a tenth of a semitone, so the pair beats
        // slowly and sounds rough instead of merging into one clean tone.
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
    // The horns play an octave below the listed notes, so the run is really 67, 71, 74, 79. The
    // last one, at 0.24 s, is held for 0.65 s while the others last 0.14 s.
    for (int i = 0; i < 4; ++i) Horn(c, 0.08f * i, Note(arp[i] - 12), i == 3 ? 0.65f : 0.14f, 0.45f);
    // Doubles the final horn: same start, same length and same pitch, since 91 - 12 = 79.
    Add(c, Voice(Wave::Triangle, 0.24f, 0.65f, Note(79)).Env(0.01f, 0.4f, 0.3f, 0.2f).Gain(0.25f));
    const float sparkle[4] = {91, 95, 98, 103};
    for (int i = 0; i < 4; ++i) Bell(c, 0.36f + 0.06f * i, Note(sparkle[i]), 0.3f, 0.2f);
    Reverb(c, 0.3f, 1.0f);
}

void Victory(Canvas& c) {
    const float pickup[3] = {67, 71, 74};  // G4 B4 D5, then the G major chord
    // Each pickup note lasts 0.12 s but the next comes after 0.1 s, so they overlap slightly. The
    // third ends at 0.2 + 0.12 = 0.32 s, exactly where the chord enters; changing the spacing
    // means moving the chord as well.
    for (int i = 0; i < 3; ++i) Horn(c, 0.1f * i, Note(pickup[i]), 0.12f, 0.4f);
    const float chord[3] = {79, 83, 86};
    // Taken down an octave, the chord is 67, 71, 74: the three pickup notes again, now sounded
    // together.
    for (float m : chord) Horn(c, 0.32f, Note(m - 12), 0.8f, 0.3f);
    Add(c, Voice(Wave::Triangle, 0.32f, 0.8f, Note(55)).Env(0.01f, 0.5f, 0.4f, 0.25f).Gain(0.35f));
    const float sparkle[4] = {91, 95, 98, 103};
    for (int i = 0; i < 4; ++i) Bell(c, 0.5f + 0.09f * i, Note(sparkle[i]), 0.35f, 0.2f);
    Reverb(c, 0.3f, 0.9f);
}

void GemSpawn(Canvas& c) {
    static constexpr float kScale[6] = {88, 91, 93, 95, 98, 100};  // E6 .. E7, pentatonic
    // A random climb in steps of one or two scale notes, starting on the first or second, so
    // variants differ in melody and not only in pitch.
    int step = c.rng.Int(2);
    for (int i = 0; i < 5; ++i) {
        Bell(c, 0.035f * i, Note(kScale[std::min(step, 5)]), 0.25f, 0.35f, 2.0f, 1.5f);
        step += 1 + c.rng.Int(2);
        // A climb that runs off the top drops back to a random place in the upper half, which
        // keeps the index within 0 to 5. From step 5, adding 1 gives 6, which becomes 3, 4 or 5,
        // so the next note may repeat or fall.
        if (step > 5) step = 3 + c.rng.Int(3);
    }
    Add(c, Voice(Wave::Noise, 0, 0.22f, 12000).Highpass(6000).Env(0.06f, 0.08f).Gain(0.08f));
    Reverb(c, 0.3f, 0.8f);
}

void Swap(Canvas& c) {
    const float p = c.pitch;
    // Even variants sweep the noise upwards and odd ones downwards, giving the two directions of a
    // swap. The faint sine below rises in both.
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
        // The second click is softer and lower than the first: gain 0.4 after 0.6, and in the sine
        // beneath it 1000 Hz after 1200.
        Add(c, Voice(Wave::Noise, 0.05f * i, 0.02f, 4000)
                   .Highpass(1500)
                   .Env(0.0005f, 0.006f)
                   .Gain(0.6f - 0.2f * i));
        Add(c, Voice(Wave::Sine, 0.05f * i, 0.03f, 1200 - 200.0f * i).Env(0.0005f, 0.008f).Gain(0.3f));
    }
    Add(c,
        Voice(Wave::Sine, 0.09f, 0.6f, 2100).Env(0.001f, 0.22f, 0, 0.1f).Fm(1.41f, 3.0f, 0.08f).Gain(0.45f));
    // With the voices around it this forms partials at 1, 1.5 and 2.32 times 2100 Hz. The uneven
    // ratios make the ring metallic, and the higher a partial, the quieter and shorter it is.
    Add(c, Voice(Wave::Sine, 0.09f, 0.5f, 2100 * 1.5f).Env(0.001f, 0.15f, 0, 0.1f).Gain(0.22f));
    Add(c, Voice(Wave::Sine, 0.09f, 0.3f, 2100 * 2.32f).Env(0.001f, 0.06f).Gain(0.1f));
    // Loose coins: four faint bells at random times and frequencies, given directly in Hz and so
    // not tied to any key.
    for (int i = 0; i < 4; ++i) Bell(c, c.rng.Range(0.1f, 0.3f), c.rng.Range(3000, 5000), 0.12f, 0.1f);
    Reverb(c, 0.15f, 0.6f);
}

void Bonus(Canvas& c) {
    const float run[8] = {74, 76, 79, 81, 83, 86, 88, 91};
    for (int i = 0; i < 8; ++i) {
        // Notes come every 0.045 s but last 0.3 s, so several ring at once and the run blurs into
        // a chord. The eighth begins at 0.315 s.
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
    // Of the recipes, only the three built on a heavy low thud set the drive: 1.5 here, 2.0 in Hit
    // and 2.5 in Explode.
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
    // The first bell enters at 0.25 s, while the noise swell, which runs from 0.1 to 0.36 s, is
    // still sounding.
    for (int i = 0; i < 4; ++i) Bell(c, 0.25f + 0.03f * i, Note(chord[i]), 0.5f, 0.35f, 1.0f, 1.5f);
    Reverb(c, 0.3f, 0.9f);
}

void Equip(Canvas& c) {
    Add(c, Voice(Wave::Noise, 0, 0.15f, 9000).Highpass(3000).Env(0.001f, 0.05f).Gain(0.4f));
    Add(c, Voice(Wave::Sine, 0, 0.35f, 1760).Env(0.001f, 0.15f, 0, 0.05f).Fm(2.41f, 2.5f, 0.06f).Gain(0.6f));
    // 2637 Hz is a fifth above the 1760 Hz ring, entering 0.04 s after it.
    Add(c, Voice(Wave::Sine, 0.04f, 0.25f, 2637).Env(0.001f, 0.12f).Gain(0.3f));
    Add(c, Voice(Wave::Sine, 0, 0.12f, 220).Sweep(110).Env(0.001f, 0.04f).Gain(0.4f));
    Reverb(c, 0.15f, 0.5f);
}

void Revive(Canvas& c) {
    const float chord[3] = {67, 71, 74};  // G major, rising into place from a fourth below
    for (float m : chord) {
        const float hz = Note(m);
        // Three quarters of the target frequency is a fourth below it. The quiet sine that follows
        // glides from 1.5 to 2 times the target, which is the same interval an octave higher, so
        // the two layers stay in step.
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
    // The direction applies to both layers here, noise and tone alike: even variants rise and odd
    // ones fall.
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
    // Six bells at random moments within 0.2 s, each drawing its note independently, so notes can
    // repeat and bells can coincide. The scatter is what makes it sound like splintering.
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
    // Runs at 1.5 times the first voice at both ends of the sweep, 660 to 990 Hz over 440 to 660,
    // with the same vibrato, so the fifth between them holds while they bend. The triangle below
    // stays put as an anchor.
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
        // The pitch factor scales both notes equally, so the interval between them, a fifth, is
        // the same in every variant.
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

// Each row holds the key, the number of variants and the function. A new sound needs only a
// function and a row. Where a function picks by variant modulo a number, as CoinCollect, Swap and
// Transition do, the count should match that number, or some choices are never offered or are
// repeated. Row order is the order in which the keys are listed.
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

// Exact, case-sensitive match by linear search. The result points into the constant table, so it
// stays valid and must not be freed; null means the key is unknown.
const Recipe* FindRecipe(const std::string& key) {
    for (const Recipe& r : kRecipes)
        if (key == r.key) return &r;
    return nullptr;
}

// ---- Music: a calm forest loop.

struct Chord {
    // The root, as a MIDI number. The music also plucks the note seven semitones above it.
    float bass;
    // The sustained notes. These alone decide which melody notes count as belonging to the chord;
    // the bass is not consulted.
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
    // Bar times 8 plus the position in the bar, so the third eighth of the second bar is 10.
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
    // Every row begins with 1, so each of the three walking bars has a note on its downbeat, where
    // it is fitted to the chord.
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
            // Moves by at most two degrees and stops at the ends of the scale, which keeps the
            // index valid. A note fitted to the chord below becomes the starting point of the next
            // move.
            degree = std::clamp(degree + rng.Int(5) - 2, 0, 7);
            if (e % 4 == 0) degree = NearestChordTone(degree, kProgression[bar]);
            notes.push_back({bar * 8 + e, degree, (e % 4 == 0 ? 1.0f : 0.8f) * rng.Range(0.85f, 1.0f)});
        }
    }
    // Eighth 24 is the start of the fourth bar. This note must remain the last element, because
    // the music builder changes the phrase's ending through back().
    notes.push_back({24, closingDegree, 1.0f});
    return notes;
}

}  // namespace

AudioClipPtr GameSounds::MakeClip(const std::string& key, int variant) {
    const Recipe* recipe = FindRecipe(key);
    // The qualifier is required: inside this member function the plain name would find the member
    // itself. An unknown key gives a null clip.
    return recipe ? synth::MakeClip(*recipe, variant) : nullptr;
}

std::vector<std::string> GameSounds::Keys() {
    std::vector<std::string> keys;
    for (const Recipe& r : kRecipes) keys.push_back(r.key);
    return keys;
}

// An unknown key gives 0, so a caller choosing a random variant must check for that before taking
// a remainder.
int GameSounds::VariantCount(const std::string& key) {
    const Recipe* recipe = FindRecipe(key);
    return recipe ? recipe->variants : 0;
}

AudioClipPtr GameSounds::MakeMusicLoop(int seconds) {
    if (seconds <= 0) return nullptr;
    seconds = std::min(seconds, 600);
    Loop loop;
    const size_t total = static_cast<size_t>(seconds) * AudioClip::kSampleRate;
    loop.buf.assign(total, 0.0f);
    // The seed does not depend on the length, and both phrases are drawn before the length affects
    // any draw, so loops of different lengths share one tune.
    Rng rng(SeedOf("Music", 0));

    // Bars of about 2.67 s (90 beats a minute), a whole number of 4-bar progressions when the loop
    // is long enough, stretched so they fill the loop exactly.
    const int bars = seconds >= 8 ? 4 * std::max(1, static_cast<int>(std::lround(seconds / 10.667)))
                                  : std::max(1, static_cast<int>(std::lround(seconds / 2.667)));
    const double bar = static_cast<double>(total) / bars;
    const double eighth = bar / 8;
    // A time in samples, wrapped onto the loop (a pad that swells in before bar one starts at the end).
    auto at = [&](double samples) {
        // The remainder keeps the sign of its input, so a negative time needs the loop length
        // added once: 0.3 s before the start becomes 0.3 s before the end.
        const double wrapped = std::fmod(samples, static_cast<double>(total));
        return static_cast<size_t>(wrapped < 0 ? wrapped + static_cast<double>(total) : wrapped);
    };

    for (int b = 0; b < bars; ++b) {
        const Chord& chord = kProgression[b % 4];
        const size_t start = at(b * bar - 0.3 * kRate);  // swell in just before the bar line
        // Starting 0.3 s early and lasting 1.5 s longer than a bar, each pad runs 1.2 s into the
        // next one, which crossfades the chords.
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
    // Relies on the closing note being the last element.
    phraseA2.back().degree = 4;
    // The order is A, B, A2, B, A2 and so on. A loop shorter than four bars still gets one phrase,
    // cut off by the onset check below.
    for (int phrase = 0; phrase * 4 < bars; ++phrase) {
        const std::vector<MelodyNote>& notes = phrase % 2 ? phraseB : (phrase == 0 ? phraseA : phraseA2);
        for (const MelodyNote& n : notes) {
            const double onset = phrase * 4 * bar + n.eighth * eighth;
            // Notes past the end are dropped, not wrapped, or the rest of a cut phrase would pile
            // up on the opening bars. With 2 bars, anything from eighth 16 on is skipped.
            if (onset >= static_cast<double>(total)) continue;
            const float hz = Note(kPentatonic[n.degree]);
            Pluck(loop, at(onset), hz, 0.2f * n.gain);
            Pluck(loop, at(onset + 3 * eighth), hz, 0.06f * n.gain);  // a soft echo, a dotted quarter later
        }
    }

    for (int b = 0; b < bars; ++b) {
        Kick(loop, at(b * bar), 0.35f);
        Kick(loop, at(b * bar + 4 * eighth), 0.18f);
        // The odd eighths fall between the beats; the kicks take the first and third beats.
        for (int e = 1; e < 8; e += 2)
            Shake(loop, at(b * bar + e * eighth), rng.Range(0.035f, 0.05f), rng, 5000, 0.06f);
        if (b % 2 == 1) Shake(loop, at(b * bar + 6 * eighth), 0.12f, rng, 700, 0.05f);
    }

    // Must come after every note, so all of them get the room, and before the levelling below, so
    // the peak is measured on the finished sound.
    LoopRoom(loop);

    // Summed in double because a long loop has millions of samples, and a float total would lose
    // the small ones.
    double mean = 0;
    for (float s : loop.buf) mean += s;
    mean /= static_cast<double>(total);
    float peak = 0;
    for (float& s : loop.buf) {
        // The offset goes before the peak is measured, so both halves of the wave are scaled from
        // the same centre.
        s -= static_cast<float>(mean);
        peak = std::max(peak, std::fabs(s));
    }
    // Skips silence, which would divide by zero. The loudest sample enters the clipper at 1.5 and
    // one at half the peak enters at 0.75, so loud moments are shaped more than quiet ones.
    if (peak > 0)
        for (float& s : loop.buf) s = SoftClip(1.5f * s / peak);
    return ToClip("Music", loop.buf, -9.0f);
}

}  // namespace lk
