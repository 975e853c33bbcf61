#pragma once
#include "engine/core/Math.h"

namespace lk {

enum class BodyFamily { Blob, Bean, Beast, Serpent, Winged, Drake };
enum class EyeStyle { Round, Sleepy, Angry, Slit, Glow };
enum class MouthStyle { Smile, Open, Fangs, Teeth, Beak };
enum class HornStyle { None, Nubs, Curved, Ram, Antlers, Crest };
enum class EarStyle { None, Round, Pointy, Floppy, Fins };
enum class WingStyle { None, Bat, Feather, Insect };
enum class TailStyle { None, Stub, Long, Devil, Flame, Fluffy };
enum class PatternStyle { None, Spots, Stripes };

// What a catalogue entry says about a monster's look; the level adds growth on top (size,
// horn length, fang length, spike size), so the same recipe reads older at a higher level.
struct MonsterLookParams {
    Color primary = Color::RGB(0x7ad35a);
    Color secondary = Color::RGB(0xd8f5a2);
    Color accent = Color::RGB(0xff8a3d);
    BodyFamily body = BodyFamily::Blob;
    int eyes = 2;          // 1 to 7
    float eyeSize = 1.0f;  // 0.6 to 1.6
    EyeStyle eyeStyle = EyeStyle::Round;
    MouthStyle mouth = MouthStyle::Smile;
    HornStyle horns = HornStyle::None;
    EarStyle ears = EarStyle::None;
    WingStyle wings = WingStyle::None;
    TailStyle tail = TailStyle::None;
    int tentacles = 0;  // 0 to 8
    int spikes = 0;     // 0 to 9, along the back
    PatternStyle pattern = PatternStyle::None;
    bool belly = true;
    bool sprout = false;  // a leafy sprout on top: the forest's youngest wear them
    bool crown = false;
    bool aura = false;
    float size = 1.0f;  // 0.8 to 1.2, on top of the level's growth

    bool operator==(const MonsterLookParams&) const = default;
};

const char* ToString(BodyFamily v);
const char* ToString(EyeStyle v);
const char* ToString(MouthStyle v);
const char* ToString(HornStyle v);
const char* ToString(EarStyle v);
const char* ToString(WingStyle v);
const char* ToString(TailStyle v);
const char* ToString(PatternStyle v);

}  // namespace lk
