#pragma once
#include "engine/anim/ShapeKit.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Math.h"

#include <map>
#include <string>
#include <vector>

namespace lk {

// The names the figures' animations and the code driving them share.

// The animations every monster figure has, and its strike.
namespace monster_anim {
inline constexpr const char* kIdle = "idle";
inline constexpr const char* kAttack = "attack";
inline constexpr const char* kHit = "hit";
inline constexpr const char* kDeath = "death";
inline constexpr const char* kSpawn = "spawn";
inline constexpr const char* kDamagingEvent = "OnDamaging";
}  // namespace monster_anim

// Names the hunters' art kit shares with the code that drives it.
namespace hunter_art {
// The figure's skin slots; every one is filled (or emptied) when the gear is applied.
inline constexpr const char* kBody = "body";  // head, ear and neck in the skin tone of the face
inline constexpr const char* kFace = "face";
inline constexpr const char* kHair = "hair";
inline constexpr const char* kHelmet = "helmet";
inline constexpr const char* kArmor = "armor";  // chest, belt, skirt, sleeves and trousers
inline constexpr const char* kShoulder = "shoulder";
inline constexpr const char* kArm = "arm";  // forearms and hands
inline constexpr const char* kFeet = "feet";
inline constexpr const char* kMelee = "melee";
inline constexpr const char* kShield = "shield";
inline constexpr const char* kBow = "bow";
inline constexpr const char* kQuiver = "quiver";
inline constexpr const char* kStaff = "staff";
inline constexpr const char* kOffhand = "offhand";
// Where a caster's spell leaves the figure: the tip of the staff.
inline constexpr const char* kCastTipBone = "castTip";
inline constexpr const char* kDamagingEvent = "OnDamaging";
inline constexpr const char* kCastEvent = "OnFinishingCasting";
}  // namespace hunter_art

// The bones of the rigs, by the names their animations and skins find them with.
namespace monster_bones {
inline constexpr const char* kRoot = "root";
inline constexpr const char* kShadow = "shadow";
inline constexpr const char* kAura = "aura";
inline constexpr const char* kFx = "fx";
inline constexpr const char* kBody = "body";
inline constexpr const char* kNeck = "neck";
inline constexpr const char* kHead = "head";
inline constexpr const char* kMouth = "mouth";
inline constexpr const char* kEars = "ears";
inline constexpr const char* kHorns = "horns";
inline constexpr const char* kCrown = "crown";
inline constexpr const char* kSprout = "sprout";
inline constexpr const char* kTail0 = "tail0";
inline constexpr const char* kTail1 = "tail1";
inline constexpr const char* kWingNear = "wingNear";
inline constexpr const char* kWingFar = "wingFar";
inline constexpr const char* kArmNear = "armNear";
inline constexpr const char* kArmFar = "armFar";
// Numbered from 0: "eye0", "tentacle2", "tentacleTip2".
inline constexpr const char* kEye = "eye";
inline constexpr const char* kTentacle = "tentacle";
inline constexpr const char* kTentacleTip = "tentacleTip";
}  // namespace monster_bones
namespace hunter_bones {
inline constexpr const char* kRoot = "root";
inline constexpr const char* kFx = "fx";
inline constexpr const char* kHip = "hip";
inline constexpr const char* kLegFar = "legFar";
inline constexpr const char* kFootFar = "footFar";
inline constexpr const char* kLegNear = "legNear";
inline constexpr const char* kFootNear = "footNear";
inline constexpr const char* kTorso = "torso";
inline constexpr const char* kBack = "back";
inline constexpr const char* kHead = "head";
inline constexpr const char* kEyes = "eyes";
inline constexpr const char* kMouth = "mouth";
inline constexpr const char* kHairTail = "hairTail";
inline constexpr const char* kArmNear = "armNear";
inline constexpr const char* kArmFar = "armFar";
inline constexpr const char* kForearmNear = "forearmNear";
inline constexpr const char* kForearmFar = "forearmFar";
inline constexpr const char* kHandNear = "handNear";
inline constexpr const char* kHandFar = "handFar";
inline constexpr const char* kWeaponNear = "weaponNear";
inline constexpr const char* kWeaponFar = "weaponFar";
inline constexpr const char* kArrow = "arrow";
inline constexpr const char* kStringTop = "stringTop";
inline constexpr const char* kStringBottom = "stringBottom";
}  // namespace hunter_bones

// Draw order bands of the figures, back to front.
namespace monster_order {
constexpr float kAura = 0, kShadow = 1, kWingFar = 4, kTailBack = 6, kFarLimb = 8, kTentacle = 9,
                kWingNear = 10, kSpikes = 12, kTail = 13, kEarFar = 14, kHornFar = 15, kNeck = 18, kBody = 20,
                kBelly = 21, kPattern = 22, kBodyShine = 23, kNearLimb = 24, kEar = 27, kHorn = 28,
                kHead = 30, kHeadShine = 31, kCheek = 33, kEye = 40, kMouth = 45, kHornFront = 50,
                kArmFront = 52, kCrown = 55, kSparkle = 60;
}
// The far arm and its weapon sit over the torso but under the head; the near upper arm and
// pauldron tuck under the big head, the near forearm, hand and what it holds go over everything.
namespace hunter_order {
constexpr float kAura = 0, kHairBack = 2, kQuiver = 3, kFarLeg = 6, kFarBoot = 6.5f, kNearLeg = 8,
                kNearBoot = 8.5f, kTorso = 10, kTorsoDetail = 10.3f, kSkirt = 10.6f, kBelt = 10.8f,
                kFarWeapon = 11.4f, kFarSleeve = 11.6f, kFarArm = 12, kFarHand = 12.5f, kFarShoulder = 13,
                kNeck = 14, kHead = 16, kFace = 18, kBrow = 18.5f, kBeard = 18.7f, kMouth = 19, kHair = 20,
                kEar = 20.5f, kHelmet = 22, kNearSleeve = 15.2f, kNearArm = 24.3f, kNearHeld = 24.7f,
                kNearHand = 25, kShield = 26, kNearShoulder = 15.4f, kArrow = 24.6f, kCastGlow = 30;
}

// Colour helpers of the figures.
Color Mix(Color a, Color b, float t);
float Luma(Color c);

// Curves the figures are drawn with, beside the engine's shape kit.
namespace shape {
Vec2 Rotate(Vec2 v, float deg);
Vec2 MirrorX(Vec2 v);
Vec2 Bezier3(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t);
std::vector<Vec2> SampleBezier3(Vec2 a, Vec2 b, Vec2 c, Vec2 d, int n);
// n + 1 points from one angle to the other on an ellipse.
std::vector<Vec2> Arc(Vec2 c, Vec2 r, float fromDeg, float toDeg, int n);
// The same, but a whole turn gives n points (the first is not repeated).
std::vector<Vec2> EllipsePoints(Vec2 c, Vec2 r, int n, float fromDeg = 0, float toDeg = 360);
// An open smooth curve through the points (Catmull-Rom with the ends repeated).
std::vector<Vec2> OpenSpline(const std::vector<Vec2>& c, int perSegment);
// Mirrored across x = 0, in reverse order (so the outline keeps its turning sense).
std::vector<Vec2> Mirrored(std::vector<Vec2> pts);
void Append(std::vector<Vec2>& to, const std::vector<Vec2>& more, bool skipFirst = false);
// Whether q lies inside the outline with at least `margin` to spare.
bool InsideWithMargin(const std::vector<Vec2>& poly, Vec2 q, float margin);
}  // namespace shape

// Adds a bone to a rig; its index.
int AddBone(SkeletonData& rig, const std::string& name, int parent, Vec2 pos, float rot = 0, float len = 0);

// How a figure is shaded: lit from the top left, lighter there and darker toward the bottom
// right, with one outline ink and one highlight colour.
struct FigureShading {
    Color ink = colors::Black;
    Color white = colors::White;
    float light = 0.28f, dark = -0.28f;
    float shineAlpha = 0.5f;
};

// Adds outlined vector parts to a figure: straight into a rig's part list, or into the slots of
// a skin (parts on the rig's bones, found by name). Monsters, hunters and spirits build with it.
class FigureKit {
  public:
    FigureKit(std::vector<Part>& parts, const FigureShading& shading);
    FigureKit(const SkeletonData& rig, std::map<std::string, std::vector<Part>>& skin,
              const FigureShading& shading);

