/*
 * Builds a spirit's bones, drawn parts and idle loop in code from the settings of its look.
 * BuildSpiritRig fills a new SkeletonData through a SpiritBuilder, which adds the bones first,
 * then the parts that hang on them, and last the animation that moves those same bones. Shapes are
 * written in units of the look's size with y pointing down, so one set of numbers serves small and
 * large spirits. Bones that only some looks have keep the index -1 when absent, and the later
 * steps test for that. What covers what is decided by the numbers in the order namespace.
 */
#include "game/spirits/SpiritFigure.h"

#include "game/looks/FigureKit.h"
#include "game/looks/LookBook.h"

#include <cmath>
#include <string>
#include <vector>

namespace lk {

namespace {

constexpr float kPi = 3.14159265358979f;

namespace order {
// Higher numbers lie in front: the pupil at 41 covers the eye at 40, and both wings stay behind
// the body at 20. Parts that must fall between two layers add a fraction, as the inner ear does at
// 14.1.
constexpr float kAura = 0, kWingFar = 4, kWingNear = 5, kTail = 6, kPetals = 7, kBehindTop = 14, kBody = 20,
                kCap = 21, kInnerGlow = 22, kPattern = 23, kShine = 24, kFrontTop = 28, kCheek = 33,
                kEye = 40, kPupil = 41, kEyeShine = 42, kMouth = 45, kCrown = 55, kHalo = 58;
}

// Where a family puts its face and the top of its head, in sizes from the body's centre.
struct FamilyFrame {
    float faceY, topY;
};
// The values become bone positions in Build. A Wisp of size 100 has its eyes 22 points below the
// body's centre and its top bone 72 above it.
FamilyFrame FrameOf(SpiritFamily f) {
    switch (f) {
        case SpiritFamily::Wisp:
            return {0.22f, -0.72f};
        case SpiritFamily::Orb:
            return {0.06f, -0.84f};
        case SpiritFamily::Leaf:
            return {0.1f, -0.86f};
        case SpiritFamily::Moth:
            return {-0.05f, -0.82f};
        case SpiritFamily::Cap:
            return {0.4f, -0.9f};
        case SpiritFamily::Crystal:
            return {0.08f, -0.95f};
    }
    // A value that matches no case gets a plain middle face.
    return {0, -0.85f};
}

// Lays 12 keys per cycle plus a closing one, close enough for straight lines between them to read
// as a sine: 3 cycles make 37 keys. The cycles are whole, so the last key equals the first and the
// loop has no jump. The phase sets where it starts: at 90 degrees the first key is the full amp.
void SineRotation(Animation& a, int bone, float amp, int cycles, float phaseDeg, float dur) {
    BoneTrack& t = a.Track(bone);
    const int steps = 12 * cycles;
    for (int i = 0; i <= steps; ++i) {
        const float v = amp * std::sin(phaseDeg * kPi / 180 + 2 * kPi * cycles * i / steps);
        t.rotation.push_back({dur * i / steps, v, Ease::Linear});
    }
}

class SpiritBuilder {
  public:
    SpiritBuilder(const SpiritLooks& kit, const SpiritLook& look, SkeletonData& rig)
        : kit_(kit), l_(look), R_(look.size), rig_(rig), k_(rig.parts, kit.shading) {
        // The ink is a shade of the body's colour, so each spirit is outlined in its own hue.
        k_.SetInk(look.body.Shade(kit.inkShade));
    }

