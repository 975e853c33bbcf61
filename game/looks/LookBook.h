#pragma once
#include "engine/anim/Particles.h"
#include "engine/core/Math.h"
#include "game/combat/HunterProfile.h"
#include "game/looks/FigureKit.h"

#include <string>
#include <vector>

namespace lk {

// The tuned values of every figure and effect, as content/looks/ has them: what a designer
// changes without a rebuild. The shapes that read them stay in the builders.

// A size that grows with the monster's level: base at the first level, base + perLevel at the
// level where monsters are fully grown.
struct Growth {
    float base = 0, perLevel = 0;
    float At(float grown) const { return base + perLevel * grown; }
};

// content/looks/monsters.json
struct MonsterLooks {
    int grownAtLevel = 1;  // the level of full growth
    FigureShading shading;
    float inkShade = 0, inkMix = 0;           // the outline: the body colour darkened, mixed with the ink
    float primaryLight = 0, primaryDark = 0;  // the body colour's lit and shaded sides
    float bodyOutline = 0, detailOutline = 0;
    struct Palette {
        Color pupil, mouth, tongue, blush, tooth, gold, glowEye, beak, ivory, tan;
        Color flame, flameEdge, flameCore;
        Color stem, leaf;
        Color crownInk, crownBand, crownRuby;
    } palette;
    struct Growths {
        Growth height;  // canvas points from the feet to the top
        Growth eyeRadius, snout, mouthWidth, fangLength, teeth, toothHeight;
        Growth horns, earTip, finTip, wingSpan, tail, spadeTip, flameTip, tentacles, crownHeight;
    } growth;
    float wingSpread = 0, wingFolded = 0;  // the wing span of spread and of folded wings

    // A closed outline: a smooth curve through control points, or an ellipse.
    struct Outline {
        bool ellipse = false;
        std::vector<Vec2> spline;
        int perSegment = 0;
        Vec2 centre, radii;
        int points = 0;
    };
    // What a body family decides about where the rest goes (body bone space, unit size).
    struct Body {
        Outline outline;  // the body's silhouette
        Vec2 centre;
        float width = 0, height = 0;  // the whole figure, for shadows and auras
        float lift = 0;               // a flyer hovers this high
        bool separateHead = false;
        Vec2 headPosition;     // head bone position (body space, or neck space)
        float faceRadius = 0;  // eye sizes and spacing follow it
        Outline headOutline;   // head bone space, when separate
        Vec2 mouthPosition;    // in face radii from the head centre
        float mouthWidth = 0;  // in face radii
        Vec2 shoulder;         // wings
        Vec2 tailRoot;
        float tailAngle = 0;  // rest rotation of the tail root
        Vec2 bellyCentre, bellyRadii;
        Vec2 shine, shineRadii;
        std::vector<Vec2> tentacleBases;  // body space; empty: from under the head
    };
    std::vector<Body> bodies;  // by body family: blob, bean, beast, serpent, winged, drake
};

enum class GearMaterial { Plain, Wood, Crystal, Glowing };
enum class HairStyle {
    Bald,
    Buzz,
    Ponytail,
    Bun,
    Mohawk,
    Long,
    Curly,
    Spiky,
    Braids,
    Afro,
    SidePart,
    Hood,
    Bowl,
    Messy,
    Pigtails,
    SweptBack,
    Bob,
    Headband
};
enum class EyeKind { Shiny, Dot, Determined, Sleepy, Happy, Fierce, Wink };
enum class MouthKind { Smile, Grin, Flat, Smirk, Oh, Teeth, Frown };
enum class BeardKind { None, Stubble, Full, Moustache, Goatee };

// What a gear tier is made of.
struct GearTier {
    Color metal;    // blades, plates, rims
    Color trim;     // bands, guards, rivets
    Color cloth;    // tunic, robe, plume
    Color leather;  // straps, grips, belts
    Color glow;     // obsidian's inner light
    Color orb;      // the staff's stone
    GearMaterial material = GearMaterial::Plain;
    bool wood = false, crystal = false, glowing = false;  // the material, as the gear code asks it
    bool goldTrim = false;
};

// One hair number: a style in its own colour, and the brows that go with it.
struct HairStyling {
    HairStyle style = HairStyle::Bald;
    Color color;
    bool browColored = false;  // brows of their own colour (the bald), not the hair's
    Color brow;
    float browShade = 0;
};

// One face number.
struct FaceSettings {
    EyeKind eyes = EyeKind::Shiny;
    int brows = 0;  // 0 none, 1 soft, 2 angry, 3 raised, 4 bushy
    MouthKind mouth = MouthKind::Smile;
    BeardKind beard = BeardKind::None;
    int skin = 0;  // into the skin tones
    bool scar = false, freckles = false, blush = false;
    Color iris;
};

// content/looks/hunters.json
struct HunterLooks {
    FigureShading shading;
    float bigOutline = 0, detailOutline = 0, fineOutline = 0;
    float skinShade = 0;
    struct Shade {
        float light = 0, dark = 0;
    };
    Shade plain, wood, crystal, glowing;  // how each gear material catches the light
    struct Palette {
        Color gold, mouthDark, tongue, blush, teeth, gem, hood, hairTie, headband, plume, feather, horn;
        Color trousers, rune, grip, wood, leaf, bowString;
    } palette;
    std::vector<GearTier> tiers;
    std::vector<Color> skinTones;
    std::vector<HairStyling> hair;
    std::vector<FaceSettings> faces;
    // What a rig wears before its gear is put on, by weapon style (the gear text of a hunter).
    std::vector<std::string> plainLooks;

