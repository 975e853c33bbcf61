/*
 * Gives the look enums their lower-case words, one overload per enum, picked by the type of the
 * argument. The returned pointers are to string literals, so they stay valid for the whole run and
 * must not be freed. No switch has a default: each enumerator has its own case, and the return
 * after the switch catches a value outside the enum. That fallback is the word for the field's
 * default in MonsterLookParams.
 */
#include "game/board/MonsterLookParams.h"

namespace lk {

const char* ToString(BodyFamily v) {
    switch (v) {
        case BodyFamily::Blob:
            return "blob";
        case BodyFamily::Bean:
            return "bean";
        case BodyFamily::Beast:
            return "beast";
        case BodyFamily::Serpent:
            return "serpent";
        case BodyFamily::Winged:
            return "winged";
        case BodyFamily::Drake:
            return "drake";
    }
    // Reached when the value matches no enumerator, such as the number 6 cast to BodyFamily, one
    // past Drake (5). Without this return the function would run off its end, which is undefined
    // behaviour.
    return "blob";
}
const char* ToString(EyeStyle v) {
    switch (v) {
        case EyeStyle::Round:
            return "round";
        case EyeStyle::Sleepy:
            return "sleepy";
        case EyeStyle::Angry:
            return "angry";
        case EyeStyle::Slit:
            return "slit";
        case EyeStyle::Glow:
            return "glow";
    }
    return "round";
}
const char* ToString(MouthStyle v) {
    switch (v) {
        case MouthStyle::Smile:
            return "smile";
        case MouthStyle::Open:
            return "open";
        case MouthStyle::Fangs:
            return "fangs";
        case MouthStyle::Teeth:
            return "teeth";
        case MouthStyle::Beak:
            return "beak";
    }
    return "smile";
}
const char* ToString(HornStyle v) {
    switch (v) {
        case HornStyle::None:
            return "none";
        case HornStyle::Nubs:
            return "nubs";
        case HornStyle::Curved:
            return "curved";
        case HornStyle::Ram:
            return "ram";
        case HornStyle::Antlers:
            return "antlers";
        case HornStyle::Crest:
            return "crest";
    }
    // An unlisted value gives the same word as HornStyle::None, so the caller cannot tell the two
    // apart.
    return "none";
}
const char* ToString(EarStyle v) {
    switch (v) {
        case EarStyle::None:
            return "none";
        // The eyes use this word too, so a word names a style only together with its enum.
        case EarStyle::Round:
            return "round";
        case EarStyle::Pointy:
            return "pointy";
        case EarStyle::Floppy:
            return "floppy";
        case EarStyle::Fins:
            return "fins";
    }
    return "none";
}
const char* ToString(WingStyle v) {
    switch (v) {
        case WingStyle::None:
            return "none";
        case WingStyle::Bat:
            return "bat";
        case WingStyle::Feather:
            return "feather";
        case WingStyle::Insect:
            return "insect";
    }
    return "none";
}
const char* ToString(TailStyle v) {
    switch (v) {
        case TailStyle::None:
            return "none";
        case TailStyle::Stub:
            return "stub";
        case TailStyle::Long:
            return "long";
        case TailStyle::Devil:
            return "devil";
        case TailStyle::Flame:
            return "flame";
        case TailStyle::Fluffy:
            return "fluffy";
    }
    return "none";
}
const char* ToString(PatternStyle v) {
    switch (v) {
        case PatternStyle::None:
            return "none";
        case PatternStyle::Spots:
            return "spots";
        case PatternStyle::Stripes:
            return "stripes";
    }
    return "none";
}

}  // namespace lk