    // A parent bone is added before its children, because AddBone takes the parent's index. Eyes,
    // top, wings and tail hang on the body and move with it, while the aura hangs on the root and
    // stays in place as the body bobs. The parts come after the bones, and BuildFace even reads
    // the eyes bone back from the rig.
    void Build() {
        const FamilyFrame f = FrameOf(l_.family);
        root_ = AddBone(rig_, spirit_art::kRoot, -1, {0, 0});
        aura_ = AddBone(rig_, spirit_art::kAura, root_, {0, 0});
        body_ = AddBone(rig_, spirit_art::kBody, root_, {0, 0});
        eyes_ = AddBone(rig_, spirit_art::kEyes, body_, {0, f.faceY * R_});
        top_ = AddBone(rig_, spirit_art::kTop, body_, {0, f.topY * R_});
        // A moth has wings even when its look does not list them. Creating the bones here is what
        // makes BuildFeatures draw the wings and BuildIdle beat them.
        if (l_.Has(SpiritFeature::Wings) || l_.family == SpiritFamily::Moth) {
            wingNear_ = AddBone(rig_, spirit_art::kWingNear, body_, {0.35f * R_, -0.1f * R_});
            wingFar_ = AddBone(rig_, spirit_art::kWingFar, body_, {-0.35f * R_, -0.1f * R_});
        }
        if (l_.Has(SpiritFeature::Tail))
            tail_ = AddBone(rig_, spirit_art::kTail, body_, {0.4f * R_, 0.55f * R_});

        k_.Glow("aura", aura_, {0, 0}, {1.45f * R_, 1.45f * R_}, l_.glow.WithAlpha(0.5f), order::kAura);
        BuildBody();
        BuildFace();
        BuildFeatures();
        BuildIdle();
        rig_.defaultAnimation = spirit_art::kIdle;
        // Called when bones, parts and animation are all in place; anything added afterwards would
        // miss it.
        rig_.Prepare();
    }

  private:
    // Turns units of the look's size into points: at size 80, P(0.5, -1) is {40, -80}.
    Vec2 P(float x, float y) const { return {x * R_, y * R_}; }

    // The light runs from the upper left to the lower right of one fixed box, so the families that
    // use this are lit alike whatever their outline.
    Part& LitPoly(const std::string& name, int bone, std::vector<Vec2> pts, Color c, float ord,
                  float outline) {
        Part& p = k_.Poly(name, bone, std::move(pts), c, ord, outline);
        k_.Lit(p, c, P(-0.9f, -1), P(0.9f, 1));
        return p;
    }

