/*
 * Turns a level, a set of look parameters and a look book into a finished monster skeleton: bones,
 * layered vector parts, and the idle, attack, hit, death and spawn animations. MakeFrame reads the
 * body family's measurements, Build lays down the main bones, and the part builders hang shapes
 * and extra bones on them, all writing into one shared SkeletonData. They note the index of the
 * bones they add, and the animation step later reads those indices to learn what this monster has.
 * So the order is bones, parts, fitting to size, animations, then Prepare. The cache at the end
 * keeps the last result for a level and rebuilds it when the parameters or the look book differ.
 */
#include "game/board/MonsterLook.h"
#include "engine/anim/ShapeKit.h"
#include "game/looks/FigureKit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace lk {

namespace {

using shape::Bezier2;
using shape::Bezier3;
using shape::ClosedSpline;
using shape::EllipsePoints;
using shape::InsideWithMargin;
using shape::Mirrored;
using shape::MirrorX;
using shape::Polar;
using shape::Rad;
using shape::Rotate;
using shape::SampleBezier2;
using shape::SampleBezier3;
using shape::Tube;

constexpr float kPi = 3.14159265358979f;

namespace order = monster_order;

// Where a body family puts the rest (body bone space, unit size): its entry of the look book, with
// the outlines traced.
struct Frame {
    // Stays empty when the look book's outline cannot be traced; the stripe and spike passes then
    // find no points along it and add nothing.
    std::vector<Vec2> bodyOutline;  // the body's silhouette
    Vec2 bodyCentre;
    float width = 150, height = 130;  // the whole figure, for shadows and auras
    bool separateHead = false;
    std::vector<Vec2> headOutline;  // head bone space, when separate
    Vec2 headPos;                   // head bone position (body space, or neck space)
    // Eyes, mouth, horns, ears, sprout and crown are placed in multiples of this, so changing it
    // rescales the face as a whole. The nostril and brow of snouted heads use fixed units and do
    // not follow it.
    float R = 55;                   // face radius: eye sizes and spacing follow it
    Vec2 mouthPos{0.14f, 0.38f};    // in R units from the head centre
    float mouthWidth = 0.5f;        // in R units
    Vec2 shoulder;                  // wings
    Vec2 tailRoot;
    float tailAngle = 20;  // rest rotation of the tail root
    Vec2 bellyCentre, bellyRadii;
    Vec2 bodyShine, bodyShineRadii;
    float lift = 0;                   // a flyer hovers this high
    std::vector<Vec2> spikeLine;      // where back spikes grow (body space), back to front
    // When this is empty the tentacles become a beard on the head bone; when it holds points they
    // become ground tentacles on the body bone. The list therefore chooses the kind as well as the
    // places.
    std::vector<Vec2> tentacleBases;  // body space; empty: from under the head
};

// Builds one monster and is then spent, because Build moves the skeleton out of it. The parameters
// are copied, but the look book is held by reference and has to outlive the builder. The private
// base FigureKit supplies the drawing calls, such as Poly, Ellipse, Line, Capsule, Lit and Gleam,
// which append to the parts list of d_.
class MonsterBuilder : private FigureKit {
  public:
    MonsterBuilder(int level, const MonsterLookParams& p, const MonsterLooks& looks)
        : FigureKit(d_.parts, looks.shading),
          level_(std::max(0, level)),
          p_(p),
          L_(looks),
          pal_(looks.palette),
          grow_(looks.growth) {
        // Growth runs from 0 to 1 and stops at grownAtLevel: with 40 there, level 10 gives 0.25
        // and level 55 still gives 1. Every growth curve is read at this value, while a few
        // features test the raw level instead, such as claws, the aura and the number of crown
        // points.
        g_ = std::clamp(level_ / static_cast<float>(looks.grownAtLevel), 0.0f, 1.0f);
        P_ = p.primary;
        Pl_ = P_.Shade(looks.primaryLight);
        Pd_ = P_.Shade(looks.primaryDark);
        Sec_ = p.secondary;
        Acc_ = p.accent;
        // Each monster gets its own ink: a shade of its body colour pulled toward the shared ink
        // by inkMix. It has to be set before anything is drawn, since the part builders ask for
        // Ink() as they go.
        SetInk(Mix(P_.Shade(looks.inkShade), looks.shading.ink, looks.inkMix));
        bodyOutline_ = looks.bodyOutline;
        detailOutline_ = looks.detailOutline;
    }

    SkeletonData Build();

  private:
    // Fixes the skeleton argument so that the builders can name just the bone and its parent. The
    // lk:: qualifier is needed because this member hides the free function of the same name. The
    // returned index serves as the parent of later bones and as the key for animation tracks.
    int AddBone(const std::string& name, int parent, Vec2 pos, float rot = 0, float len = 0) {
        return lk::AddBone(d_, name, parent, pos, rot, len);
    }

    Frame MakeFrame();
    void BuildBody(const Frame& f);
    void BuildHead(const Frame& f);
    void BuildEyes(const Frame& f);
    void BuildMouth(const Frame& f);
    void BuildHorns(const Frame& f);
    void BuildEars(const Frame& f);
    void BuildWings(const Frame& f);
    void BuildTail(const Frame& f);
    void BuildTentacles(const Frame& f);
    void BuildSpikes(const Frame& f);
    void BuildLimbs(const Frame& f);
    void BuildExtras(const Frame& f);
    void BuildAnimations(const Frame& f);
    void FitToSize();

    SkeletonData d_;  // first: the kit adds parts to it
    int level_;
    MonsterLookParams p_;
    // References into the caller's look book; pal_ and grow_ are shortcuts to two of its members,
    // so all three live and die with it.
    const MonsterLooks& L_;
    const MonsterLooks::Palette& pal_;
    const MonsterLooks::Growths& grow_;
    // The growth fraction, 0 for a new monster and 1 for a fully grown one.
    float g_ = 0;
    Color P_, Pl_, Pd_, Sec_, Acc_;
    float bodyOutline_, detailOutline_;

