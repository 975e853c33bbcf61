/*
 * Draws hunters entirely from code: a look becomes parts sorted into gear slots, and a weapon
 * style becomes a skeleton with its animations. BuildHunterSkin turns a profile into a Look, then
 * passes it through the slot builders, which add shapes to named bones through one HunterKit.
 * HunterLookCache::Get leads through BuildHunterSkeleton to RigBuilder, which lays out bones, keys
 * the motions, solves the hands that hold on, and borrows BuildHunterSkin for a plain outfit. Both
 * halves share bone names, part names and one set of coordinates: the figure faces -x, y grows
 * downward, and angles turn clockwise.
 */
#include "game/combat/HunterLook.h"
#include "engine/anim/ShapeKit.h"
#include "game/looks/FigureKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace lk {

// The list is built once, on the first call, and handed out by reference, so callers may keep the
// reference for the life of the program. A builder that fills a new slot needs its name added here
// too, since this list is written by hand and not gathered from the builders.
const std::vector<std::string>& HunterSkinSlots() {
    static const std::vector<std::string> slots = {
        hunter_art::kBody,  hunter_art::kFace,     hunter_art::kHair, hunter_art::kHelmet,
        hunter_art::kArmor, hunter_art::kShoulder, hunter_art::kArm,  hunter_art::kFeet,
        hunter_art::kMelee, hunter_art::kShield,   hunter_art::kBow,  hunter_art::kQuiver,
        hunter_art::kStaff, hunter_art::kOffhand};
    return slots;
}

namespace {

using shape::Append;
using shape::Arc;
using shape::Bezier2;
using shape::ClosedSpline;
using shape::OpenSpline;
using shape::Polar;
using shape::Rad;
using shape::SampleBezier2;
using shape::Tube;

// Each style's animations carry its own prefix, so a figure's playing animation always tells
// which rig it belongs to.
const char* StylePrefix(WeaponStyle s) {
    switch (s) {
        case WeaponStyle::WarriorShield:
            return "shield";
        case WeaponStyle::WarriorNoShield:
            return "sword";
        case WeaponStyle::Archer:
            return "bow";
        case WeaponStyle::DuelWield:
            return "dual";
        case WeaponStyle::Mage:
            return "staff";
    }
    return "sword";
}

const char* AttackName(WeaponStyle s) {
    switch (s) {
        case WeaponStyle::WarriorShield:
            return "slash";
        case WeaponStyle::WarriorNoShield:
            return "cleave";
        case WeaponStyle::Archer:
            return "shoot";
        case WeaponStyle::DuelWield:
            return "stab";
        case WeaponStyle::Mage:
            return "cast";
    }
    return "slash";
}

}  // namespace

// RigBuilder names its animations from this same function, so what a figure is asked to play and
// what its rig contains come from one place. The archer, for example, gets "bow_idle", "bow_walk",
// "bow_shoot", "bow_hit" and "bow_death"; only the attack's second half depends on the style.
AnimationProfile HunterAnimationProfile(WeaponStyle style) {
    std::string p = std::string(StylePrefix(style)) + "_";
    AnimationProfile a;
    a.idleAnimName = p + "idle";
    a.deathAnimName = p + "death";
    a.walkAnimName = p + "walk";
    a.attackAnimName = p + AttackName(style);
    a.hitAnimName = p + "hit";
    return a;
}

namespace {

constexpr float kPi = 3.14159265358979f;

namespace order = hunter_order;

// The bow's tips and the nock in the bow hand's weapon space; the string's halves are drawn this
// long and stretched by their bones.
constexpr Vec2 kBowTop{12, -40}, kBowBottom{12, 40};
// The nock lies 2 units behind the line between the tips (x 14 against 12), so even the undrawn
// string bends slightly. BuildBow, BuildBones and SolveHolds all read these constants, which keeps
// the drawn string, its bones and the solved hand in agreement.
constexpr float kNockX = 14;
constexpr float kStringLen = 40;

// Head geometry (head bone space): the skull's centre and radii, the face turned toward -x.
constexpr Vec2 kHeadC{-4, -38};
constexpr Vec2 kHeadR{45, 41};
// Gives a point on the skull's ellipse, or on a scaled copy of it. Because y grows downward, 180
// degrees is the front of the face, 270 the crown and 360 the back. HeadPt(270) is (-4, -38 - 41)
// = (-4, -79), and a scale of 1.1 moves that point a tenth further from the centre.
Vec2 HeadPt(float deg, float sx, float sy) {
    return {kHeadC.x + std::cos(Rad(deg)) * kHeadR.x * sx, kHeadC.y + std::sin(Rad(deg)) * kHeadR.y * sy};
}
Vec2 HeadPt(float deg, float s = 1) {
    return HeadPt(deg, s, s);
}

using Tier = GearTier;

// Everything the pieces read from a look.
struct Look {
    HunterProfile p;
    WeaponStyle style;
    Jobs job;
    Color skin, skinDark, hair, brow;
    // Borrowed from the look book by MakeLook, not owned, so a Look may not outlive the
    // HunterLooks it was made from. The profile and the colours are held by value.
    const FaceSettings* face;
    const HairStyling* styling;
};

// The figure kit with the hunters' look book at hand: parts go into a skin, one slot at a time,
// on the rig's bones by name.
class HunterKit : public FigureKit {
  public:
    // The look book and its palette are kept by reference, and the parts go straight into the
    // caller's map, so both must outlive the kit. The three outline widths are copied, because the
    // builders add to or subtract from them when a shape needs a slightly heavier or lighter edge.
    HunterKit(const SkeletonData& rig, std::map<std::string, std::vector<Part>>& skin,
              const HunterLooks& looks)
        : FigureKit(rig, skin, looks.shading),
          looks(looks),
          pal(looks.palette),
          big(looks.bigOutline),
          detail(looks.detailOutline),
          fine(looks.fineOutline) {}

    const GearTier& TierOf(int t) const { return looks.Tier(t); }
    // Metal catches more light than cloth; crystal is pale and cool all over.
    void Metal(Part& p, const GearTier& t, Color base, Vec2 topLeft, Vec2 bottomRight) const {
        // The order of the tests is the priority: a tier marked both crystal and glowing is shaded
        // as crystal, and wood counts only when neither of the others is set. The chosen pair
        // replaces the light and dark amounts that callers of Lit pass by hand.
        const HunterLooks::Shade& s = t.crystal   ? looks.crystal
                                      : t.glowing ? looks.glowing
                                      : t.wood    ? looks.wood
                                                  : looks.plain;
        FigureKit::Lit(p, base, topLeft, bottomRight, s.light, s.dark);
    }

    const HunterLooks& looks;
    const HunterLooks::Palette& pal;
    const float big;     // outline of body-sized parts
    const float detail;  // outline of gear details
    const float fine;
};

// ---------------------------------------------------------------------------------------------
// Body: the head in the skin tone, the ear and the neck.

void BuildBody(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kBody);
    int head = k.B(hunter_bones::kHead), torso = k.B(hunter_bones::kTorso);
    // Parts are stored in vectors, so a returned Part& has to be finished with before the next
    // part is added: growth can move the elements. The builders therefore light or recolour a part
    // straight after creating it.
    Part& h = k.Ellipse("head", head, kHeadC, kHeadR, L.skin, order::kHead, k.big + 0.5f);
    k.Lit(h, L.skin, kHeadC + Vec2{-36, -40}, kHeadC + Vec2{30, 40}, 0.18f, -0.14f);
    k.Shine(head, kHeadC + Vec2{-24, -24}, {9, 5}, order::kHead + 0.05f, 0.35f);
    Part& ear = k.Ellipse("ear", head, {17, -31}, {6, 8}, L.skin, order::kEar, k.detail);
    k.Lit(ear, L.skin, {12, -39}, {22, -23}, 0.08f, -0.1f);
    k.Line("earInner", head, SampleBezier2({16, -35}, {20, -31}, {16, -27}, 6), 2, L.skinDark,
           order::kEar + 0.01f);
    // The neck belongs to the torso, not the head, so it stays put while the head nods. It runs to
    // y -52, past the head joint that BuildBones puts at y -48, which leaves an overlap for the
    // head to turn over.
    k.Capsule("neck", torso, {-2, -40}, {-2, -52}, 9, 9, L.skinDark, order::kNeck, k.detail);
}

// ---------------------------------------------------------------------------------------------
// Face: eyes, brows, mouth, beard and the marks that make a face someone's.

void BuildEye(HunterKit& k, int bone, Vec2 e, float s, EyeKind kind, Color iris, const Look& L, bool near) {
    // The near eye starts 0.02 above the far one. The details of one eye add at most 0.012 (glint
    // 0.005, lid 0.01, lash 0.012), so the whole far eye stays below the near one. A new detail
    // has to stay under that 0.02 step.
    float ord = order::kFace + (near ? 0.02f : 0.0f);
    Vec2 r{5.5f * s, 7.5f * s};
    // The eye is ink at the top and turns to a lightened iris toward the bottom. With a vertical
    // radius of 7.5 the blend starts 1.5 above the centre and ends 7.5 below it. The radii are a
    // parameter so that the fierce eye can be flatter without changing r, which the lid still
    // measures from.
    auto shiny = [&](Vec2 rr) {
        Part& eye = k.Ellipse("eye", bone, e, rr, iris, ord, 0);
        eye.gradient = GradientKind::Linear;
        eye.fill = k.Ink();
        eye.gradientColor = Mix(iris, k.White(), 0.25f);
        eye.gradientStart = e - Vec2{0, rr.y * 0.2f};
        eye.gradientEnd = e + Vec2{0, rr.y};
        k.Ellipse("eyeGlint", bone, e + Vec2{-rr.x * 0.3f, -rr.y * 0.38f}, {rr.x * 0.42f, rr.x * 0.42f},
                  k.White(), ord + 0.005f);
        k.Ellipse("eyeGlint", bone, e + Vec2{rr.x * 0.35f, rr.y * 0.42f}, {rr.x * 0.2f, rr.x * 0.2f},
                  k.White().WithAlpha(0.9f), ord + 0.005f);
    };
    // `fromY` is the height of the lid's lower edge and `tilt` slopes it: the left end goes up by
    // tilt and the right end down by it. The near eye is given a negative tilt and the far eye a
    // positive one, so both edges drop toward the nose and read as a frown.
    auto lid = [&](float fromY, float tilt) {
        // Skin over the top of the eye; its lower edge, inked, is the expression.
        float w = r.x + 2.5f;
        Vec2 a = e + Vec2{-w, fromY - tilt}, b = e + Vec2{w, fromY + tilt};
        k.Poly("lid", bone, {a, b, e + Vec2{w, -r.y - 3}, e + Vec2{-w, -r.y - 3}}, L.skin, ord + 0.01f);
        k.Line("lash", bone, {a + Vec2{0.5f, 0}, b - Vec2{0.5f, 0}}, 2.4f, k.Ink(), ord + 0.012f);
    };
    // The arc's ends sit 1.5 below the eye's centre and the control point decides which way it
    // bows. For the near eye (s 1.05, so r.y 7.875) `up` puts the control point at -3.54 - 2 =
    // -5.54, well above the ends, which gives a smiling arch.
    auto closedArc = [&](bool up) {
        float w = r.x + 0.5f;
        Vec2 mid = e + Vec2{0, up ? -r.y * 0.45f : r.y * 0.25f};
        k.Line("eyeClosed", bone,
               SampleBezier2(e + Vec2{-w, 1.5f}, mid + Vec2{0, up ? -2.0f : 3.0f}, e + Vec2{w, 1.5f}, 8),
               2.8f, k.Ink(), ord);
    };
    switch (kind) {
        case EyeKind::Shiny:
            shiny(r);
            break;
        case EyeKind::Dot:
            k.Ellipse("eye", bone, e, {3.0f * s, 4.2f * s}, k.Ink(), ord);
            break;
        case EyeKind::Determined:
            shiny(r);
            lid(-r.y * 0.3f, near ? -1.2f : 1.2f);
            break;
        case EyeKind::Sleepy:
            shiny(r);
            lid(0.5f, 0);
            break;
        case EyeKind::Happy:
            closedArc(true);
            break;
        case EyeKind::Fierce:
            shiny({r.x * 0.95f, r.y * 0.8f});
            lid(-r.y * 0.05f, near ? -3.2f : 3.2f);
            break;
        case EyeKind::Wink:
            if (near)
                closedArc(true);
            else
                shiny(r);
            break;
    }
}