    void BuildBody() {
        const float ol = kit_.outline;
        switch (l_.family) {
            case SpiritFamily::Wisp: {
                // A teardrop whose tip curls up and over to the right, like a flame.
                std::vector<Vec2> pts = shape::Arc(P(0, 0.15f), P(0.85f, 0.85f), 0, 180, 16);
                // Goes on from the arc's left end at (-0.85, 0.15) up to the tip at (0.32, -1.3);
                // the next curve comes down the other side. The joints must stay equal, or the
                // outline gets a step.
                shape::Append(pts,
                              shape::SampleBezier3(P(-0.85f, 0.15f), P(-0.95f, -0.6f), P(-0.15f, -0.75f),
                                                   P(0.32f, -1.3f), 10),
                              true);
                shape::Append(pts,
                              shape::SampleBezier3(P(0.32f, -1.3f), P(0.25f, -0.75f), P(0.95f, -0.6f),
                                                   P(0.85f, 0.15f), 10),
                              true);
                // The last curve ends at (0.85, 0.15), where the arc began, so the repeated point
                // is dropped.
                pts.pop_back();
                LitPoly("body", body_, pts, l_.body, order::kBody, ol);
                k_.Glow("innerGlow", body_, P(0, 0.15f), P(0.6f, 0.6f), colors::White.WithAlpha(0.35f),
                        order::kInnerGlow);
                break;
            }
            case SpiritFamily::Orb: {
                Part& p = k_.Ellipse("body", body_, {0, 0}, P(0.9f, 0.86f), l_.body, order::kBody, ol);
                // The same box as in LitPoly, which serves only polygons.
                k_.Lit(p, l_.body, P(-0.9f, -1), P(0.9f, 1));
                // A paler ring low on the orb, as if it held a light.
                k_.Ellipse("belly", body_, P(0, 0.3f), P(0.55f, 0.4f), l_.accent.WithAlpha(0.55f),
                           order::kPattern);
                break;
            }
            case SpiritFamily::Leaf: {
                // Only the right half is authored. The left is its mirror image, so the sides
                // always match, and they meet at the tip (0, -1.15) and the foot (0, 0.98).
                std::vector<Vec2> right =
                    shape::SampleBezier3(P(0, -1.15f), P(0.95f, -0.75f), P(1.0f, 0.55f), P(0, 0.98f), 14);
                std::vector<Vec2> pts = right;
                shape::Append(pts, shape::Mirrored(right), true);
                // Drops the second copy of the tip, with which the mirrored half closes the
                // outline.
                pts.pop_back();
                LitPoly("body", body_, pts, l_.body, order::kBody, ol);
                // The midrib and its veins, faint behind the face.
                k_.Line("vein", body_, {P(0, -1.0f), P(0, 0.85f)}, 0.05f * R_, l_.accent.WithAlpha(0.6f),
                        order::kPattern);
                // One pair of veins above the face and one below it; the eyes sit at 0.1, between
                // the two. Each vein ends 0.3 higher than it starts.
                for (float y : {-0.55f, 0.55f}) {
                    k_.Line("vein", body_, {P(0, y), P(0.5f, y - 0.3f)}, 0.04f * R_,
                            l_.accent.WithAlpha(0.5f), order::kPattern);
                    k_.Line("vein", body_, {P(0, y), P(-0.5f, y - 0.3f)}, 0.04f * R_,
                            l_.accent.WithAlpha(0.5f), order::kPattern);
                }
                break;
            }
            case SpiritFamily::Moth: {
                Part& p = k_.Ellipse("body", body_, P(0, 0.05f), P(0.6f, 0.9f), l_.body, order::kBody, ol);
                // A narrower box than the other bodies have, to fit the slim abdomen.
                k_.Lit(p, l_.body, P(-0.6f, -1), P(0.6f, 1));
                // Soft stripes of fuzz down the abdomen.
                for (float y : {0.45f, 0.7f})
                    k_.Line("stripe", body_, shape::Arc(P(0, y - 0.35f), P(0.5f, 0.35f), 40, 140, 8),
                            0.07f * R_, l_.accent.WithAlpha(0.6f), order::kPattern);
                // Feathered feelers.
                for (float s : {-1.0f, 1.0f}) {
                    // Every x is multiplied by s, so one set of points draws both sides. The
                    // feelers hang on the top bone and so sway with the head.
                    k_.Line("feeler", top_,
                            shape::SampleBezier3(P(0.15f * s, 0.1f), P(0.25f * s, -0.3f), P(0.5f * s, -0.45f),
                                                 P(0.62f * s, -0.35f), 8),
                            0.06f * R_, l_.body.Shade(kit_.inkShade), order::kBehindTop);
                    k_.Ellipse("feelerTip", top_, P(0.62f * s, -0.35f), P(0.1f, 0.1f), l_.accent,
                               order::kBehindTop, kit_.detailOutline);
                }
                break;
            }
            case SpiritFamily::Cap: {
                // A stem with the face, under a broad spotted cap in the spirit's colour.
                Part& stem =
                    k_.Ellipse("body", body_, P(0, 0.3f), P(0.6f, 0.68f), l_.accent, order::kBody, ol);
                // The stem takes the accent, since the body's colour goes to the cap. Its box
                // starts at -0.4, near the top of the stem.
                k_.Lit(stem, l_.accent, P(-0.6f, -0.4f), P(0.6f, 1));
                // With y pointing down, 180 to 360 degrees runs over the top, from the left rim at
                // (-1.05, -0.08) to the right one. The curve after it sags back to the left and
                // makes the brim.
                std::vector<Vec2> cap = shape::Arc(P(0, -0.08f), P(1.05f, 0.9f), 180, 360, 20);
                shape::Append(cap,
                              shape::SampleBezier3(P(1.05f, -0.08f), P(0.6f, 0.18f), P(-0.6f, 0.18f),
                                                   P(-1.05f, -0.08f), 10),
                              true);
                cap.pop_back();
                Part& c = k_.Poly("cap", body_, cap, l_.body, order::kCap, ol);
                k_.Lit(c, l_.body, P(-1, -1), P(1, 0.2f));
                const Vec2 spots[] = {P(-0.5f, -0.45f), P(0.15f, -0.7f), P(0.6f, -0.3f), P(-0.05f, -0.25f)};
                const float sizes[] = {0.16f, 0.13f, 0.12f, 0.1f};
                for (size_t i = 0; i < 4; ++i)
                    k_.Ellipse("spot", body_, spots[i], P(sizes[i], sizes[i] * 0.85f),
                               l_.accent.Shade(0.2f).WithAlpha(0.9f), order::kPattern);
                k_.Shine(body_, P(-0.55f, -0.6f), P(0.2f, 0.09f), order::kShine);
                // Returns instead of breaking, because the cap has just had its own shine, and the
                // shared one at the end would add a second.
                return;
            }
            case SpiritFamily::Crystal: {
                const std::vector<Vec2> gem{P(0, -1.15f), P(0.78f, -0.45f), P(0.78f, 0.42f),
                                            P(0, 1.08f),  P(-0.78f, 0.42f), P(-0.78f, -0.45f)};
                LitPoly("body", body_, gem, l_.body, order::kBody, ol);
                // The facets: a bright crown band and lines down to the point.
                k_.Poly("facet", body_, {P(0, -1.15f), P(0.78f, -0.45f), P(0, -0.6f), P(-0.78f, -0.45f)},
                        l_.accent.WithAlpha(0.55f), order::kPattern);
                // Meets the short edge below at (0, 0.72), so that the two read as facets running
                // to one corner; move both together.
                k_.Line("edge", body_, {P(-0.78f, 0.42f), P(0, 0.72f), P(0.78f, 0.42f)}, 0.04f * R_,
                        l_.accent.WithAlpha(0.6f), order::kPattern);
                k_.Line("edge", body_, {P(0, 0.72f), P(0, 1.08f)}, 0.04f * R_, l_.accent.WithAlpha(0.6f),
                        order::kPattern);
                break;
            }
        }
        // Shared by all families but the Cap. It sits at the upper left, on the side the light
        // comes from.
        k_.Shine(body_, P(-0.38f, -0.45f), P(0.22f, 0.11f), order::kShine);
    }