    // Skins: parts go to this slot from now on; an empty slot hides the rig's default parts.
    void Slot(const char* slot);
    // A rig bone by name; the root when there is none.
    int B(const char* bone) const;

    Part& Add(Part p);
    Part& Ellipse(const std::string& name, int bone, Vec2 c, Vec2 r, Color fill, float ord, float outline = 0,
                  float rot = 0);
    Part& Poly(const std::string& name, int bone, std::vector<Vec2> pts, Color fill, float ord,
               float outline = 0);
    Part& Capsule(const std::string& name, int bone, Vec2 a, Vec2 b, float ra, float rb, Color fill,
                  float ord, float outline = 0);
    Part& Line(const std::string& name, int bone, std::vector<Vec2> pts, float width, Color col, float ord,
               bool closed = false);
    // A soft light that neither tints nor flashes.
    Part& Glow(const std::string& name, int bone, Vec2 c, Vec2 r, Color col, float ord);
    // A highlight tilted toward the light.
    void Shine(int bone, Vec2 at, Vec2 radii, float ord) { Shine(bone, at, radii, ord, shading_.shineAlpha); }
    void Shine(int bone, Vec2 at, Vec2 radii, float ord, float alpha, float rot = -35);
    // A highlight with a small glint beside it (the monsters' wet look).
    void Gleam(int bone, Vec2 at, Vec2 radii, float ord) { Gleam(bone, at, radii, ord, shading_.shineAlpha); }
    void Gleam(int bone, Vec2 at, Vec2 radii, float ord, float alpha);

    // Lit from the top left: lighter there, darker toward the bottom right.
    void Lit(Part& p, Color base, Vec2 topLeft, Vec2 bottomRight) const {
        Lit(p, base, topLeft, bottomRight, shading_.light, shading_.dark);
    }
    void Lit(Part& p, Color base, Vec2 topLeft, Vec2 bottomRight, float light) const {
        Lit(p, base, topLeft, bottomRight, light, shading_.dark);
    }
    static void Lit(Part& p, Color base, Vec2 topLeft, Vec2 bottomRight, float light, float dark);

    Color Ink() const { return ink_; }
    void SetInk(Color ink) { ink_ = ink; }
    Color White() const { return shading_.white; }

  private:
    void Outline(Part& p, float w) const;
    // A part's name, kind, bone, fill, draw order and outline: what every builder sets first.
    Part Start(const std::string& name, PartKind kind, int bone, Color fill, float ord, float outline) const;
    std::vector<Part>* parts_ = nullptr;
    const SkeletonData* rig_ = nullptr;
    std::map<std::string, std::vector<Part>>* skin_ = nullptr;
    std::string slot_;
    FigureShading shading_;
    Color ink_;
};

}  // namespace lk