void BuildFace(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kFace);
    const FaceSettings& f = *L.face;
    // Eyes and mouth go on bones of their own because the animations scale them: a blink squashes
    // the eye bone to a tenth of its height and a hit flips the mouth bone. What should hold still
    // through that, such as brows, blush, freckles, scar and beard, goes on the head bone.
    int head = k.B(hunter_bones::kHead), eyes = k.B(hunter_bones::kEyes), mouth = k.B(hunter_bones::kMouth);
    // The eye bone sits between the eyes; the far eye (toward -x) is a little smaller.
    BuildEye(k, eyes, {-13, 0}, 0.92f, f.eyes, f.iris, L, false);
    BuildEye(k, eyes, {12, 0}, 1.05f, f.eyes, f.iris, L, true);
    // Brows over the eyes, on the head so a blink leaves them be (head space: eyes at y -33).
    Vec2 farB{-32, -46}, nearB{-7, -47};
    // The brow anchors repeat the eyes' places in head space: the eye bone rests at x -19, so the
    // far eye is at -19 - 13 = -32 and the near one at -19 + 12 = -7. Moving the eye bone or the
    // eyes means moving farB and nearB as well. Numbers other than 1 to 4 draw no brows.
    switch (f.brows) {
        case 1:
            k.Line("brow", head, SampleBezier2(farB + Vec2{-5, 2}, farB + Vec2{0, -2}, farB + Vec2{5, 1}, 6),
                   2.6f, L.brow, order::kBrow);
            k.Line("brow", head,
                   SampleBezier2(nearB + Vec2{-6, 1}, nearB + Vec2{0, -2.5f}, nearB + Vec2{6, 2}, 6), 2.8f,
                   L.brow, order::kBrow);
            break;
        case 2:
            k.Line("brow", head, {farB + Vec2{-6, -3}, farB + Vec2{5, 1.5f}}, 3.6f, L.brow, order::kBrow);
            k.Line("brow", head, {nearB + Vec2{-6, 2}, nearB + Vec2{7, -3}}, 3.8f, L.brow, order::kBrow);
            break;
        case 3:
            k.Line("brow", head,
                   SampleBezier2(farB + Vec2{-5, -1}, farB + Vec2{0, -6}, farB + Vec2{5, -2}, 6), 2.2f,
                   L.brow, order::kBrow);
            k.Line("brow", head,
                   SampleBezier2(nearB + Vec2{-6, -2}, nearB + Vec2{0, -7}, nearB + Vec2{6, -1}, 6), 2.4f,
                   L.brow, order::kBrow);
            break;
        case 4:
            k.Capsule("brow", head, farB + Vec2{-4, 0}, farB + Vec2{4, -1}, 3.2f, 2.6f, L.brow, order::kBrow);
            k.Capsule("brow", head, nearB + Vec2{-5, 0}, nearB + Vec2{5, -1}, 3.4f, 2.8f, L.brow,
                      order::kBrow);
            break;
        default:
            break;
    }
    // Blush lies 0.05 under the eyes' order and the freckles 0.04 under it, so freckles show on
    // top of the blush while both stay beneath the eyes. The far cheek's patch is smaller than the
    // near one, as the far eye is.
    if (f.blush) {
        k.Ellipse("blush", head, {-38, -21}, {5, 3}, k.pal.blush, order::kFace - 0.05f);
        k.Ellipse("blush", head, {2, -21}, {7.5f, 3.8f}, k.pal.blush, order::kFace - 0.05f);
    }
    if (f.freckles) {
        Color fc = L.skin.Shade(-0.4f).WithAlpha(0.75f);
        for (Vec2 c : {Vec2{-40, -23}, Vec2{-36, -20}, Vec2{-41, -18}, Vec2{-1, -23}, Vec2{4, -20},
                       Vec2{-2, -18}, Vec2{8, -23}})
            k.Ellipse("freckle", head, c, {1.2f, 1.2f}, fc, order::kFace - 0.04f);
    }
    if (f.scar) {
        Color sc = L.skin.Shade(-0.38f);
        k.Line("scar", head, {{1, -52}, {9, -27}}, 2.4f, sc, order::kBrow + 0.01f);
        // Two short strokes cross the scar at 30 and 60 percent of its length. With its ends at
        // (1, -52) and (9, -27) that puts them at (3.4, -44.5) and (5.8, -37). They share the
        // scar's order, just above the brows.
        for (float t : {0.3f, 0.6f}) {
            Vec2 c = Vec2::Lerp({1, -52}, {9, -27}, t);
            k.Line("scar", head, {c + Vec2{-3, 1}, c + Vec2{3, -1}}, 1.8f, sc, order::kBrow + 0.01f);
        }
    }
    // Beard shapes follow the jaw (the lower arc of the skull) and leave the mouth on top.
    // The top edge runs from the sideburn down under the mouth, so the face stays open.
    auto jaw = [&](float innerLift) {
        // The arc runs along the bottom of the skull from the back (24 degrees) under the chin to
        // the front (164), and the inner points lead back the other way, so the two join into one
        // closed band. `innerLift` raises the inner edge: stubble passes -2, which lowers that
        // edge by 2 and makes the band thinner.
        std::vector<Vec2> pts = Arc(kHeadC, kHeadR * 1.03f, 24, 164, 18);
        std::vector<Vec2> inner = {{-44, -16 - innerLift}, {-32, -8 - innerLift}, {-18, -5 - innerLift},
                                   {-6, -8 - innerLift},   {6, -16 - innerLift},  {14, -28 - innerLift}};
        Append(pts, inner);
        return pts;
    };
    switch (f.beard) {
        case BeardKind::Stubble: {
            k.Poly("stubble", head, jaw(-2), L.hair.WithAlpha(0.28f), order::kBeard);
            break;
        }
        case BeardKind::Full: {
            Part& b = k.Poly("beard", head, ClosedSpline(jaw(0), 2), L.hair, order::kBeard, k.detail);
            k.Lit(b, L.hair, {-30, -20}, {10, 8}, 0.2f, -0.2f);
            k.Line("beardCurl", head, SampleBezier2({-30, 0}, {-24, 5}, {-17, 2}, 5), 2, L.hair.Shade(-0.35f),
                   order::kBeard + 0.01f);
            k.Line("beardCurl", head, SampleBezier2({-10, 1}, {-4, 5}, {2, -1}, 5), 2, L.hair.Shade(-0.35f),
                   order::kBeard + 0.01f);
            // The two halves mirror each other about x -18, the mouth bone's place in head space:
            // their centres fall at -23.5 and -12.5 and they tilt 18 degrees in opposite
            // directions. Their order is above the mouth, so the moustache hangs over whichever
            // mouth is drawn.
            for (float sx : {-1.0f, 1.0f}) {
                Vec2 c{-18 + sx * 5.5f, -19};
                Part& m =
                    k.Ellipse("moustache", head, c, {6, 3}, L.hair, order::kMouth + 0.02f, k.fine, sx * 18);
                k.Lit(m, L.hair, c - Vec2{0, 3}, c + Vec2{0, 3}, 0.2f, -0.2f);
            }
            break;
        }
        case BeardKind::Moustache: {
            for (float sx : {-1.0f, 1.0f}) {
                Vec2 c{-18 + sx * 5.5f, -19};
                Part& m = k.Ellipse("moustache", head, c, {6.5f, 3.2f}, L.hair, order::kMouth + 0.02f, k.fine,
                                    sx * 18);
                k.Lit(m, L.hair, c - Vec2{0, 3}, c + Vec2{0, 3}, 0.2f, -0.2f);
            }
            break;
        }
        case BeardKind::Goatee: {
            Part& g =
                k.Poly("goatee", head, ClosedSpline({{-24, -8}, {-12, -8}, {-14, 2}, {-19, 6}, {-23, 1}}, 3),
                       L.hair, order::kBeard, k.fine);
            k.Lit(g, L.hair, {-22, -8}, {-16, 6}, 0.2f, -0.2f);
            break;
        }
        case BeardKind::None:
            break;
    }
    // The mouth shapes use the mouth bone's space, with the origin between the lips, and not the
    // head coordinates the beard uses. That is why their numbers are small and why a beard and a
    // mouth cannot share points.
    float mo = order::kMouth;
    switch (f.mouth) {
        case MouthKind::Smile:
            k.Line("mouth", mouth, SampleBezier2({-6, -1}, {0, 5}, {6, -2}, 8), 2.8f, k.Ink(), mo);
            break;
        case MouthKind::Grin: {
            std::vector<Vec2> pts = SampleBezier2({-7, -2}, {0, -3}, {7, -3}, 4);
            Append(pts, SampleBezier2({7, -3}, {1, 11}, {-7, -2}, 8), true);
            // The lower curve ends at (-7, -2), where the upper one began. The polygon closes by
            // itself, so the repeated corner is dropped; the Teeth mouth does the same.
            pts.pop_back();
            k.Poly("mouth", mouth, pts, k.pal.mouthDark, mo, k.fine);
            k.Ellipse("tongue", mouth, {0.5f, 3.2f}, {3.4f, 1.9f}, k.pal.tongue, mo + 0.01f);
            break;
        }
        case MouthKind::Flat:
            k.Line("mouth", mouth, {{-5, 0}, {5, 0.6f}}, 2.8f, k.Ink(), mo);
            break;
        case MouthKind::Smirk:
            k.Line("mouth", mouth, SampleBezier2({-5, 0.5f}, {2, 1.5f}, {6, -3}, 8), 2.8f, k.Ink(), mo);
            break;
        case MouthKind::Oh:
            k.Ellipse("mouth", mouth, {0, 1}, {3, 3.8f}, k.pal.mouthDark, mo, k.fine);
            break;
        case MouthKind::Teeth: {
            std::vector<Vec2> pts = {{-7, -2.5f}, {7, -3}};
            Append(pts, SampleBezier2({7, -3}, {1, 9}, {-7, -2.5f}, 8), true);
            pts.pop_back();
            k.Poly("mouth", mouth, pts, k.White(), mo, k.fine);
            k.Line("teeth", mouth, {{-6, 0.5f}, {6, 0}}, 1.4f, k.pal.teeth, mo + 0.01f);
            break;
        }
        case MouthKind::Frown:
            k.Line("mouth", mouth, SampleBezier2({-5, 2}, {0, -3}, {5, 2}, 8), 2.8f, k.Ink(), mo);
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Hair: the mass over the skull with its own hairline and fringe, plus what hangs off it.

// A cap of hair over the skull from the front edge (at `frontDeg`) over the top to the back of
// the head (at `backDeg`, past 360), coming back along the hairline through `hairline` (from the
// back of the head toward the forehead).
std::vector<Vec2> HairCap(float volume, float frontDeg, float backDeg, const std::vector<Vec2>& hairline) {
    // The end angle goes past 360 so that the sweep passes over the crown and not back across the
    // face. A volume of 1.07 from 196 to 392 degrees starts at about (-50, -50) over the forehead
    // and ends at about (37, -15) behind the ear. The hairline has to begin near that second
    // point, or the outline crosses itself.
    std::vector<Vec2> pts = Arc(kHeadC, kHeadR * volume, frontDeg, backDeg, 26);
    Append(pts, hairline);
    return pts;
}

// The usual hairline: down behind the ear, up over the temple, then the fringe to the front.
std::vector<Vec2> Hairline(const std::vector<Vec2>& fringe) {
    // These fixed points pick up where a cap's arc stops, at about (34, -20) behind the ear. The
    // fringe is appended as it stands, so it has to be listed from the temple toward the forehead,
    // with x falling, to lead back to the start of the arc.
    std::vector<Vec2> pts = {HeadPt(28, 0.96f), {20, -20}, {12, -40}};
    Append(pts, fringe);
    return pts;
}

void HairPiece(HunterKit& k, int bone, std::vector<Vec2> pts, Color c, float ord, const char* name = "hair") {
    Part& h = k.Poly(name, bone, std::move(pts), c, ord, k.big - 0.5f);
    // The light's corners are fixed around the skull's centre and not fitted to the points, so
    // pieces drawn on the head bone pick up the same light whatever their size.
    k.Lit(h, c, kHeadC + Vec2{-30, -50}, kHeadC + Vec2{30, 30}, 0.22f, -0.22f);
}

void HairStrands(HunterKit& k, int bone, const std::vector<std::vector<Vec2>>& strands, Color c, float ord) {
    // Strands sit 0.01 above the hair they belong to and HairShine 0.02 above it, so a caller
    // passes the same order to all three and the gloss ends up on top.
    for (auto& s : strands) k.Line("hairStrand", bone, s, 2.2f, c.Shade(-0.3f), ord + 0.01f);
}

void HairShine(HunterKit& k, int bone, float ord) {
    // The gloss follows the skull from 218 to 252 degrees, which is the upper front, the side the
    // other highlights are on too. Its radius of 0.9 to 0.97 keeps it inside the hair caps, which
    // start at the skull's own size or larger.
    k.Line("hairShine", bone, SampleBezier2(HeadPt(218, 0.9f), HeadPt(235, 0.97f), HeadPt(252, 0.97f), 6),
           3.2f, k.White().WithAlpha(0.45f), ord + 0.02f);
}

void BuildHair(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kHair);
    // A helmet number of 0 or less means a bare head, the same test that BuildHelmet makes. The
    // two have to agree, or a hunter would lose the top of the hair without getting a helmet.
    const bool helmet = L.p.helmet > 0;
    const Color c = L.hair;
    const Color cd = c.Shade(-0.18f);
    int head = k.B(hunter_bones::kHead), tail = k.B(hunter_bones::kHairTail);
    const float ord = order::kHair;
    const float back = order::kHairBack;
    // Under a helmet only what hangs below it shows, and a tuft by the ear keeps the colour.
    auto tuft = [&]() {
        k.Poly("hair", head, ClosedSpline({{10, -40}, {26, -38}, {30, -22}, {22, -14}, {14, -26}}, 3), c,
               order::kHair, k.detail);
    };
    auto sideFringe = [&]() {
        return std::vector<Vec2>{{0, -56}, {-12, -52}, {-22, -58}, {-34, -53}, {-44, -50}};
    };
    // Each style handles the helmet itself. Styles with something hanging below the rim (ponytail,
    // long, braids, pigtails, bob, headband) draw that first and then leave; curls put puffs at
    // the back, others draw the tuft, and bald and mohawk heads draw nothing. In a new style, the
    // helmet test belongs before the cap over the skull, which would otherwise poke through the
    // dome.
    switch (L.styling->style) {
        case HairStyle::Bald: {
            if (helmet) break;
            k.Shine(head, kHeadC + Vec2{-14, -30}, {12, 6}, order::kHead + 0.06f, 0.5f, -20);
            k.Poly("hair", head, ClosedSpline({{14, -46}, {30, -44}, {36, -28}, {26, -16}, {16, -30}}, 3), c,
                   ord, k.detail);
            break;
        }
        case HairStyle::Buzz: {
            if (helmet) {
                tuft();
                break;
            }
            std::vector<Vec2> line = Hairline({{-10, -60}, {-30, -62}, {-42, -56}});
            Part& h = k.Poly("hair", head, HairCap(1.02f, 212, 388, line), c, ord, k.detail);
            k.Lit(h, c, kHeadC + Vec2{-30, -50}, kHeadC + Vec2{30, 30}, 0.12f, -0.12f);
            k.Line("hairShine", head, Arc(kHeadC, kHeadR * 0.9f, 226, 262, 8), 3,
                   c.Shade(0.35f).WithAlpha(0.6f), ord + 0.01f);
            break;
        }
        case HairStyle::Ponytail: {
            // The path is in the tail bone's space, so it starts at (0, 0), where the hair is
            // tied. This is the one style that uses that bone, and so the one whose hair swings on
            // its own in the walk, idle and death animations; the other styles move stiffly with
            // the head.
            auto path = OpenSpline({{0, 0}, {14, 14}, {14, 40}, {4, 58}}, 4);
            HairPiece(k, tail, Tube(path, 22, 0), cd, back, "ponytail");
            k.Ellipse("hairTie", tail, {3, 5}, {7, 5}, k.TierOf(L.p.armor).cloth, back + 0.01f, k.fine, 40);
            if (helmet) break;
            HairPiece(k, head, HairCap(1.07f, 196, 392, Hairline(sideFringe())), c, ord);
            HairStrands(k, head, {SampleBezier2({-4, -74}, {-18, -66}, {-24, -58}, 6)}, c, ord);
            HairShine(k, head, ord);
            break;
        }
        case HairStyle::Bun: {
            if (helmet) {
                tuft();
                break;
            }
            HairPiece(k, head, HairCap(1.05f, 198, 392, Hairline({{-4, -60}, {-24, -62}, {-44, -52}})), c,
                      ord);
            Part& bun = k.Ellipse("bun", head, {14, -84}, {16, 14}, c, ord - 0.01f, k.big - 0.5f);
            k.Lit(bun, c, {4, -98}, {26, -70}, 0.25f, -0.2f);
            k.Line("bunSwirl", head, SampleBezier2({6, -86}, {14, -94}, {22, -84}, 6), 2.2f, c.Shade(-0.3f),
                   ord);
            k.Capsule("bunBand", head, {2, -74}, {24, -76}, 3.5f, 3.5f, k.TierOf(L.p.armor).cloth,
                      ord + 0.01f, k.fine);
            HairShine(k, head, ord);
            break;
        }
        case HairStyle::Mohawk: {
            if (helmet) break;
            // Shaved sides in a shadow of the colour, a tall crest down the middle.
            std::vector<Vec2> line = Hairline({{-12, -58}, {-30, -60}, {-42, -54}});
            k.Poly("hairShaved", head, HairCap(1.0f, 212, 388, line), c.Shade(-0.45f).WithAlpha(0.5f),
                   ord - 0.01f);
            std::vector<Vec2> crest;
            const int spikes = 6;
            // The crest's inner edge is collected first, at 0.8 of the skull's radius, which is
            // inside the head's outline. The angles run from 218 to 392 in six steps of 29
            // degrees, giving seven points. The outer edge uses the same step, so its spikes stand
            // over these points.
            for (int i = 0; i <= spikes; ++i) {
                float a = 218 + (392 - 218) * i / static_cast<float>(spikes);
                crest.push_back(HeadPt(a, 0.8f));
            }
            std::vector<Vec2> outer;
            for (int i = 0; i < spikes; ++i) {
                float a0 = 218 + (392 - 218) * i / static_cast<float>(spikes);
                float a1 = 218 + (392 - 218) * (i + 1) / static_cast<float>(spikes);
                // Each spike adds a base point and then a tip. The first spans 218 to 247 degrees,
                // and its tip stands at 232.5 - 6 = 226.5, leaning toward the face. Its height is
                // 1.45 - 0.05 * 2.5 = 1.325 of the skull, while the two middle ones reach 1.425,
                // so the crest is highest halfway.
                outer.push_back(HeadPt(a0, 1.02f));
                outer.push_back(HeadPt((a0 + a1) / 2 - 6, 1.45f - 0.05f * std::fabs(i - 2.5f)));
            }
            outer.push_back(HeadPt(392, 1.02f));
            // The inner edge is walked backward so that the outline returns to its start without
            // crossing. Testing `i-- > 0` lets an unsigned index reach element 0 and stop there.
            for (size_t i = crest.size(); i-- > 0;) outer.push_back(crest[i]);
            HairPiece(k, head, outer, c, ord);
            break;
        }
        case HairStyle::Long: {
            // A curtain behind the head and down the back.
            std::vector<Vec2> curtain = ClosedSpline({{-40, -70},
                                                      {0, -86},
                                                      {40, -66},
                                                      {48, -30},
                                                      {46, 10},
                                                      {30, 24},
                                                      {10, 14},
                                                      {-6, 0},
                                                      {-30, -30}},
                                                     4);
            // The curtain uses the darker shade and the order behind the head, so it frames the
            // neck and not the face. It is drawn before the helmet test because long hair still
            // shows down the back of a helmet.
            HairPiece(k, head, curtain, cd, back, "hairBack");
            if (helmet) break;
            HairPiece(k, head,
                      HairCap(1.08f, 194, 394, Hairline({{0, -58}, {-16, -62}, {-30, -56}, {-46, -46}})), c,
                      ord);
            HairStrands(k, head, {SampleBezier2({20, -68}, {34, -50}, {30, -24}, 6)}, c, ord);
            HairShine(k, head, ord);
            break;
        }
        case HairStyle::Curly:
        case HairStyle::Afro: {
            bool afro = L.styling->style == HairStyle::Afro;
            float s = afro ? 1.3f : 1.06f;
            std::vector<Vec2> bumps;
            int n = afro ? 11 : 10;
            float from = afro ? 186 : 200, to = afro ? 398 : 392;
            if (helmet) {
                // Puffs below the rim at the back.
                for (Vec2 at : {Vec2{26, -30}, Vec2{34, -18}, Vec2{20, -16}}) {
                    Part& b = k.Ellipse("curl", head, at, {11, 10}, c, ord, k.detail);
                    k.Lit(b, c, at - Vec2{6, 8}, at + Vec2{6, 8}, 0.22f, -0.2f);
                }
                break;
            }
            // The loop includes both ends, so curly hair gets 11 curls and an afro 12, about 19
            // degrees apart. An afro's curls stand further out (about 1.2 by 1.33 of the skull
            // against 1.0) and are raised by 12, which makes the hair taller than it is wide.
            for (int i = 0; i <= n; ++i) {
                float a = from + (to - from) * i / static_cast<float>(n);
                Vec2 at = HeadPt(a, s * (afro ? 0.92f : 0.95f), s * (afro ? 1.02f : 0.95f));
                if (afro) at.y -= 12;
                float r = afro ? 20.0f : 13.0f;
                Part& b = k.Ellipse("curl", head, at, {r, r * 0.92f}, c, ord - 0.005f, k.detail);
                k.Lit(b, c, at - Vec2{r, r}, at + Vec2{r, r}, 0.22f, -0.2f);
            }
            // A solid heart under the curls so no skin shows between them.
            std::vector<Vec2> core =
                HairCap(afro ? 1.22f : 1.0f, from, to, Hairline({{-6, -60}, {-26, -60}, {-44, -50}}));
            if (afro)
                for (auto& q : core)
                    if (q.y < -50) q.y -= 10;
            // The core goes 0.005 under the curls and has no outline, so its edge does not show
            // between them. For an afro its points above y -50 were raised by 10, following the
            // lift the curls got.
            k.Poly("hair", head, core, c, ord - 0.01f);
            break;
        }
        case HairStyle::Spiky: {
            if (helmet) {
                tuft();
                break;
            }
            std::vector<Vec2> outer;
            const int spikes = 7;
            for (int i = 0; i < spikes; ++i) {
                // Seven spikes share 200 degrees, about 28.6 each. The first runs from 196 to
                // 224.6, and its tip stands 8 degrees past the middle, at about 218.3, so the
                // points lean toward the back of the head. The mohawk subtracts from its middle
                // angle and leans the other way.
                float a0 = 196 + (396 - 196) * i / static_cast<float>(spikes);
                float a1 = 196 + (396 - 196) * (i + 1) / static_cast<float>(spikes);
                outer.push_back(HeadPt(a0, 1.02f));
                outer.push_back(HeadPt((a0 + a1) / 2 + 8, 1.38f));
            }
            outer.push_back(HeadPt(396, 1.0f));
            Append(outer, Hairline({{-2, -54}, {-10, -48}, {-16, -58}, {-26, -50}, {-32, -58}, {-44, -48}}));
            HairPiece(k, head, outer, c, ord);
            HairShine(k, head, ord);
            break;
        }
        case HairStyle::Braids: {
            for (int side = 0; side < 2; ++side) {
                Vec2 root = side == 0 ? Vec2{24, -26} : Vec2{-38, -36};
                // Here side 0 is the near braid, drawn in front of the hair, and side 1 the far
                // one, drawn behind the head. The four beads hang 9, 19, 29 and 39 below the root
                // and get narrower, with the tie at 46 closing the end.
                float ob = side == 0 ? ord + 0.03f : back;
                for (int i = 0; i < 4; ++i) {
                    Vec2 at = root + Vec2{side == 0 ? 2.0f : 4.0f, 9.0f + i * 10.0f};
                    k.Ellipse("braid", head, at, {7 - i * 0.6f, 6.5f}, i % 2 ? cd : c, ob, k.detail);
                }
                k.Ellipse("hairTie", head, root + Vec2{side == 0 ? 2.0f : 4.0f, 46}, {4, 3},
                          k.TierOf(L.p.armor).cloth, ob + 0.01f, k.fine);
            }
            if (helmet) break;
            std::vector<Vec2> line = Hairline({{-4, -60}, {-20, -56}, {-36, -58}, {-46, -48}});
            HairPiece(k, head, HairCap(1.06f, 196, 392, line), c, ord);
            k.Line("hairPart", head, SampleBezier2(HeadPt(262, 1.04f), HeadPt(250, 0.85f), {-18, -58}, 6),
                   2.2f, c.Shade(-0.35f), ord + 0.01f);
            break;
        }
        case HairStyle::SidePart: {
            if (helmet) {
                tuft();
                break;
            }
            std::vector<Vec2> line = Hairline({{4, -56}, {-8, -62}, {-26, -56}, {-40, -44}, {-47, -38}});
            HairPiece(k, head, HairCap(1.08f, 192, 390, line), c, ord);
            k.Line("hairPart", head, SampleBezier2(HeadPt(286, 1.06f), HeadPt(280, 0.9f), {2, -60}, 6), 2.4f,
                   c.Shade(-0.35f), ord + 0.01f);
            HairStrands(k, head, {SampleBezier2({-2, -72}, {-24, -68}, {-38, -50}, 6)}, c, ord);
            HairShine(k, head, ord);
            break;
        }
        case HairStyle::Hood: {
            if (helmet) {
                tuft();
                break;
            }
            // A cloth hood over the head and down to the shoulders, the face looking out.
            Color hood = Mix(k.TierOf(L.p.armor).cloth, k.pal.hood, 0.45f);
            // Over the top and down the back to the shoulders, then back up around the face's
            // opening (bottom, back, top, front).
            const Vec2 oc{-20, -30}, orad{29, 31};
            // One outline makes both the cloth and the gap for the face. The outer arc goes over
            // the head to the nape, and the opening is then traced the opposite way, from 80 down
            // to -158 degrees. That angle is the same as 202, next to the outer arc's start at
            // 200, so the shape closes at the front edge.
            std::vector<Vec2> outer = Arc(kHeadC, kHeadR * 1.15f, 200, 400, 22);
            Append(outer, {{42, 4}, {16, 10}});
            std::vector<Vec2> opening = Arc(oc, orad, 80, -158, 22);
            Append(outer, opening);
            // The hood takes a place just under the helmet's order and so covers the ear and the
            // other hair layers. Inside it the sequence is cloth at -0.5, lock of hair at -0.46
            // and hem at -0.45, so the lock lies over the cloth while the hem still crosses it.
            Part& h = k.Poly("hood", head, outer, hood, order::kHelmet - 0.5f, k.big - 0.5f);
            k.Lit(h, hood, kHeadC + Vec2{-30, -50}, kHeadC + Vec2{40, 40}, 0.2f, -0.25f);
            // The hem of the opening, and a lock of hair under it.
            k.Line("hoodRim", head, Arc(oc, orad * 0.97f, 80, -158, 22), 4, hood.Shade(-0.3f),
                   order::kHelmet - 0.45f);
            HairPiece(k, head, ClosedSpline({{-44, -50}, {-30, -60}, {-8, -60}, {-16, -52}, {-34, -46}}, 3),
                      c, order::kHelmet - 0.46f);
            break;
        }
        case HairStyle::Bowl: {
            if (helmet) {
                tuft();
                break;
            }
            std::vector<Vec2> line = {HeadPt(30, 0.98f), {26, -36}, {14, -48}};
            // A flattened half circle, 30 wide and 4 deep, makes the straight fringe. It runs from
            // (12, -50) through (-18, -46) to (-48, -50), sagging 4 in the middle, in the back to
            // front order that HairCap's outline needs.
            Append(line, Arc({-18, -50}, {30, 4}, 0, 180, 8), true);
            Append(line, {{-50, -46}});
            HairPiece(k, head, HairCap(1.1f, 190, 390, line), c, ord);
            for (int i = 0; i < 4; ++i)
                k.Line("hairStrand", head, {{-40.0f + i * 12, -64}, {-41.0f + i * 12, -50}}, 2,
                       c.Shade(-0.25f), ord + 0.01f);
            HairShine(k, head, ord);
            break;
        }
        case HairStyle::Messy: {
            if (helmet) {
                tuft();
                break;
            }
            std::vector<Vec2> outer;
            // The tuft heights come from a fixed table and not from chance, so the same hunter
            // looks the same each time the skin is built. The table has one entry per pass of the
            // loop below; change the count of 9 in both, and in the divisors of a0 and a1.
            const float tufts[] = {1.2f, 1.1f, 1.32f, 1.12f, 1.28f, 1.1f, 1.3f, 1.08f, 1.22f};
            for (int i = 0; i < 9; ++i) {
                float a0 = 194 + (400 - 194) * i / 9.0f, a1 = 194 + (400 - 194) * (i + 1) / 9.0f;
                outer.push_back(HeadPt(a0, 1.04f));
                outer.push_back(HeadPt((a0 + a1) / 2 + (i % 2 ? 6.0f : -4.0f), tufts[i]));
            }
            outer.push_back(HeadPt(400, 1.0f));
            Append(outer, Hairline({{2, -52}, {-8, -60}, {-18, -50}, {-28, -60}, {-40, -50}, {-48, -44}}));
            HairPiece(k, head, ClosedSpline(outer, 2), c, ord);
            HairStrands(k, head, {SampleBezier2({8, -70}, {0, -62}, {-6, -66}, 5)}, c, ord);
            break;
        }
        case HairStyle::Pigtails: {
            for (int side = 0; side < 2; ++side) {
                Vec2 root = side == 0 ? Vec2{30, -56} : Vec2{-36, -70};
                // The near pigtail is drawn over the hair in the full colour and the far one
                // behind the head in the darker shade, the same split the braids use. Both come
                // before the helmet test, because they hang clear of the dome.
                float ob = side == 0 ? ord + 0.03f : back;
                auto path = OpenSpline({root, root + Vec2{side == 0 ? 16.0f : -14.0f, 10},
                                        root + Vec2{side == 0 ? 20.0f : -22.0f, 34},
                                        root + Vec2{side == 0 ? 10.0f : -14.0f, 52}},
                                       4);
                HairPiece(k, head, Tube(path, 20, 2), side == 0 ? c : cd, ob, "pigtail");
                k.Ellipse("hairTie", head, root, {5, 5}, k.pal.hairTie, ob + 0.01f, k.fine);
            }
            if (helmet) break;
            HairPiece(k, head,
                      HairCap(1.06f, 196, 392, Hairline({{-4, -60}, {-16, -52}, {-30, -58}, {-44, -50}})), c,
                      ord);
            HairShine(k, head, ord);
            break;
        }
        case HairStyle::SweptBack: {
            if (helmet) {
                tuft();
                break;
            }
            // This outline does not use HairCap. The arc stops at 380 degrees, then steps out to
            // 1.18 of the skull at 392 and back in to 0.98 at 384, which leaves a flick of hair at
            // the nape before the hairline returns over the temple.
            std::vector<Vec2> outer = Arc(kHeadC, kHeadR * 1.06f, 214, 380, 20);
            Append(outer,
                   {HeadPt(392, 1.18f), HeadPt(384, 0.98f), {20, -22}, {12, -42}, {-8, -64}, {-30, -68}});
            HairPiece(k, head, outer, c, ord);
            HairStrands(k, head,
                        {SampleBezier2({-26, -72}, {0, -84}, {30, -66}, 6),
                         SampleBezier2({-16, -66}, {8, -74}, {34, -54}, 6)},
                        c, ord);
            HairShine(k, head, ord);
            break;
        }
        case HairStyle::Bob: {
            // Chin-length all round; the far side frames the face.
            std::vector<Vec2> sides = ClosedSpline(
                {{-40, -66}, {0, -82}, {40, -60}, {46, -24}, {34, -6}, {-2, -14}, {-44, -10}, {-54, -28}}, 4);
            HairPiece(k, head, sides, cd, back, "hairBack");
            if (helmet) break;
            std::vector<Vec2> line = {HeadPt(30, 1.0f), {24, -10},  {12, -24},  {10, -44}, {-6, -56},
                                      {-26, -54},       {-42, -46}, {-52, -20}, {-56, -30}};
            HairPiece(k, head, HairCap(1.1f, 200, 390, line), c, ord);
            HairShine(k, head, ord);
            break;
        }
        case HairStyle::Headband: {
            std::vector<Vec2> curtain = ClosedSpline({{-30, -76},
                                                      {10, -86},
                                                      {44, -62},
                                                      {54, -24},
                                                      {50, 14},
                                                      {40, 30},
                                                      {24, 20},
                                                      {30, 0},
                                                      {16, -10},
                                                      {-10, -40}},
                                                     4);
            HairPiece(k, head, curtain, cd, back, "hairBack");
            k.Line("hairWave", head, OpenSpline({{40, -40}, {46, -20}, {38, 0}, {44, 18}}, 4), 2.4f,
                   c.Shade(-0.35f), back + 0.01f);
            if (helmet) break;
            HairPiece(k, head,
                      HairCap(1.08f, 196, 394, Hairline({{-6, -58}, {-22, -60}, {-36, -54}, {-46, -44}})), c,
                      ord);
            Color band = k.pal.headband;
            k.Line("headband", head, Arc(kHeadC, kHeadR * 1.09f, 206, 372, 16), 7, band.Shade(-0.5f),
                   ord + 0.02f);
            k.Line("headband", head, Arc(kHeadC, kHeadR * 1.09f, 206, 372, 16), 4.5f, band, ord + 0.03f);
            k.Poly("headbandKnot", head, {{40, -46}, {58, -40}, {54, -30}, {44, -40}, {52, -20}, {42, -22}},
                   band, ord + 0.02f, k.fine);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Helmet: a cap over the skull leaving the face open; each tier adds its own pride.

void BuildHelmet(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kHelmet);
    if (L.p.helmet <= 0) return;
    // The profile counts helmets from 1 because 0 means none, while the tiers count from 0: helmet
    // 1 is tier 0 and helmet 7 is tier 6. Larger numbers are held at tier 6. Shields are numbered
    // the same way; armour, shoulders, arms, feet and the other weapons use their number directly.
    const int t = std::clamp(L.p.helmet - 1, 0, 6);
    const Tier& T = k.TierOf(t);
    int head = k.B(hunter_bones::kHead);
    const float ord = order::kHelmet;
    Color base = t == 0 ? T.leather : T.metal;
    // The dome: over the top from the brow at the front to the nape, lower edge above the ear.
    std::vector<Vec2> dome = Arc(kHeadC, {kHeadR.x * 1.1f, kHeadR.y * 1.14f}, 203, 384, 24);
    std::vector<Vec2> rim = {{30, -24}, {16, -34}, {4, -50}, {-20, -56}, {-46, -56}};
    Append(dome, rim);
    Part& d = k.Poly("helmet", head, dome, base, ord, k.big);
    k.Metal(d, T, base, kHeadC + Vec2{-36, -50}, kHeadC + Vec2{30, 20});
    // The brim band along the lower edge.
    std::vector<Vec2> band = {{36, -28}, {16, -36}, {4, -52}, {-20, -58}, {-50, -56}};
    Color bandCol = T.goldTrim ? k.pal.gold : T.trim;
    if (t == 0) bandCol = T.leather.Shade(-0.25f);
    // The wide ink line under the 6 wide band leaves 1.75 of dark edge on each side. The band's
    // points are used again below for the rivets and for the obsidian rune line, so changing them
    // moves those too.
    k.Line("helmetBandRim", head, band, 9.5f, k.Ink(), ord + 0.01f);
    k.Line("helmetBand", head, band, 6, bandCol, ord + 0.02f);
    if (!T.crystal && !T.glowing && t > 0)
        k.Shine(head, kHeadC + Vec2{-22, -34}, {12, 6}, ord + 0.03f, 0.55f, -30);
    switch (t) {
        case 0: {
            // Leather: a stitched seam and an ear flap.
            k.Line("helmetSeam", head, SampleBezier2({-40, -62}, {-8, -100}, {34, -66}, 8), 2,
                   T.leather.Shade(-0.4f), ord + 0.01f);
            Part& flap =
                k.Poly("helmetFlap", head, ClosedSpline({{10, -40}, {30, -38}, {32, -16}, {18, -14}}, 3),
                       T.leather, ord + 0.04f, k.detail);
            k.Lit(flap, T.leather, {10, -40}, {30, -14});
            break;
        }
        case 1: {
            // Bronze: rivets on the band and a knob on top.
            for (int i = 0; i < 4; ++i)
                k.Ellipse("rivet", head, Vec2::Lerp(band[1], band[4], i / 3.0f) + Vec2{0, 0.5f}, {1.7f, 1.7f},
                          T.metal.Shade(0.5f), ord + 0.03f);
            Part& knob =
                k.Ellipse("helmetKnob", head, HeadPt(276, 1.18f), {7, 6}, T.metal, ord - 0.01f, k.detail);
            k.Metal(knob, T, T.metal, HeadPt(276, 1.18f) - Vec2{5, 5}, HeadPt(276, 1.18f) + Vec2{5, 5});
            break;
        }
        case 2: {
            // Iron: a ridge over the crown and a guard over the ear.
            k.Line("helmetRidge", head, Arc(kHeadC, kHeadR * 1.05f, 222, 350, 12), 5, T.trim, ord + 0.02f);
            Part& g = k.Poly("helmetGuard", head,
                             ClosedSpline({{8, -46}, {34, -40}, {36, -14}, {20, -10}, {12, -28}}, 3), T.metal,
                             ord + 0.04f, k.detail);
            k.Metal(g, T, T.metal, {8, -46}, {30, -10});
            break;
        }
        case 3:
        case 4: {
            // Steel: cheek guard and a plume; gilded ones grow small wings instead.
            Part& g = k.Poly("helmetGuard", head,
                             ClosedSpline({{8, -46}, {34, -40}, {36, -12}, {20, -8}, {12, -28}}, 3), T.metal,
                             ord + 0.04f, k.detail);
            k.Metal(g, T, T.metal, {8, -46}, {30, -10});
            if (t == 3) {
                auto path =
                    OpenSpline({HeadPt(262, 1.16f), HeadPt(290, 1.4f), HeadPt(330, 1.42f), {54, -46}}, 4);
                Part& plume =
                    k.Poly("plume", head, Tube(path, 16, 4), T.cloth.Shade(0.1f), ord - 0.02f, k.detail);
                k.Lit(plume, k.pal.plume, HeadPt(280, 1.4f), {50, -40}, 0.25f, -0.25f);
            } else {
                k.Line("helmetRidge", head, Arc(kHeadC, kHeadR * 1.06f, 222, 350, 12), 5, k.pal.gold,
                       ord + 0.02f);
                // Each feather starts 4 further back and 2 higher than the one before, turns 16
                // degrees further up and is 3 shorter. The first goes from (16, -62) to about (36,
                // -79). The order falls by 0.001 each time, so the longest feather overlaps the
                // others.
                for (int w = 0; w < 3; ++w) {
                    Vec2 at{16.0f + w * 4, -62.0f - w * 2};
                    Vec2 tip = at + Polar(-40.0f - w * 16, 26.0f - w * 3);
                    Part& f = k.Poly(
                        "helmetWing", head,
                        Tube(SampleBezier2(at, Vec2::Lerp(at, tip, 0.5f) + Vec2{-2, -4}, tip, 5), 9, 2),
                        k.White(), ord + 0.05f - w * 0.001f, k.fine);
                    k.Lit(f, k.pal.feather, tip, at, 0.2f, -0.15f);
                }
                k.Ellipse("helmetGem", head, {-22, -58}, {4, 4}, k.pal.gem, ord + 0.03f, k.fine);
            }
            break;
        }
        case 5: {
            // Crystal: facets and a crown of shards.
            k.Poly("facet", head, {HeadPt(230, 1.1f), HeadPt(262, 1.14f), {-6, -62}, {-28, -58}},
                   k.White().WithAlpha(0.45f), ord + 0.01f);
            k.Poly("facet", head, {HeadPt(300, 1.14f), HeadPt(340, 1.1f), {26, -38}, {6, -52}},
                   T.trim.WithAlpha(0.35f), ord + 0.01f);
            // The shards stand at 240, 272 and 304 degrees, and the middle one reaches 1.62 of the
            // skull against 1.5 for its neighbours. Their feet at 1.08 are inside the dome and
            // their order is below it, so the dome hides where they begin.
            for (int i = 0; i < 3; ++i) {
                float a = 240 + i * 32.0f;
                Vec2 b0 = HeadPt(a - 9, 1.08f), b1 = HeadPt(a + 9, 1.08f),
                     tip = HeadPt(a, 1.5f + (i == 1 ? 0.12f : 0));
                Part& s = k.Poly("crystalShard", head, {b0, tip, b1}, T.metal, ord - 0.01f, k.detail);
                k.Metal(s, T, T.metal, tip, (b0 + b1) * 0.5f);
            }
            k.Glow("crystalGlow", head, HeadPt(272, 1.35f), {30, 22}, T.glow.WithAlpha(0.45f), ord - 0.02f);
            break;
        }
        case 6: {
            // Obsidian: horns and a glowing rune.
            for (int side = 0; side < 2; ++side) {
                Vec2 root = side == 0 ? HeadPt(238, 1.02f) : HeadPt(312, 1.02f);
                Vec2 tip = root + (side == 0 ? Vec2{-22, -30} : Vec2{20, -32});
                Vec2 ctl = root + (side == 0 ? Vec2{-24, -4} : Vec2{24, -6});
                Part& h = k.Poly("horn", head, Tube(SampleBezier2(root, ctl, tip, 8), 14, 0), k.pal.horn,
                                 side == 0 ? ord + 0.05f : ord - 0.02f, k.detail);
                k.Lit(h, k.pal.horn, tip, root, 0.2f, -0.3f);
            }
            // The line and the mark take the tier's glow colour and have their tintable flag
            // cleared, as the armour's glowing seams and the boot cuffs do. The flag is set on the
            // returned part, in the same statement, before another part can be added.
            k.Line("rune", head, band, 2.4f, T.glow, ord + 0.03f).tintable = false;
            k.Glow("runeGlow", head, {-10, -56}, {34, 10}, T.glow.WithAlpha(0.5f), ord + 0.025f);
            k.Poly("runeMark", head, {{-8, -76}, {-2, -68}, {-8, -60}, {-14, -68}}, T.glow, ord + 0.03f)
                .tintable = false;
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Armour: chest, belt, skirt, sleeves and trousers. Warriors wear plate, casters robes,
// duelists and archers leather coats.

void BuildArmor(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kArmor);
    const int t = std::clamp(L.p.armor, 0, 6);
    const Tier& T = k.TierOf(t);
    int torso = k.B(hunter_bones::kTorso), hip = k.B(hunter_bones::kHip);
    // The job decides the cut and the tier the material. Elementalists wear robes at any tier,
    // duelists and archers leather, and a warrior wears plate from tier 1 up; a tier 0 warrior
    // falls through to the leather vest in the last branch below.
    const bool robe = L.job == Jobs::Elementalist;
    const bool light = L.job == Jobs::Duelist || L.job == Jobs::Archer;
    const bool plate = !robe && !light && t > 0;
    // Trousers (under everything).
    Color trousers = robe ? T.cloth.Shade(-0.35f) : (t == 0 ? k.pal.trousers : T.cloth.Shade(-0.45f));
    // Side 0 is the far limb: it uses the far bone and the far order, and its colour is darkened
    // so that the two legs read apart. The loops for sleeves, shoulders, arms and boots number the
    // sides the same way.
    for (int side = 0; side < 2; ++side) {
        int leg = k.B(side == 0 ? hunter_bones::kLegFar : hunter_bones::kLegNear);
        float ord = side == 0 ? order::kFarLeg : order::kNearLeg;
        Color c = side == 0 ? trousers.Shade(-0.2f) : trousers;
        Part& p = k.Capsule("trousers", leg, {0, 0}, {0, 20}, 8.5f, 7.5f, c, ord, k.detail);
        k.Lit(p, c, {-8, 0}, {8, 20});
    }
    // Sleeves on the upper arms.
    Color sleeve = robe ? T.cloth : (light ? Mix(T.leather, T.cloth, 0.3f) : T.cloth.Shade(-0.1f));
    for (int side = 0; side < 2; ++side) {
        int arm = k.B(side == 0 ? hunter_bones::kArmFar : hunter_bones::kArmNear);
        float ord = side == 0 ? order::kFarSleeve : order::kNearSleeve;
        Color c = side == 0 ? sleeve.Shade(-0.18f) : sleeve;
        Part& p = k.Capsule("sleeve", arm, {0, 0}, {0, 16}, 8.5f, 7.5f, c, ord, k.detail);
        k.Lit(p, c, {-8, 0}, {8, 16});
    }
    // The chest: a rounded trapezoid from the hips to the shoulders.
    std::vector<Vec2> chest = ClosedSpline(
        {{-19, 2}, {-22, -16}, {-17, -40}, {-4, -47}, {12, -45}, {19, -30}, {21, -10}, {18, 3}}, 4);
    Color body = robe ? T.cloth : (plate ? T.metal : (light ? T.leather : T.leather));
    Part& c = k.Poly("chest", torso, chest, body, order::kTorso, k.big);
    if (plate)
        k.Metal(c, T, body, {-20, -46}, {20, 2});
    else
        k.Lit(c, body, {-20, -46}, {20, 2}, 0.22f, -0.25f);
    if (plate) {
        // Crystal is tested before glowing, in the same order that Metal picks its shade, so the
        // surface and its decoration come from the same choice.
        if (T.crystal) {
            k.Poly("facet", torso, {{-18, -30}, {-4, -44}, {-2, -20}, {-16, -8}}, k.White().WithAlpha(0.5f),
                   order::kTorsoDetail);
            k.Poly("facet", torso, {{2, -20}, {12, -40}, {18, -22}, {12, -4}}, T.trim.WithAlpha(0.35f),
                   order::kTorsoDetail);
        } else if (T.glowing) {
            for (auto seam : {std::vector<Vec2>{{-14, -38}, {-6, -26}, {-12, -10}},
                              std::vector<Vec2>{{4, -42}, {8, -28}, {2, -12}, {10, -2}}}) {
                k.Line("seamGlow", torso, seam, 7, T.glow.WithAlpha(0.35f), order::kTorsoDetail).tintable =
                    false;
                k.Line("seam", torso, seam, 2.4f, T.glow, order::kTorsoDetail + 0.01f).tintable = false;
            }
        } else {
            // A ridge down the breastplate and a shine.
            k.Line("plateRidge", torso, SampleBezier2({-8, -44}, {-14, -24}, {-8, -4}, 6), 2.4f, T.trim,
                   order::kTorsoDetail);
            k.Shine(torso, {-12, -32}, {5, 9}, order::kTorsoDetail, 0.5f, 15);
            if (t == 2)
                // Iron: mail peeks out at the hem.
                for (int i = 0; i < 5; ++i)
                    k.Ellipse("mail", torso, {-14.0f + i * 7, -3}, {3.5f, 3}, T.trim.Shade(0.2f),
                              order::kTorsoDetail, 1.5f);
        }
        if (T.goldTrim) {
            k.Line("trim", torso, {{-17, -40}, {-4, -47}, {12, -45}}, 3.5f, k.pal.gold,
                   order::kTorsoDetail + 0.02f);
            Part& e = k.Ellipse("emblem", torso, {-6, -24}, {7, 7}, k.pal.gold, order::kTorsoDetail + 0.02f,
                                k.fine);
            k.Lit(e, k.pal.gold, {-10, -30}, {-2, -18}, 0.35f, -0.25f);
            k.Ellipse("emblemGem", torso, {-6, -24}, {3, 3}, k.pal.gem, order::kTorsoDetail + 0.03f);
        }
    } else if (robe) {
        // Robe: a trimmed opening down the front and a collar.
        Color trim = T.goldTrim ? k.pal.gold : (t == 0 ? T.cloth.Shade(0.35f) : T.trim);
        k.Line("robeTrim", torso, {{-8, -46}, {-12, -24}, {-10, 2}}, 4, trim, order::kTorsoDetail);
        k.Poly("collar", torso, ClosedSpline({{-16, -42}, {-4, -50}, {14, -46}, {6, -40}, {-6, -38}}, 3),
               trim, order::kTorsoDetail + 0.01f, k.fine);
        // The two highest robe tiers carry runes: tier 5 takes its colour from the palette and
        // tier 6 from its own glow. Each rune is a small diamond, 4 up and down and 3 to the sides
        // of its centre.
        if (t >= 5) {
            Color rune = t == 5 ? k.pal.rune : T.glow;
            for (Vec2 at : {Vec2{4, -30}, Vec2{8, -16}}) {
                k.Poly("robeRune", torso,
                       {at + Vec2{0, -4}, at + Vec2{3, 0}, at + Vec2{0, 4}, at + Vec2{-3, 0}}, rune,
                       order::kTorsoDetail + 0.02f)
                    .tintable = false;
            }
        }
    } else {
        // Leather: a coat with a sash across it (duelists, archers) or a stitched vest (warriors).
        if (light) {
            k.Poly("sash", torso, {{-20, -38}, {-14, -42}, {20, -6}, {16, 0}}, T.cloth, order::kTorsoDetail,
                   k.fine);
            k.Line("coatEdge", torso, {{-2, -46}, {-6, -24}, {-4, 2}}, 2.4f, T.leather.Shade(-0.35f),
                   order::kTorsoDetail + 0.01f);
        } else {
            k.Line("stitch", torso, {{-6, -44}, {-10, -24}, {-6, -2}}, 2, T.leather.Shade(-0.4f),
                   order::kTorsoDetail);
            for (float y : {-34.0f, -27.0f})
                k.Line("lace", torso, {{-12, y}, {-3, y + 5}}, 1.8f, T.leather.Shade(-0.5f),
                       order::kTorsoDetail + 0.01f);
        }
        if (t >= 1) {
            Color trim = T.goldTrim ? k.pal.gold : (T.glowing ? T.glow : T.trim);
            k.Line("trim", torso, {{-17, -40}, {-4, -47}, {12, -45}}, 3.2f, trim,
                   order::kTorsoDetail + 0.02f);
        }
    }
    // The belt with its buckle.
    Color belt = T.leather.Shade(-0.25f);
    k.Poly("belt", hip, {{-23, -6}, {22, -5}, {22, 2}, {-23, 1}}, belt, order::kBelt, k.detail);
    Color buckle = T.goldTrim || t == 0 ? k.pal.gold : (T.glowing ? T.glow : T.metal.Shade(0.2f));
    k.Poly("buckle", hip, {{-16, -7}, {-7, -7}, {-7, 3}, {-16, 3}}, buckle, order::kBelt + 0.01f, k.fine);
    // Below the belt: a long robe, plate tassets or a leather skirt.
    if (robe) {
        std::vector<Vec2> skirt = ClosedSpline(
            {{-21, 0}, {20, 0}, {24, 14}, {28, 30}, {10, 33}, {-8, 33}, {-28, 30}, {-25, 14}}, 3);
        Part& s = k.Poly("robeSkirt", hip, skirt, T.cloth.Shade(-0.05f), order::kSkirt, k.big);
        k.Lit(s, T.cloth, {-24, 0}, {24, 32}, 0.15f, -0.3f);
        Color trim = T.goldTrim ? k.pal.gold : (t == 0 ? T.cloth.Shade(0.35f) : T.trim);
        k.Line("robeHem", hip, {{-26, 28}, {-8, 30}, {10, 30}, {26, 27}}, 3.5f, trim, order::kSkirt + 0.01f);
        k.Line("robeFold", hip, {{-10, 4}, {-12, 28}}, 2, T.cloth.Shade(-0.35f), order::kSkirt + 0.01f);
    } else {
        // Three panels of 14 cover the hips from x -21 to 21: -21 to -7, -7 to 7 and 7 to 21. Each
        // narrows by 1 on both sides toward the hem, and the middle one dips a little lower. The
        // tiny order step fixes which panel overlaps its neighbour.
        for (int i = 0; i < 3; ++i) {
            float x0 = -21.0f + i * 14, x1 = x0 + 14;
            Color sc = plate ? T.metal : (light ? T.leather.Shade(-0.1f) : T.cloth);
            Part& f =
                k.Poly("tasset", hip, {{x0, 0}, {x1, 0}, {x1 - 1, 11 + (i == 1 ? 1.0f : 0.0f)}, {x0 + 1, 11}},
                       sc, order::kSkirt + i * 0.001f, k.detail);
            if (plate)
                k.Metal(f, T, sc, {x0, 0}, {x1, 11});
            else
                k.Lit(f, sc, {x0, 0}, {x1, 11}, 0.2f, -0.2f);
        }
        if (light)
            // A coat tail flaring behind.
            k.Poly("coatTail", hip, ClosedSpline({{8, -2}, {24, 2}, {32, 20}, {18, 16}}, 3),
                   T.leather.Shade(-0.15f), order::kSkirt - 0.05f, k.detail);
    }
    // Obsidian armour hums with light around the whole figure.
    if (T.glowing)
        k.Glow("aura", k.B(hunter_bones::kFx), {0, -90}, {78, 100}, T.glow.WithAlpha(0.28f), order::kAura);
    // Like the obsidian glow above, this aura sits on the fx bone. That bone hangs from the root
    // and no animation in this rig keys it, so the light stays in place while the hip lunges or
    // the body falls. The armour tier alone decides whether a hunter has an aura.
    if (T.crystal)
        k.Glow("aura", k.B(hunter_bones::kFx), {0, -90}, {70, 92}, T.glow.WithAlpha(0.22f), order::kAura);
}

// ---------------------------------------------------------------------------------------------
// Shoulders, forearms and hands, boots.

void BuildShoulders(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kShoulder);
    const int t = std::clamp(L.p.shoulder, 0, 6);
    const Tier& T = k.TierOf(t);
    const bool small = L.job != Jobs::Warrior;
    // A warrior's shoulder pieces grow with the tier, from 1.0 at tier 0 to 1.3 at tier 6, while
    // the other jobs keep 0.82 at any tier. The points below are multiplied by s, so rim, layer
    // and spikes grow together with the pad.
    float s = small ? 0.82f : 1.0f + 0.05f * t;
    for (int side = 0; side < 2; ++side) {
        int arm = k.B(side == 0 ? hunter_bones::kArmFar : hunter_bones::kArmNear);
        float ord = side == 0 ? order::kFarShoulder : order::kNearShoulder;
        Color base = t == 0 ? T.leather : (small && t < 5 ? T.cloth.Shade(0.05f) : T.metal);
        if (side == 0) base = base.Shade(-0.15f);
        std::vector<Vec2> pad = ClosedSpline({{-13 * s, 6 * s},
                                              {-12 * s, -6 * s},
                                              {0, -11 * s},
                                              {12 * s, -6 * s},
                                              {13 * s, 6 * s},
                                              {0, 9 * s}},
                                             3);
        Part& p = k.Poly("pauldron", arm, pad, base, ord, k.detail);
        // This is the same condition that chose leather or cloth for `base` above: soft pads get
        // the ordinary shading and the rest get the metal one. Change both together, or cloth will
        // shine like steel.
        if (t == 0 || (small && t < 5))
            k.Lit(p, base, {-10 * s, -10 * s}, {10 * s, 8 * s}, 0.22f, -0.25f);
        else
            k.Metal(p, T, base, {-10 * s, -10 * s}, {10 * s, 8 * s});
        Color rim = T.goldTrim ? k.pal.gold : (T.glowing ? T.glow : T.trim);
        if (t >= 1) {
            Part& r =
                k.Line("pauldronRim", arm, SampleBezier2({-12 * s, 5 * s}, {0, 12 * s}, {12 * s, 5 * s}, 6),
                       3, rim, ord + 0.01f);
            if (T.glowing) r.tintable = false;
        }
        if (t >= 3 && !small) {
            // Layered plates on the better ones.
            Part& l = k.Poly("pauldronLayer", arm,
                             ClosedSpline({{-11 * s, 12 * s}, {0, 8 * s}, {11 * s, 12 * s}, {0, 17 * s}}, 3),
                             base, ord - 0.005f, k.fine);
            k.Metal(l, T, base, {-10 * s, 8 * s}, {10 * s, 17 * s});
        }
        if (t >= 5 && !small) {
            // Three spikes stand on the pad, with their order just below it so that it covers
            // their feet. At tier 5 (s 1.25) the tips are at x -11.25, 0 and 11.25, the outer two
            // at y -25 and the middle one at -29.
            for (int i = -1; i <= 1; ++i) {
                Vec2 b0{i * 7.0f * s - 3, -8 * s}, b1{i * 7.0f * s + 3, -8 * s};
                Vec2 tip{i * 9.0f * s, -20 * s - (i == 0 ? 4.0f : 0.0f)};
                Part& sp = k.Poly("pauldronSpike", arm, {b0, tip, b1},
                                  T.crystal ? T.metal : T.trim.Shade(-0.6f), ord - 0.01f, k.fine);
                if (T.crystal) k.Metal(sp, T, T.metal, tip, b0);
            }
        }
        if (t >= 1 && t <= 4 && side == 1)
            k.Shine(arm, {-5 * s, -4 * s}, {4 * s, 2.5f * s}, ord + 0.02f, 0.5f, -20);
    }
}

void BuildArms(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kArm);
    const int t = std::clamp(L.p.arm, 0, 6);
    const Tier& T = k.TierOf(t);
    const bool robe = L.job == Jobs::Elementalist;
    // Gauntlets start at tier 2 and are not worn with a robe. Below that the hand is bare skin,
    // darker on the far side, even though a tier 1 forearm is already metal.
    const bool gauntlet = !robe && t >= 2;
    for (int side = 0; side < 2; ++side) {
        bool far = side == 0;
        int fore = k.B(far ? hunter_bones::kForearmFar : hunter_bones::kForearmNear);
        int hand = k.B(far ? hunter_bones::kHandFar : hunter_bones::kHandNear);
        float ordArm = far ? order::kFarArm : order::kNearArm;
        float ordHand = far ? order::kFarHand : order::kNearHand;
        // With a robe the forearm takes its cloth from the armour's tier and not from the arm
        // piece, so it matches the sleeve above it. The arm piece then shows mainly in the cuff,
        // which turns gold when its tier has gold trim.
        Color bracer = robe ? k.TierOf(L.p.armor).cloth : (t == 0 ? T.leather : T.metal);
        if (far) bracer = bracer.Shade(-0.15f);
        Part& f = k.Capsule("forearm", fore, {0, 0}, {0, 13}, 7.5f, 7, bracer, ordArm, k.detail);
        if (robe || t == 0)
            k.Lit(f, bracer, {-7, 0}, {7, 13}, 0.2f, -0.25f);
        else
            k.Metal(f, T, bracer, {-7, 0}, {7, 13});
        // The cuff.
        Color cuff = robe ? (T.goldTrim ? k.pal.gold : k.TierOf(L.p.armor).trim)
                          : (T.goldTrim ? k.pal.gold : (t == 0 ? T.leather.Shade(-0.3f) : T.trim));
        Part& cf = k.Capsule("cuff", fore, {-7, 12}, {7, 12}, 3, 3, cuff, ordArm + 0.01f, k.fine);
        if (T.glowing && !robe) {
            // The glow replaces the colour the cuff was created with. Robes are left out, so a
            // caster's cuff keeps the trim chosen above even at a glowing tier.
            cf.fill = T.glow;
            cf.tintable = false;
        }
        // The hand: bare, or in a gauntlet.
        Color hc = gauntlet ? (far ? T.metal.Shade(-0.15f) : T.metal) : (far ? L.skinDark : L.skin);
        Part& h = k.Ellipse("hand", hand, {0, 2}, {7.5f, 7.5f}, hc, ordHand, k.detail);
        if (gauntlet)
            k.Metal(h, T, hc, {-6, -4}, {6, 8});
        else
            k.Lit(h, hc, {-6, -4}, {6, 8}, 0.15f, -0.15f);
        if (gauntlet && T.glowing)
            k.Glow("knuckleGlow", hand, {0, 3}, {9, 9}, T.glow.WithAlpha(0.5f), ordHand + 0.01f);
        if (t == 1 && !robe) k.Line("strap", fore, {{-7, 5}, {7, 7}}, 2, T.leather, ordArm + 0.01f);
    }
}

void BuildFeet(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kFeet);
    const int t = std::clamp(L.p.feet, 0, 6);
    const Tier& T = k.TierOf(t);
    for (int side = 0; side < 2; ++side) {
        bool far = side == 0;
        int foot = k.B(far ? hunter_bones::kFootFar : hunter_bones::kFootNear);
        int leg = k.B(far ? hunter_bones::kLegFar : hunter_bones::kLegNear);
        float ord = far ? order::kFarBoot : order::kNearBoot;
        Color base = t == 0 ? T.leather.Shade(-0.15f) : (t == 1 ? T.leather : T.metal);
        if (far) base = base.Shade(-0.2f);
        // The boot points forward (-x); its sole sits on the ground.
        std::vector<Vec2> boot =
            ClosedSpline({{-16, 4}, {-15, -3}, {-7, -7}, {-7, -16}, {7, -16}, {8, -4}, {9, 4}}, 3);
        Part& b = k.Poly("boot", foot, boot, base, ord, k.detail);
        if (t >= 2)
            k.Metal(b, T, base, {-12, -16}, {8, 4});
        else
            k.Lit(b, base, {-12, -16}, {8, 4}, 0.2f, -0.25f);
        // The sole's lower edge is at y 6 in foot space. With a straight leg the foot bone rests
        // at -34 (hip) - 2 (leg) + 30 = -6, so the sole meets the root's y 0, which is the ground.
        // Changing the hip height or the leg length means checking this sum again.
        k.Poly("sole", foot, {{-17, 2}, {10, 2}, {10, 6}, {-16, 6}},
               T.glowing ? T.glow.Shade(-0.3f) : k.Ink().Shade(0.2f), ord + 0.01f);
        Color cuff =
            T.goldTrim ? k.pal.gold : (T.glowing ? T.glow : (t == 0 ? T.leather.Shade(-0.35f) : T.trim));
        Part& c = k.Capsule("bootCuff", foot, {-9, -15}, {9, -15}, 3.2f, 3.2f, cuff, ord + 0.02f, k.fine);
        if (T.glowing) c.tintable = false;
        // Greaves are on the leg bone and not the foot, so they follow the shin when the ankle
        // bends. They lie 0.01 above the trousers of the same side, within that leg's own layer.
        if (t >= 2) {
            // Greaves over the shins.
            Part& g =
                k.Capsule("greave", leg, {0, 10}, {0, 22}, 7.5f, 7, far ? T.metal.Shade(-0.2f) : T.metal,
                          far ? order::kFarLeg + 0.01f : order::kNearLeg + 0.01f, k.fine);
            k.Metal(g, T, T.metal, {-6, 10}, {6, 22});
        }
        if (T.crystal && !far) k.Shine(foot, {-8, -8}, {4, 2.5f}, ord + 0.03f, 0.7f, -20);
    }
}

// ---------------------------------------------------------------------------------------------
// Weapons. Every held piece is drawn in its bone's space with the blade or shaft along -y from
// the grip at the origin; the rig's pose turns it.

// A sword, knife or club of a tier: grip, guard and blade, `len` long from the guard.
void Blade(HunterKit& k, int bone, int t, float len, float w, float ord) {
    const Tier& T = k.TierOf(t);
    // Everything is measured from the guard at y -8: the grip and pommel lie below it and the
    // blade runs up to -8 - len. A warrior with a shield at tier 3 has len 48 + 12 = 60, so the
    // tip is at y -68.
    const float g = -8;  // the guard
    Color grip = t == 0 ? k.pal.grip : T.leather;
    k.Capsule("grip", bone, {0, 9}, {0, g}, 3, 3, grip, ord - 0.02f, k.fine);
    Color pommel = T.goldTrim ? k.pal.gold : (t == 0 ? T.metal.Shade(-0.2f) : T.trim);
    Part& pm = k.Ellipse("pommel", bone, {0, 11}, {4, 4}, pommel, ord - 0.015f, k.fine);
    if (T.glowing) {
        pm.fill = T.glow;
        pm.tintable = false;
    }
    std::vector<Vec2> blade;
    Vec2 tip{0, g - len};
    switch (t) {
        case 0:
            // A wooden practice sword: square and round-tipped.
            blade = {{-w * 0.45f, g}, {w * 0.45f, g}};
            // The centre of the rounded end is 0.45 w below the full length and its radius is 0.45
            // w, so the top of the curve lands exactly on g - len, the same height as the other
            // blades' tips.
            Append(blade, Arc({0, g - len + w * 0.45f}, {w * 0.45f, w * 0.45f}, 0, -180, 6));
            break;
        case 1:
            // Bronze: a leaf blade.
            blade = ClosedSpline({{-w * 0.35f, g},
                                  {-w * 0.62f, g - len * 0.55f},
                                  tip,
                                  {w * 0.62f, g - len * 0.55f},
                                  {w * 0.35f, g}},
                                 3);
            break;
        case 5:
            blade = {{-w * 0.5f, g},
                     {-w * 0.55f, g - len * 0.7f},
                     tip,
                     {w * 0.55f, g - len * 0.7f},
                     {w * 0.5f, g}};
            break;
        // Teeth are cut at 22, 44 and 66 percent of the length. The left edge swings between 0.78
        // w and 0.5 w, the right one between 0.62 w and 0.5 w and 4 units lower, so the two sides
        // do not mirror each other. The points go up the left side, over the tip and down the
        // right.
        case 6: {
            // Obsidian: a jagged edge.
            blade = {{-w * 0.5f, g}};
            for (int i = 1; i <= 3; ++i)
                blade.push_back({i % 2 ? -w * 0.78f : -w * 0.5f, g - len * 0.22f * i});
            blade.push_back(tip);
            for (int i = 3; i >= 1; --i)
                blade.push_back({i % 2 ? w * 0.62f : w * 0.5f, g - len * 0.22f * i + 4});
            blade.push_back({w * 0.5f, g});
            break;
        }
        default:
            blade = {{-w * 0.5f, g},
                     {-w * 0.5f, g - len * 0.84f},
                     tip,
                     {w * 0.5f, g - len * 0.84f},
                     {w * 0.5f, g}};
            break;
    }
    Part& b = k.Poly("blade", bone, blade, T.metal, ord, k.detail);
    k.Metal(b, T, T.metal, {-w, g - len}, {w, g});
    if (t == 0) {
        k.Line("grain", bone, {{-w * 0.1f, g - 4}, {w * 0.05f, g - len * 0.7f}}, 1.6f, T.metal.Shade(-0.3f),
               ord + 0.01f);
    } else if (T.crystal) {
        // The facet covers the right half of the blade and repeats the crystal outline's own
        // measures, 0.55 w at 70 percent of the length and 0.5 w at the guard, so the overlay ends
        // on the blade's edge.
        k.Poly("facet", bone, {{0, g}, {0, g - len * 0.95f}, {w * 0.55f, g - len * 0.7f}, {w * 0.5f, g}},
               T.trim.WithAlpha(0.4f), ord + 0.01f);
        k.Glow("bladeGlow", bone, {0, g - len * 0.5f}, {w * 1.6f, len * 0.6f}, T.glow.WithAlpha(0.45f),
               ord - 0.03f);
    } else if (T.glowing) {
        // The first five points of the jagged outline are the base, the three left teeth and the
        // tip, so the light runs up one edge. An outline used with a glowing tier needs at least
        // five points, listed from the left of the guard.
        std::vector<Vec2> edge(blade.begin(), blade.begin() + 5);
        k.Line("edgeGlow", bone, edge, 3, T.glow, ord + 0.01f).tintable = false;
        k.Glow("bladeGlow", bone, {0, g - len * 0.5f}, {w * 1.8f, len * 0.62f}, T.glow.WithAlpha(0.5f),
               ord - 0.03f);
    } else {
        // The fuller down the middle and a glint along the edge.
        k.Line("fuller", bone, {{0, g - 3}, {0, g - len * 0.72f}}, std::max(1.6f, w * 0.18f),
               T.metal.Shade(-0.28f), ord + 0.01f);
        k.Line("edgeShine", bone, {{-w * 0.3f, g - 3}, {-w * 0.3f, g - len * 0.7f}}, 1.6f,
               k.White().WithAlpha(0.7f), ord + 0.01f);
    }
    // The guard grows with the tier.
    Color guard = T.goldTrim ? k.pal.gold : (t == 0 ? T.metal.Shade(-0.25f) : T.trim);
    // The guard widens with the blade and with the tier. A blade 11.5 wide at tier 3 gives 6.9 + 3
    // + 2.7 = 12.6 to each side of the grip. The end knobs below are placed by the same number.
    float gw = w * 0.6f + 3 + t * 0.9f;
    Part& gd = k.Capsule("guard", bone, {-gw, g}, {gw, g}, 3.2f, 3.2f, guard, ord + 0.02f, k.fine);
    if (T.glowing) {
        gd.fill = T.glow.Shade(-0.35f);
    }
    // The end knobs belong to tiers 3, 4 and 6; tier 5 is left with plain guard ends.
    if (t >= 3 && t != 5) {
        for (float sx : {-1.0f, 1.0f})
            k.Ellipse("guardEnd", bone, {sx * gw, g - 2.5f}, {3, 3}, guard, ord + 0.021f, k.fine);
    }
    if (t == 4) k.Ellipse("guardGem", bone, {0, g}, {3, 3}, k.pal.gem, ord + 0.03f, 1.5f);
}

void BuildMelee(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kMelee);
    if (L.job != Jobs::Warrior && L.job != Jobs::Duelist) return;
    const int t = std::clamp(L.p.melee, 0, 6);
    int bone = k.B(hunter_bones::kWeaponFar);
    // The duelist is picked by job and the two warriors by style, which is why the job test comes
    // first. At tier 4 the blade lengths are 48 for a duelist, 80 for the two-handed sword and 64
    // beside a shield.
    if (L.job == Jobs::Duelist)
        Blade(k, bone, t, 36 + 3.0f * t, 10, order::kFarWeapon);
    else if (L.style == WeaponStyle::WarriorNoShield)
        Blade(k, bone, t, 60 + 5.0f * t, 14 + 0.6f * t, order::kFarWeapon);
    else
        Blade(k, bone, t, 48 + 4.0f * t, 10 + 0.5f * t, order::kFarWeapon);
}