    // r is half the width of the white, and every other measure follows from it. The pupil is set
    // low and a little to the right, the shine to the upper left. All three hang on the eyes bone,
    // so a blink flattens them together.
    void Eye(Vec2 at, float r) {
        Part& white =
            k_.Ellipse("eye", eyes_, at, {r, r * 1.2f}, kit_.shading.white, order::kEye, kit_.detailOutline);
        white.outlineColor = l_.eye;
        k_.Ellipse("pupil", eyes_, at + Vec2{r * 0.1f, r * 0.22f}, {r * 0.68f, r * 0.82f}, l_.eye,
                   order::kPupil);
        k_.Ellipse("eyeShine", eyes_, at + Vec2{-r * 0.15f, -r * 0.2f}, {r * 0.28f, r * 0.28f},
                   kit_.shading.white, order::kEyeShine);
    }

    void BuildFace() {
        const float er = 0.17f * R_, dx = 0.34f * R_;
        switch (l_.eyes) {
            case SpiritEyes::Round:
                Eye({-dx, 0}, er);
                Eye({dx, 0}, er);
                break;
            // One larger eye in the middle, 0.27 of the size against 0.17 for each of a pair.
            case SpiritEyes::Single:
                Eye({0, -0.02f * R_}, 0.27f * R_);
                break;
            // Closed eyes are a single line each. An arc from 20 to 160 degrees sags below its
            // centre like a shut lid, while the Happy one, from 200 to 340, arches above it.
            case SpiritEyes::Sleepy:
                for (float s : {-1.0f, 1.0f})
                    k_.Line("eye", eyes_, shape::Arc({s * dx, -0.05f * R_}, {er, er * 0.8f}, 20, 160, 8),
                            0.075f * R_, l_.eye, order::kEye);
                break;
            case SpiritEyes::Happy:
                for (float s : {-1.0f, 1.0f})
                    k_.Line("eye", eyes_, shape::Arc({s * dx, 0.08f * R_}, {er, er}, 200, 340, 8), 0.08f * R_,
                            l_.eye, order::kEye);
                break;
        }
        // Mouth and cheeks hang on the body, so that a blink leaves them be.
        const Vec2 face = rig_.bones[static_cast<size_t>(eyes_)].position;
        // face is the eyes bone's place on the body, so the mouth follows the family's face
        // without numbers of its own. For a Wisp the arc's centre lies at 0.22 + 0.2 = 0.42 sizes
        // below the middle.
        k_.Line("mouth", body_, shape::Arc(face + Vec2{0, 0.2f * R_}, {0.11f * R_, 0.09f * R_}, 25, 155, 8),
                0.06f * R_, l_.eye, order::kMouth);
        if (l_.Has(SpiritFeature::Cheeks))
            for (float s : {-1.0f, 1.0f})
                k_.Ellipse("cheek", body_, face + Vec2{s * 0.56f * R_, 0.2f * R_}, {0.13f * R_, 0.08f * R_},
                           Color::RGB(0xff7aa0, 0.55f), order::kCheek);
    }