    // Bone indices, with -1 meaning the monster has no such bone. Build always fills root, shadow,
    // aura, fx, body and head, and BuildMouth the mouth. The neck exists for the Serpent and Drake
    // families alone, so code using it has to test for -1 first.
    int root_ = -1, shadow_ = -1, aura_ = -1, fx_ = -1, body_ = -1, neck_ = -1, head_ = -1, mouth_ = -1,
        crown_ = -1;
    // One bone per eye, in layout order, so that the animations can blink all of them however many
    // there are.
    std::vector<int> eyes_;
    // Optional bones, -1 until their builder runs and decides to add them. Both wing bones are
    // made together, which is why the animations test the near one and then use both. tail1_ stays
    // -1 for the tails drawn as a single piece.
    int wingNear_ = -1, wingFar_ = -1, tail0_ = -1, tail1_ = -1, armNear_ = -1, armFar_ = -1;
    // For each tentacle, the bone at its base and the bone at its middle joint, which is a child
    // of the first.
    std::vector<std::pair<int, int>> tentacles_;
    // How many parts named "sparkle0", "sparkle1" and so on exist; the idle animation rebuilds
    // those names from this count.
    int sparkles_ = 0;
    int sprout_ = -1;
    float tentacleSide_ = 0;
};

// Traces either an ellipse or a closed spline, as the entry asks. An ellipse needs at least three
// points; a spline needs at least three control points and one sample per segment. Anything less
// gives an empty outline instead of a degenerate polygon.
std::vector<Vec2> OutlineOf(const MonsterLooks::Outline& o) {
    if (o.ellipse ? o.points < 3 : o.spline.size() < 3 || o.perSegment < 1) return {};
    return o.ellipse ? EllipsePoints(o.centre, o.radii, o.points) : ClosedSpline(o.spline, o.perSegment);
}

// Copies the family's entry of the look book and turns its outline descriptions into point lists,
// so the part builders work from points and never touch the entry itself. A family value beyond
// the end of the table falls back to a default-constructed entry rather than reading out of
// bounds. The fallback is static because b is a reference and must refer to something that lasts.
Frame MonsterBuilder::MakeFrame() {
    static const MonsterLooks::Body none;
    const size_t family = static_cast<size_t>(p_.body);
    const MonsterLooks::Body& b = family < L_.bodies.size() ? L_.bodies[family] : none;
    Frame f;
    f.bodyOutline = OutlineOf(b.outline);
    f.bodyCentre = b.centre;
    f.width = b.width;
    f.height = b.height;
    f.lift = b.lift;
    f.separateHead = b.separateHead;
    if (b.separateHead) f.headOutline = OutlineOf(b.headOutline);
    f.headPos = b.headPosition;
    f.R = b.faceRadius;
    f.mouthPos = b.mouthPosition;
    f.mouthWidth = b.mouthWidth;
    f.shoulder = b.shoulder;
    f.tailRoot = b.tailRoot;
    f.tailAngle = b.tailAngle;
    f.bellyCentre = b.bellyCentre;
    f.bellyRadii = b.bellyRadii;
    f.bodyShine = b.shine;
    f.bodyShineRadii = b.shineRadii;
    f.tentacleBases = b.tentacleBases;
    return f;
}

// Draws the shadow, the torso, the belly and the skin pattern. A Serpent takes its own path
// because its body is two stacked coils: the traced outline is the lower one and the upper is an
// ellipse at fixed coordinates, so changing the outline in the look book does not move the upper
// coil, its bands or its gleams.
void MonsterBuilder::BuildBody(const Frame& f) {
    // The figure's own shadow, soft at the rim; it stays on the ground under a flyer.
    float shadowW = f.width * (f.lift > 0 ? 0.34f : 0.42f);
    Part& sh =
        Ellipse("shadow", shadow_, {0, 0}, {shadowW, 11}, Color{0.08f, 0.03f, 0.12f, 0.34f}, order::kShadow);
    // The fade runs from the centre to the horizontal rim at shadowW, with the same colour at both
    // ends and just the alpha falling from 0.34 to 0. A different colour at the rim would show as
    // a tinted ring.
    sh.gradient = GradientKind::Radial;
    sh.gradientColor = Color{0.08f, 0.03f, 0.12f, 0.0f};
    sh.gradientStart = {0, 0};
    sh.gradientEnd = {shadowW, 0};
    sh.tintable = false;

    // Two corners for the body's light, up and to the left for the bright end and down and to the
    // right for the dark end; y grows downward here. They scale with the figure, so wide and tall
    // families are shaded alike.
    Vec2 tl{f.bodyCentre.x - f.width * 0.3f, f.bodyCentre.y - f.height * 0.45f};
    Vec2 br{f.bodyCentre.x + f.width * 0.25f, f.bodyCentre.y + f.height * 0.35f};
    if (p_.body == BodyFamily::Serpent) {
        Part& low = Poly("body", body_, f.bodyOutline, P_, order::kBody, bodyOutline_);
        Lit(low, P_, {-60, -56}, {40, 0});
        // The half step in draw order puts this coil above the lower one yet below the belly bands
        // and the shine. Bands use the same half step between themselves, so each stays with its
        // coil.
        Part& up = Ellipse("coil", body_, {-14, -66}, {62, 24}, P_, order::kBody + 0.5f, bodyOutline_);
        Lit(up, P_, {-60, -92}, {30, -40});
        // The belly scales show as a pale band along the front of each coil.
        std::vector<Vec2> band1 = EllipsePoints({-4, -28}, {74, 22}, 20, 15, 120);
        Line("coilBelly", body_, band1, 6, Sec_.WithAlpha(0.9f), order::kBelly);
        std::vector<Vec2> band2 = EllipsePoints({-14, -66}, {56, 18}, 18, 15, 120);
        Line("coilBelly", body_, band2, 5, Sec_.WithAlpha(0.9f), order::kBelly + 0.5f);
        Gleam(body_, {-44, -80}, {14, 6}, order::kBodyShine);
        Gleam(body_, {-50, -42}, {12, 5}, order::kBodyShine);
    } else {
        Part& b = Poly("body", body_, f.bodyOutline, P_, order::kBody, bodyOutline_);
        Lit(b, P_, tl, br);
        // A family whose belly radius is zero has no belly, whatever the parameters ask for.
        if (p_.belly && f.bellyRadii.x > 0) {
            Part& belly = Ellipse("belly", body_, f.bellyCentre, f.bellyRadii, Sec_, order::kBelly);
            Lit(belly, Sec_, f.bellyCentre - Vec2{0, f.bellyRadii.y}, f.bellyCentre + Vec2{0, f.bellyRadii.y},
                0.25f, -0.12f);
            if (p_.body == BodyFamily::Drake || p_.body == BodyFamily::Beast) {
                // Plated belly: a few curved seams.
                for (int i = -1; i <= 1; ++i) {
                    // The seams stand at 0.45 of the belly's half width either side of its centre:
                    // with a half width of 40 they are at -18, 0 and +18. Their upper and lower
                    // ends stop at 0.75 and 0.7 of the half height.
                    float x = f.bellyCentre.x + i * f.bellyRadii.x * 0.45f;
                    Line("bellySeam", body_,
                         SampleBezier2({x - 4, f.bellyCentre.y - f.bellyRadii.y * 0.75f},
                                       {x + 6, f.bellyCentre.y},
                                       {x - 2, f.bellyCentre.y + f.bellyRadii.y * 0.7f}, 6),
                         2.5f, Sec_.Shade(-0.3f), order::kBelly + 0.2f);
                }
            }
        }
        Gleam(body_, f.bodyShine, f.bodyShineRadii, order::kBodyShine);
    }

    // Patterns sit inside the body, clear of the face and the belly.
    if (p_.pattern == PatternStyle::Spots) {
        // Spot centres as fractions of the outline's bounding box measured from its middle, so one
        // table suits bodies of different sizes. Most lie toward -x, the back, because the face
        // looks toward +x.
        const Vec2 spots[] = {
            {-0.34f, -0.3f}, {-0.16f, -0.42f}, {-0.4f, 0.02f}, {-0.22f, 0.2f}, {0.02f, -0.5f}};
        const float sizes[] = {1.0f, 0.7f, 0.8f, 0.55f, 0.6f};
        // A secondary colour brighter than the skin is blended in for pale spots; otherwise the
        // spots are a darker shade of the skin. Either way they stay apart from the body colour.
        Color c = Luma(Sec_) > Luma(P_) ? Mix(P_, Sec_, 0.55f) : P_.Shade(-0.22f);
        // The bounds start inside out, so the first outline point replaces all four of them.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (Vec2 q : f.bodyOutline) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        Vec2 mid{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
        for (int i = 0; i < 5; ++i) {
            Vec2 at = mid + Vec2{spots[i].x * (x1 - x0), spots[i].y * (y1 - y0)};
            // The traced outline covers just the lower coil, so a Serpent takes its spots from a
            // hand-placed list spread over both coils, and the inside test below is skipped for
            // it.
            if (p_.body == BodyFamily::Serpent) {
                const Vec2 onCoils[] = {{-50, -72}, {-20, -76}, {12, -70}, {-40, -34}, {-8, -36}};
                at = onCoils[i];
            }
            float r = grow_.eyeRadius.At(g_) * sizes[i];
            // Drops a spot that would reach the edge. The widest half axis is 1.2 times r, so a
            // spot with r = 10 reaches 12 units and must lie 16 inside the outline, which leaves
            // room for the body's own outline stroke.
            if (p_.body != BodyFamily::Serpent && !InsideWithMargin(f.bodyOutline, at, r * 1.3f + 3))
                continue;
            Ellipse("spot", body_, at, {r * 1.2f, r}, c, order::kPattern, 0, -20.0f + i * 17);
        }
    } else if (p_.pattern == PatternStyle::Stripes) {
        Color c = P_.Shade(-0.35f);
        std::vector<Vec2> ring = f.bodyOutline;
        // Stripes start at the upper back edge and reach inward toward the middle.
        int made = 0;
        // Candidates are outline points whose index divides by five, and four stripes at most are
        // made. Their spacing therefore depends on how densely the outline was sampled, and
        // changing the point count in the look book moves them.
        for (size_t i = 0; i < ring.size() && made < 4; ++i) {
            Vec2 q = ring[i];
            Vec2 rel = q - f.bodyCentre;
            float ang = std::atan2(-rel.y, rel.x) * 180 / kPi;  // 90 = up, 180 = back
            if (ang < 100 || ang > 200) continue;
            if (i % 5 != 0) continue;
            // From the edge point, one vector leads to the body centre and the other lies across
            // it. The stripe is a triangle 14 units wide, starting 3 units inside the edge so that
            // it does not cover the outline, with its point len units further in.
            Vec2 in = (f.bodyCentre - q).Normalized();
            Vec2 side{-in.y, in.x};
            Vec2 base = q + in * 3.0f;
            float len = grow_.snout.At(g_);
            Poly("stripe", body_, {base + side * 7.0f, base + in * len, base - side * 7.0f}, c,
                 order::kPattern);
            ++made;
        }
    }
}

// Does nothing for families whose face sits directly on the body: their head bone still exists and
// carries the eyes and mouth, but has no shape of its own.
void MonsterBuilder::BuildHead(const Frame& f) {
    if (!f.separateHead) return;
    Part& h = Poly("head", head_, f.headOutline, P_, order::kHead, bodyOutline_);
    Lit(h, P_, {-f.R * 0.8f, -f.R}, {f.R * 0.6f, f.R});
    Gleam(head_, {-f.R * 0.45f, -f.R * 0.62f}, {f.R * 0.24f, f.R * 0.12f}, order::kHeadShine);
    if (p_.body == BodyFamily::Beast) {
        // A muzzle patch makes a beast's face read from afar.
        Part& m = Ellipse("muzzle", head_, {f.R * 0.38f, f.R * 0.36f}, {f.R * 0.42f, f.R * 0.3f}, Sec_,
                          order::kHead + 0.5f);
        Lit(m, Sec_, {0, 0}, {0, f.R * 0.6f}, 0.2f, -0.1f);
        Ellipse("nose", head_, {f.R * 0.62f, f.R * 0.2f}, {f.R * 0.13f, f.R * 0.09f}, Ink(),
                order::kHead + 0.8f);
        Ellipse("noseShine", head_, {f.R * 0.58f, f.R * 0.17f}, {f.R * 0.04f, f.R * 0.025f},
                White().WithAlpha(0.7f), order::kHead + 0.9f);
    } else {
        // Snouted heads: a nostril and a brow ridge.
        float nx = p_.body == BodyFamily::Drake ? 64 : 54;
        // The nostril and brow are in plain head units, unlike the muzzle above, which is in
        // multiples of the face radius. A snouted head outline that changes size needs these
        // numbers moved by hand.
        Ellipse("nostril", head_, {nx, -4}, {4, 2.6f}, Ink(), order::kHead + 0.8f, 0, -20);
        Line("brow", head_, SampleBezier2({-8, -30}, {14, -40}, {36, -28}, 6), 3, P_.Shade(-0.4f),
             order::kHead + 0.7f);
    }
}

// Gives each eye its own bone and stacks the parts of that eye on it. Drawing around the bone's
// origin is what lets the animations blink an eye by squashing its bone. Sleepy and angry eyes are
// ordinary eyes with a lid laid over them afterwards.
void MonsterBuilder::BuildEyes(const Frame& f) {
    struct Spot {
        float x, y, s;
    };
    // One row per eye count, each eye as x, y in face radii from the head centre and a size
    // factor. The row for n eyes is at index n - 1 and has to hold n entries, because the loop
    // below reads that many.
    static const std::vector<std::vector<Spot>> layouts = {
        {{0.12f, -0.14f, 1.55f}},
        {{-0.26f, -0.1f, 0.95f}, {0.34f, -0.12f, 1.0f}},
        {{-0.32f, -0.02f, 0.82f}, {0.36f, -0.04f, 0.88f}, {0.03f, -0.52f, 0.74f}},
        {{-0.34f, 0.0f, 0.78f}, {0.34f, 0.0f, 0.82f}, {-0.14f, -0.48f, 0.62f}, {0.3f, -0.52f, 0.58f}},
        {{0.04f, -0.14f, 1.2f},
         {-0.5f, -0.4f, 0.5f},
         {0.56f, -0.5f, 0.5f},
         {-0.48f, 0.2f, 0.44f},
         {0.58f, 0.16f, 0.44f}},
        {{0.04f, -0.12f, 1.1f},
         {-0.5f, -0.4f, 0.5f},
         {0.56f, -0.5f, 0.48f},
         {-0.5f, 0.2f, 0.42f},
         {0.6f, 0.16f, 0.42f},
         {0.04f, -0.7f, 0.46f}},
        {{0.04f, -0.12f, 1.05f},
         {-0.5f, -0.4f, 0.48f},
         {0.56f, -0.5f, 0.46f},
         {-0.5f, 0.2f, 0.4f},
         {0.6f, 0.16f, 0.4f},
         {-0.18f, -0.72f, 0.42f},
         {0.3f, -0.76f, 0.4f}},
    };
    // Keeps the table index valid: a request for 0 eyes gives one, and a request for 9 gives
    // seven.
    int count = std::clamp(p_.eyes, 1, 7);
    const auto& layout = layouts[static_cast<size_t>(count - 1)];
    float R = f.R;
    // Faces on a separate head move up and forward, toward the snout; a Beast moves less in x than
    // the longer-snouted heads. A face on the body keeps the table's positions.
    Vec2 shift =
        f.separateHead ? Vec2{R * (p_.body == BodyFamily::Beast ? 0.08f : 0.3f), -R * 0.12f} : Vec2{};
    if (f.separateHead && p_.body != BodyFamily::Beast) R *= 0.82f;  // snouted heads have smaller eye areas
    Color skin = f.separateHead ? P_ : P_.Shade(0.12f);
    for (int i = 0; i < count; ++i) {
        const Spot& s = layout[static_cast<size_t>(i)];
        // Size uses the unreduced face radius, while the positions use the local R, which snouted
        // heads have already shrunk. With a radius of 55 and eyeSize 1, the single eye comes to
        // 0.22 * 55 * 1.55, about 18.8 units.
        float r = 0.22f * f.R * p_.eyeSize * s.s;
        if (f.separateHead && p_.body != BodyFamily::Beast) r *= 0.8f;
        Vec2 at = Vec2{s.x * R, s.y * R} + shift;
        int eb = AddBone(monster_bones::kEye + std::to_string(i), head_, at);
        eyes_.push_back(eb);
        bool inner = s.x > 0.0f;  // the eye nearer the viewer looks a little bigger
        // Eyes are 0.01 apart in draw order and the pieces of one eye stay within 0.005 of its own
        // value. That keeps overlapping eyes from mixing their layers, so any new layer has to fit
        // inside the same span.
        float ord = order::kEye + i * 0.01f;
        // Small eyes get a thinner outline so that it does not swallow them. With a detail outline
        // of 4, an eye of radius 9 gets 3, and one of radius 6 would get 2 but is held at 2.5.
        float ol = std::max(2.5f, detailOutline_ * std::min(1.0f, r / 12.0f));
        Vec2 sr{r, r * 1.12f};
        switch (p_.eyeStyle) {
            // The halo is drawn just under the eye and reaches 1.9 times its size, fading to
            // nothing at its side rim. The eye itself is created in the accent colour and its fill
            // then replaced by a much lighter one, so that the centre glows and the accent shows
            // toward the edge.
            case EyeStyle::Glow: {
                Part& halo = Ellipse("eyeGlow", eb, {0, 0}, sr * 1.9f, Acc_.WithAlpha(0.45f), ord - 0.005f);
                halo.gradient = GradientKind::Radial;
                halo.gradientColor = Acc_.WithAlpha(0);
                halo.gradientStart = {0, 0};
                halo.gradientEnd = {sr.x * 1.9f, 0};
                Part& e = Ellipse("eye", eb, {0, 0}, sr, Acc_, ord, ol);
                e.gradient = GradientKind::Radial;
                e.fill = Acc_.Shade(0.75f);
                e.gradientColor = Acc_;
                e.gradientStart = {-r * 0.1f, -r * 0.1f};
                e.gradientEnd = {r, 0};
                Ellipse("eyeCore", eb, {r * 0.05f, 0}, {r * 0.28f, r * 0.5f}, White().WithAlpha(0.9f),
                        ord + 0.002f);
                break;
            }
            case EyeStyle::Slit: {
                Part& e = Ellipse("eye", eb, {0, 0}, sr, Acc_, ord, ol);
                Lit(e, Mix(Acc_, pal_.glowEye, 0.4f), {0, -r}, {0, r}, 0.35f, -0.15f);
                Ellipse("pupil", eb, {r * 0.14f, r * 0.04f}, {r * 0.16f, r * 0.78f}, pal_.pupil,
                        ord + 0.002f);
                Ellipse("glint", eb, {-r * 0.3f, -r * 0.42f}, {r * 0.2f, r * 0.2f}, White(), ord + 0.003f);
                break;
            }
            // Serves every style without a case of its own, including the two that receive a lid
            // further down.
            default: {
                Ellipse("eye", eb, {0, 0}, sr, White(), ord, ol);
                // A very light accent is darkened much more, since an iris close to white would
                // vanish against the white of the eye.
                Color iris = Luma(Acc_) > 0.75f ? Acc_.Shade(-0.45f) : Acc_.Shade(-0.2f);
                Vec2 look{r * (inner ? 0.2f : 0.26f), r * 0.1f};
                Part& ir = Ellipse("iris", eb, look, {r * 0.62f, r * 0.7f}, iris, ord + 0.001f);
                Lit(ir, iris, look - Vec2{0, r * 0.7f}, look + Vec2{0, r * 0.7f}, -0.25f, 0.2f);
                Ellipse("pupil", eb, look + Vec2{r * 0.04f, r * 0.04f}, {r * 0.34f, r * 0.4f}, pal_.pupil,
                        ord + 0.002f);
                Ellipse("glint", eb, look + Vec2{-r * 0.2f, -r * 0.3f}, {r * 0.22f, r * 0.22f}, White(),
                        ord + 0.003f);
                Ellipse("glint", eb, look + Vec2{r * 0.26f, r * 0.24f}, {r * 0.1f, r * 0.1f}, White(),
                        ord + 0.003f);
                break;
            }
        }
        if (p_.eyeStyle == EyeStyle::Sleepy || p_.eyeStyle == EyeStyle::Angry) {
            // A lid in the skin colour over the top of the eye; its lower edge is the expression.
            float lr = r + ol;
            float innerSign = inner ? -1.0f : 1.0f;  // the side toward the other eye
            // Height of the lid's lower edge at x, with y growing downward. Sleepy is nearly
            // level, a little above the middle. Angry slants: for an eye at positive x the other
            // eye is toward -x, so x = -lr gives t = 1 and the edge hangs to -0.05r, while x = +lr
            // gives t = 0 and it lifts to -0.95r. The lid thus drops toward the middle of the
            // face.
            auto lineY = [&](float x) {
                if (p_.eyeStyle == EyeStyle::Sleepy) return -0.12f * r + 0.05f * x;
                float t = (x * innerSign + lr) / (2 * lr);  // 0 on the outer side, 1 on the inner side
                return Lerp(-0.95f * r, -0.05f * r, t);
            };
            std::vector<Vec2> lid;
            const int n = 14;
            // The upper rim from left to right, angles 180 to 360 being the top half when y points
            // down. It uses the radius plus the outline width, so the lid covers the eye's outline
            // as well.
            for (int k = 0; k <= n; ++k) {
                float a = Rad(180 + 180.0f * k / n);
                lid.push_back({std::cos(a) * lr, std::sin(a) * lr * 1.12f});
            }
            std::vector<Vec2> edge;
            // The lower edge runs back from right to left, so that appending it closes the polygon
            // without a twist. Taking the larger y holds it at least 0.5 below the rim: at the
            // corners the rim is at 0 while a sleepy line would be above it, and the shape would
            // cross itself.
            for (int k = n; k >= 0; --k) {
                float x = std::cos(Rad(180 + 180.0f * k / n)) * lr;
                float top = std::sin(Rad(180 + 180.0f * k / n)) * lr * 1.12f;
                edge.push_back({x, std::max(top + 0.5f, lineY(x))});
            }
            for (auto& q : edge) lid.push_back(q);
            Part& lidPart = Poly("lid", eb, lid, skin, ord + 0.004f);
            Lit(lidPart, skin, {0, -lr}, {0, 0}, 0.15f, -0.1f);
            std::vector<Vec2> lash;
            // The lash follows the lid's lower edge but leaves out the points at the far corners,
            // where the edge merely hugs the rim.
            for (auto& q : edge)
                if (q.y > -lr * 1.1f && std::fabs(q.x) < lr * 0.98f) lash.push_back(q);
            if (lash.size() >= 2) Line("lash", eb, lash, std::max(2.5f, r * 0.22f), Ink(), ord + 0.005f);
        }
    }
    // Blush needs a friendly eye, a friendly mouth and a face on the body, since the cheek
    // positions are laid out for a face without a snout.
    bool cute = (p_.eyeStyle == EyeStyle::Round || p_.eyeStyle == EyeStyle::Sleepy) &&
                (p_.mouth == MouthStyle::Smile || p_.mouth == MouthStyle::Open) && !f.separateHead;
    if (cute) {
        Ellipse("cheek", head_, {-0.5f * f.R, 0.22f * f.R}, {0.15f * f.R, 0.09f * f.R}, pal_.blush,
                order::kCheek);
        Ellipse("cheek", head_, {0.66f * f.R, 0.2f * f.R}, {0.14f * f.R, 0.09f * f.R}, pal_.blush,
                order::kCheek);
    }
}

// The mouth gets its own bone so that attack, hit and death can open or squeeze it by scaling. All
// shapes below are multiples of mw, around that bone's origin. With a face radius of 55, a mouth
// width of 0.5 and a growth factor of 1, mw is 27.5.
void MonsterBuilder::BuildMouth(const Frame& f) {
    float R = f.R;
    float mw = f.mouthWidth * R * grow_.mouthWidth.At(g_);
    Vec2 at{f.mouthPos.x * R, f.mouthPos.y * R};
    mouth_ = AddBone(monster_bones::kMouth, head_, at);
    float ord = order::kMouth;
    switch (p_.mouth) {
        case MouthStyle::Smile: {
            auto arc = SampleBezier2({-mw * 0.5f, -mw * 0.02f}, {0, mw * 0.42f}, {mw * 0.5f, -mw * 0.1f}, 10);
            Line("mouth", mouth_, arc, std::max(3.5f, mw * 0.11f), Ink(), ord);
            break;
        }
        case MouthStyle::Open:
        case MouthStyle::Fangs: {
            std::vector<Vec2> shape =
                SampleBezier2({-mw * 0.5f, 0}, {0, -mw * 0.12f}, {mw * 0.5f, -mw * 0.04f}, 8);
            auto bottom =
                SampleBezier2({mw * 0.5f, -mw * 0.04f}, {mw * 0.05f, mw * 0.85f}, {-mw * 0.5f, 0}, 10);
            // The lower lip is sampled from the right corner back to the left one, so its first
            // and last points are already in the upper lip. Leaving them out avoids doubled
            // corners in the polygon.
            shape.insert(shape.end(), bottom.begin() + 1, bottom.end() - 1);
            Part& m = Poly("mouth", mouth_, shape, pal_.mouth, ord, detailOutline_);
            Lit(m, pal_.mouth, {0, 0}, {0, mw * 0.4f}, 0.0f, -0.3f);
            Ellipse("tongue", mouth_, {mw * 0.04f, mw * 0.25f}, {mw * 0.22f, mw * 0.1f}, pal_.tongue,
                    ord + 0.1f);
            if (p_.mouth == MouthStyle::Fangs) {
                // Fang length follows growth while the width stays at a tenth of the mouth to
                // either side, so fangs get sharper as the monster grows.
                float fl = mw * grow_.fangLength.At(g_);
                float fw = mw * 0.1f;
                for (float sx : {-0.26f, 0.24f}) {
                    float x = sx * mw;
                    float y = -mw * 0.07f + (sx > 0 ? -0.01f : 0.02f) * mw;
                    Part& fang = Poly("fang", mouth_, {{x - fw, y}, {x + fw, y}, {x + fw * 0.15f, y + fl}},
                                      pal_.tooth, ord + 0.2f, 2.2f);
                    Lit(fang, pal_.tooth, {x, y}, {x, y + fl}, 0.0f, -0.15f);
                }
            }
            break;
        }
        case MouthStyle::Teeth: {
            float w = mw * 1.2f;
            Vec2 a{-w * 0.5f, -w * 0.08f}, b{w * 0.5f, -w * 0.14f};
            Vec2 topCtl{0, w * 0.18f}, botCtl{w * 0.04f, w * 0.78f};
            std::vector<Vec2> shape = SampleBezier2(a, topCtl, b, 10);
            auto bottom = SampleBezier2(b, botCtl, a, 12);
            shape.insert(shape.end(), bottom.begin() + 1, bottom.end() - 1);
            Poly("mouth", mouth_, shape, pal_.mouth, ord, detailOutline_);
            // Both terms are cut to whole numbers separately, and perLevel is multiplied by the 0
            // to 1 growth, not by the level. With a base of 3 and a perLevel of 4, growth 0.5
            // gives 3 + 2 = 5 upper teeth. A count of 0 skips both loops and so their divisions.
            int k = static_cast<int>(grow_.teeth.base) + static_cast<int>(g_ * grow_.teeth.perLevel);
            float th = w * grow_.toothHeight.At(g_);
            for (int i = 0; i < k; ++i) {
                // Each tooth owns an equal slice of the lip curve and leaves 8 percent free at
                // either end, which makes the gaps. Its base is raised by 1 unit into the lip so
                // that no seam shows.
                float t0 = (i + 0.08f) / k, t1 = (i + 0.92f) / k, tm = (i + 0.5f) / k;
                Vec2 p0 = Bezier2(a, topCtl, b, t0), p1 = Bezier2(a, topCtl, b, t1),
                     pm = Bezier2(a, topCtl, b, tm);
                Poly("tooth", mouth_, {p0 - Vec2{0, 1}, p1 - Vec2{0, 1}, pm + Vec2{0, th}}, pal_.tooth,
                     ord + 0.2f);
            }
            // One tooth fewer than above, shifted by half a slice so that the rows interlock: with
            // four upper teeth at 0.125, 0.375, 0.625 and 0.875 of the curve, the lower three are
            // at 0.25, 0.5 and 0.75. The curve runs right to left here, which the even spacing
            // makes harmless.
            for (int i = 0; i < k - 1; ++i) {
                float t0 = (i + 0.6f) / k, t1 = (i + 1.4f) / k, tm = (i + 1.0f) / k;
                Vec2 p0 = Bezier2(b, botCtl, a, t0), p1 = Bezier2(b, botCtl, a, t1),
                     pm = Bezier2(b, botCtl, a, tm);
                Poly("tooth", mouth_, {p0 + Vec2{0, 1}, p1 + Vec2{0, 1}, pm - Vec2{0, th * 0.8f}}, pal_.tooth,
                     ord + 0.2f);
            }
            break;
        }
        case MouthStyle::Beak: {
            Color beak = Mix(Acc_, pal_.beak, 0.35f);
            Part& top = Poly("beak", mouth_,
                             ClosedSpline({{-mw * 0.22f, -mw * 0.3f},
                                           {mw * 0.35f, -mw * 0.22f},
                                           {mw * 0.8f, mw * 0.08f},
                                           {mw * 0.3f, mw * 0.12f},
                                           {-mw * 0.2f, mw * 0.12f}},
                                          5),
                             beak, ord + 0.1f, detailOutline_);
            Lit(top, beak, {0, -mw * 0.3f}, {0, mw * 0.12f}, 0.3f, -0.15f);
            Part& low =
                Poly("beakLow", mouth_,
                     ClosedSpline(
                         {{-mw * 0.16f, mw * 0.1f}, {mw * 0.45f, mw * 0.12f}, {mw * 0.1f, mw * 0.34f}}, 5),
                     beak.Shade(-0.25f), ord, detailOutline_);
            (void)low;
            break;
        }
    }
}

// Works out where the top of the head is for this family, then draws the chosen style on one horn
// bone at the head's origin. The shapes are given in head space, so the base points can be
// compared directly with the ears, crown and sprout, which use similar heights.
void MonsterBuilder::BuildHorns(const Frame& f) {
    if (p_.horns == HornStyle::None) return;
    float R = f.R;
    int hb = AddBone(monster_bones::kHorns, head_, {0, 0});
    Color ivory = pal_.ivory;
    Color horn = Mix(ivory, Acc_, 0.22f);
    float grow = grow_.horns.At(g_);
    // Two horns: the far one (back, darker) and the near one.
    float topY = f.separateHead ? -R * 0.72f : -R * 0.92f;
    float backX = f.separateHead ? -R * 0.3f : -R * 0.42f;
    float frontX = f.separateHead ? R * 0.12f : R * 0.32f;
    // These bodies rise to a different height above the face centre than the others, so the
    // default base would sink or float.
    if (!f.separateHead && p_.body == BodyFamily::Bean) topY = -R * 1.1f;
    if (!f.separateHead && p_.body == BodyFamily::Winged) topY = -R * 0.95f;
    // Returns a tapering horn that ends in a point. The path starts a quarter of the face radius
    // below the base so that the root is hidden in the head. A negative bend puts the control
    // point on the other side from the tip: with len 40, direction 1 and bend -0.55 it is at x =
    // -22 while the tip is at x = +14, which gives the curve.
    auto hornShape = [&](Vec2 base, float dirSign, float len, float wBase, float bend) {
        Vec2 tip = base + Vec2{dirSign * len * 0.35f, -len};
        Vec2 ctl = base + Vec2{dirSign * len * bend, -len * 0.45f};
        return Tube(SampleBezier2(base + Vec2{0, R * 0.25f}, ctl, tip, 10), wBase, 0);
    };
    auto addHorn = [&](std::vector<Vec2> pts, bool far, float ord) {
        Color c = far ? horn.Shade(-0.22f) : horn;
        Part& h = Poly("horn", hb, std::move(pts), c, ord, detailOutline_ + 0.5f);
        Lit(h, c, {0, -R * 2}, {0, 0}, 0.25f, -0.25f);
    };
    switch (p_.horns) {
        case HornStyle::Nubs: {
            float len = R * 0.32f * grow;
            addHorn(hornShape({backX, topY}, -1, len, R * 0.3f, 0.1f), true, order::kHornFar);
            addHorn(hornShape({frontX, topY}, 1, len, R * 0.3f, 0.1f), false, order::kHorn);
            break;
        }
        case HornStyle::Curved: {
            float len = R * (0.55f + 0.05f * grow) * grow;
            addHorn(hornShape({backX, topY}, -1, len, R * 0.32f, -0.55f), true, order::kHornFar);
            addHorn(hornShape({frontX, topY}, 1, len * 1.05f, R * 0.34f, -0.55f), false, order::kHorn);
            break;
        }
        case HornStyle::Ram: {
            // A curl beside the head; the near one is drawn over the head, as rams wear them.
            auto spiral = [&](Vec2 c, float sign) {
                std::vector<Vec2> path;
                // The curl stops growing at 1.3 times its base size, so that the horns of a grown
                // monster do not cover its face.
                float r0 = R * 0.34f * std::min(1.3f, grow);
                // Nineteen points winding from -120 to 210 degrees while the radius halves.
                // Midway, at i = 9, the angle is 45 degrees and the radius 0.75 of the start. The
                // sign flips x, so one path serves both sides.
                for (int i = 0; i <= 18; ++i) {
                    float t = i / 18.0f;
                    float a = -120 + 330 * t;
                    float r = r0 * (1 - 0.5f * t);
                    Vec2 q = Polar(a, r);
                    path.push_back(c + Vec2{sign * q.x, q.y});
                }
                return Tube(path, R * 0.3f, R * 0.06f);
            };
            // Seen from the side: the near curl over the back of the head, the far one peeking above.
            addHorn(spiral({frontX + R * 0.3f, topY - R * 0.05f}, 1), true, order::kHornFar);
            addHorn(spiral({backX + R * 0.05f, topY + R * 0.42f}, -1), false, order::kHornFront);
            break;
        }
        case HornStyle::Antlers: {
            Color tan = Mix(pal_.tan, Acc_, 0.15f);
            // A main beam of two capsules bent at b, plus one tine at the bend and one 55 percent
            // of the way up the upper part. The tines are drawn slightly behind the beam so that
            // their ends are hidden where they join it.
            auto antler = [&](Vec2 base, float sign, bool far, float ord) {
                Color c = far ? tan.Shade(-0.25f) : tan;
                float s = R * 0.95f * grow;
                Vec2 a = base, b = base + Vec2{sign * s * 0.3f, -s * 0.5f},
                     tip = base + Vec2{sign * s * 0.55f, -s * 0.95f};
                Capsule("antler", hb, a, b, R * 0.09f, R * 0.075f, c, ord, detailOutline_);
                Capsule("antler", hb, b, tip, R * 0.075f, R * 0.04f, c, ord, detailOutline_);
                Capsule("antler", hb, b, b + Vec2{-sign * s * 0.2f, -s * 0.38f}, R * 0.06f, R * 0.035f, c,
                        ord - 0.01f, detailOutline_);
                Vec2 m = Vec2::Lerp(b, tip, 0.55f);
                Capsule("antler", hb, m, m + Vec2{sign * s * 0.32f, -s * 0.1f}, R * 0.055f, R * 0.03f, c,
                        ord - 0.01f, detailOutline_);
            };
            antler({backX, topY + R * 0.1f}, -1, true, order::kHornFar);
            antler({frontX, topY + R * 0.1f}, 1, false, order::kHorn);
            break;
        }
        case HornStyle::Crest: {
            // Three spikes from back to front, the middle one longer because the comparison adds
            // 0.1 for i = 1 alone: 0.36, 0.46 and 0.36 of the face radius before growth. The small
            // order step lays each over the one behind it.
            for (int i = 0; i < 3; ++i) {
                float x = Lerp(backX, frontX, i / 2.0f);
                float len = R * (0.36f + 0.1f * (i == 1)) * grow;
                addHorn(hornShape({x, topY + R * 0.05f}, -0.4f, len, R * 0.26f, -0.2f), false,
                        order::kHorn + i * 0.01f);
            }
            break;
        }
        case HornStyle::None:
            break;
    }
}

// Draws the far ear first and then the near one from the same recipe, with the far one darker and
// on a lower layer. Both share one bone at the head's origin.
void MonsterBuilder::BuildEars(const Frame& f) {
    if (p_.ears == EarStyle::None) return;
    float R = f.R;
    int eb = AddBone(monster_bones::kEars, head_, {0, 0});
    Color inner = Mix(Sec_, pal_.tongue, 0.35f);
    float backX = f.separateHead ? -R * 0.52f : -R * 0.7f;
    float frontX = f.separateHead ? R * 0.28f : R * 0.5f;
    float topY = f.separateHead ? -R * 0.6f : -R * 0.8f;
    if (p_.body == BodyFamily::Bean) topY = -R * 1.05f;
    for (int side = 0; side < 2; ++side) {
        bool far = side == 0;
        float x = far ? backX : frontX;
        float sign = far ? -1.0f : 1.0f;
        Color c = far ? P_.Shade(-0.18f) : P_;
        float ord = far ? order::kEarFar : order::kEar;
        switch (p_.ears) {
            case EarStyle::Round: {
                Vec2 at{x + sign * R * 0.05f, topY};
                Part& e = Ellipse("ear", eb, at, {R * 0.3f, R * 0.28f}, c, ord, bodyOutline_ - 1);
                Lit(e, c, at - Vec2{0, R * 0.3f}, at + Vec2{0, R * 0.3f});
                Ellipse("earInner", eb, at + Vec2{sign * R * 0.02f, -R * 0.03f}, {R * 0.16f, R * 0.15f},
                        inner, ord + 0.01f);
                break;
            }
            case EarStyle::Pointy: {
                Vec2 a{x - R * 0.26f, topY + R * 0.28f}, b{x + R * 0.26f, topY + R * 0.28f};
                Vec2 tip{x + sign * R * 0.18f, topY - R * grow_.earTip.At(g_)};
                Part& e = Poly("ear", eb,
                               {a, Vec2::Lerp(a, tip, 0.5f) + Vec2{-R * 0.04f, 0}, tip,
                                Vec2::Lerp(b, tip, 0.5f) + Vec2{R * 0.04f, 0}, b},
                               c, ord, bodyOutline_ - 1);
                Lit(e, c, tip, a);
                Vec2 ia = Vec2::Lerp(a, tip, 0.15f) + Vec2{R * 0.08f, 0},
                     ib = Vec2::Lerp(b, tip, 0.15f) - Vec2{R * 0.08f, 0};
                Poly("earInner", eb, {ia, Vec2::Lerp(ia, tip, 0.7f) + Vec2{0, R * 0.04f}, ib}, inner,
                     ord + 0.01f);
                break;
            }
            case EarStyle::Floppy: {
                // The far ear stays behind the head, while the near one is raised above the head
                // layer so that it hangs over the side of the face. That is also why the far ear
                // has no inner patch: little of it can be seen.
                Vec2 at{x + sign * R * (far ? 0.45f : 0.32f), topY + R * 0.55f};
                float rot = far ? 28.0f : -28.0f;
                Part& e = Ellipse("ear", eb, at, {R * 0.2f, R * 0.52f}, c, far ? ord : order::kHead + 0.6f,
                                  bodyOutline_ - 1, rot);
                Lit(e, c, at - Vec2{0, R * 0.5f}, at + Vec2{0, R * 0.5f});
                if (!far)
                    Ellipse("earInner", eb, at + Vec2{0, R * 0.08f}, {R * 0.1f, R * 0.36f}, inner,
                            order::kHead + 0.61f, 0, rot);
                break;
            }
            case EarStyle::Fins: {
                Vec2 at{x - R * 0.05f, topY + R * 0.45f};
                std::vector<Vec2> fin{at + Vec2{0, R * 0.15f}};
                // Builds a fan of three points with notches between them. The near side turns
                // through 320, 348 and 376 degrees, the far side the other way through 200, 172
                // and 144. Notches are at 0.36 of the face radius, so the finTip growth has to
                // stay above that for the points to stand out.
                for (int k = 0; k < 3; ++k) {
                    float a = (far ? 200.0f : 320.0f) + (far ? -1 : 1) * k * 28.0f;
                    Vec2 tipP = at + Polar(a, R * grow_.finTip.At(g_));
                    Vec2 valley = at + Polar(a + (far ? -14.0f : 14.0f), R * 0.36f);
                    fin.push_back(tipP);
                    fin.push_back(valley);
                }
                // The last notch lies beyond the last point, so it is dropped and the outline
                // returns straight to the root.
                fin.pop_back();
                fin.push_back(at + Vec2{0, -R * 0.1f});
                Color fc = far ? Acc_.Shade(-0.2f) : Acc_;
                Part& e = Poly("fin", eb, fin, fc, ord, detailOutline_);
                Lit(e, fc, at, at + Polar(far ? 210.0f : 330.0f, R * 0.6f), -0.1f, 0.25f);
                break;
            }
            case EarStyle::None:
                break;
        }
    }
}

// Every wing is described once, as a near wing pointing toward -x, in multiples of its length L.
// The Winged family holds its wings spread, so the far wing is a mirror image; other families fold
// them, so the far wing keeps the same shape but is turned further, is shorter and stands a little
// ahead.
void MonsterBuilder::BuildWings(const Frame& f) {
    if (p_.wings == WingStyle::None) return;
    bool spread = p_.body == BodyFamily::Winged;
    float span = (spread ? L_.wingSpread : L_.wingFolded) * grow_.wingSpan.At(g_);
    if (p_.body == BodyFamily::Drake) span *= 1.05f;
    // Spread wings start 44 units either side of the shoulder point, which is the middle of the
    // body for them. Folded ones start at the shoulder itself, with the far one 28 units forward
    // and 6 higher so that it peeks out.
    Vec2 nearRoot = spread ? f.shoulder + Vec2{-44, 0} : f.shoulder;
    Vec2 farRoot = spread ? f.shoulder + Vec2{44, 0} : f.shoulder + Vec2{28, -6};
    // The near wing points back (-x) and up; the far one is mirrored (spread) or tilted (folded).
    // Folded wings stand up off the back rather than out behind it, so big ones stay in the tile.
    wingNear_ = AddBone(monster_bones::kWingNear, body_, nearRoot, spread ? 0.0f : 14.0f);
    wingFar_ = AddBone(monster_bones::kWingFar, body_, farRoot, spread ? 0.0f : 52.0f);
    for (int w = 0; w < 2; ++w) {
        bool far = w == 1;
        bool mirror = far && spread;
        int bone = far ? wingFar_ : wingNear_;
        float ord = far ? order::kWingFar : order::kWingNear;
        float L = far && !spread ? span * 0.88f : span;
        // Mirror a point or a list of points when this is the spread far wing and return them
        // unchanged otherwise. Any coordinate handed to a drawing call, gradient ends included,
        // has to pass through one of them, or it lands on the wrong side.
        auto M = [&](Vec2 v) { return mirror ? MirrorX(v) : v; };
        auto MV = [&](std::vector<Vec2> v) { return mirror ? Mirrored(std::move(v)) : v; };
        Color membrane = far ? Sec_.Shade(-0.25f) : Sec_;
        Color arm = far ? P_.Shade(-0.35f) : P_.Shade(-0.15f);
        switch (p_.wings) {
            case WingStyle::Bat: {
                Vec2 root{0, 0}, elbow{-0.42f * L, -0.62f * L}, tip{-1.0f * L, -0.4f * L};
                Vec2 f2{-0.86f * L, 0.04f * L}, f3{-0.55f * L, 0.16f * L}, rb{-0.12f * L, 0.14f * L};
                std::vector<Vec2> pts{root};
                auto edge = SampleBezier2(root, {-0.12f * L, -0.5f * L}, elbow, 5);
                pts.insert(pts.end(), edge.begin() + 1, edge.end());
                auto e2 = SampleBezier2(elbow, {-0.72f * L, -0.62f * L}, tip, 5);
                pts.insert(pts.end(), e2.begin() + 1, e2.end());
                // Walks the trailing edge from the tip to the body in three spans. Pulling the
                // middle of each span toward the elbow by 0.12 of the wing length makes the
                // membrane sag between the fingers.
                for (auto [a, b] : {std::pair<Vec2, Vec2>{tip, f2}, {f2, f3}, {f3, rb}}) {
                    Vec2 mid = Vec2::Lerp(a, b, 0.5f);
                    Vec2 toward = (elbow - mid).Normalized() * (0.12f * L);
                    auto s = SampleBezier2(a, mid + toward, b, 6);
                    pts.insert(pts.end(), s.begin() + 1, s.end());
                }
                pts.pop_back();
                Part& m = Poly("wing", bone, MV(pts), membrane, ord, detailOutline_ + 0.5f);
                Lit(m, membrane, M({-0.5f * L, -0.6f * L}), M({-0.4f * L, 0.15f * L}), 0.15f, -0.25f);
                for (Vec2 fin : {f2, f3})
                    Line("wingBone", bone, {M(elbow), M(Vec2::Lerp(elbow, fin, 0.92f))}, 3.5f, arm,
                         ord + 0.01f);
                Line("wingArm", bone, MV(SampleBezier2(root, {-0.12f * L, -0.5f * L}, elbow, 5)), 6, arm,
                     ord + 0.02f);
                Line("wingArm", bone, MV(SampleBezier2(elbow, {-0.72f * L, -0.62f * L}, tip, 5)), 4.5f, arm,
                     ord + 0.02f);
                Part& claw = Poly("wingClaw", bone,
                                  {M(elbow + Vec2{-4, 2}), M(elbow + Vec2{-2, -12}), M(elbow + Vec2{5, 0})},
                                  pal_.tooth, ord + 0.03f, 2);
                (void)claw;
                break;
            }
            case WingStyle::Feather: {
                std::vector<Vec2> pts{{0, 0}};
                auto top = SampleBezier3({0, 0}, {-0.2f * L, -0.7f * L}, {-0.7f * L, -0.8f * L},
                                         {-1.0f * L, -0.55f * L}, 10);
                pts.insert(pts.end(), top.begin() + 1, top.end());
                Vec2 tips[] = {{-1.0f * L, -0.55f * L}, {-0.95f * L, -0.28f * L}, {-0.8f * L, -0.06f * L},
                               {-0.58f * L, 0.08f * L}, {-0.32f * L, 0.14f * L},  {-0.06f * L, 0.1f * L}};
                for (int k = 0; k + 1 < 6; ++k) {
                    Vec2 a = tips[k], b = tips[k + 1];
                    Vec2 mid = Vec2::Lerp(a, b, 0.5f);
                    // For tips listed from the wing end to the body, this points to the inner side
                    // of the line between them, so the edge dips between feathers and the tips
                    // stand out.
                    Vec2 out = Vec2{-(b - a).y, (b - a).x}.Normalized() * (-0.08f * L);
                    auto s = SampleBezier2(a, mid + out, b, 5);
                    pts.insert(pts.end(), s.begin() + 1, s.end());
                }
                Color fc = far ? Pl_.Shade(-0.25f) : Mix(Pl_, Sec_, 0.5f);
                Part& m = Poly("wing", bone, MV(pts), fc, ord, detailOutline_ + 0.5f);
                Lit(m, fc, M({-0.3f * L, -0.7f * L}), M({-0.7f * L, 0.1f * L}), 0.2f, -0.2f);
                // The quills start at 35 percent of the way from the root to each inner tip and
                // end at about 88 percent (0.35 + 0.65 * 0.82), which keeps them off the outline.
                for (int k = 1; k < 5; ++k)
                    Line("feather", bone,
                         {M(tips[k] * 0.35f), M(Vec2::Lerp(tips[k] * 0.35f, tips[k], 0.82f))}, 2.5f,
                         fc.Shade(-0.3f), ord + 0.01f);
                // Tipped in the accent colour.
                for (int k = 0; k < 5; ++k)
                    Ellipse("featherTip", bone, M(Vec2::Lerp(tips[k], tips[k + 1], 0.5f) * 0.93f),
                            {0.05f * L, 0.05f * L}, Acc_.WithAlpha(0.85f), ord + 0.02f);
                break;
            }
            case WingStyle::Insect: {
                Color film = Mix(Acc_, White(), 0.45f);
                for (int k = 0; k < 2; ++k) {
                    Vec2 c = k == 0 ? Vec2{-0.52f * L, -0.46f * L} : Vec2{-0.4f * L, -0.02f * L};
                    Vec2 r = k == 0 ? Vec2{0.56f * L, 0.24f * L} : Vec2{0.38f * L, 0.17f * L};
                    float rot = k == 0 ? 35.0f : -12.0f;
                    // An ellipse is given by centre and angle rather than by points, so it is
                    // mirrored by flipping the centre and negating the rotation.
                    if (mirror) {
                        c = MirrorX(c);
                        rot = -rot;
                    }
                    Part& e = Ellipse("wing", bone, c, r, film.WithAlpha(far ? 0.45f : 0.6f), ord - k * 0.01f,
                                      3, rot);
                    e.outlineColor = Mix(Ink(), Acc_, 0.3f).WithAlpha(0.9f);
                    e.gradient = GradientKind::Radial;
                    e.gradientColor = Acc_.WithAlpha(far ? 0.55f : 0.75f);
                    e.gradientStart = c;
                    e.gradientEnd = c + Vec2{r.x, 0};
                    // The centre c has already been mirrored above and must not go through M
                    // again; the sign of the offset is chosen by hand instead. The vein runs from
                    // the root to 0.7 of the half length past the centre.
                    Line("vein", bone, {M({0, 0}), c + Rotate({mirror ? r.x * 0.7f : -r.x * 0.7f, 0}, rot)},
                         2, Mix(Ink(), Acc_, 0.4f).WithAlpha(0.6f), ord + 0.01f);
                }
                break;
            }
            case WingStyle::None:
                break;
        }
    }
}

// Stub and fluffy tails are one piece on the first bone and return early, leaving tail1_ at -1.
// The rest are two tapering segments on a chain of two bones, which lets the animations whip the
// end, with an optional spade or flame at the tip. Tails are drawn toward -x and turned into place
// by the root bone's rest angle.
void MonsterBuilder::BuildTail(const Frame& f) {
    if (p_.tail == TailStyle::None) return;
    float grow = grow_.tail.At(g_);
    tail0_ = AddBone(monster_bones::kTail0, body_, f.tailRoot, f.tailAngle);
    Color c = P_;
    if (p_.tail == TailStyle::Stub) {
        Part& s = Ellipse("tail", tail0_, {-12, 0}, {20, 18}, Sec_, order::kTail, bodyOutline_ - 1);
        Lit(s, Sec_, {-20, -18}, {0, 18}, 0.3f, -0.15f);
        return;
    }
    if (p_.tail == TailStyle::Fluffy) {
        float s = 1.0f * grow;
        auto shape = ClosedSpline({{8, 8},
                                   {-30 * s, 10 * s},
                                   {-62 * s, -18 * s},
                                   {-66 * s, -66 * s},
                                   {-38 * s, -100 * s},
                                   {-10 * s, -92 * s},
                                   {-28 * s, -60 * s},
                                   {-18 * s, -22 * s},
                                   {6, -10}},
                                  6);
        Part& t = Poly("tail", tail0_, shape, c, order::kTailBack, bodyOutline_ - 0.5f);
        Lit(t, c, {-60 * s, -90 * s}, {0, 10});
        Part& tip =
            Poly("tailTip", tail0_,
                 ClosedSpline(
                     {{-50 * s, -80 * s}, {-38 * s, -100 * s}, {-14 * s, -94 * s}, {-26 * s, -70 * s}}, 5),
                 Sec_, order::kTailBack + 0.01f);
        (void)tip;
        return;
    }
    float L1 = 46 * grow, L2 = 42 * grow;
    float r0 = 13, r1 = 9.5f, r2 = 5;
    // These two get a thicker and slightly shorter tail: at growth factor 1 the segments are 43.7
    // and 37.8 units instead of 46 and 42.
    if (p_.body == BodyFamily::Drake || p_.body == BodyFamily::Serpent) {
        L1 *= 0.95f;
        L2 *= 0.9f;
        r0 = 17;
        r1 = 12;
    }
    Capsule("tail", tail0_, {0, 0}, {-L1, 0}, r0, r1, c, order::kTail, bodyOutline_ - 0.5f);
    // The second bone sits where the first segment ends and both capsules have the radius r1
    // there, so the joint stays closed when it bends. Any change to L1 has to reach both the
    // capsule and this bone.
    tail1_ = AddBone(monster_bones::kTail1, tail0_, {-L1, 0}, p_.body == BodyFamily::Drake ? 50.0f : 35.0f);
    Part& t2 =
        Capsule("tail", tail1_, {0, 0}, {-L2, 0}, r1, r2, c, order::kTail - 0.05f, bodyOutline_ - 0.5f);
    Lit(t2, c, {0, -r1}, {0, r1});
    // The tip shapes below are built around this point, in the second bone's space, so they swing
    // with the end of the tail.
    Vec2 end{-L2, 0};
    if (p_.tail == TailStyle::Devil) {
        float s = grow_.spadeTip.At(g_);
        auto spade = ClosedSpline({{end.x + 2, end.y},
                                   {end.x - s * 0.5f, end.y - s * 0.9f},
                                   {end.x - s * 1.7f, end.y},
                                   {end.x - s * 0.5f, end.y + s * 0.9f}},
                                  4);
        Part& sp = Poly("tailTip", tail1_, spade, Acc_, order::kTail + 0.1f, detailOutline_);
        Lit(sp, Acc_, {end.x - s, end.y - s}, {end.x, end.y + s});
    } else if (p_.tail == TailStyle::Flame) {
        float s = grow_.flameTip.At(g_);
        auto flame = ClosedSpline({{end.x + 4, end.y + 6},
                                   {end.x - s * 0.3f, end.y + s * 0.6f},
                                   {end.x - s * 1.1f, end.y + s * 0.3f},
                                   {end.x - s * 1.9f, end.y - s * 0.5f},
                                   {end.x - s * 0.9f, end.y - s * 0.35f},
                                   {end.x - s * 1.2f, end.y - s * 1.1f},
                                   {end.x - s * 0.2f, end.y - s * 0.6f}},
                                  5);
        Part& fl = Poly("flame", tail1_, flame, pal_.flame, order::kTail + 0.1f, 3);
        fl.outlineColor = pal_.flameEdge;
        fl.gradient = GradientKind::Radial;
        fl.gradientColor = pal_.flameCore;
        fl.gradientStart = end + Vec2{-s * 0.4f, 0};
        fl.gradientEnd = end + Vec2{-s * 1.6f, 0};
        fl.tintable = true;
    }
}

// Each tentacle is two capsules on a chain of two bones. Without base points they hang from the
// jaw as a thin beard; with them they splay along the ground from the body, thicker and with
// suckers. The count is held to between 0 and 8.
void MonsterBuilder::BuildTentacles(const Frame& f) {
    int n = std::clamp(p_.tentacles, 0, 8);
    if (n == 0) return;
    bool beard = f.tentacleBases.empty();
    float grow = grow_.tentacles.At(g_);
    Color c = Mix(P_, Acc_, 0.25f);
    for (int i = 0; i < n; ++i) {
        Vec2 base;
        float rot;
        int parent;
        float la, lb, ra, rb, rc;
        if (beard) {
            // Tentacles hanging from the jaw, swaying.
            parent = head_;
            // Spreads the tentacles evenly over the jaw; a single one goes to the middle, which
            // also avoids dividing by zero. Three of them get t = 0, 0.5 and 1 and so rotations of
            // 15, 0 and -15 degrees, fanning outward.
            float t = n > 1 ? static_cast<float>(i) / (n - 1) : 0.5f;
            float mx = f.mouthPos.x * f.R, my = f.mouthPos.y * f.R;
            base = {mx + (t - 0.5f) * f.R * 0.9f, my + f.R * 0.1f};
            rot = (t - 0.5f) * -30.0f;
            la = 22 * grow;
            lb = 20 * grow;
            ra = 6.5f;
            rb = 5;
            rc = 2;
        } else {
            parent = body_;
            // The index wraps around when there are more tentacles than base points: with six
            // points, the seventh and eighth start where the first and second do.
            base = f.tentacleBases[static_cast<size_t>(i % f.tentacleBases.size())];
            // Splayed along the ground: left ones lean left, and they curl up at the tips.
            base.y -= 10;
            // A positive angle turns a downward tentacle toward -x. Those left of the body's
            // centre get 70 or 78 degrees and those right of it the negative of that; the
            // alternation keeps neighbours from lying on one another. The curl below takes the
            // same sign and so bends the end further the same way.
            float side = base.x < f.bodyCentre.x + 2 ? 1.0f : -1.0f;
            rot = side * (70 + 8 * (i % 2));
            la = 30 * grow;
            lb = 28 * grow;
            ra = 12;
            rb = 9;
            rc = 3;
        }
        int a = AddBone(monster_bones::kTentacle + std::to_string(i), parent, base, rot);
        float curl = beard ? ((i % 2) ? 20.0f : -20.0f) : (rot > 0 ? 42.0f : -42.0f);
        int b = AddBone(monster_bones::kTentacleTip + std::to_string(i), a, {0, la}, curl);
        tentacles_.push_back({a, b});
        float ord = beard ? order::kMouth - 0.5f : order::kTentacle;
        Part& s1 =
            Capsule("tentacle", a, {0, 0}, {0, la}, ra, rb, c, ord + i * 0.001f, detailOutline_ + 0.5f);
        Lit(s1, c, {-ra, 0}, {ra, la});
        Part& s2 = Capsule("tentacle", b, {0, 0}, {0, lb}, rb, rc, c, ord - 0.01f + i * 0.001f,
                           detailOutline_ + 0.5f);
        Lit(s2, c, {-rb, 0}, {rb, lb});
        if (!beard)
            for (int k = 0; k < 2; ++k)
                Ellipse("sucker", a, {rot > 0 ? ra * 0.35f : -ra * 0.35f, la * (0.35f + 0.35f * k)},
                        {3.2f, 2.6f}, Sec_.WithAlpha(0.9f), ord + 0.002f);
    }
}

// Collects the outline points along the top and back of the body with their outward normals, then
// picks n of them at even steps and sets a triangle on each. Needing just the outline, it suits
// any family.
void MonsterBuilder::BuildSpikes(const Frame& f) {
    int n = std::clamp(p_.spikes, 0, 9);
    if (n == 0) return;
    // Candidate points along the back, top to tail side.
    std::vector<std::pair<Vec2, Vec2>> line;  // point, outward normal
    const auto& ring = f.bodyOutline;
    Vec2 c = f.bodyCentre;
    for (size_t i = 0; i < ring.size(); ++i) {
        Vec2 rel = ring[i] - c;
        float ang = std::atan2(-rel.y, rel.x) * 180 / kPi;
        // Moves the angle into 0 to 360, since atan2 returns negative values just past the back.
        // With 90 as up and 180 as the back, the window from 70 to 190 then has no break in it.
        if (ang < 0) ang += 360;
        if (ang < 70 || ang > 190) continue;
        // Neighbours wrap around the ends of the list, because the outline is a closed ring.
        Vec2 prev = ring[(i + ring.size() - 1) % ring.size()], next = ring[(i + 1) % ring.size()];
        Vec2 d = (next - prev).Normalized();
        Vec2 nrm{d.y, -d.x};
        // Flips a normal that points toward the body centre, so the result does not depend on
        // whether the outline runs clockwise or anticlockwise.
        if (nrm.x * rel.x + nrm.y * rel.y < 0) nrm = -nrm;
        line.push_back({ring[i], nrm});
    }
    if (line.empty()) return;
    float h = grow_.crownHeight.At(g_);
    for (int k = 0; k < n; ++k) {
        float t = n > 1 ? static_cast<float>(k) / (n - 1) : 0.5f;
        // Steps evenly through the candidates by index: five spikes over 21 points take 0, 5, 10,
        // 15 and 20. With more spikes than points some would share a place.
        size_t idx = static_cast<size_t>(std::round(t * (line.size() - 1)));
        auto [q, nrm] = line[idx];
        Vec2 side{-nrm.y, nrm.x};
        // Spikes are highest in the middle of the row: 0.75 of the height at both ends and 1.1 in
        // the centre.
        float size = h * (0.75f + 0.35f * std::sin(t * kPi));
        Vec2 base = q - nrm * 6.0f;
        // The base is sunk 6 units into the body to hide the seam, and the tip is moved out by the
        // same 6, so the visible height remains size.
        std::vector<Vec2> tri{base + side * (size * 0.42f), base + nrm * (size + 6) - side * (size * 0.15f),
                              base - side * (size * 0.42f)};
        Part& s = Poly("spike", body_, tri, Acc_, order::kSpikes, detailOutline_);
        Lit(s, Acc_, base + nrm * size, base, 0.3f, -0.25f);
    }
}

// Limb positions are fixed numbers for each family and ignore the frame, so reshaping a body in
// the look book means adjusting them here as well. Bean and Blob arms get bones of their own; legs
// and feet belong to the body bone and move with it.
void MonsterBuilder::BuildLimbs(const Frame&) {
    Color limb = P_;
    Color farLimb = P_.Shade(-0.28f);
    switch (p_.body) {
        case BodyFamily::Bean: {
            Part& fn = Ellipse("foot", body_, {24, -7}, {21, 10}, limb, order::kNearLimb, bodyOutline_ - 1);
            Lit(fn, limb, {24, -17}, {24, 3});
            Ellipse("foot", body_, {-18, -7}, {19, 9}, farLimb, order::kFarLimb, bodyOutline_ - 1);
            armNear_ = AddBone(monster_bones::kArmNear, body_, {44, -62}, -14);
            armFar_ = AddBone(monster_bones::kArmFar, body_, {-46, -66}, 10);
            Part& an =
                Capsule("arm", armNear_, {0, 0}, {12, 30}, 11, 10, limb, order::kArmFront, bodyOutline_ - 1);
            Lit(an, limb, {0, 0}, {12, 30});
            Capsule("arm", armFar_, {0, 0}, {-12, 28}, 10, 9, farLimb, order::kFarLimb, bodyOutline_ - 1);
            break;
        }
        case BodyFamily::Blob: {
            armNear_ = AddBone(monster_bones::kArmNear, body_, {70, -40}, -20);
            armFar_ = AddBone(monster_bones::kArmFar, body_, {-72, -44}, 20);
            Part& an =
                Capsule("arm", armNear_, {0, 0}, {14, 14}, 10, 9, limb, order::kArmFront, bodyOutline_ - 1);
            Lit(an, limb, {0, 0}, {14, 14});
            Capsule("arm", armFar_, {0, 0}, {-14, 14}, 9, 8, farLimb, order::kFarLimb, bodyOutline_ - 1);
            break;
        }
        case BodyFamily::Winged: {
            Color talon = Mix(Acc_, pal_.beak, 0.4f);
            for (int k = 0; k < 2; ++k) {
                float x = k == 0 ? -16.0f : 18.0f;
                float ord = k == 0 ? order::kFarLimb : order::kNearLimb;
                Color tc = k == 0 ? talon.Shade(-0.25f) : talon;
                Capsule("leg", body_, {x, -6}, {x + 2, 22}, 5, 4, tc, ord, detailOutline_);
                // The toes fan from the ankle with their ends at -4, +4 and +12 units from it,
                // leaning forward because the monster faces +x.
                for (int t = -1; t <= 1; ++t)
                    Capsule("toe", body_, {x + 2, 22}, {x + 2 + t * 8.0f + 4, 30}, 3.5f, 2.5f, tc,
                            ord + 0.01f, detailOutline_ - 1);
            }
            break;
        }
        case BodyFamily::Beast:
        case BodyFamily::Drake: {
            bool drake = p_.body == BodyFamily::Drake;
            float xs[2] = {drake ? -58.0f : -58.0f, drake ? 28.0f : 34.0f};
            for (int k = 0; k < 2; ++k) {
                // The far leg of each pair is made first, 14 units ahead, darker and on a lower
                // layer.
                for (int far = 1; far >= 0; --far) {
                    float x = xs[k] + (far ? 14.0f : 0.0f);
                    Color lc = far ? farLimb : limb;
                    float ord = far ? order::kFarLimb : order::kNearLimb;
                    Part& leg =
                        Capsule("leg", body_, {x, -40}, {x + 2, -15}, 16, 15, lc, ord, bodyOutline_ - 1);
                    Lit(leg, lc, {x, -40}, {x, 0});
                    Ellipse("paw", body_, {x + 6, -9}, {19, 10}, lc, ord + 0.01f, bodyOutline_ - 1);
                    // Claws appear on the near paws: at any level for a Drake, from level 8 for a
                    // Beast.
                    if (!far && (drake || level_ >= 8))
                        for (int t = 0; t < 3; ++t) {
                            float cx = x + 12 + t * 6.0f;
                            Poly("claw", body_, {{cx - 3, -4}, {cx + 3, -4}, {cx + 4, 3}}, pal_.tooth,
                                 ord + 0.02f, 1.8f);
                        }
                }
            }
            break;
        }
        case BodyFamily::Serpent:
            break;
    }
}

// Adds the decorations: aura with sparkles, sprout and crown. The aura comes with the parameter or
// from level 28 on, whichever holds, and brings the sparkles with it. They hang on bones of their
// own under the root, so the body's breathing and lunging do not move them.
void MonsterBuilder::BuildExtras(const Frame& f) {
    bool aura = p_.aura || level_ >= 28;
    if (aura) {
        Vec2 c{0, -f.height * 0.5f};
        float rx = f.width * 0.62f + 12, ry = f.height * 0.6f + 10;
        Part& a = Ellipse("aura", aura_, c, {rx, ry}, Acc_.WithAlpha(0.5f), order::kAura);
        a.gradient = GradientKind::Radial;
        a.gradientColor = Acc_.WithAlpha(0.0f);
        a.gradientStart = c;
        a.gradientEnd = c + Vec2{rx, 0};
        a.tintable = true;
        // Twinkling sparks around the very old ones.
        const Vec2 spots[] = {{-0.55f, -0.95f}, {0.6f, -0.85f}, {-0.7f, -0.35f}, {0.72f, -0.3f}};
        for (int i = 0; i < 4; ++i) {
            Vec2 at{spots[i].x * f.width * 0.75f, spots[i].y * f.height};
            float s = 7 + 3 * (i % 2);
            std::vector<Vec2> star;
            // Eight points, 45 degrees apart and starting straight up, alternate between the full
            // radius and 0.3 of it, which gives a four-pointed star.
            for (int k = 0; k < 8; ++k) star.push_back(at + Polar(-90 + 45.0f * k, (k % 2) ? s * 0.3f : s));
            Part& sp =
                Poly("sparkle" + std::to_string(i), fx_, star, Mix(Acc_, White(), 0.7f), order::kSparkle);
            sp.outlineColor = Acc_.WithAlpha(0.6f);
            sp.outlineWidth = 1.5f;
        }
        // Has to match the number of sparkle parts made above. The idle animation finds them by
        // name, and FitToSize leaves them out by the same name prefix.
        sparkles_ = 4;
    }
    if (p_.sprout) {
        float R = f.R;
        float topY = f.separateHead ? -R * 0.85f : -R * 1.02f;
        if (p_.body == BodyFamily::Bean) topY = -R * 1.2f;
        if (p_.body == BodyFamily::Blob) topY = -R * 1.0f;
        // The bone is set 0.12 of the face radius below the top of the head, so the stem grows out
        // of the skin and sways around its root.
        sprout_ = AddBone(monster_bones::kSprout, head_, {-R * 0.05f, topY + R * 0.12f});
        Color stem = pal_.stem, leaf = pal_.leaf;
        Line("stem", sprout_, SampleBezier2({0, 4}, {-2, -10}, {5, -20}, 6), 4.5f, stem, order::kHorn);
        for (int k = 0; k < 2; ++k) {
            float sign = k == 0 ? -1.0f : 1.0f;
            Vec2 at{5 + sign * 12, -22 - 2.0f * k};
            Part& l = Ellipse("leaf", sprout_, at, {13, 6.5f}, leaf, order::kHorn + 0.01f,
                              detailOutline_ - 0.5f, sign * -25);
            l.outlineColor = Mix(Ink(), stem, 0.5f);
            Lit(l, leaf, at - Vec2{0, 6}, at + Vec2{0, 6}, 0.2f, -0.2f);
            Line("leafVein", sprout_, {at - Rotate({9, 0}, sign * -25), at + Rotate({9, 0}, sign * -25)},
                 1.6f, stem.WithAlpha(0.8f), order::kHorn + 0.02f);
        }
    }
    bool crown = p_.crown;
    if (crown) {
        float R = f.R;
        float w = R * 0.95f, h = R * 0.52f;
        float topY = f.separateHead ? -R * 0.62f : -R * 0.95f;
        if (p_.body == BodyFamily::Bean) topY = -R * 1.15f;
        Vec2 at{f.separateHead ? R * 0.02f : R * 0.05f, topY};
        crown_ = AddBone(monster_bones::kCrown, head_, at, 8);
        // Three points up to level 29 and five from level 30.
        int points = level_ >= 30 ? 5 : 3;
        std::vector<Vec2> shape{{-w * 0.5f, 0}};
        // Adds a peak and the following valley for each point of the crown. After the last peak
        // the valley drops to the base line instead, which makes the right-hand corner.
        for (int k = 0; k < points; ++k) {
            float x0 = -w * 0.5f + w * k / points, x1 = -w * 0.5f + w * (k + 1) / points;
            shape.push_back({(x0 + x1) * 0.5f, -h});
            shape.push_back({x1, k + 1 < points ? -h * 0.45f : 0});
        }
        // Sets that corner to the exact value, free of any rounding from the division, so that it
        // meets the band.
        shape.back() = {w * 0.5f, 0};
        Part& c = Poly("crown", crown_, shape, pal_.gold, order::kCrown, detailOutline_);
        c.outlineColor = pal_.crownInk;
        Lit(c, pal_.gold, {0, -h}, {0, 0}, 0.35f, -0.25f);
        Part& band = Poly("crownBand", crown_,
                          {{-w * 0.5f, -h * 0.22f}, {w * 0.5f, -h * 0.22f}, {w * 0.5f, 0}, {-w * 0.5f, 0}},
                          pal_.crownBand, order::kCrown + 0.01f);
        (void)band;
        for (int k = 0; k < points; ++k) {
            float x = -w * 0.5f + w * (k + 0.5f) / points;
            Ellipse("crownGem", crown_, {x, -h}, {R * 0.07f, R * 0.07f}, k % 2 ? colors::Gem : pal_.crownRuby,
                    order::kCrown + 0.02f, 2);
        }
        Ellipse("crownGem", crown_, {0, -h * 0.11f}, {R * 0.1f, R * 0.07f}, pal_.crownRuby,
                order::kCrown + 0.02f, 2);
    }
}

// A looping sine on a bone's rotation, sampled finely enough to read as smooth.
void SineRotation(Animation& a, int bone, float amp, int cycles, float phaseDeg, float dur,
                  float offset = 0) {
    // A bone the monster lacks is skipped, so callers may pass an index of -1.
    if (bone < 0) return;
    BoneTrack& t = a.Track(bone);
    // Twelve steps per cycle plus a closing key: two cycles over 3 seconds make 25 keys, 0.125
    // seconds apart. Because the number of cycles is whole, the first and last keys have equal
    // values and the loop has no jump.
    int steps = 12 * std::max(1, cycles);
    for (int i = 0; i <= steps; ++i) {
        float time = dur * i / steps;
        float v = offset + amp * std::sin(Rad(phaseDeg) + 2 * kPi * cycles * i / steps);
        t.rotation.push_back({time, v, Ease::Linear});
    }
}
// The same sampling for a bone's position: amp is the full swing along both axes, so {0, -7} moves
// it between 7 units up and 7 down.
void SineTranslation(Animation& a, int bone, Vec2 amp, int cycles, float phaseDeg, float dur) {
    if (bone < 0) return;
    BoneTrack& t = a.Track(bone);
    int steps = 12 * std::max(1, cycles);
    for (int i = 0; i <= steps; ++i) {
        float time = dur * i / steps;
        float s = std::sin(Rad(phaseDeg) + 2 * kPi * cycles * i / steps);
        t.translation.push_back({time, amp * s, Ease::Linear});
    }
}

// Writes all clips using the bone indices noted while the parts were built, so it has to run after
// them; a bone added later would not move. Optional bones are tested for -1 before a track is
// asked for. Except for death, each clip brings the bones back to the pose it would rest in.
void MonsterBuilder::BuildAnimations(const Frame& f) {
    const bool flyer = f.lift > 0;
    // Idle: two breaths, one blink, limbs and wings alive.
    {
        Animation a;
        a.name = monster_anim::kIdle;
        a.loop = true;
        const float D = 3.0f;
        a.duration = D;
        BoneTrack& b = a.Track(body_);
        // Five keys at 0, 0.75, 1.5, 2.25 and 3 seconds, with the odd ones breathed in. Starting
        // and ending on the neutral pose makes the loop seamless; the head, aura and shadow use
        // the same rhythm.
        for (int k = 0; k <= 4; ++k) {
            float t = D * k / 4;
            bool in = k % 2 == 1;
            b.scale.push_back({t, in ? Vec2{1.035f, 0.955f} : Vec2{1, 1}, Ease::InOutSine});
        }
        if (flyer) SineTranslation(a, body_, {0, -7}, 2, 0, D);
        if (flyer) {
            BoneTrack& s = a.Track(shadow_);
            for (int k = 0; k <= 4; ++k)
                s.scale.push_back({D * k / 4, k % 2 ? Vec2{0.86f, 0.86f} : Vec2{1, 1}, Ease::InOutSine});
        }
        if (head_ != body_) {
            BoneTrack& h = a.Track(head_);
            for (int k = 0; k <= 4; ++k)
                h.translation.push_back({D * k / 4, k % 2 ? Vec2{0, 2.5f} : Vec2{0, 0}, Ease::InOutSine});
        }
        if (neck_ >= 0) SineRotation(a, neck_, 2.5f, 2, 0, D);
        for (int e : eyes_) {
            BoneTrack& t = a.Track(e);
            // The single blink starts at 2.16 seconds, is shut at 2.23 and open again at 2.30.
            float bt = D * 0.72f;
            t.scale = {
                {0, {1, 1}}, {bt, {1, 1}}, {bt + 0.07f, {1.05f, 0.08f}}, {bt + 0.14f, {1, 1}}, {D, {1, 1}}};
        }
        if (wingNear_ >= 0) {
            int cycles = flyer ? 6 : 2;
            float amp = flyer ? 16.0f : 7.0f;
            SineRotation(a, wingNear_, amp, cycles, 0, D);
            // The mirrored far wing needs the opposite sign to beat together with the near one.
            // The sign follows the frame's lift while the mirroring follows the Winged family, so
            // the look book should give a lift to that family and not to the others.
            SineRotation(a, wingFar_, flyer ? -amp : amp * 0.8f, cycles, flyer ? 0.0f : 40.0f, D);
        }
        if (tail0_ >= 0) SineRotation(a, tail0_, 7, 2, 0, D);
        if (tail1_ >= 0) SineRotation(a, tail1_, 10, 2, 60, D);
        // Each tentacle is 50 degrees of phase further on than the one before, and its end 70
        // degrees further than its base, so a wave appears to run through them.
        for (size_t i = 0; i < tentacles_.size(); ++i) {
            SineRotation(a, tentacles_[i].first, 7, 2, 50.0f * i, D);
            SineRotation(a, tentacles_[i].second, 12, 2, 50.0f * i + 70, D);
        }
        if (armNear_ >= 0) SineRotation(a, armNear_, 4, 2, 90, D);
        if (sprout_ >= 0) SineRotation(a, sprout_, 8, 2, 120, D);
        if (aura_ >= 0 && sparkles_ > 0) {
            BoneTrack& t = a.Track(aura_);
            for (int k = 0; k <= 4; ++k)
                t.scale.push_back({D * k / 4, k % 2 ? Vec2{1.06f, 1.06f} : Vec2{1, 1}, Ease::InOutSine});
            for (int i = 0; i < sparkles_; ++i) {
                PartTrack& pt = a.PartTrackFor("sparkle" + std::to_string(i));
                // Starts each sparkle a quarter of the loop after the previous one, so they do not
                // flash together. Keys are 0.375 seconds apart, and times past the end are folded
                // back: for sparkle 2 the start is 1.5, so its fifth key, at 3.0, becomes 0.
                float o = D * (0.25f * i);
                for (int k = 0; k <= 8; ++k) {
                    float t = std::fmod(o + D * k / 8, D);
                    pt.alpha.push_back({t, k % 2 ? 1.0f : 0.15f, Ease::InOutSine});
                }
                // Wrapped keys out of order are sorted by Prepare; pin both ends to one value.
                pt.alpha.push_back({0, 0.6f});
                pt.alpha.push_back({D, 0.6f});
            }
        }
        d_.animations.push_back(std::move(a));
    }
    // Attack: wind up, lunge toward +x (the hit lands at the lunge), settle back.
    {
        Animation a;
        a.name = monster_anim::kAttack;
        a.duration = 0.8f;
        // The moment of impact. The lunge, mouth, eyes, wings, arm, tail, neck and the damage
        // event all use it, so moving it keeps them together; it has to stay between the 0.2
        // wind-up key and the 0.46 key.
        const float hitT = 0.34f;
        BoneTrack& b = a.Track(body_);
        b.translation = {{0, {0, 0}, Ease::OutQuad},
                         {0.2f, {-12, 0}, Ease::InQuad},
                         {hitT, {44, -6}, Ease::OutQuad},
                         {0.46f, {38, -3}, Ease::InOutSine},
                         {0.8f, {0, 0}}};
        b.rotation = {{0, 0, Ease::OutQuad},
                      {0.2f, -9, Ease::InQuad},
                      {hitT, 13, Ease::OutQuad},
                      {0.46f, 9, Ease::InOutSine},
                      {0.8f, 0}};
        b.scale = {{0, {1, 1}, Ease::OutQuad},
                   {0.2f, {1.08f, 0.9f}, Ease::InQuad},
                   {hitT, {1.1f, 0.94f}, Ease::OutQuad},
                   {0.5f, {0.98f, 1.03f}, Ease::InOutSine},
                   {0.8f, {1, 1}}};
        // Index 2 is the key at hitT in the list above. Adding or removing a key before it means
        // changing this index.
        if (flyer) b.translation[2].value = {48, -14};
        // Replaces the body's movement and rotation with a much smaller push, while the scale keys
        // from above still apply.
        if (p_.body == BodyFamily::Serpent) {
            // Coils stay on the ground; the neck does the striking.
            b.translation = {
                {0, {0, 0}}, {0.2f, {-6, 0}, Ease::InQuad}, {hitT, {16, 0}, Ease::OutQuad}, {0.8f, {0, 0}}};
            b.rotation = {{0, 0}, {0.2f, -2}, {hitT, 3}, {0.8f, 0}};
        }
        BoneTrack& m = a.Track(mouth_);
        m.scale = {{0, {1, 1}},
                   {0.2f, {0.9f, 0.8f}, Ease::OutBack},
                   {hitT, {1.2f, 1.7f}},
                   {0.55f, {1.15f, 1.5f}, Ease::InOutSine},
                   {0.8f, {1, 1}}};
        for (int e : eyes_) {
            BoneTrack& t = a.Track(e);
            t.scale = {{0, {1, 1}}, {0.2f, {1.05f, 0.6f}}, {hitT, {1.1f, 1.12f}}, {0.6f, {1, 1}}};
        }
        if (wingNear_ >= 0) {
            a.Track(wingNear_).rotation = {{0, 0}, {0.2f, 28}, {hitT, -24}, {0.8f, 0}};
            a.Track(wingFar_).rotation = {
                {0, 0}, {0.2f, flyer ? -28.0f : 22.0f}, {hitT, flyer ? 24.0f : -20.0f}, {0.8f, 0}};
        }
        if (armNear_ >= 0)
            a.Track(armNear_).rotation = {{0, 0}, {0.2f, 50}, {hitT, -75, Ease::InOutSine}, {0.8f, 0}};
        if (tail0_ >= 0) a.Track(tail0_).rotation = {{0, 0}, {0.2f, -14}, {hitT, 18}, {0.8f, 0}};
        if (neck_ >= 0) {
            // With its body nearly still, a Serpent swings the neck almost twice as far as a
            // Drake, the other family with a neck.
            float strike = p_.body == BodyFamily::Serpent ? 26.0f : 14.0f;
            a.Track(neck_).rotation = {{0, 0},
                                       {0.2f, -14},
                                       {hitT, strike, Ease::OutQuad},
                                       {0.5f, strike * 0.8f, Ease::InOutSine},
                                       {0.8f, 0}};
        }
        // Marks the impact in the clip, at the same time as the furthest reach of the lunge.
        a.AddEvent(hitT, monster_anim::kDamagingEvent);
        d_.animations.push_back(std::move(a));
    }
    // Hit: knocked back and squeezed, eyes shut.
    {
        Animation a;
        a.name = monster_anim::kHit;
        a.duration = 0.42f;
        BoneTrack& b = a.Track(body_);
        b.translation = {{0, {0, 0}, Ease::OutQuad},
                         {0.08f, {-16, 0}, Ease::InOutSine},
                         {0.22f, {-5, 0}, Ease::InOutSine},
                         {0.42f, {0, 0}}};
        b.rotation = {
            {0, 0, Ease::OutQuad}, {0.08f, -9, Ease::InOutSine}, {0.22f, 3, Ease::InOutSine}, {0.42f, 0}};
        b.scale = {{0, {1, 1}, Ease::OutQuad},
                   {0.08f, {1.1f, 0.9f}, Ease::InOutSine},
                   {0.22f, {0.96f, 1.04f}, Ease::InOutSine},
                   {0.42f, {1, 1}}};
        // The eyes are squeezed almost at once, held until 0.26 seconds and open again shortly
        // before the clip ends.
        for (int e : eyes_)
            a.Track(e).scale = {{0, {1, 1}}, {0.05f, {1.1f, 0.22f}}, {0.26f, {1.1f, 0.22f}}, {0.38f, {1, 1}}};
        a.Track(mouth_).scale = {{0, {1, 1}}, {0.06f, {0.85f, 1.3f}}, {0.3f, {0.9f, 1.2f}}, {0.42f, {1, 1}}};
        if (wingNear_ >= 0) {
            a.Track(wingNear_).rotation = {{0, 0}, {0.08f, 20}, {0.42f, 0}};
            a.Track(wingFar_).rotation = {{0, 0}, {0.08f, flyer ? -20.0f : 16.0f}, {0.42f, 0}};
        }
        d_.animations.push_back(std::move(a));
    }
    // Death: a hop, then it sags over, eyes closed, dimmed: it stays readable as knocked out.
    {
        Animation a;
        a.name = monster_anim::kDeath;
        a.duration = 0.9f;
        BoneTrack& b = a.Track(body_);
        // The body bone rests at -lift, so a flyer has to fall by nearly that much: with a lift of
        // 40 it drops 36 and ends 4 units above the ground line. Families on the ground just slump
        // back a little.
        Vec2 down = flyer ? Vec2{-6, f.lift - 4} : Vec2{-8, 2};
        b.translation = {{0, {0, 0}, Ease::OutQuad},
                         {0.14f, {0, -16}, Ease::InQuad},
                         {0.5f, down * 0.9f, Ease::OutBounce},
                         {0.9f, down}};
        b.rotation = {
            {0, 0, Ease::OutQuad}, {0.14f, 4, Ease::InQuad}, {0.5f, -18, Ease::OutQuad}, {0.9f, -22}};
        b.scale = {{0, {1, 1}, Ease::OutQuad},
                   {0.14f, {0.95f, 1.08f}, Ease::InQuad},
                   {0.5f, {1.12f, 0.74f}, Ease::OutQuad},
                   {0.9f, {1.12f, 0.66f}}};
        // Shrinking the root makes the whole figure smaller, shadow included, while the body sags
        // on its own track.
        a.Track(root_).scale = {{0, {1, 1}}, {0.14f, {1, 1}, Ease::InOutSine}, {0.9f, {0.86f, 0.86f}}};
        for (int e : eyes_)
            a.Track(e).scale = {{0, {1, 1}}, {0.12f, {1, 1}}, {0.2f, {1.1f, 0.08f}}, {0.9f, {1.1f, 0.08f}}};
        a.Track(mouth_).scale = {{0, {1, 1}}, {0.2f, {0.7f, 0.5f}}, {0.9f, {0.7f, 0.5f}}};
        if (wingNear_ >= 0) {
            a.Track(wingNear_).rotation = {
                {0, 0}, {0.5f, flyer ? 35.0f : 25.0f}, {0.9f, flyer ? 40.0f : 28.0f}};
            a.Track(wingFar_).rotation = {
                {0, 0}, {0.5f, flyer ? -35.0f : 20.0f}, {0.9f, flyer ? -40.0f : 22.0f}};
        }
        if (neck_ >= 0) a.Track(neck_).rotation = {{0, 0}, {0.5f, 22, Ease::OutBounce}, {0.9f, 26}};
        // Dimmed rather than faded: see-through parts would show the rig behind them.
        a.color = {{0, colors::White},
                   {0.3f, colors::White, Ease::InOutSine},
                   {0.9f, Color{0.58f, 0.56f, 0.66f, 1}}};
        d_.animations.push_back(std::move(a));
    }
    // Spawn: pops in from nothing with an overshoot.
    {
        Animation a;
        a.name = monster_anim::kSpawn;
        a.duration = 0.45f;
        a.Track(root_).scale = {{0, {0, 0}, Ease::OutQuad},
                                {0.2f, {1.16f, 1.12f}, Ease::InOutSine},
                                {0.32f, {0.93f, 1.05f}, Ease::InOutSine},
                                {0.45f, {1, 1}}};
        a.alpha = {{0, 0}, {0.1f, 1}};
        // The eyes stay almost shut while the figure pops up and open at 0.33 seconds, as the
        // overshoot settles.
        for (int e : eyes_) a.Track(e).scale = {{0, {1, 0.1f}}, {0.25f, {1, 0.1f}}, {0.33f, {1, 1}}};
        d_.animations.push_back(std::move(a));
    }
}

// Every family is drawn at its own natural size; scale the figure so that it grows from about
// 125 pixels across at level 0 to about 210 at the top, and centre its mass over the origin.
void MonsterBuilder::FitToSize() {
    // Measures a copy of the skeleton without aura, shadow and sparkles. Those reach beyond the
    // figure, and with them in the bounds a monster would shrink on reaching the level that brings
    // the aura.
    SkeletonData probe;
    probe.bones = d_.bones;
    for (auto& part : d_.parts)
        if (part.name != "aura" && part.name != "shadow" && part.name.rfind("sparkle", 0) != 0)
            probe.parts.push_back(part);
    Figure fig(std::make_shared<const SkeletonData>(std::move(probe)));
    Rect r = fig.Bounds();
    // With nothing worth measuring the root keeps its scale, which avoids dividing by zero below.
    if (r.w <= 1 || r.h <= 1) return;
    // Sized by area, so a squat blob and a tall bean of one level weigh the same on the board;
    // capped to stay inside a board tile.
    float target = grow_.height.At(g_) * std::clamp(p_.size, 0.6f, 1.4f);
    // The smallest of three scales wins. With a target of 200 and bounds 160 wide and 250 high,
    // the area gives 200 / 200 = 1, the height cap 215 / 250 = 0.86 and the width cap 1.5, so the
    // figure is scaled by 0.86.
    float s = std::min({target / std::sqrt(r.w * r.h), 215.0f / r.h, 240.0f / r.w});
    Bone& root = d_.bones[static_cast<size_t>(root_)];
    root.scale = {s, s};
    // Shifts the middle of the bounds to x = 0; the offset is multiplied by s because the position
    // is applied outside the root's own scale. Bounds from -70 to 90 have their middle at 10, so
    // at 0.86 the root moves to -8.6. The height is left alone, so the ground line stays at 0.
    root.position = {-(r.x + r.w * 0.5f) * s, 0};
}

// Makes the main bones, parents before children, then runs the part builders, which need body_ and
// head_ to be set. Fitting comes after the last part because it measures them all, and the
// animations come after every bone exists. The result is moved out, so call this once per builder.
SkeletonData MonsterBuilder::Build() {
    Frame f = MakeFrame();
    d_.name = std::string("monster") + std::to_string(level_);
    root_ = AddBone(monster_bones::kRoot, -1, {0, 0});
    shadow_ = AddBone(monster_bones::kShadow, root_, {0, 0});
    aura_ = AddBone(monster_bones::kAura, root_, {0, 0});
    fx_ = AddBone(monster_bones::kFx, root_, {0, 0});
    // Negative y is up, so a flyer's body hangs lift units above the root. The shadow is a child
    // of the root rather than the body and so stays on the ground.
    body_ = AddBone(monster_bones::kBody, root_, {0, -f.lift});
    if (p_.body == BodyFamily::Serpent) {
        neck_ = AddBone(monster_bones::kNeck, body_, {-24, -72}, 0);
        // The neck rises from the upper coil and bends forward to the head.
        auto path = SampleBezier3({0, 0}, {6, -40}, {46, -46}, {44, -74}, 12);
        Part& n = Poly("neck", neck_, Tube(path, 40, 30), P_, order::kNeck, bodyOutline_);
        Lit(n, P_, {-20, -70}, {40, 0});
        std::vector<Vec2> belly;
        // Runs a stripe along the neck, 11 units to one side of its path. The direction at a point
        // comes from its two neighbours, so the first and last points are left out.
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            Vec2 d = (path[i + 1] - path[i - 1]).Normalized();
            belly.push_back(path[i] + Vec2{d.y, -d.x} * 11.0f);
        }
        Line("neckBelly", neck_, belly, 9, Sec_, order::kNeck + 0.1f);
        // Just past the end of the neck path at {44, -74}, so the head overlaps it. The Serpent
        // and the Drake set their head here and take no notice of the head position in the look
        // book.
        head_ = AddBone(monster_bones::kHead, neck_, {54, -86});
    } else if (p_.body == BodyFamily::Drake) {
        neck_ = AddBone(monster_bones::kNeck, body_, {30, -84}, 0);
        auto path = SampleBezier3({0, 0}, {16, -20}, {20, -52}, {40, -66}, 12);
        Part& n = Poly("neck", neck_, Tube(path, 40, 28), P_, order::kNeck, bodyOutline_);
        Lit(n, P_, {0, -66}, {40, 0});
        std::vector<Vec2> belly;
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            Vec2 d = (path[i + 1] - path[i - 1]).Normalized();
            // Offset to the opposite side of the path from the Serpent's stripe.
            belly.push_back(path[i] + Vec2{-d.y, d.x} * 10.0f);
        }
        Line("neckBelly", neck_, belly, 8, Sec_, order::kNeck + 0.1f);
        head_ = AddBone(monster_bones::kHead, neck_, {50, -74});
    } else if (f.separateHead) {
        head_ = AddBone(monster_bones::kHead, body_, f.headPos);
    } else {
        head_ = AddBone(monster_bones::kHead, body_, f.headPos);
    }
    BuildBody(f);
    BuildHead(f);
    BuildEyes(f);
    BuildMouth(f);
    BuildHorns(f);
    BuildEars(f);
    BuildWings(f);
    BuildTail(f);
    BuildTentacles(f);
    BuildSpikes(f);
    BuildLimbs(f);
    BuildExtras(f);
    FitToSize();
    BuildAnimations(f);
    d_.defaultAnimation = monster_anim::kIdle;
    // Comes last, after all bones, parts and clips are in place; the wrapped sparkle keys rely on
    // it to be put in order.
    d_.Prepare();
    return std::move(d_);
}

}  // namespace

// The builder lives just for this call, so its reference to the look book ends with it.
SkeletonData BuildMonsterSkeleton(int level, const MonsterLookParams& params, const MonsterLooks& looks) {
    MonsterBuilder b(level, params, looks);
    return b.Build();
}

std::shared_ptr<const SkeletonData> MonsterLookCache::Get(const MonsterLooks& looks, int level,
                                                          const MonsterLookParams& params) {
    // One entry is kept per level. It counts as a hit when the parameters are equal and the look
    // book is the same object, compared by address; editing a look book in place therefore does
    // not cause a rebuild.
    auto it = cache_.find(level);
    if (it != cache_.end() && it->second.params == params && it->second.looks == &looks)
        return it->second.data;
    auto data = std::make_shared<const SkeletonData>(BuildMonsterSkeleton(level, params, looks));
    // Replaces an older entry for this level. Anyone still holding the previous skeleton keeps it
    // alive through their own shared pointer.
    cache_[level] = {params, &looks, data};
    return data;
}

}  // namespace lk