void BuildOffhand(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kOffhand);
    // The dagger, the shield, the bow and the staff all hang on the near weapon bone. Each of
    // their builders tests for a different job before drawing, and that keeps a hunter from
    // holding two of them in one hand.
    if (L.job != Jobs::Duelist) return;
    const int t = std::clamp(L.p.duelistOffhand, 0, 6);
    Blade(k, k.B(hunter_bones::kWeaponNear), t, 25 + 2.0f * t, 8.5f, order::kNearHeld);
}

void BuildShield(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kShield);
    if (L.job != Jobs::Warrior || L.p.shield <= 0) return;
    // Shield numbers are shifted like the helmet's: 0 is no shield, 1 is tier 0, and anything
    // above 7 is held at tier 6.
    const int t = std::clamp(L.p.shield - 1, 0, 6);
    const Tier& T = k.TierOf(t);
    int bone = k.B(hunter_bones::kWeaponNear);
    const float ord = order::kShield;
    Vec2 c{-2, -2};
    const Color face = T.metal;
    std::vector<Vec2> outline;
    switch (t) {
        case 0:
        case 1:
            outline = Arc(c, {22, 24}, 0, 360, 32);
            // A full circle ends on the point it started from. The polygon closes by itself, so
            // the repeated point is taken off.
            outline.pop_back();
            break;
        case 2:
            outline = ClosedSpline(
                {c + Vec2{-21, -22}, c + Vec2{21, -22}, c + Vec2{20, 4}, c + Vec2{0, 28}, c + Vec2{-20, 4}},
                4);
            break;
        case 3:
        case 4:
            outline = ClosedSpline({c + Vec2{-21, -20}, c + Vec2{0, -28}, c + Vec2{21, -20}, c + Vec2{17, 10},
                                    c + Vec2{0, 34}, c + Vec2{-17, 10}},
                                   4);
            break;
        case 5:
            // Six corners 60 degrees apart, starting at -90, put a corner at the top and another
            // at the bottom. The crystal facets further down work out the same corners again from
            // the same radius of 26.
            for (int i = 0; i < 6; ++i) outline.push_back(c + Polar(-90 + 60.0f * i, 26));
            break;
        // Sixteen points 22.5 degrees apart alternate between radius 28 and 20. That makes eight
        // spikes, the first one pointing straight up.
        default: {
            // Obsidian: spiked all round.
            for (int i = 0; i < 16; ++i) outline.push_back(c + Polar(-90 + 22.5f * i, i % 2 ? 20.0f : 28.0f));
            break;
        }
    }
    Part& s = k.Poly("shield", bone, outline, face, ord, k.big);
    k.Metal(s, T, face, c + Vec2{-20, -24}, c + Vec2{20, 28});
    Color rim = T.goldTrim ? k.pal.gold : (t == 0 ? T.metal.Shade(-0.35f) : T.trim);
    switch (t) {
        case 0: {
            for (float x : {-9.0f, 4.0f})
                k.Line("plank", bone, {c + Vec2{x, -22}, c + Vec2{x, 22}}, 2, T.metal.Shade(-0.3f),
                       ord + 0.01f);
            k.Line("shieldRim", bone, Arc(c, {19, 21}, 0, 360, 32), 3.5f, rim, ord + 0.02f, true);
            k.Ellipse("boss", bone, c, {5, 5}, T.metal.Shade(-0.4f), ord + 0.03f, k.fine);
            break;
        }
        case 1: {
            k.Line("shieldRim", bone, Arc(c, {18.5f, 20.5f}, 0, 360, 32), 4, rim, ord + 0.02f, true);
            Part& b = k.Ellipse("boss", bone, c, {7, 7}, T.metal, ord + 0.03f, k.detail);
            k.Metal(b, T, T.metal, c - Vec2{6, 6}, c + Vec2{6, 6});
            for (int i = 0; i < 6; ++i)
                k.Ellipse("rivet", bone, c + Polar(i * 60.0f, 14), {1.6f, 1.6f}, T.metal.Shade(0.5f),
                          ord + 0.03f);
            break;
        }
        case 2: {
            k.Poly("shieldStripe", bone,
                   {c + Vec2{-5, -21}, c + Vec2{5, -21}, c + Vec2{5, 20}, c + Vec2{0, 25}, c + Vec2{-5, 20}},
                   T.cloth, ord + 0.01f);
            k.Shine(bone, c + Vec2{-11, -12}, {4, 7}, ord + 0.02f, 0.5f, 10);
            break;
        }
        case 3:
        case 4: {
            k.Poly("shieldChevron", bone,
                   {c + Vec2{-17, -6}, c + Vec2{0, 6}, c + Vec2{17, -6}, c + Vec2{17, 2}, c + Vec2{0, 14},
                    c + Vec2{-17, 2}},
                   T.cloth, ord + 0.01f);
            if (t == 4) {
                // The gold rim is a second spline set about 3 to 4 units inside the shield's
                // outline for tiers 3 and 4. It has its own points, so a change to that outline
                // has to be repeated here.
                k.Line("shieldRim", bone,
                       ClosedSpline({c + Vec2{-18, -18}, c + Vec2{0, -25}, c + Vec2{18, -18},
                                     c + Vec2{14.5f, 9}, c + Vec2{0, 30}, c + Vec2{-14.5f, 9}},
                                    4),
                       3.2f, k.pal.gold, ord + 0.02f, true);
                for (int i = 0; i < 8; ++i) {
                    // d points along the ray and (-d.y, d.x) across it. For i = 0 that gives a
                    // base at (5, 2) and (5, -2) and a tip at (10, 0), measured from the sun's
                    // centre; the other seven are the same triangle turned by 45 degrees each.
                    Vec2 d = Polar(i * 45.0f, 1);
                    k.Poly("sunRay", bone,
                           {c + Vec2{0, -12} + d * 5 + Vec2{-d.y, d.x} * 2, c + Vec2{0, -12} + d * 10,
                            c + Vec2{0, -12} + d * 5 - Vec2{-d.y, d.x} * 2},
                           k.pal.gold, ord + 0.03f);
                }
                Part& sun =
                    k.Ellipse("sun", bone, c + Vec2{0, -12}, {5, 5}, k.pal.gold, ord + 0.035f, k.fine);
                k.Lit(sun, k.pal.gold, c + Vec2{-4, -16}, c + Vec2{4, -8}, 0.35f, -0.2f);
            } else {
                k.Shine(bone, c + Vec2{-11, -14}, {4, 7}, ord + 0.02f, 0.55f, 10);
            }
            break;
        }
        case 5: {
            // Stepping by 2 covers every other side of the hexagon, so three lit triangles
            // alternate with three bare ones. Each spans from corner i to the next, for example
            // -90 to -30 degrees for i = 0, and the first is the white highlight.
            for (int i = 0; i < 6; i += 2) {
                Vec2 a = c + Polar(-90 + 60.0f * i, 26), b = c + Polar(-30 + 60.0f * i, 26);
                k.Poly("facet", bone, {c, a, b}, i == 0 ? k.White().WithAlpha(0.5f) : T.trim.WithAlpha(0.3f),
                       ord + 0.01f);
            }
            Part& g =
                k.Poly("shieldGem", bone, {c + Vec2{0, -9}, c + Vec2{7, 0}, c + Vec2{0, 9}, c + Vec2{-7, 0}},
                       T.trim, ord + 0.02f, k.fine);
            k.Metal(g, T, T.trim, c - Vec2{6, 9}, c + Vec2{6, 9});
            k.Glow("shieldGlow", bone, c, {34, 34}, T.glow.WithAlpha(0.4f), ord - 0.01f);
            break;
        }
        default: {
            k.Line("rune", bone, Arc(c, {11, 11}, 0, 360, 24), 2.6f, T.glow, ord + 0.02f, true).tintable =
                false;
            k.Ellipse("runeEye", bone, c, {4, 6}, T.glow, ord + 0.03f).tintable = false;
            k.Glow("shieldGlow", bone, c, {22, 22}, T.glow.WithAlpha(0.55f), ord + 0.015f);
            break;
        }
    }
}