    void BuildFeatures() {
        const float ol = kit_.detailOutline;
        // A feature listed twice is drawn twice here. Wings, tail, halo and cheeks are exempt, as
        // they are drawn elsewhere and only asked whether they are present.
        for (SpiritFeature f : l_.features) switch (f) {
                case SpiritFeature::Ears:
                    for (float s : {-1.0f, 1.0f}) {
                        // Drawn behind the body, which hides the foot of the ear.
                        k_.Poly("ear", top_, {P(0.2f * s, 0.25f), P(0.6f * s, -0.5f), P(0.72f * s, 0.35f)},
                                l_.body, order::kBehindTop, kit_.outline);
                        k_.Poly("earInner", top_,
                                {P(0.33f * s, 0.2f), P(0.58f * s, -0.28f), P(0.64f * s, 0.25f)}, l_.accent,
                                order::kBehindTop + 0.1f);
                    }
                    break;
                case SpiritFeature::Antlers:
                    for (float s : {-1.0f, 1.0f}) {
                        const Color c = l_.accent;
                        // One beam with three tines. The first tine starts two thirds of the way
                        // up the beam, at (0.42, -0.35), and the other two at its end, (0.5,
                        // -0.6). When the beam moves, these points have to move with it.
                        k_.Capsule("antler", top_, P(0.25f * s, 0.15f), P(0.5f * s, -0.6f), 0.07f * R_,
                                   0.05f * R_, c, order::kBehindTop, ol);
                        k_.Capsule("antler", top_, P(0.42f * s, -0.35f), P(0.85f * s, -0.55f), 0.05f * R_,
                                   0.035f * R_, c, order::kBehindTop, ol);
                        k_.Capsule("antler", top_, P(0.5f * s, -0.6f), P(0.35f * s, -0.9f), 0.05f * R_,
                                   0.03f * R_, c, order::kBehindTop, ol);
                        k_.Capsule("antler", top_, P(0.5f * s, -0.6f), P(0.78f * s, -0.92f), 0.05f * R_,
                                   0.03f * R_, c, order::kBehindTop, ol);
                    }
                    break;
                // Unlike ears and antlers, horns lie in front of the body, so their whole length
                // shows. They taper from 0.11 to 0.03 sizes.
                case SpiritFeature::Horns:
                    for (float s : {-1.0f, 1.0f})
                        k_.Capsule("horn", top_, P(0.32f * s, 0.2f), P(0.5f * s, -0.35f), 0.11f * R_,
                                   0.03f * R_, l_.accent, order::kFrontTop, ol);
                    break;
                case SpiritFeature::Wings:
                case SpiritFeature::Tail:
                case SpiritFeature::Halo:
                    break;  // below, on their own bones or once
                case SpiritFeature::Sprout: {
                    const Color stem = Color::RGB(0x4f9a3a);
                    k_.Line(
                        "stem", top_,
                        shape::SampleBezier3(P(0, 0.2f), P(0, -0.1f), P(0.1f, -0.25f), P(0.05f, -0.45f), 6),
                        0.06f * R_, stem, order::kBehindTop);
                    Part& a = k_.Ellipse("leaf", top_, P(0.25f, -0.45f), P(0.22f, 0.1f), Color::RGB(0x8ad65a),
                                         order::kBehindTop + 0.1f, ol, -25);
                    a.outlineColor = stem.Shade(-0.4f);
                    Part& b = k_.Ellipse("leaf", top_, P(-0.15f, -0.38f), P(0.18f, 0.08f),
                                         Color::RGB(0x8ad65a), order::kBehindTop + 0.1f, ol, 30);
                    b.outlineColor = stem.Shade(-0.4f);
                    break;
                }
                case SpiritFeature::Crown: {
                    const Color gold = Color::RGB(0xffd84a);
                    Part& c = k_.Poly("crown", top_,
                                      {P(-0.36f, 0.08f), P(-0.42f, -0.32f), P(-0.2f, -0.12f), P(0, -0.42f),
                                       P(0.2f, -0.12f), P(0.42f, -0.32f), P(0.36f, 0.08f)},
                                      gold, order::kCrown, ol);
                    c.outlineColor = Color::RGB(0x8a5a10);
                    k_.Lit(c, gold, P(-0.4f, -0.4f), P(0.4f, 0.1f));
                    k_.Ellipse("crownGem", top_, P(0, -0.05f), P(0.07f, 0.07f), Color::RGB(0xe8324a),
                               order::kCrown + 0.1f);
                    break;
                }
                case SpiritFeature::Cheeks:
                    break;  // with the face
                case SpiritFeature::Petals:
                    for (int i = 0; i < 6; ++i) {
                        // The -90 puts the first petal at the top, (0, -0.82), and the next at -30
                        // degrees, about (0.71, -0.41). The same angle turns the ellipse, so its
                        // long side points outwards. The petals lie behind the body, which covers
                        // their inner ends.
                        const float a = (60.0f * i - 90) * kPi / 180;
                        k_.Ellipse("petal", body_, P(0.82f * std::cos(a), 0.82f * std::sin(a)),
                                   P(0.36f, 0.22f), l_.accent, order::kPetals, ol, 60.0f * i - 90);
                    }
                    break;
                case SpiritFeature::Flame: {
                    std::vector<Vec2> fl = shape::SampleBezier3(P(-0.3f, 0.25f), P(-0.35f, -0.15f),
                                                                P(-0.05f, -0.3f), P(0.05f, -0.7f), 8);
                    shape::Append(fl,
                                  shape::SampleBezier3(P(0.05f, -0.7f), P(0.12f, -0.35f), P(0.4f, -0.15f),
                                                       P(0.3f, 0.25f), 8),
                                  true);
                    // No point is dropped here, unlike in the bodies: the curve ends at (0.3,
                    // 0.25) and not where it began, and the outline closes along the base.
                    Part& p = k_.Poly("flame", top_, fl, l_.accent, order::kBehindTop, ol);
                    k_.Lit(p, l_.accent, P(0, -0.7f), P(0, 0.25f), 0.35f, -0.1f);
                    // Half a step above the aura, so the glow stays behind wings, tail and body.
                    k_.Glow("flameGlow", top_, P(0, -0.15f), P(0.45f, 0.45f), l_.glow.WithAlpha(0.6f),
                            order::kAura + 0.5f);
                    break;
                }
            }
        // Asked once outside the loop. Its order is the highest of all, so it passes in front of a
        // crown.
        if (l_.Has(SpiritFeature::Halo))
            k_.Line("halo", top_, shape::EllipsePoints(P(0, -0.45f), P(0.5f, 0.13f), 24), 0.08f * R_,
                    l_.glow.Shade(0.2f), order::kHalo, true);
        // The bone's index doubles as the flag, which also covers a moth without the Wings
        // feature.
        if (wingNear_ >= 0) {
            // The moth's wings are its whole look: broad, spotted; others have small leafy ones.
            const bool big = l_.family == SpiritFamily::Moth;
            const float w = big ? 0.95f : 0.7f, h = big ? 0.62f : 0.38f;
            // Side 0 is the right, near wing and side 1 the left, far one. s mirrors both the
            // places and the tilts.
            for (int side = 0; side < 2; ++side) {
                const float s = side ? -1.0f : 1.0f;
                const int bone = side ? wingFar_ : wingNear_;
                const float ord = side ? order::kWingFar : order::kWingNear;
                Part& up = k_.Ellipse("wing", bone, P(0.55f * s, -0.35f), P(w, h), l_.accent, ord,
                                      kit_.outline, -30 * s);
                k_.Lit(up, l_.accent, P(0, -1), P(s, 0.2f));
                // The layers of one wing fit between two whole numbers: the near one has its lower
                // wing at 4.9, the upper at 5, and its spots at 5.05 and 5.06. The far wing ends
                // at 4.06, below all of these.
                k_.Ellipse("wingLow", bone, P(0.45f * s, 0.35f), P(w * 0.6f, h * 0.7f),
                           l_.accent.Shade(-0.1f), ord - 0.1f, kit_.outline, 25 * s);
                if (big) {
                    k_.Ellipse("wingSpot", bone, P(0.7f * s, -0.4f), P(0.22f, 0.22f), l_.body.Shade(0.2f),
                               ord + 0.05f, kit_.detailOutline);
                    k_.Ellipse("wingSpot", bone, P(0.7f * s, -0.4f), P(0.09f, 0.09f), l_.eye, ord + 0.06f);
                }
            }
        }
        if (tail_ >= 0) {
            // A wispy tail curling round to the right and up.
            const std::vector<Vec2> pts =
                shape::SampleBezier3(P(0, 0), P(0.6f, 0.35f), P(1.05f, 0), P(0.85f, -0.5f), 6);
            // A chain of capsules from point to point. Each ends with the radius the next one
            // starts with, so the tail tapers smoothly from 0.2 to 0.06 sizes. The accent colours
            // the last link alone.
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const float t0 = static_cast<float>(i) / (pts.size() - 1),
                            t1 = static_cast<float>(i + 1) / (pts.size() - 1);
                k_.Capsule("tail", tail_, pts[i], pts[i + 1], (0.2f - 0.14f * t0) * R_,
                           (0.2f - 0.14f * t1) * R_, i + 2 >= pts.size() ? l_.accent : l_.body, order::kTail,
                           kit_.outline);
            }
        }
    }