    const GearTier& Tier(int t) const;
    const HairStyling& Hair(int n) const;
    const FaceSettings& Face(int n) const;
    Color SkinTone(int n) const;
    const std::string& PlainLook(WeaponStyle style) const;
};

// How one kind of spell looks in flight: soft glows under a bright core, an optional spinning
// crystal and orbiting motes, a ribbon behind it and loose motes shed along the way. The art
// points along -x: the flight turns the effect to 180 degrees plus its heading.
struct AttackEffectLook {
    struct Glow {
        float radius;
        float stretch;  // length along the flight over width
        Color color;
    };
    std::vector<Glow> glows;
    Color core = colors::White;
    float coreRadius = 12;
    float flicker = 0.1f;   // how much the glows breathe
    int crystalPoints = 0;  // a star of this many points spins in the core (0: none)
    float crystalRadius = 20;
    Color crystalColor = colors::White;
    float crystalSpin = 360;  // degrees per second
    int orbiters = 0;
    float orbitRadius = 30;
    float orbitSpeed = 540;  // degrees per second
    Color orbiterColor = colors::White;

    Color trailHead = colors::White;
    Color trailTail = colors::Clear;
    float trailWidth = 24;
    float trailLife = 0.22f;  // seconds a point of the ribbon lasts
    float trailWobble = 0;    // sideways sway of the ribbon, in pixels

    float moteRate = 40;  // per second in flight
    float moteLife = 0.5f;
    float moteSizeMin = 5, moteSizeMax = 10;
    float moteGravity = 0;  // pixels per second squared; negative rises
    float moteDrift = 60;   // random speed each mote starts with
    ParticleShape moteShape = ParticleShape::Circle;
    std::vector<Color> moteColors{colors::White};
};

// content/looks/effects.json: a spell the casters throw, with its flight and sounds.
struct SpellLook {
    std::string id;
    float speed = 0, arc = 0;
    std::string fireSound, hitSound;
    AttackEffectLook look;
};

// A burst of particles all at once: one layer of a hit effect.
struct BurstLayer {
    std::string name;
    ParticleShape shape = ParticleShape::Circle;
    int count = 0;
    float life = 0, speedMin = 0, speedMax = 0, sizeMin = 0, sizeMax = 0, gravity = 0;
    std::vector<Color> colors;
};

// A hit burst or launch puff: layers that play together.
struct BurstLook {
    std::string id, node;
    std::vector<BurstLayer> layers;
};

struct EffectLooks {
    std::vector<SpellLook> spells;
    std::vector<BurstLook> bursts;
};

// The families a spirit's body is shaped from, and what may grow on it.
enum class SpiritFamily { Wisp, Orb, Leaf, Moth, Cap, Crystal };
enum class SpiritFeature { Ears, Antlers, Horns, Wings, Tail, Sprout, Crown, Halo, Cheeks, Petals, Flame };
enum class SpiritEyes { Round, Sleepy, Happy, Single };

// One spirit's figure: a floating body of a family, its colours, what grows on it and how it
// idles. Sizes are canvas points at slot size.
struct SpiritLook {
    std::string id;
    SpiritFamily family = SpiritFamily::Wisp;
    Color body, accent, glow, eye;
    float size = 60;  // the body's half height
    SpiritEyes eyes = SpiritEyes::Round;
    std::vector<SpiritFeature> features;
    float bob = 6, sway = 6, pulse = 0.05f, idleSeconds = 2;  // the idle loop
    Vec2 wobbleMin{-6, -8}, wobbleMax{6, 8};                  // the figure's drift around its anchor
    float wobbleSpeed = 1;
    bool Has(SpiritFeature f) const;
};

// content/looks/spirits.json
struct SpiritLooks {
    FigureShading shading;
    float outline = 4, detailOutline = 3;
    float inkShade = -0.55f;  // the outline: the body colour darkened
    std::vector<SpiritLook> looks;
    const SpiritLook* Find(const std::string& id) const;
};

// Everything content/looks/ holds, read once at start-up and kept in the game context.
struct LookBook {
    bool loaded = false;
    MonsterLooks monsters;
    HunterLooks hunters;
    EffectLooks effects;
    SpiritLooks spirits;
};

}  // namespace lk