void BuildStaff(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kStaff);
    if (L.job != Jobs::Elementalist) return;
    const int t = std::clamp(L.p.staff, 0, 6);
    const Tier& T = k.TierOf(t);
    int bone = k.B(hunter_bones::kWeaponNear);
    const float ord = order::kNearHeld;
    // The centre of the staff's head. BuildBones puts the mage's cast tip bone at the same y of
    // -62, so spells start at the orb; move the two together.
    const Vec2 top{0, -62};
    // Tier 0 is plain wood, tiers 1 to 3 use tier 0's metal colour, tier 4 is gold, and the tiers
    // above use their own metal.
    Color shaft = t == 0 ? k.pal.wood : (t >= 4 ? (t == 4 ? k.pal.gold : T.metal) : k.TierOf(0).metal);
    if (t == 6) shaft = T.metal;
    std::vector<Vec2> shaftPath = t == 0 ? OpenSpline({{0, 40}, {2, 10}, {-1, -20}, {2, -56}}, 4)
                                         : std::vector<Vec2>{{0, 40}, {0, -56}};
    Part& sh = k.Poly("staffShaft", bone, Tube(shaftPath, 7, 6), shaft, ord - 0.01f, k.detail);
    k.Lit(sh, shaft, {-4, -56}, {4, 40}, 0.25f, -0.25f);
    k.Capsule("staffWrap", bone, {0, -6}, {0, 8}, 4.2f, 4.2f, T.leather, ord - 0.005f, k.fine);
    Color orb = T.orb;
    // The orb grows from radius 7 at tier 0 to 9.4 at tier 6. The shaft stops at y -56, 6 below
    // the orb's centre, so its end is hidden inside even the smallest orb.
    float orbR = 7 + t * 0.4f;
    switch (t) {
        case 0: {
            // A gnarled stick with a sprout.
            k.Poly(
                "leaf", bone,
                ClosedSpline({top + Vec2{0, 4}, top + Vec2{10, -6}, top + Vec2{16, -2}, top + Vec2{8, 4}}, 3),
                k.pal.leaf, ord + 0.01f, k.fine);
            break;
        }
        case 1:
        case 2: {
            // Prongs cupping the orb.
            for (float sx : {-1.0f, 1.0f})
                k.Line("prong", bone,
                       SampleBezier2(top + Vec2{0, 8}, top + Vec2{sx * 12, 2}, top + Vec2{sx * 5, -9}, 6),
                       3.5f, t == 1 ? k.TierOf(1).metal : T.metal, ord + 0.02f);
            break;
        }
        case 3: {
            // The outer arc runs forward through 320 degrees and the inner one, smaller and off
            // centre, back through 280. Opposite directions let the two join into a single
            // crescent, open on the side the hunter faces.
            std::vector<Vec2> moon = Arc(top, {14, 14}, 200, 520, 18);
            Append(moon, Arc(top + Vec2{4, -3}, {9, 9}, 500, 220, 14));
            Part& m = k.Poly("crescent", bone, moon, T.metal, ord - 0.005f, k.detail);
            k.Metal(m, T, T.metal, top - Vec2{12, 12}, top + Vec2{12, 12});
            break;
        }
        case 4: {
            for (float sx : {-1.0f, 1.0f}) {
                Part& w = k.Poly("staffWing", bone,
                                 {top + Vec2{0, 6}, top + Vec2{sx * 18, -8}, top + Vec2{sx * 14, 2},
                                  top + Vec2{sx * 6, 10}},
                                 k.pal.gold, ord - 0.005f, k.fine);
                k.Lit(w, k.pal.gold, top + Vec2{sx * 16, -8}, top + Vec2{0, 10}, 0.35f, -0.25f);
            }
            break;
        }
        case 5: {
            for (int i = 0; i < 3; ++i) {
                Vec2 at = top + Vec2{-10.0f + i * 10, i == 1 ? -6.0f : 2.0f};
                float h = i == 1 ? 16.0f : 10.0f;
                Part& s = k.Poly("crystalShard", bone,
                                 {at + Vec2{-4, 0}, at + Vec2{0, -h}, at + Vec2{4, 0}, at + Vec2{0, 5}},
                                 T.metal, ord + 0.02f, k.fine);
                k.Metal(s, T, T.metal, at + Vec2{-4, -h}, at + Vec2{4, 5});
            }
            break;
        }
        default: {
            for (float sx : {-1.0f, 1.0f})
                k.Poly("claw", bone,
                       Tube(SampleBezier2(top + Vec2{sx * 3, 10}, top + Vec2{sx * 16, 0},
                                          top + Vec2{sx * 4, -14}, 6),
                            5, 0),
                       T.metal.Shade(0.2f), ord + 0.02f, k.fine);
            break;
        }
    }
    // Tier 5 has its cluster of shards in place of an orb. For the others the gradient's centre is
    // moved up and toward the front by 0.3 of the radius, so the ball looks lit from that side.
    if (t != 5) {
        Part& o = k.Ellipse("orb", bone, top, {orbR, orbR}, orb, ord + 0.01f, k.detail);
        o.gradient = GradientKind::Radial;
        o.fill = orb.Shade(0.6f);
        o.gradientColor = orb.Shade(-0.15f);
        o.gradientStart = top + Vec2{-orbR * 0.3f, -orbR * 0.3f};
        o.gradientEnd = top + Vec2{orbR, 0};
        if (T.glowing) o.tintable = false;
        k.Ellipse("orbGlint", bone, top + Vec2{-orbR * 0.35f, -orbR * 0.4f}, {orbR * 0.28f, orbR * 0.28f},
                  k.White().WithAlpha(0.9f), ord + 0.011f);
    }
    if (t >= 5) k.Glow("orbGlow", bone, top, {26, 26}, T.glow.WithAlpha(0.5f), ord - 0.02f);
    // The light that gathers while casting; the animations keep it dark the rest of the time.
    k.Glow("castGlow", bone, top, {34, 34}, Mix(orb, k.White(), 0.4f).WithAlpha(0.85f), order::kCastGlow);
}