    // Every track ends on the value it started with, so the loop closes without a jump. Times are
    // fractions of idleSeconds, so a longer loop slows all of it except the blink, whose length is
    // fixed.
    void BuildIdle() {
        Animation a;
        a.name = spirit_art::kIdle;
        a.loop = true;
        const float D = l_.idleSeconds;
        a.duration = D;
        BoneTrack& b = a.Track(body_);
        const int steps = 24;
        for (int i = 0; i <= steps; ++i) {
            const float t = D * i / steps, ph = 2 * kPi * i / steps;
            // The sine is shifted to run from 0 to 1, so the body only rises from its rest place
            // and never sinks below it. It starts at half height and reaches the full bob a
            // quarter through the loop.
            b.translation.push_back({t, {0, -l_.bob * (0.5f + 0.5f * std::sin(ph))}, Ease::Linear});
            // Two breaths per loop. The body grows wider by as much as it gets shorter, which
            // keeps its bulk about the same.
            const float breathe = l_.pulse * std::sin(2 * ph);
            b.scale.push_back({t, {1 + breathe, 1 - breathe}, Ease::Linear});
        }
        // At phase 90 the body starts at its furthest tilt. The top runs a quarter cycle ahead
        // with 0.6 of the sway, and this adds to the body's own turn, since it is a child bone.
        SineRotation(a, body_, l_.sway, 1, 90, D);
        SineRotation(a, top_, l_.sway * 0.6f, 1, 180, D);
        if (wingNear_ >= 0) {
            // Opposite signs make the wings mirror each other; they beat three times in a loop.
            SineRotation(a, wingNear_, 16, 3, 0, D);
            SineRotation(a, wingFar_, -16, 3, 0, D);
        }
        if (tail_ >= 0) SineRotation(a, tail_, 12, 1, 45, D);
        BoneTrack& au = a.Track(aura_);
        // Five keys, 1, 1.1, 1, 1.1, 1: the aura swells twice per loop.
        for (int k = 0; k <= 4; ++k)
            au.scale.push_back({D * k / 4, k % 2 ? Vec2{1.1f, 1.1f} : Vec2{1, 1}, Ease::InOutSine});
        // Sleepy and Happy eyes are already shut and get no blink.
        if (l_.eyes == SpiritEyes::Round || l_.eyes == SpiritEyes::Single) {
            BoneTrack& e = a.Track(eyes_);
            const float bt = D * 0.7f;
            // In a 2 second loop the eyes start to close at 1.4 s, are a tenth of their height at
            // 1.46 and open again at 1.52. The keys stay in order only while the loop lasts at
            // least 0.4 s, since the blink needs 0.12 s in its last 30 percent.
            e.scale = {{0, {1, 1}}, {bt, {1, 1}}, {bt + 0.06f, {1, 0.1f}}, {bt + 0.12f, {1, 1}}, {D, {1, 1}}};
        }
        rig_.animations.push_back(std::move(a));
    }

    const SpiritLooks& kit_;
    const SpiritLook& l_;
    float R_;
    SkeletonData& rig_;
    FigureKit k_;
    // The wings and the tail start at -1 because 0 is a real bone, the root. The others are always
    // set in Build.
    int root_ = 0, aura_ = 0, body_ = 0, eyes_ = 0, top_ = 0, wingNear_ = -1, wingFar_ = -1, tail_ = -1;
};

}  // namespace

std::shared_ptr<const SkeletonData> BuildSpiritRig(const SpiritLooks& kit, const SpiritLook& look) {
    auto rig = std::make_shared<SkeletonData>();
    rig->name = "spirit_" + look.id;
    // The builder lives for this one statement, which is why it can hold the kit, the look and the
    // rig by reference.
    SpiritBuilder(kit, look, *rig).Build();
    // Handed out as const, so figures can share one rig without changing it for each other.
    return rig;
}

}  // namespace lk