void BuildBow(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kBow);
    if (L.job != Jobs::Archer) return;
    const int t = std::clamp(L.p.bow, 0, 6);
    const Tier& T = k.TierOf(t);
    int bone = k.B(hunter_bones::kWeaponNear), arrow = k.B(hunter_bones::kArrow);
    // Upright with its belly toward -x; the grip is at the hand.
    Vec2 a = kBowTop, mid{-12, 0}, b = kBowBottom;
    Color wood = t == 0 ? T.metal : (t <= 2 ? k.TierOf(0).metal.Shade(-0.1f) : T.metal);
    // The curve's control point is at x -12, but the curve itself goes only halfway there: 0.25 *
    // 12 - 0.5 * 12 + 0.25 * 12 = 0. So the middle of the limb passes through the hand at the
    // origin, where the grip is wrapped.
    Part& limb = k.Poly("bowLimb", bone, Tube(SampleBezier2(a, mid, b, 16), 4.5f, 4.5f), wood,
                        order::kNearHeld, k.detail);
    k.Metal(limb, T, wood, {-12, -40}, {12, 40});
    // The string in two halves, each on a bone that the rig turns and stretches toward the nock.
    for (const char* half : {hunter_bones::kStringTop, hunter_bones::kStringBottom})
        k.Line("bowString", k.B(half), {{0, 0}, {0, kStringLen}}, 1.6f, k.pal.bowString,
               order::kNearHeld - 0.02f);
    Color tipC = T.goldTrim ? k.pal.gold : T.trim;
    for (Vec2 e : {a, b}) k.Ellipse("bowTip", bone, e, {3, 3}, tipC, order::kNearHeld + 0.01f, k.fine);
    k.Capsule("bowGrip", bone, {-1, -6}, {-1, 6}, 4.5f, 4.5f, T.leather, order::kNearHeld + 0.01f, k.fine);
    // The nocked arrow, on its own bone so the draw can pull it back.
    k.Line("arrow", arrow, {{16, 0}, {-26, 0}}, 2.4f, k.pal.wood, order::kArrow);
    // Shaft, head and fletching share the part name "arrow", the name BuildAttack uses to hide the
    // arrow after the shot. A piece added under another name would stay visible in the air.
    k.Poly("arrow", arrow, {{-24, -4}, {-34, 0}, {-24, 4}}, T.metal.Shade(0.2f), order::kArrow + 0.01f, 1.5f);
    k.Poly("arrow", arrow, {{10, 0}, {18, -5}, {20, 0}, {18, 5}}, T.cloth, order::kArrow + 0.01f, 1.5f);
}

void BuildQuiver(HunterKit& k, const Look& L) {
    k.Slot(hunter_art::kQuiver);
    if (L.job != Jobs::Archer) return;
    const int t = std::clamp(L.p.quiver, 0, 6);
    const Tier& T = k.TierOf(t);
    int bone = k.B(hunter_bones::kBack);
    for (int i = 0; i < 3; ++i) {
        // The three arrows stand 5 apart and the middle one 3 higher. Their order is just below
        // the quiver's, so its body covers the lower ends of the shafts.
        Vec2 at{-4.0f + i * 5, -22.0f - (i == 1 ? 3.0f : 0.0f)};
        k.Line("quiverShaft", bone, {at, at + Vec2{1, 10}}, 2, k.pal.wood, order::kQuiver - 0.01f);
        k.Poly("fletching", bone, {at + Vec2{-3, 2}, at + Vec2{0, -6}, at + Vec2{3, 2}},
               i == 1 ? k.White() : T.cloth, order::kQuiver - 0.005f, 1.5f);
    }
    Color body = t == 0 ? T.leather : Mix(T.leather, T.metal, 0.35f);
    Part& q = k.Capsule("quiver", bone, {0, -14}, {3, 18}, 8, 7, body, order::kQuiver, k.detail);
    k.Lit(q, body, {-8, -14}, {8, 18}, 0.22f, -0.25f);
    Color band = T.goldTrim ? k.pal.gold : T.trim;
    k.Capsule("quiverBand", bone, {-7, -10}, {8, -11}, 2.5f, 2.5f, band, order::kQuiver + 0.01f, k.fine);
    k.Capsule("quiverBand", bone, {-5, 12}, {10, 11}, 2.5f, 2.5f, band, order::kQuiver + 0.01f, k.fine);
}

// ---------------------------------------------------------------------------------------------

Look MakeLook(const HunterProfile& p, const HunterLooks& looks) {
    Look L;
    L.p = p;
    L.style = GetWeaponStyle(p);
    // The clamp keeps the number within the enum's range for the cast, and the next line turns
    // anything that was out of range into a warrior. A job of 7 is first held at 3 and then
    // replaced, so it does not end up as job 3.
    L.job = static_cast<Jobs>(std::clamp(p.job, 0, 3));
    if (p.job < 0 || p.job > 3) L.job = Jobs::Warrior;
    // Pointers into the look book; see the note on Look about how long they stay valid.
    L.face = &looks.Face(p.face);
    L.styling = &looks.Hair(p.hair);
    L.skin = looks.SkinTone(L.face->skin);
    L.skinDark = L.skin.Shade(looks.skinShade);
    L.hair = L.styling->color;
    // A style may name its own brow colour; otherwise the brows are the hair colour shaded by the
    // amount the style gives. The skin's shadow tone is derived in a similar way, with one amount
    // for all hunters.
    L.brow = L.styling->browColored ? L.styling->brow : L.hair.Shade(L.styling->browShade);
    return L;
}

}  // namespace

// Each builder fills its own slot and the parts carry their own drawing order, so the calls do not
// depend on each other's sequence. The rig is used for looking up bones by name, which is why
// RigBuilder can call this with a skeleton that has no parts yet.
std::map<std::string, std::vector<Part>> BuildHunterSkin(const SkeletonData& rig, const HunterProfile& look,
                                                         const HunterLooks& looks) {
    std::map<std::string, std::vector<Part>> skin;
    HunterKit k(rig, skin, looks);
    Look L = MakeLook(look, looks);
    BuildBody(k, L);
    BuildFace(k, L);
    BuildHair(k, L);
    BuildHelmet(k, L);
    BuildArmor(k, L);
    BuildShoulders(k, L);
    BuildArms(k, L);
    BuildFeet(k, L);
    BuildMelee(k, L);
    BuildShield(k, L);
    BuildBow(k, L);
    BuildQuiver(k, L);
    BuildStaff(k, L);
    BuildOffhand(k, L);
    // Preparation comes after all the builders because they go on changing fills, gradients and
    // flags after a part is created.
    for (auto& [slot, parts] : skin)
        for (auto& part : parts) PreparePart(part);
    return skin;
}

// ---------------------------------------------------------------------------------------------
// The rig and its animations.

namespace {

// Indices into the skeleton's bone list. BuildBones has to fill them before any animation is
// keyed; until then they are all 0, which would send the keys to the first bone.
struct Bones {
    int root, fx, hip, legFar, footFar, legNear, footNear, torso, back, head, eyes, mouth, hairTail;
    int armFar, foreFar, handFar, weaponFar, armNear, foreNear, handNear, weaponNear;
    int arrow, stringTop, stringBottom, castTip;
};

// An arm's angles (degrees, clockwise; a hanging arm at 0 swings forward with +) and the angle
// of what its hand holds in the torso's frame (0: blade or shaft straight up, -90: forward).
struct ArmPose {
    // a1 turns the upper arm against the torso and a2 the forearm against the upper arm, but w is
    // measured against the torso. The weapon bone hangs below both, so its own rotation is w - a1
    // - a2.
    float a1 = 0, a2 = 0, w = 0;
};

// The hand can be at most 16 + 15 = 31 from the shoulder. The bones in BuildBones and the solver
// in Reach both use these lengths; if they differed, solved hands would miss their targets.
constexpr float kUpper = 16, kFore = 15;                      // arm bone lengths
constexpr Vec2 kShoulderNear{-5, -42}, kShoulderFar{7, -42};  // in torso space

float Deg(float rad) {
    return rad * 180.0f / kPi;
}
// The clockwise angle that turns a hanging limb (0, 1) toward v.
float HangAngle(Vec2 v) {
    // A limb hanging at (0, 1) gives 0 and one pointing forward at (-1, 0) gives atan2(1, 0),
    // which is 90. The minus sign on x makes forward positive, the direction ArmPose uses.
    return Deg(std::atan2(-v.x, v.y));
}
// Shifts `a` by whole turns until it is within 180 degrees of `near`, so a joint moving between
// the two takes the short way. For example, 350 beside 10 becomes -10, a move of 20 degrees and
// not 340.
float Unwrap(float a, float near) {
    while (a - near > 180) a -= 360;
    while (a - near < -180) a += 360;
    return a;
}

// Two-bone reach from a shoulder to a target, both in torso space, with the elbow on the side
// `bend` says (+1 or -1). Returns the upper arm's and the forearm's angles.
std::pair<float, float> Reach(Vec2 shoulder, Vec2 target, float bend) {
    Vec2 d = target - shoulder;
    // The distance is held between 1.5 and 30.95 so that the two bones can form a triangle and the
    // division below has a length to work with. A target further away is not reached: the arm
    // stretches out almost straight in its direction.
    float len = std::clamp(d.Length(), std::fabs(kUpper - kFore) + 0.5f, kUpper + kFore - 0.05f);
    float phi = HangAngle(d);
    // The law of cosines gives the angle at the shoulder between the upper arm and the line to the
    // target. At a distance of 25 it is (256 + 625 - 225) / 800 = 0.82, or about 35 degrees, and
    // `bend` decides to which side of that line the elbow goes.
    float c = (kUpper * kUpper + len * len - kFore * kFore) / (2 * kUpper * len);
    float alpha = Deg(std::acos(std::clamp(c, -1.0f, 1.0f)));
    float r1 = phi + bend * alpha;
    // Turning (0, 1) by r1 gives (-sin, cos), the reverse of HangAngle, so this is the elbow's
    // position. The forearm's angle is then taken from the elbow to the clamped target and made
    // relative to the upper arm.
    Vec2 elbow = shoulder + Vec2{-std::sin(Rad(r1)), std::cos(Rad(r1))} * kUpper;
    Vec2 to = shoulder + d.Normalized() * len;
    float rf = HangAngle(to - elbow);
    return {r1, Unwrap(rf - r1, 0)};
}

// The same with the elbow hanging low, as arms do.
std::pair<float, float> ReachLow(Vec2 shoulder, Vec2 target) {
    auto a = Reach(shoulder, target, 1), b = Reach(shoulder, target, -1);
    // The elbow is 16 * cos(a1) below the shoulder, so the larger cosine means the lower elbow. On
    // a tie the solution with bend +1 is kept.
    float ya = std::cos(Rad(a.first)), yb = std::cos(Rad(b.first));
    return ya >= yb ? a : b;
}

// A pose from where the hand is (torso space) and the angle of what it holds.
ArmPose Aim(bool near, Vec2 hand, float w) {
    auto [a1, a2] = ReachLow(near ? kShoulderNear : kShoulderFar, hand);
    return {a1, a2, w};
}
// The same with the elbow raised: a hand lifted high gets there up the front, not round the back.
ArmPose AimHigh(bool near, Vec2 hand, float w) {
    Vec2 sh = near ? kShoulderNear : kShoulderFar;
    auto low = ReachLow(sh, hand), a = Reach(sh, hand, 1), b = Reach(sh, hand, -1);
    // Comparing floats for equality works here because ReachLow returned one of these two results,
    // calculated from the same inputs by the same function. Whichever one it chose, this takes the
    // other.
    auto high = (a.first == low.first && a.second == low.second) ? b : a;
    return {high.first, high.second, w};
}

struct StylePose {
    ArmPose nearArm, farArm;
    // Crouch and lean move the rest pose itself. PoseOf leaves crouch at 0 for each of its styles;
    // a positive value would lower the hip, because y grows downward.
    float crouch = 0;  // hip drop
    float lean = 0;    // torso lean, - is forward
    float legNear = 0, legFar = 0;
};

// Every held piece has to clear the big head: blades are held low and point forward past it.
StylePose PoseOf(WeaponStyle s) {
    StylePose p;
    // Hand positions are in torso space, where the front is at negative x. The near shoulder is at
    // (-5, -42) and the far one at (7, -42), so the same hand position needs a longer reach from
    // the far arm.
    switch (s) {
        case WeaponStyle::WarriorShield:
            p.nearArm = Aim(true, {-21, -19}, 4);
            p.farArm = Aim(false, {-19, -31}, -48);
            break;
        case WeaponStyle::WarriorNoShield:
            p.farArm = Aim(false, {-13, -27}, -50);
            p.nearArm = Aim(true, {-10, -32}, 0);  // on the grip: solved from the far hand
            p.legNear = 10;
            p.legFar = -8;
            break;
        case WeaponStyle::Archer:
            p.nearArm = Aim(true, {-33, -28}, -40);
            p.farArm = Aim(false, {-18, -36}, 0);  // on the string: solved
            break;
        case WeaponStyle::DuelWield:
            // This target is about 34 from the shoulder, past the 30.95 that Reach allows, so the
            // arm points at it almost straight and the hand stops a little short. The position
            // serves as a direction here, which is useful to know before fine-tuning it.
            p.nearArm = Aim(true, {-25, -14}, -104);
            p.farArm = Aim(false, {-18, -34}, -58);
            p.lean = -6;
            p.legNear = 14;
            p.legFar = -10;
            break;
        case WeaponStyle::Mage:
            p.nearArm = Aim(true, {-30, -30}, -26);
            p.farArm = Aim(false, {14, -20}, 0);
            break;
    }
    return p;
}

class RigBuilder {
  public:
    // Pose and names depend on the style alone and are ready before Build starts. The look book is
    // kept by reference and is read during Build, so it has to stay alive until then.
    RigBuilder(WeaponStyle s, const HunterLooks& looks)
        : s_(s), looks_(looks), pose_(PoseOf(s)), names_(HunterAnimationProfile(s)) {}

    SkeletonData Build();

  private:
    int AddBone(const std::string& name, int parent, Vec2 pos, float rot = 0, float len = 0) {
        // The lk:: prefix is needed because this member hides the free function of the same name.
        // The returned index is what Bones stores and what children pass as their parent.
        return lk::AddBone(d_, name, parent, pos, rot, len);
    }
    float Rest(int bone) const { return d_.bones[static_cast<size_t>(bone)].rotation; }
    // Rotation keys in absolute angles; stored as offsets from the rest pose.
    void Rot(Animation& a, int bone, std::vector<FloatKey> keys) {
        // For a bone resting at -6, a key written as 0 is stored as 6. The rest angle is read at
        // this moment, so a rest pose changed later makes the stored keys wrong; SolveHolds
        // changes some and therefore rewrites those bones' tracks. Keys are appended, so give each
        // bone its keys in time order with one call per animation.
        for (auto& k : keys) k.value -= Rest(bone);
        auto& t = a.Track(bone).rotation;
        t.insert(t.end(), keys.begin(), keys.end());
    }
    // Translation keys are already offsets from where the bone rests, so nothing is subtracted
    // here: (0, 0) means the rest position. Scale keys likewise multiply the rest scale, with (1,
    // 1) as no change.
    void Move(Animation& a, int bone, std::vector<Vec2Key> keys) {
        auto& t = a.Track(bone).translation;
        t.insert(t.end(), keys.begin(), keys.end());
    }
    void Scale(Animation& a, int bone, std::vector<Vec2Key> keys) {
        auto& t = a.Track(bone).scale;
        t.insert(t.end(), keys.begin(), keys.end());
    }
    // An arm's three angles at once, from a pose in the torso's frame.
    void ArmKeys(Animation& a, bool near, const std::vector<std::pair<float, ArmPose>>& keys,
                 Ease e = Ease::InOutSine) {
        std::vector<FloatKey> k1, k2, k3;
        // The first pose is its own reference, so it is used unchanged, and each later pose is
        // unwrapped against the one before it.
        float prev1 = keys.empty() ? 0 : keys.front().second.a1,
              prev2 = keys.empty() ? 0 : keys.front().second.a2;
        for (auto& [t, p] : keys) {
            // The arm takes the short way between poses; the held piece turns as written.
            float a1 = Unwrap(p.a1, prev1), a2 = Unwrap(p.a2, prev2);
            prev1 = a1;
            prev2 = a2;
            k1.push_back({t, a1, e});
            k2.push_back({t, a2, e});
            // Taking away both arm angles keeps the held piece at w in the torso's frame wherever
            // the arm goes: w -50 with arm angles 40 and 30 is stored as -120. The unwrapped
            // angles are used, so a whole turn added to the arm is taken out again here.
            k3.push_back({t, p.w - a1 - a2, e});
        }
        Rot(a, near ? b_.armNear : b_.armFar, k1);
        Rot(a, near ? b_.foreNear : b_.foreFar, k2);
        Rot(a, near ? b_.weaponNear : b_.weaponFar, k3);
    }
    ArmPose Near() const { return pose_.nearArm; }
    ArmPose Far() const { return pose_.farArm; }
    // Offsets a pose joint by joint. dw changes the held piece's angle to the torso directly, so
    // with dw 0 a weapon keeps its direction while the arm beneath it moves.
    static ArmPose Off(ArmPose p, float d1, float d2, float dw) { return {p.a1 + d1, p.a2 + d2, p.w + dw}; }
    void HideCastGlow(Animation& a) {
        if (s_ != WeaponStyle::Mage) return;
        // A single key of 0 keeps the glow dark for the whole animation. The name has to match the
        // part BuildStaff creates. The attack does not call this, because it keys the glow itself.
        a.PartTrackFor("castGlow").alpha = {{0, 0}};
    }

    void BuildBones();
    void BuildWalk();
    void BuildIdle();
    void BuildAttack();
    void BuildHit();
    void BuildDeath();
    // Hands that hold on to something the other arm moves: the second hand on a two-handed
    // grip, the drawing hand on a bowstring; and the string itself.
    void SolveHolds();

    WeaponStyle s_;
    const HunterLooks& looks_;
    StylePose pose_;
    AnimationProfile names_;
    SkeletonData d_;
    // Zeroed until BuildBones runs, so Build calls that before anything that keys a bone.
    Bones b_{};
};

void RigBuilder::BuildBones() {
    auto& b = b_;
    b.root = AddBone(hunter_bones::kRoot, -1, {0, 0});
    b.fx = AddBone(hunter_bones::kFx, b.root, {0, 0});
    // The hip is the body's centre, 34 above the root, which stands on the ground. The animations
    // move the hip and leave the root alone, so a lunge or a fall does not disturb the figure's
    // own position.
    b.hip = AddBone(hunter_bones::kHip, b.root, {0, -34 + pose_.crouch});
    b.legFar = AddBone(hunter_bones::kLegFar, b.hip, {6, -2}, pose_.legFar, 24);
    // The foot is turned back by the leg's angle so that the sole stays level in the rest pose.
    // The near foot does the same, and a pose with spread legs still stands flat.
    b.footFar = AddBone(hunter_bones::kFootFar, b.legFar, {0, 30}, -pose_.legFar);
    b.legNear = AddBone(hunter_bones::kLegNear, b.hip, {-6, -2}, pose_.legNear, 24);
    b.footNear = AddBone(hunter_bones::kFootNear, b.legNear, {0, 30}, -pose_.legNear);
    b.torso = AddBone(hunter_bones::kTorso, b.hip, {0, 0}, pose_.lean, 48);
    b.back = AddBone(hunter_bones::kBack, b.torso, {16, -28}, 28);
    // The head takes back half of the torso's lean. The duelist leans -6, so the head is turned +3
    // and ends up at -3, looking ahead and not at the floor.
    b.head = AddBone(hunter_bones::kHead, b.torso, {-2, -48}, -pose_.lean * 0.5f);
    b.eyes = AddBone(hunter_bones::kEyes, b.head, {-19, -33});
    b.mouth = AddBone(hunter_bones::kMouth, b.head, {-18, -14});
    b.hairTail = AddBone(hunter_bones::kHairTail, b.head, {30, -44}, -10);
    // Builds one arm as a chain of shoulder, forearm, hand and weapon. The weapon bone cancels the
    // two arm angles, as ArmKeys does for the keys, so at rest the held piece stands at w in the
    // torso's frame.
    auto arm = [&](bool near, ArmPose p) {
        Vec2 sh = near ? kShoulderNear : kShoulderFar;
        int up = AddBone(near ? hunter_bones::kArmNear : hunter_bones::kArmFar, b.torso, sh, p.a1, kUpper);
        int fore = AddBone(near ? hunter_bones::kForearmNear : hunter_bones::kForearmFar, up, {0, kUpper},
                           p.a2, kFore);
        int hand = AddBone(near ? hunter_bones::kHandNear : hunter_bones::kHandFar, fore, {0, kFore});
        int weapon = AddBone(near ? hunter_bones::kWeaponNear : hunter_bones::kWeaponFar, hand, {0, 2},
                             p.w - p.a1 - p.a2);
        if (near) {
            b.armNear = up, b.foreNear = fore, b.handNear = hand, b.weaponNear = weapon;
        } else {
            b.armFar = up, b.foreFar = fore, b.handFar = hand, b.weaponFar = weapon;
        }
    };
    arm(false, pose_.farArm);
    arm(true, pose_.nearArm);
    // These bones hang on the near weapon bone, so they come after the near arm. Every style gets
    // them, whether it carries a bow or not, which lets the skin builders look up bones by name
    // without asking which rig they have.
    b.arrow = AddBone(hunter_bones::kArrow, b.weaponNear, {0, 0});
    b.stringTop = AddBone(hunter_bones::kStringTop, b.weaponNear, kBowTop);
    b.stringBottom = AddBone(hunter_bones::kStringBottom, b.weaponNear, kBowBottom);
    // For the mage this is the centre of the orb, the -62 that BuildStaff uses for the staff's
    // head. For the others it stays at the weapon bone's origin.
    b.castTip = AddBone(hunter_art::kCastTipBone, b.weaponNear, {0, s_ == WeaponStyle::Mage ? -62.0f : 0.0f});
}

// Two steps a loop, matched to the walk-in's 64 pixels a second.
void RigBuilder::BuildWalk() {
    Animation a;
    a.name = names_.walkAnimName;
    a.loop = true;
    const float D = 0.8f, h = D / 2, q = D / 4;
    const Ease e = Ease::InOutSine;
    // The swing sets the stride. The foot is 30 below the leg's joint, so going from +24 to -24
    // degrees carries it about 2 * 30 * sin(24) = 24.4, while 0.4 s at 64 a second covers 25.6.
    // Change the swing, the loop time or the speed together, or the feet will slide.
    const float sw = 24;
    Rot(a, b_.legNear, {{0, sw, e}, {h, -sw, e}, {D, sw}});
    Rot(a, b_.legFar, {{0, -sw, e}, {h, sw, e}, {D, -sw}});
    Rot(a, b_.footNear, {{0, -12, e}, {h, 14, e}, {D, -12}});
    Rot(a, b_.footFar, {{0, 14, e}, {h, -12, e}, {D, 14}});
    // The body rises twice a loop, when the legs pass each other at a quarter and three quarters,
    // and sinks when they are spread. As in the other tracks of the loop, the last key repeats the
    // first, so there is no jump when it starts over.
    Move(a, b_.hip, {{0, {0, 0}, e}, {q, {0, -4}, e}, {h, {0, 0}, e}, {h + q, {0, -4}, e}, {D, {0, 0}}});
    Rot(a, b_.torso,
        {{0, pose_.lean - 3, e},
         {q, pose_.lean - 5, e},
         {h, pose_.lean - 3, e},
         {h + q, pose_.lean - 5, e},
         {D, pose_.lean - 3}});
    float hr = Rest(b_.head);
    Rot(a, b_.head, {{0, hr + 2, e}, {h, hr - 2, e}, {D, hr + 2}});
    Rot(a, b_.hairTail, {{0, -16, e}, {q, -4, e}, {h, -16, e}, {h + q, -4, e}, {D, -16}});
    // Arms swing against the legs; the armed ones only a little.
    ArmPose n = Near(), f = Far();
    // The archer's near arm swings half as far, which keeps the bow steadier. The near arm starts
    // back while the near leg starts forward, and the far arm does the opposite.
    float ns = s_ == WeaponStyle::Archer ? 3.0f : 6.0f, fs = 6;
    ArmKeys(
        a, true,
        {{0, Off(n, -ns, 0, -ns * 0.5f)}, {h, Off(n, ns, 0, ns * 0.5f)}, {D, Off(n, -ns, 0, -ns * 0.5f)}});
    ArmKeys(a, false,
            {{0, Off(f, fs, 0, fs * 0.5f)}, {h, Off(f, -fs, 0, -fs * 0.5f)}, {D, Off(f, fs, 0, fs * 0.5f)}});
    HideCastGlow(a);
    d_.animations.push_back(std::move(a));
}

void RigBuilder::BuildIdle() {
    Animation a;
    a.name = names_.idleAnimName;
    a.loop = true;
    const float D = 2.4f, h = D / 2;
    const Ease e = Ease::InOutSine;
    Move(a, b_.hip, {{0, {0, 0}, e}, {h, {0, 1.5f}, e}, {D, {0, 0}}});
    Scale(a, b_.torso, {{0, {1, 1}, e}, {h, {1.02f, 0.975f}, e}, {D, {1, 1}}});
    float hr = Rest(b_.head);
    Rot(a, b_.head, {{0, hr, e}, {h, hr + 2.5f, e}, {D, hr}});
    Rot(a, b_.hairTail, {{0, -10, e}, {h, -4, e}, {D, -10}});
    const float bt = 1.55f;
    // One blink per loop: shut within 0.06 s and open again 0.07 s later. The key at 1.55 repeats
    // the open eye, because without it the lids would sink slowly from the start of the loop.
    Scale(a, b_.eyes,
          {{0, {1, 1}}, {bt, {1, 1}}, {bt + 0.06f, {1.05f, 0.1f}}, {bt + 0.13f, {1, 1}}, {D, {1, 1}}});
    ArmPose n = Near(), f = Far();
    ArmKeys(a, true, {{0, n}, {h, Off(n, 3, -2, 1.5f)}, {D, n}});
    ArmKeys(a, false, {{0, f}, {h, Off(f, -3, 4, 2)}, {D, f}});
    HideCastGlow(a);
    d_.animations.push_back(std::move(a));
}

void RigBuilder::BuildAttack() {
    Animation a;
    a.name = names_.attackAnimName;
    const Ease io = Ease::InOutSine, in = Ease::InQuad, out = Ease::OutQuad;
    ArmPose n = Near(), f = Far();
    float L = pose_.lean;
    float hr = Rest(b_.head);
    // Each case is timed around one constant, `hit` or `cast`, that both the striking pose and the
    // event use, so the blow lands on the frame where it is seen. The duration is set by hand and
    // every track returns to the rest pose at D, ready for the idle.
    switch (s_) {
        case WeaponStyle::WarriorShield: {
            // Sword drawn back behind the body, then a slash over and forward; the shield leads
            // the lunge.
            const float D = 0.8f, hit = 0.36f;
            a.duration = D;
            // The blade turns from 96 to -96, that is 192 degrees back through 0, over the top of
            // the head. ArmKeys leaves w alone for this reason: the short way would be 168
            // degrees, and the sword would swing underneath.
            ArmKeys(a, false,
                    {{0, f},
                     {0.24f, Aim(false, {27, -46}, 96)},
                     {hit, Aim(false, {-22, -37}, -96)},
                     {0.5f, Aim(false, {-20, -27}, -116)},
                     {D, f}},
                    io);
            ArmKeys(a, true,
                    {{0, n},
                     {0.24f, Off(n, -12, 6, 0)},
                     {hit, Off(n, 22, -10, -4)},
                     {0.55f, Off(n, 16, -6, -2)},
                     {D, n}},
                    io);
            Rot(a, b_.torso,
                {{0, L, io}, {0.24f, L + 9, in}, {hit, L - 13, out}, {0.5f, L - 10, io}, {D, L}});
            Move(a, b_.hip,
                 {{0, {0, 0}, io},
                  {0.24f, {5, 0}, in},
                  {hit, {-15, 1}, out},
                  {0.5f, {-13, 1}, io},
                  {D, {0, 0}}});
            // The legs are written as plain angles because this style rests with both legs at 0.
            // The styles that stand with their legs apart add these swings to pose_.legNear and
            // pose_.legFar.
            Rot(a, b_.legNear, {{0, 0, io}, {0.24f, -4, in}, {hit, 20, out}, {0.5f, 18, io}, {D, 0}});
            Rot(a, b_.legFar, {{0, 0, io}, {0.24f, 6, in}, {hit, -14, out}, {0.5f, -12, io}, {D, 0}});
            Rot(a, b_.footNear, {{0, 0}, {hit, -18}, {0.5f, -16}, {D, 0}});
            Rot(a, b_.footFar, {{0, 0}, {hit, 14}, {0.5f, 12}, {D, 0}});
            Rot(a, b_.head, {{0, hr, io}, {0.24f, hr - 4, in}, {hit, hr + 6, out}, {D, hr}});
            a.AddEvent(hit, hunter_art::kDamagingEvent);
            break;
        }
        case WeaponStyle::WarriorNoShield: {
            // Both hands: the big blade rises overhead and comes down in one cleave.
            const float D = 1.0f, hit = 0.5f;
            a.duration = D;
            // Only the far arm, which carries the sword, is keyed here. The near hand holds the
            // same grip, and SolveHolds works out its keys from this motion, so changing this
            // swing moves both hands.
            ArmKeys(a, false,
                    {{0, f},
                     {0.36f, AimHigh(false, {16, -62}, 35)},
                     {hit, Aim(false, {-20, -34}, -104)},
                     {0.64f, Aim(false, {-15, -22}, -138)},
                     {D, f}},
                    io);
            Rot(a, b_.torso,
                {{0, L, io}, {0.36f, L + 12, in}, {hit, L - 16, out}, {0.64f, L - 12, io}, {D, L}});
            Move(a, b_.hip,
                 {{0, {0, 0}, io},
                  {0.36f, {6, -3}, in},
                  {hit, {-14, 3}, out},
                  {0.64f, {-12, 3}, io},
                  {D, {0, 0}}});
            float ln = pose_.legNear, lf = pose_.legFar;
            Rot(a, b_.legNear,
                {{0, ln, io}, {0.36f, ln - 6, in}, {hit, ln + 18, out}, {0.64f, ln + 16, io}, {D, ln}});
            Rot(a, b_.legFar,
                {{0, lf, io}, {0.36f, lf + 6, in}, {hit, lf - 12, out}, {0.64f, lf - 10, io}, {D, lf}});
            Rot(a, b_.head, {{0, hr, io}, {0.36f, hr - 6, in}, {hit, hr + 8, out}, {D, hr}});
            Scale(a, b_.hip,
                  {{0, {1, 1}}, {0.36f, {0.98f, 1.03f}, in}, {hit, {1.04f, 0.96f}, out}, {D, {1, 1}}});
            a.AddEvent(hit, hunter_art::kDamagingEvent);
            break;
        }
        case WeaponStyle::Archer: {
            // Draw, hold a breath, loose; the arrow is gone until the hand brings the next one.
            const float D = 0.9f, hit = 0.5f;
            a.duration = D;
            ArmKeys(a, true,
                    {{0, n},
                     {0.4f, Off(n, -4, 2, 0)},
                     {hit, Off(n, -2, 1, 0)},
                     {0.56f, Off(n, -6, 2, -4)},
                     {D, n}},
                    io);
            // The draw: the arrow moves 13 back along the bow's space by 0.42 s, is held there
            // until the shot and then jumps home within a millisecond. SolveHolds reads this
            // offset to place the drawing hand and bend the string, so those are not keyed here.
            Move(a, b_.arrow,
                 {{0, {0, 0}, io}, {0.42f, {13, 0}}, {hit, {13, 0}}, {hit + 0.001f, {0, 0}}, {D, {0, 0}}});
            // The millisecond between the two keys makes the arrow vanish at once and not fade. It
            // stays hidden until 0.8 s and is back at 0.86 s, the time SolveHolds uses for the
            // hand's return to the string.
            a.PartTrackFor("arrow").alpha = {{0, 1}, {hit, 1}, {hit + 0.001f, 0}, {0.8f, 0}, {0.86f, 1}};
            Rot(a, b_.torso, {{0, L, io}, {0.42f, L + 4, io}, {hit, L + 4, out}, {0.6f, L + 1, io}, {D, L}});
            Move(a, b_.hip,
                 {{0, {0, 0}, io}, {0.42f, {3, 0}}, {hit, {3, 0}, out}, {0.58f, {6, 0}, io}, {D, {0, 0}}});
            Rot(a, b_.head, {{0, hr, io}, {0.42f, hr - 3}, {D, hr}});
            a.AddEvent(hit, hunter_art::kDamagingEvent);
            break;
        }
        case WeaponStyle::DuelWield: {
            // Main blade, then the dagger: the second one is the blow that counts.
            const float D = 0.8f, hit = 0.42f;
            a.duration = D;
            ArmKeys(a, false,
                    {{0, f},
                     {0.1f, Aim(false, {30, -58}, 40)},
                     {0.22f, Aim(false, {-22, -42}, -92)},
                     {0.32f, Aim(false, {-6, -30}, -40)},
                     {D, f}},
                    io);
            ArmKeys(a, true,
                    {{0, n},
                     {0.22f, Aim(true, {-16, -20}, -50)},
                     {hit, Aim(true, {-35, -36}, -90)},
                     {0.54f, Aim(true, {-33, -32}, -86)},
                     {D, n}},
                    io);
            Rot(a, b_.torso,
                {{0, L, io},
                 {0.1f, L + 6, in},
                 {0.22f, L - 10, out},
                 {0.32f, L + 2, in},
                 {hit, L - 12, out},
                 {0.55f, L - 9, io},
                 {D, L}});
            Move(a, b_.hip,
                 {{0, {0, 0}, io},
                  {0.1f, {4, 0}, in},
                  {0.22f, {-10, 0}, out},
                  {0.32f, {-4, 0}, in},
                  {hit, {-15, 0}, out},
                  {0.55f, {-13, 0}, io},
                  {D, {0, 0}}});
            float ln = pose_.legNear, lf = pose_.legFar;
            Rot(a, b_.legNear, {{0, ln, io}, {0.22f, ln + 8, io}, {hit, ln + 14, out}, {D, ln}});
            Rot(a, b_.legFar, {{0, lf, io}, {0.22f, lf - 6, io}, {hit, lf - 10, out}, {D, lf}});
            // One event for the two strikes: the first blow at 0.22 s has none, so an attack still
            // counts once.
            a.AddEvent(hit, hunter_art::kDamagingEvent);
            break;
        }
        case WeaponStyle::Mage: {
            // Staff up, the orb gathers light, then a thrust that throws the spell.
            const float D = 0.9f, cast = 0.6f;
            a.duration = D;
            ArmKeys(a, true,
                    {{0, n},
                     {0.42f, Aim(true, {-32, -47}, -34)},
                     {cast, Aim(true, {-35, -38}, -80)},
                     {0.72f, Aim(true, {-34, -36}, -76)},
                     {D, n}},
                    io);
            // The free hand goes above the shoulder, so it uses the raised elbow, which brings it
            // up the front. The thrust at the end is low enough for the ordinary solution.
            ArmKeys(a, false,
                    {{0, f}, {0.42f, AimHigh(false, {22, -60}, 0)}, {cast, Aim(false, {-8, -38}, 0)}, {D, f}},
                    io);
            Rot(a, b_.torso,
                {{0, L, io}, {0.42f, L + 6, io}, {cast, L - 10, out}, {0.72f, L - 8, io}, {D, L}});
            Move(a, b_.hip,
                 {{0, {0, 0}, io},
                  {0.42f, {3, -3}, io},
                  {cast, {-9, 0}, out},
                  {0.72f, {-8, 0}, io},
                  {D, {0, 0}}});
            Rot(a, b_.head, {{0, hr, io}, {0.42f, hr + 6, io}, {cast, hr - 4, out}, {D, hr}});
            Scale(a, b_.eyes,
                  {{0, {1, 1}},
                   {0.3f, {1, 1}},
                   {0.4f, {1.05f, 0.35f}},
                   {0.56f, {1.05f, 0.35f}},
                   {0.62f, {1.1f, 1.15f}},
                   {D, {1, 1}}});
            // The light grows to 0.75 while the staff is raised, peaks at the moment the spell
            // leaves and is gone at 0.74 s. The key at 0 keeps it dark at the start, as
            // HideCastGlow does for the other animations.
            a.PartTrackFor("castGlow").alpha = {
                {0, 0, Ease::InQuad}, {0.45f, 0.75f, io}, {cast, 1, Ease::OutQuad}, {0.74f, 0}, {D, 0}};
            // The mage raises a cast event where the other styles raise the damaging one, so
            // whatever listens has to handle both names.
            a.AddEvent(cast, hunter_art::kCastEvent);
            break;
        }
    }
    d_.animations.push_back(std::move(a));
}

void RigBuilder::BuildHit() {
    Animation a;
    a.name = names_.hitAnimName;
    const float D = 0.45f;
    a.duration = D;
    const Ease o = Ease::OutQuad, io = Ease::InOutSine;
    float L = pose_.lean, hr = Rest(b_.head);
    // The recoil peaks at 0.07 s, with the hip thrown 11 backward (+x), and the other 0.38 s bring
    // the body back. The quick start reads as a blow, and the tracks end at rest so the idle can
    // follow.
    Move(a, b_.hip, {{0, {0, 0}, o}, {0.07f, {11, -2}, io}, {0.25f, {4, 0}, io}, {D, {0, 0}}});
    Rot(a, b_.torso, {{0, L, o}, {0.07f, L + 11, io}, {0.25f, L + 3, io}, {D, L}});
    Rot(a, b_.head, {{0, hr, o}, {0.07f, hr + 9, io}, {0.3f, hr, io}, {D, hr}});
    Scale(a, b_.eyes, {{0, {1, 1}}, {0.04f, {1.1f, 0.22f}}, {0.28f, {1.1f, 0.22f}}, {0.4f, {1, 1}}});
    // Turned upside down, every mouth winces.
    Scale(a, b_.mouth, {{0, {1, 1}}, {0.04f, {0.9f, -1.1f}}, {0.3f, {0.9f, -1.0f}}, {D, {1, 1}}});
    ArmPose n = Near(), f = Far();
    ArmKeys(a, true, {{0, n}, {0.07f, Off(n, -14, 6, -6)}, {0.3f, Off(n, -3, 1, -1)}, {D, n}}, io);
    ArmKeys(a, false, {{0, f}, {0.07f, Off(f, -12, 8, 6)}, {0.3f, Off(f, -3, 2, 1)}, {D, f}}, io);
    HideCastGlow(a);
    d_.animations.push_back(std::move(a));
}

// Knocked down: a jolt, the knees give, a flop onto the back with a bounce. The figure fades
// out afterward, so the pose only has to read for a moment.
void RigBuilder::BuildDeath() {
    Animation a;
    a.name = names_.deathAnimName;
    const float D = 1.0f;
    a.duration = D;
    const Ease io = Ease::InOutSine, o = Ease::OutQuad;
    float L = pose_.lean, hr = Rest(b_.head);
    // Unlike the other animations, this one does not return to rest: the last keys hold the lying
    // pose for the fade that follows. The hip drops 15, from 34 to 19 above the ground, and the
    // torso ends at 66 degrees whatever the style's lean was.
    Move(a, b_.hip, {{0, {0, 0}, o}, {0.12f, {6, -8}, Ease::InQuad}, {0.42f, {12, 15}, io}, {D, {12, 15}}});
    Rot(a, b_.torso, {{0, L, o}, {0.12f, L + 10, Ease::InQuad}, {0.62f, 66, Ease::OutBounce}, {D, 66}});
    Rot(a, b_.head, {{0, hr, o}, {0.12f, hr - 6, io}, {0.62f, hr + 10, io}, {D, hr + 12}});
    Rot(a, b_.legNear,
        {{0, pose_.legNear, io}, {0.14f, pose_.legNear, io}, {0.5f, 78, Ease::OutBack}, {D, 74}});
    Rot(a, b_.legFar, {{0, pose_.legFar, io}, {0.14f, pose_.legFar, io}, {0.5f, 64, Ease::OutBack}, {D, 60}});
    Scale(a, b_.eyes, {{0, {1, 1}}, {0.1f, {1.1f, 0.1f}}, {D, {1.1f, 0.1f}}});
    Scale(a, b_.mouth, {{0, {1, 1}}, {0.1f, {0.8f, -0.9f}}, {D, {0.8f, -0.9f}}});
    ArmPose n = Near(), f = Far();
    ArmKeys(a, true,
            {{0, n}, {0.12f, Off(n, -20, 10, 0)}, {0.62f, Off(n, -40, -10, -30)}, {D, Off(n, -44, -10, -34)}},
            io);
    ArmKeys(a, false,
            {{0, f}, {0.12f, Off(f, -20, 10, 0)}, {0.62f, Off(f, -50, -10, -40)}, {D, Off(f, -54, -10, -44)}},
            io);
    Rot(a, b_.hairTail, {{0, -10}, {0.62f, 30, Ease::OutBounce}, {D, 30}});
    HideCastGlow(a);
    d_.animations.push_back(std::move(a));
}

void RigBuilder::SolveHolds() {
    const bool twoHands = s_ == WeaponStyle::WarriorNoShield;
    const bool archer = s_ == WeaponStyle::Archer;
    // The other styles have no hand that depends on the other arm, so their hand-written keys
    // stand as they are.
    if (!twoHands && !archer) return;
    // The rest pose first, so tracks (offsets from it) start from a holding hand.
    auto probeOf = [&](const SkeletonData& data) {
        // The figure gets its own copy of the skeleton. SolveHolds can therefore write to d_ while
        // the probe goes on showing the pose it was made from.
        auto fig = std::make_unique<Figure>(std::make_shared<const SkeletonData>(data));
        return fig;
    };
    auto torsoLocal = [&](Figure& fig, int bone, Vec2 p) {
        const auto& m = fig.BoneMatrices();
        // Carries a point from a bone's space to the figure's and from there into the torso's, the
        // frame in which the shoulders are given and Reach works.
        return m[static_cast<size_t>(b_.torso)].Inverse().Apply(m[static_cast<size_t>(bone)].Apply(p));
    };
    // The bowstring's two halves point from the tips to the nock.
    auto stringAngles = [&](Vec2 nock) {
        // Returned as top angle, top stretch, bottom angle, bottom stretch. At rest the nock is
        // (2, 40) from the top tip, a length of 40.05, so the stretch is 1.001. At full draw the
        // nock is at 14 + 13 = 27, the length is 42.7 and the stretch 1.07.
        Vec2 up = nock - kBowTop, down = nock - kBowBottom;
        return std::array<float, 4>{HangAngle(up), up.Length() / kStringLen, HangAngle(down),
                                    down.Length() / kStringLen};
    };
    {
        SkeletonData rest = d_;
        // Without animations or a default one, the probe shows the bare rest pose, which is what
        // the rest angles have to be solved against.
        rest.animations.clear();
        rest.defaultAnimation.clear();
        auto fig = probeOf(rest);
        if (twoHands) {
            // The second hand takes the sword 7 below the weapon bone's origin. The grip runs from
            // 9 to -8 and the pommel sits at 11, so this is the lower end, behind the first hand.
            Vec2 grip = torsoLocal(*fig, b_.weaponFar, {0, 7});
            // The bend is fixed and not chosen by ReachLow, and the sampling below uses the same
            // sign, so the elbow cannot jump to the other side partway through a swing.
            auto [r1, r2] = Reach(kShoulderNear, grip, -1);
            d_.bones[static_cast<size_t>(b_.armNear)].rotation = r1;
            d_.bones[static_cast<size_t>(b_.foreNear)].rotation = r2;
        } else {
            Vec2 nock = torsoLocal(*fig, b_.weaponNear, {kNockX, 0});
            auto [r1, r2] = Reach(kShoulderFar, nock, 1);
            d_.bones[static_cast<size_t>(b_.armFar)].rotation = r1;
            d_.bones[static_cast<size_t>(b_.foreFar)].rotation = r2;
            auto s = stringAngles({kNockX, 0});
            d_.bones[static_cast<size_t>(b_.stringTop)].rotation = s[0];
            d_.bones[static_cast<size_t>(b_.stringTop)].scale = {1, s[1]};
            d_.bones[static_cast<size_t>(b_.stringBottom)].rotation = s[2];
            d_.bones[static_cast<size_t>(b_.stringBottom)].scale = {1, s[3]};
        }
    }
    // Then every animation, sampled 30 times a second.
    SkeletonData probeData = d_;
    // This probe is copied after the new rest pose is in place and before any track is rewritten.
    // The holding arm's old keys no longer fit that rest, but that does no harm: only the other
    // arm, the torso and the arrow are read from it.
    auto fig = probeOf(probeData);
    const int holdArm = twoHands ? b_.armNear : b_.armFar;
    const int holdFore = twoHands ? b_.foreNear : b_.foreFar;
    // Both times repeat BuildAttack's archer case: the shot at 0.5 s and the arrow's return at
    // 0.86 s. They are separate constants, so a change in one place needs the same change in the
    // other.
    const float release = 0.5f, back = 0.86f;
    for (size_t ai = 0; ai < d_.animations.size(); ++ai) {
        Animation& anim = d_.animations[ai];
        const bool shooting = archer && anim.name == names_.attackAnimName;
        fig->Play(anim.name, false);
        std::vector<FloatKey> k1, k2, st, sb;
        std::vector<Vec2Key> sts, sbs;
        // At least two steps, and one key more than steps because both ends are sampled. The
        // cleave's 1.0 s gives 30 steps and 31 keys; the flinch's 0.45 s gives 13.5, rounded up to
        // 14 steps and 15 keys. The last sample falls exactly on the duration.
        int steps = std::max(2, static_cast<int>(std::ceil(anim.duration * 30)));
        // Starting from the rest angles keeps the first key close to rest, and each later sample
        // is unwrapped against the one before, so the arm does not spin between two keys.
        float prev1 = Rest(holdArm), prev2 = Rest(holdFore);
        for (int i = 0; i <= steps; ++i) {
            float t = anim.duration * i / steps;
            fig->SetTime(t);
            Vec2 target;
            Vec2 nock{kNockX, 0};
            if (twoHands) {
                target = torsoLocal(*fig, b_.weaponFar, {0, 7});
            } else {
                // The arrow bone's offset is the draw; after the loose the hand flies back free.
                const auto& m = fig->BoneMatrices();
                // The arrow bone's origin seen from the bow: its x is how far the string is drawn.
                // Reading it from the pose and not from a table lets the hand, the string and the
                // arrow follow the same keys.
                Vec2 draw = m[static_cast<size_t>(b_.weaponNear)].Inverse().Apply(
                    m[static_cast<size_t>(b_.arrow)].Apply({0, 0}));
                nock = {kNockX + draw.x, 0};
                target = torsoLocal(*fig, b_.weaponNear, nock);
                if (shooting && t > release && t < back) {
                    Vec2 loose = torsoLocal(*fig, b_.weaponNear, {kNockX + 13, 0});
                    // u runs from 0 to 1 over the time the arrow is gone, and `away` from 0 up to
                    // 1 and back to 0. Halfway, at 0.68 s, the hand is fully at its free point, 14
                    // behind and 6 above the drawn nock, and at the end it is on the string again.
                    // The nock is put back at rest meanwhile.
                    float u = (t - release) / (back - release);
                    float away = std::sin(u * kPi);
                    target = Vec2::Lerp(target, loose + Vec2{14, -6}, away);
                    nock = {kNockX, 0};
                }
            }
            auto [r1, r2] = Reach(twoHands ? kShoulderNear : kShoulderFar, target, twoHands ? -1.0f : 1.0f);
            r1 = Unwrap(r1, prev1);
            r2 = Unwrap(r2, prev2);
            prev1 = r1;
            prev2 = r2;
            // Stored as offsets from the rest pose, as Rot does. The rest angles are the ones
            // solved above, so a hand that stays on its hold gives keys near 0.
            k1.push_back({t, r1 - Rest(holdArm)});
            k2.push_back({t, r2 - Rest(holdFore)});
            if (archer) {
                auto s = stringAngles(nock);
                st.push_back({t, s[0] - Rest(b_.stringTop)});
                // The lower half points upward, at about -177 degrees at rest, close to where
                // angles wrap round. Unwrapping against the rest angle avoids a full turn between
                // two samples.
                sb.push_back({t, Unwrap(s[2], Rest(b_.stringBottom)) - Rest(b_.stringBottom)});
                float restTop = d_.bones[static_cast<size_t>(b_.stringTop)].scale.y;
                float restBottom = d_.bones[static_cast<size_t>(b_.stringBottom)].scale.y;
                // Scale keys multiply the rest scale, and the rest scale already holds the small
                // stretch of the undrawn string. Dividing by it avoids applying that stretch
                // twice.
                sts.push_back({t, {1, s[1] / restTop}});
                sbs.push_back({t, {1, s[3] / restBottom}});
            }
        }
        // Assigned and not appended, so the solved keys replace the ones ArmKeys wrote for this
        // arm. The weapon bone's track at the end of the arm is left as it was.
        anim.Track(holdArm).rotation = k1;
        anim.Track(holdFore).rotation = k2;
        if (archer) {
            anim.Track(b_.stringTop).rotation = st;
            anim.Track(b_.stringTop).scale = sts;
            anim.Track(b_.stringBottom).rotation = sb;
            anim.Track(b_.stringBottom).scale = sbs;
        }
    }
}

// The order matters: bones first, because the animations are keyed by their indices, then the
// motions, then the solver, which plays those motions back, and last the parts, which need the
// bones but not the animations.
SkeletonData RigBuilder::Build() {
    d_.name = std::string("hunter_") + StylePrefix(s_);
    BuildBones();
    BuildWalk();
    BuildIdle();
    BuildAttack();
    BuildHit();
    BuildDeath();
    // The solver plays each animation and reads its duration, and walk and idle set none by hand,
    // so the skeleton is prepared once before SolveHolds.
    d_.Prepare();
    SolveHolds();
    // The rig's own parts are a plain hunter of the style, every part in its slot.
    HunterProfile plain;
    plain.Deserialize(looks_.PlainLook(s_));
    // The skin is complete before the loop adds its parts to d_, so BuildHunterSkin does not read
    // a part list that is changing. The parts keep their slots, so a real hunter's outfit can
    // later take their places slot by slot.
    for (auto& [slot, parts] : BuildHunterSkin(d_, plain, looks_))
        for (auto& p : parts) d_.parts.push_back(p);
    d_.defaultAnimation = names_.idleAnimName;
    // A second time, because SolveHolds replaced tracks and the parts were added since the first
    // call.
    d_.Prepare();
    // d_ is a member, so without std::move it would be copied. It leaves the builder empty, so a
    // RigBuilder is good for one Build.
    return std::move(d_);
}

}  // namespace

SkeletonData BuildHunterSkeleton(WeaponStyle style, const HunterLooks& looks) {
    // The listed styles pass through unchanged. Any other value, such as one cast from a number
    // out of range, becomes the two-handed warrior, so the builder's switches get a style they
    // know.
    switch (style) {
        case WeaponStyle::WarriorShield:
        case WeaponStyle::WarriorNoShield:
        case WeaponStyle::Archer:
        case WeaponStyle::DuelWield:
        case WeaponStyle::Mage:
            break;
        default:
            style = WeaponStyle::WarriorNoShield;
            break;
    }
    RigBuilder b(style, looks);
    return b.Build();
}

// Builds a fresh rig on each call, solving and sampling included. HunterLookCache::Get is the way
// to share one; the const data lets many figures use the same skeleton.
std::shared_ptr<const SkeletonData> BuildHunterRig(WeaponStyle style, const HunterLooks& looks) {
    return std::make_shared<const SkeletonData>(BuildHunterSkeleton(style, looks));
}

std::shared_ptr<const SkeletonData> HunterLookCache::Get(const HunterLooks& looks, WeaponStyle style) {
    auto it = cache_.find(style);
    // Rigs are kept one per style and count as a match when they came from the same HunterLooks
    // object, compared by address and not by content. Asking with another look book replaces the
    // entry, while figures that still hold the earlier rig keep it alive through their shared
    // pointer.
    if (it != cache_.end() && it->second.looks == &looks) return it->second.data;
    auto data = BuildHunterRig(style, looks);
    cache_[style] = {&looks, data};
    return data;
}

}  // namespace lk
