/*
 * Paints the game's icons from code and offers them by name. Each painter builds one picture on a
 * Pen from polygons laid out in a square of about 100 units, x to the right and y down; later
 * calls lie over earlier ones, so the order of calls is part of each drawing. The kIcons table
 * ties names to painters. RegisterGameIcons hands it to the sprite registry once, together with
 * the kInline list, while IsGameIcon and GameIconNames answer from the table itself and need no
 * registration first.
 */
#include "game/art/GameIcons.h"

#include "engine/ui/IconKit.h"
#include "engine/ui/Sprites.h"

#include <mutex>

namespace lk {

namespace {

using namespace icons;

// ---- the icons: cartoon drawings, a dark rim, two or three tones and a shine ----

void Coin(Pen& p) {
    Vec2 c{50, 50};
    p.Outline(Circle(c, 44, 48), 5, H(0x7a4708));
    p.Fill(Circle(c, 44, 48), H(0xffe585), H(0xd88d14));
    // This disc runs from dark to light, the reverse of the discs around and inside it, so that
    // the ring left showing between radii 30.5 and 34 reads as a groove sunk into the coin.
    p.Fill(Circle(c, 34, 48), H(0xcf8510), H(0xf8cc4e));
    p.Fill(Circle(c, 30.5f, 48), H(0xffdc62), H(0xf1b02a));
    // The same star moved 1.5 right and 2 down and painted first serves as the shadow of the
    // raised one.
    p.Fill(Star({51.5f, 52}, 16, 7, 5), H(0xc9800e));
    p.Fill(Star({50, 50}, 16, 7, 5), H(0xfff2b0), H(0xf6c443));
    // The shine lies at the upper left and keeps between radii 36.5 and 41, on the raised edge
    // between the groove at 34 and the coin's border at 44.
    p.Fill(ArcBand(c, 41, 36.5f, 195, 255), H(0xffffff, 0.75f));
    p.Fill(Ellipse({36, 34}, 6, 3.5f, -45), H(0xffffff, 0.55f));
}

void Gem(Pen& p) {
    // Five outer corners, a to e, and two inner ones, f and g on the line y = 38, serve all six
    // facets. Sharing them lets neighbouring facets meet without a gap, and moving one corner
    // moves each facet that touches it. Facets on the left are lighter than those on the right, as
    // if lit from the left.
    Vec2 a{28, 14}, b{72, 14}, c{94, 38}, d{50, 92}, e{6, 38}, f{34, 38}, g{66, 38};
    p.Outline({a, b, c, d, e}, 5, H(0x0b3d66));
    p.Fill({a, b, g, f}, H(0xd6f7ff), H(0xa5ebff));
    p.Fill({a, f, e}, H(0x8fe4ff));
    p.Fill({b, c, g}, H(0x3dbdf0));
    p.Fill({e, f, d}, H(0x45c2f2), H(0x1f8fd0));
    p.Fill({f, g, d}, H(0x6fdcff), H(0x2aa6e0));
    p.Fill({g, c, d}, H(0x1c80c4), H(0x135a98));
    p.Fill({{36, 18}, {50, 18}, {42, 35}, {32, 35}}, H(0xffffff, 0.45f));
    p.Fill(Star({30, 24}, 8, 2.2f, 4), H(0xffffff, 0.95f));
}

void Heart(Pen& p) {
    p.Both(HeartShape({50, 50}, 2.75f), H(0xff6f86), H(0xd21c3c), H(0x650c20));
    // The smaller, lighter heart is raised from 50 to 47, so the darker one shows as an edge that
    // is thicker at the bottom than at the top.
    p.Fill(HeartShape({50, 47}, 2.0f), H(0xff8a9c), H(0xec3a57));
    p.Fill(Ellipse({31, 31}, 10, 6, -40), H(0xffffff, 0.7f));
    p.Fill(Circle({44, 26}, 2.6f), H(0xffffff, 0.6f));
}

void Sword(Pen& p) {
    // The sword is laid out upright, point at the top and pommel at the bottom, and turned by 45
    // degrees as a whole; the coordinates below are those of the upright sword.
    p.xf = About({50, 50}, 45, 1.0f);
    Color rim = H(0x2a2238);
    Poly blade{{43, 66}, {43, 20}, {50, 5}, {57, 20}, {57, 66}};
    Poly guard = RoundRect(27, 62, 46, 11, 5.5f);
    Poly grip = RoundRect(45, 72, 10, 17, 3);
    Poly pommel = Circle({50, 93}, 6.5f);
    // All the rims go down before any fill. Each fill then covers the stretch of a neighbour's rim
    // that crosses it, and the joined parts share one dark silhouette. Painting part by part would
    // leave dark lines across the joints.
    for (auto* s : {&blade, &guard, &grip, &pommel}) p.Outline(*s, 4.5f, rim);
    p.Fill(blade, H(0xf7f9ff), H(0xb4bfd1));
    // Darkens the right half, from the middle line x = 50 to the edge at 57, which gives the blade
    // its ridge.
    p.Fill({{50, 8}, {57, 20}, {57, 66}, {50, 66}}, H(0xc9d2e0), H(0x8d9ab1));
    p.Fill({{46.5f, 24}, {48.5f, 24}, {48.5f, 60}, {46.5f, 60}}, H(0xffffff, 0.8f));
    p.Fill(grip, H(0x9c5a2c), H(0x6a3716));
    for (float y : {77.f, 82.f, 87.f}) p.Fill(Box(45, y, 10, 1.6f), H(0x4a2410, 0.7f));
    p.Fill(guard, H(0xffdc6a), H(0xd18c17));
    p.Fill(RoundRect(31, 63.5f, 38, 3, 1.5f), H(0xffffff, 0.5f));
    p.Fill(pommel, H(0xffdc6a), H(0xd18c17));
    p.Fill(Circle({48, 91}, 2), H(0xffffff, 0.7f));
}

Poly ShieldShape() {
    return Path().M(12, 16).Q(50, 2, 88, 16).L(88, 46).C(88, 70, 72, 86, 50, 96).C(28, 86, 12, 70, 12, 46);
}

void Shield(Pen& p) {
    Poly outer = ShieldShape();
    p.Both(outer, H(0xeef2f8), H(0x95a2b6), H(0x1f2a44));
    // The blue field is the outer shape scaled to 0.78 about the centre, so the two stay alike
    // when ShieldShape changes. At the sides the edge moves from x 12 to 50 - 38 * 0.78 = 20.4,
    // leaving a steel border about 8 wide.
    Poly inner = Transformed(outer, About({50, 50}, 0, 0.78f));
    p.Fill(inner, H(0x5b92ff), H(0x2c52c0));
    p.Fill(ClipHalf(inner, {1, 0}, 50), H(0x3f72e6), H(0x1f3e9e));
    p.Outline(Star({50, 47}, 15, 6.5f), 3, H(0x7a4708));
    p.Fill(Star({50, 47}, 15, 6.5f), H(0xffe27a), H(0xe8a72a));
    p.Fill(Path().M(20, 20).Q(34, 12, 46, 11).L(44, 17).Q(32, 18, 22, 26), H(0xffffff, 0.75f));
}

void StarIcon(Pen& p) {
    Vec2 c{50, 54};
    Poly core = Star(c, 38, 17.5f, 5);
    // The body is the star grown by 4, while the facets below are built on the ungrown core, so a
    // plain yellow border stays visible around them.
    Poly body = Grow(core, 4);
    p.Outline(body, 5, H(0x7a4708));
    p.Fill(body, H(0xffd84a));
    // Bevel: each tip has a lit and a shaded half, light from the upper left.
    Vec2 light = Vec2{-0.6f, -0.8f};
    // The core's ten corners alternate between tips and notches, tips on even indices. Each tip
    // makes two triangles with the centre, one on either side of the line from the centre to the
    // tip.
    for (int k = 0; k < 5; ++k) {
        // The notch before tip 2k is 2k - 1, written as 2k + 9 modulo 10 so that it wraps without
        // going negative: for k = 0 it is corner 9, for k = 4 corner 7.
        Vec2 tip = core[2 * k], in0 = core[(2 * k + 9) % 10], in1 = core[2 * k + 1];
        for (auto tri : {Poly{c, in0, tip}, Poly{c, tip, in1}}) {
            Vec2 mid = (tri[1] + tri[2]) * 0.5f - c;
            // The light vector has length 1 (0.36 + 0.64), so f lies between -1 and 1. A facet
            // facing straight into the light gets the yellow with a shade of 0.45, one facing
            // straight away the orange with -0.25.
            float f = Dot(mid.Normalized(), light);
            Color col = f > 0 ? H(0xffd84a).Shade(0.45f * f) : H(0xf5a31a).Shade(0.25f * f);
            p.Fill(tri, col);
        }
    }
    p.Fill(Ellipse({38, 36}, 5, 3, -50), H(0xffffff, 0.8f));
}

void Lock(Pen& p) {
    Color rim = H(0x3a2410);
    // The legs run down to y 54, while the body starts at 44; the body is filled later and hides
    // their ends, so the shackle seems to go into it.
    Poly shackle = Path()
                       .M(26, 54)
                       .L(26, 38)
                       .C(26, 10, 74, 10, 74, 38)
                       .L(74, 54)
                       .L(64, 54)
                       .L(64, 38)
                       .C(64, 22, 36, 22, 36, 38)
                       .L(36, 54);
    Poly body = RoundRect(14, 44, 72, 50, 11);
    p.Outline(shackle, 5, rim);
    p.Outline(body, 5, rim);
    p.Fill(shackle, H(0xeef2f7), H(0x96a2b5));
    p.Fill(Path().M(28, 38).C(28, 22, 36, 16, 44, 15).L(44, 19).C(38, 20, 32, 26, 32, 38), H(0xffffff, 0.8f));
    p.Fill(body, H(0xffd863), H(0xd0871a));
    p.Fill(RoundRect(20, 49, 60, 8, 4), H(0xfff3b8, 0.7f));
    p.Fill(Circle({50, 66}, 7.5f), H(0x5a3408));
    p.Fill({{46, 68}, {54, 68}, {56.5f, 83}, {43.5f, 83}}, H(0x5a3408));
}

void Gift(Pen& p) {
    Color rim = H(0x5e0f22);
    Poly box = RoundRect(14, 46, 72, 46, 6), lid = RoundRect(8, 32, 84, 18, 6);
    Poly loopL = Ellipse({35, 22}, 14, 9, -28), loopR = Ellipse({65, 22}, 14, 9, 28);
    Poly knot = Circle({50, 29}, 7);
    for (auto* s : {&loopL, &loopR, &box, &lid, &knot}) p.Outline(*s, 5, rim);
    p.Fill(loopL, H(0xffe27a), H(0xe29e22));
    p.Fill(loopR, H(0xffe27a), H(0xe29e22));
    p.Fill(Ellipse({36, 22}, 7, 3.5f, -28), H(0xb86f0c));
    p.Fill(Ellipse({64, 22}, 7, 3.5f, 28), H(0xb86f0c));
    p.Fill(box, H(0xff5d74), H(0xc8223e));
    // The shadow of the lid spans y 46 to 51. The lid, painted over it, reaches down to 50, so a
    // strip one unit high shows beneath it.
    p.Fill(Box(14, 46, 72, 5), H(0x8e1029, 0.35f));
    p.Fill(lid, H(0xff8597), H(0xe6405a));
    // The ribbon comes after both box and lid, so it runs unbroken from the lid's top at 32 to the
    // box's bottom at 92.
    p.Fill(Box(43, 32, 14, 60), H(0xffe27a), H(0xdf9a20));
    p.Fill(Box(46, 34, 3, 56), H(0xffffff, 0.55f));
    p.Fill(knot, H(0xffe88f), H(0xe5a529));
    p.Fill(RoundRect(13, 35, 24, 5, 2.5f), H(0xffffff, 0.55f));
}

void Chest(Pen& p) {
    Color rim = H(0x3b1d0b);
    Poly body = RoundRect(8, 50, 84, 42, 6);
    Poly lid = Path().M(8, 52).L(8, 36).C(8, 14, 92, 14, 92, 36).L(92, 52);
    p.Outline(body, 5, rim);
    p.Outline(lid, 5, rim);
    p.Fill(body, H(0xc8793a), H(0x87461c));
    for (float y : {64.f, 77.f}) p.Fill(Box(8, y, 84, 2.2f), H(0x5a2c10, 0.65f));
    p.Fill(lid, H(0xdd9250), H(0xa95c27));
    p.Fill(Box(8, 35, 84, 2), H(0x5a2c10, 0.5f));
    for (float x : {20.f, 70.f}) {
        // The strip starts at y 0, above the lid, and is cut to the lid's outline so that the
        // metal follows the curve. On the straight front a plain box is enough.
        Poly band = ClipConvex(Box(x, 0, 10, 100), lid);
        p.Fill(band, H(0xffdc6a), H(0xd08a18));
        p.Fill(Box(x, 52, 10, 40), H(0xf6c74a), H(0xc07a12));
        p.Fill(Box(x + 2, 30, 2.5f, 58), H(0xffffff, 0.45f));
    }
    // The dark seam goes over wood and bands alike, covering the line where lid and front overlap;
    // the lock plate is painted after it and so sits across the seam.
    p.Fill(Box(8, 49, 84, 4.5f), H(0x3b1d0b));
    Poly plate = RoundRect(40, 42, 20, 22, 5);
    p.Outline(plate, 3, rim);
    p.Fill(plate, H(0xffe27a), H(0xd8931c));
    p.Fill(Circle({50, 51}, 3.8f), H(0x3b1d0b));
    p.Fill({{48.5f, 52}, {51.5f, 52}, {52.5f, 59}, {47.5f, 59}}, H(0x3b1d0b));
    p.Fill(Path().M(16, 34).C(18, 26, 30, 22, 42, 21).L(42, 26).C(30, 27, 22, 30, 20, 36),
           H(0xffffff, 0.35f));
}

// The three chest kinds share one drawing in their own woods and metals.
struct ChestLook {
    // The rows of kChestLooks are filled in by position, so the order of these colours is fixed: a
    // field moved or inserted here means changing each row there too.
    uint32_t rim, woodTop, woodBottom, lidTop, lidBottom, plank, bandTop, bandBottom, bandShade, gem, gemDark;
};
// The position of a row is the Kind given to ChestKind: 0 for wood, 1 for silver, 2 for gold in
// the names of kIcons. Reordering the rows would swap the pictures behind those names.
const ChestLook kChestLooks[] = {
    // Oak with brass bands.
    {0x3b1d0b, 0xc8793a, 0x87461c, 0xdd9250, 0xa95c27, 0x5a2c10, 0xffdc6a, 0xd08a18, 0xc07a12, 0x6fe08a,
     0x1f8f4a},
    // Dusk-stained wood with silver bands and a blue gem.
    {0x1c1630, 0x7a5ea8, 0x47336e, 0x8f74bd, 0x5c4487, 0x2a1f45, 0xf2f6ff, 0x9aa6bd, 0x8591aa, 0x7fe6ff,
     0x1f7fb3},
    // Gold plate on red lacquer with a ruby.
    {0x4a1208, 0xd2433a, 0x8a1c1c, 0xe8584a, 0xa82a24, 0x5c0f0f, 0xfff09a, 0xe0a422, 0xc98a12, 0xff7088,
     0xb0103a},
};

void ChestBand(Pen& p, const ChestLook& k, const Poly& band) {
    p.Fill(band, H(k.bandTop), H(k.bandBottom));
}

// Paints the front from top down to a fixed bottom at y 92, so its height is 42 when closed (top
// 50) and 36 when open (top 56). Planks sit at about a third and two thirds of that height, and
// the lock moves along with top. The rim around the wood is not drawn here; PaintChest has to
// outline the body before calling.
void ChestFront(Pen& p, const ChestLook& k, float top) {
    Color rim = H(k.rim);
    const float h = 92 - top;
    Poly body = RoundRect(8, top, 84, h, 6);
    p.Fill(body, H(k.woodTop), H(k.woodBottom));
    for (float f : {0.33f, 0.66f}) p.Fill(Box(8, top + h * f, 84, 2.2f), H(k.plank, 0.65f));
    for (float x : {20.f, 70.f}) {
        p.Fill(Box(x, top, 10, h), H(k.bandTop), H(k.bandShade));
        p.Fill(Box(x + 2, top + 2, 2.5f, h - 4), H(0xffffff, 0.45f));
    }
    p.Fill(Box(8, top - 1, 84, 4.5f), rim);
    Poly plate = RoundRect(39, top - 8, 22, 24, 5);
    p.Outline(plate, 3, rim);
    p.Fill(plate, H(k.bandTop), H(k.bandBottom));
    p.Fill(Circle({50, top + 1.5f}, 4.4f), H(k.gem), H(k.gemDark));
    p.Fill(Circle({48.8f, top}, 1.4f), H(0xffffff, 0.8f));
    p.Fill({{48.5f, top + 7}, {51.5f, top + 7}, {52.5f, top + 13}, {47.5f, top + 13}}, rim);
}

// Draws a chest in the colours of one look, closed or open. Either way the lid is painted first
// and ChestFront after it, because the seam and the lock plate rise above the front's top edge,
// the plate by 8 units, and must lie over what is behind them.
void PaintChest(Pen& p, const ChestLook& k, bool open) {
    Color rim = H(k.rim);
    if (!open) {
        Poly body = RoundRect(8, 50, 84, 42, 6);
        Poly lid = Path().M(8, 52).L(8, 36).C(8, 14, 92, 14, 92, 36).L(92, 52);
        p.Outline(body, 5, rim);
        p.Outline(lid, 5, rim);
        p.Fill(lid, H(k.lidTop), H(k.lidBottom));
        p.Fill(Box(8, 35, 84, 2), H(k.plank, 0.5f));
        for (float x : {20.f, 70.f}) {
            ChestBand(p, k, ClipConvex(Box(x, 0, 10, 100), lid));
            // The shine is cut to the lid as well, since its strip also starts at y 0 and would
            // otherwise stick out above the curve.
            p.Fill(ClipConvex(Box(x + 2, 0, 2.5f, 50), lid), H(0xffffff, 0.45f));
        }
        ChestFront(p, k, 50);
        p.Fill(Path().M(16, 34).C(18, 26, 30, 22, 42, 21).L(42, 26).C(30, 27, 22, 30, 20, 36),
               H(0xffffff, 0.35f));
        return;
    }
    // Open: the lid leans back showing its inside, light spills out of the chest.
    Poly lid = Path().M(10, 46).L(16, 14).C(20, 4, 80, 4, 84, 14).L(90, 46);
    Poly body = RoundRect(8, 54, 84, 38, 6);
    Poly mouth = Ellipse({50, 52}, 41, 8);
    p.Outline(lid, 5, rim);
    p.Outline(body, 5, rim);
    p.Outline(mouth, 4, rim);
    p.Fill(lid, H(k.woodBottom), H(k.plank));
    Poly inner = Path().M(16, 44).L(21, 17).C(25, 10, 75, 10, 79, 17).L(84, 44);
    p.Fill(inner, H(k.plank), H(k.woodBottom));
    // The bands come after the inner panel, so they cross the inside of the lid too and not only
    // its border.
    for (float x : {24.f, 66.f}) ChestBand(p, k, ClipConvex(Box(x, 0, 10, 100), lid));
    p.Fill(mouth, H(0xfff6c4), H(0xf5c542));
    // Each ray is a thin triangle that spreads outwards as it rises: its foot stands at half of dx
    // and its top at one and a half times dx. For dx = 26 it runs from x 63 at y 50 to between 85
    // and 93 at y 18.
    for (float dx : {-26.f, -9.f, 9.f, 26.f})
        p.Fill({{50 + dx * 0.5f, 50}, {50 + dx * 1.5f - 4, 18}, {50 + dx * 1.5f + 4, 18}}, H(0xfff1a8, 0.2f),
               H(0xffe27a, 0.85f));
    p.Fill(Ellipse({50, 53}, 30, 4.5f), H(0xffffff, 0.85f));
    // The glowing mouth reaches from y 44 to 60. The front begins at 56, with its seam at 55, and
    // covers the lower part, so the light appears to come from inside the chest.
    ChestFront(p, k, 56);
    for (auto [c, r] : {std::pair{Vec2{22, 30}, 5.5f}, {Vec2{80, 26}, 4.5f}, {Vec2{50, 12}, 6.0f}})
        p.Fill(Star(c, r, r * 0.35f, 4), H(0xffffff), H(0xfff1a8));
}

// A recipe in kIcons holds a painter that takes nothing but a Pen, so the look and the open state
// are fixed as template arguments, giving each picture a function of its own. Kind has to be a
// valid row of kChestLooks.
template <int Kind, bool Open>
void ChestKind(Pen& p) {
    PaintChest(p, kChestLooks[Kind], Open);
}

void Cog(Pen& p) {
    Vec2 c{50, 50};
    Poly gear;
    // Each tooth adds four corners around its middle angle a: root at radius 33, two at the tip at
    // 44, root again. The first points straight up, at -90 degrees. A tooth takes 32 of its 45
    // degrees at the root, and the remaining 13 are the straight valley to the next one.
    for (int k = 0; k < 8; ++k) {
        float a = k * 45.0f - 90;
        auto at = [&](float r, float deg) {
            float t = deg * kPi / 180;
            return Vec2{c.x + std::cos(t) * r, c.y + std::sin(t) * r};
        };
        gear.push_back(at(33, a - 16));
        gear.push_back(at(44, a - 9));
        gear.push_back(at(44, a + 9));
        gear.push_back(at(33, a + 16));
    }
    p.Both(gear, H(0xdde3ec), H(0x808da2), H(0x232b3b));
    p.Fill(Circle(c, 25), H(0x8e9ab0), H(0xd2d9e4));
    p.Fill(Circle(c, 20), H(0xc4ccd8), H(0xa2adbf));
    p.Fill(Circle(c, 10), H(0x232b3b));
    p.Fill(ArcBand(c, 40, 35, 200, 250), H(0xffffff, 0.7f));
}

void Close(Pen& p) {
    Poly a = Capsule({24, 24}, {76, 76}, 10), b = Capsule({76, 24}, {24, 76}, 10);
    // Both rims come before both fills; otherwise the rim of the second bar would cut a dark line
    // across the first where they cross.
    p.Outline(a, 5, H(0x3a1d3f));
    p.Outline(b, 5, H(0x3a1d3f));
    p.Fill(a, H(0xffffff), H(0xd9d4e6));
    p.Fill(b, H(0xffffff), H(0xd9d4e6));
    p.Fill(Capsule({28, 27}, {36, 35}, 2.6f), H(0xffffff));
}

void Book(Pen& p) {
    Color rim = H(0x24123f);
    Poly pages = RoundRect(62, 13, 24, 76, 5), cover = RoundRect(16, 8, 62, 84, 7);
    Poly ribbon{{58, 86}, {67, 86}, {67, 99}, {62.5f, 95}, {58, 99}};
    p.Outline(pages, 5, rim);
    p.Outline(cover, 5, rim);
    p.Outline(ribbon, 4, rim);
    p.Fill(pages, H(0xfff7dd), H(0xe3cf9c));
    // The cover is painted later and reaches x 78, while the pages end at 86, so only this strip 8
    // wide stays visible and the page lines are drawn just there.
    for (float y : {26.f, 40.f, 54.f, 68.f}) p.Fill(Box(78, y, 8, 1.5f), H(0xb89b62, 0.6f));
    // Filled before the cover, so that its upper end, from y 86 to 92, is hidden and the ribbon
    // seems to hang out of the book.
    p.Fill(ribbon, H(0xff5d74), H(0xc8223e));
    p.Fill(cover, H(0x9d6cff), H(0x6438cc));
    p.Fill(RoundRect(16, 8, 13, 84, 6), H(0x5a2cb4), H(0x43208f));
    p.Fill(Box(29, 8, 2.5f, 84), H(0x2f1566, 0.6f));
    Poly emblem{{53, 30}, {66, 46}, {53, 62}, {40, 46}};
    p.Outline(emblem, 3, H(0x7a4708));
    p.Fill(emblem, H(0xffe585), H(0xe09c1f));
    p.Fill({{53, 30}, {66, 46}, {53, 46}}, H(0xfff4c2));
    p.Fill(RoundRect(33, 12, 5, 30, 2.5f), H(0xffffff, 0.35f));
}

void Trophy(Pen& p) {
    Color rim = H(0x5c3404);
    Poly cup = Path().M(24, 10).L(76, 10).L(74, 36).C(72, 54, 62, 64, 50, 64).C(38, 64, 28, 54, 26, 36);
    // The handles mirror each other, each an arc of 170 degrees, one centred on the left and one
    // on the right. Their inner ends lie under the cup, which is filled after them.
    Poly hl = ArcBand({27, 30}, 15, 8, 95, 265), hr = ArcBand({73, 30}, 15, 8, -85, 85);
    Poly stem{{45, 62}, {55, 62}, {59, 78}, {41, 78}};
    Poly base = RoundRect(28, 76, 44, 9, 3), plinth = RoundRect(20, 83, 60, 14, 4);
    for (auto* s : {&hl, &hr, &cup, &stem, &base, &plinth}) p.Outline(*s, 5, rim);
    p.Fill(hl, H(0xffd65a), H(0xd0891a));
    p.Fill(hr, H(0xffd65a), H(0xd0891a));
    p.Fill(cup, H(0xffe58a), H(0xd98e16));
    p.Fill(ClipHalf(cup, {1, 0}, 58), H(0xf2b53a), H(0xc27810));
    p.Fill(stem, H(0xf0b43a), H(0xc27810));
    p.Fill(base, H(0xffd65a), H(0xd0891a));
    p.Fill(plinth, H(0x95522c), H(0x5c2c14));
    p.Fill(RoundRect(38, 86.5f, 24, 7, 2), H(0xffe27a), H(0xd8931c));
    p.Fill(Star({50, 33}, 11, 4.8f), H(0xfff6c8));
    p.Fill(RoundRect(31, 14, 6, 30, 3), H(0xffffff, 0.6f));
}

void ArrowUp(Pen& p) {
    // The shaft and the head are symmetrical about x = 50; the grown shape carries the rim, and
    // the shines below use the ungrown coordinates.
    Poly arrow{{50, 6}, {90, 48}, {66, 48}, {66, 94}, {34, 94}, {34, 48}, {10, 48}};
    p.Both(Grow(arrow, 2), H(0x95f27a), H(0x2fa84a), H(0x0f4a26));
    p.Fill({{50, 12}, {54, 16}, {24, 46}, {18, 44}}, H(0xffffff, 0.6f));
    p.Fill(Box(38, 50, 5, 38), H(0xffffff, 0.35f));
}

void Bolt(Pen& p) {
    Poly bolt{{60, 4}, {22, 56}, {47, 56}, {36, 96}, {80, 40}, {56, 40}, {72, 4}};
    p.Both(bolt, H(0xfff27a), H(0xffa21c), H(0x6e3404));
    p.Fill({{61, 8}, {66, 8}, {34, 52}, {29, 52}}, H(0xffffff, 0.7f));
}

void ClockIcon(Pen& p) {
    Vec2 c{50, 52};
    Poly knob = RoundRect(42, 2, 16, 10, 3);
    p.Outline(knob, 4, H(0x13325e));
    p.Outline(Circle(c, 43, 48), 5, H(0x13325e));
    p.Fill(knob, H(0xffd65a), H(0xd0891a));
    p.Fill(Circle(c, 43, 48), H(0x7cc3ff), H(0x2d67c8));
    p.Fill(Circle(c, 34, 48), H(0xd4dcea));
    p.Fill(Circle(c, 32, 48), H(0xffffff), H(0xe8eef8));
    // With sine for x and minus cosine for y, mark 0 is at the top and the marks go clockwise: k =
    // 3 gives the direction (1, 0) and so the point 76, 52. Each third mark is larger and darker,
    // as for the hours 12, 3, 6 and 9.
    for (int k = 0; k < 12; ++k) {
        float a = k * 30.0f * kPi / 180;
        Vec2 d{std::sin(a), -std::cos(a)};
        bool major = k % 3 == 0;
        p.Fill(Circle(c + d * 26, major ? 3.2f : 1.8f, 12), H(major ? 0x2c3a5a : 0x9aa6bd));
    }
    p.Fill(Capsule(c, {50, 30}, 3.3f), H(0x2c3a5a));
    p.Fill(Capsule(c, {66, 60}, 3.3f), H(0x2c3a5a));
    // The hub comes after both hands and covers the point where they start.
    p.Fill(Circle(c, 5, 16), H(0xff5a5a));
    p.Fill(ArcBand(c, 40, 36, 195, 250), H(0xffffff, 0.75f));
}

void Hand(Pen& p) {
    // The shift is 50 - 59 = -9, so a point at x 50 stays where it is (59 - 9 = 50) and the hand
    // widens evenly to both sides.
    p.xf = Affine{1.18f, 0, 0, 1, 50 - 1.18f * 50, 0};  // drawn a little narrow; widen it
    Color rim = H(0x5a2e14);
    Poly finger = Capsule({44, 14}, {44, 54}, 8.5f);
    Poly fist = RoundRect(30, 44, 46, 40, 14);
    Poly k1 = Circle({57, 47}, 9.5f), k2 = Circle({69, 51}, 8.5f);
    Poly cuff = RoundRect(30, 80, 48, 16, 4);
    for (auto* s : {&finger, &k1, &k2, &fist, &cuff}) p.Outline(*s, 5, rim);
    Color skinTop = H(0xffe3c8), skinBottom = H(0xf0b088);
    p.Fill(finger, skinTop, H(0xf7c8a2));
    p.Fill(k1, skinTop, skinBottom);
    p.Fill(k2, skinTop, skinBottom);
    p.Fill(fist, H(0xffdcbc), skinBottom);
    p.Fill(Capsule({63, 50}, {63, 60}, 1.3f), H(0x8a4a26, 0.6f));
    Poly thumb = Capsule({32, 59}, {54, 68}, 7.5f);
    // The thumb is kept out of the loop of rims above: its rim must come after the fist's fill, or
    // the fist would cover it and the thumb would not stand out.
    p.Outline(thumb, 2.5f, rim);
    p.Fill(thumb, H(0xffe3c8), H(0xf4bc94));
    p.Fill(RoundRect(39.5f, 8.5f, 9, 10, 4.5f), H(0xfff4ec, 0.9f));
    p.Fill(cuff, H(0xf4f8ff), H(0xbfcce6));
    p.Fill(Box(30, 86, 48, 2), H(0x8a9ac0, 0.6f));
    p.Fill(Capsule({40, 22}, {40, 46}, 2.2f), H(0xffffff, 0.6f));
}

void Skull(Pen& p) {
    Color rim = H(0x2e2538);
    Poly cranium = Circle({50, 42}, 36), jaw = RoundRect(30, 56, 40, 34, 10);
    p.Outline(cranium, 5, rim);
    p.Outline(jaw, 5, rim);
    p.Fill(cranium, H(0xfdfaf2), H(0xdcd4c1));
    // The jaw is filled over the lower part of the cranium, hiding the rim between them; eyes,
    // nose and teeth follow because they lie on both.
    p.Fill(jaw, H(0xeee8da), H(0xcbc2ad));
    p.Fill(Ellipse({35, 47}, 10.5f, 11.5f, 10), rim);
    p.Fill(Ellipse({65, 47}, 10.5f, 11.5f, -10), rim);
    p.Fill({{50, 59}, {55.5f, 69}, {44.5f, 69}}, rim);
    for (float x : {42.f, 50.f, 58.f}) p.Fill(Capsule({x, 77}, {x, 88}, 1.7f), H(0x2e2538, 0.85f));
    p.Fill(Ellipse({34, 22}, 10, 5.5f, -30), H(0xffffff, 0.9f));
}

void Plus(Pen& p) {
    Poly v = RoundRect(38, 8, 24, 84, 9), h = RoundRect(8, 38, 84, 24, 9);
    p.Outline(v, 5, H(0x0f4a26));
    p.Outline(h, 5, H(0x0f4a26));
    p.Fill(v, H(0x95f27a), H(0x2fa84a));
    p.Fill(h, H(0x84e86c), H(0x3bb050));
    p.Fill(RoundRect(42, 12, 5, 22, 2.5f), H(0xffffff, 0.6f));
}

// Two arrows meeting in the middle: things coming together.
void MergeIcon(Pen& p) {
    Poly l{{4, 36}, {24, 36}, {24, 20}, {49, 50}, {24, 80}, {24, 64}, {4, 64}};
    // The left arrow mirrored, with each x turned into 100 - x. The tips stop at 49 and 51, so the
    // arrows nearly touch without overlapping.
    Poly r{{96, 36}, {76, 36}, {76, 20}, {51, 50}, {76, 80}, {76, 64}, {96, 64}};
    p.Both(l, H(0xe3b8ff), H(0x9a5ee0), H(0x3a1466));
    p.Both(r, H(0xe3b8ff), H(0x9a5ee0), H(0x3a1466));
    p.Fill({{8, 40}, {22, 40}, {22, 44}, {8, 44}}, H(0xffffff, 0.55f));
    p.Fill({{78, 40}, {92, 40}, {92, 44}, {78, 44}}, H(0xffffff, 0.55f));
}

void Check(Pen& p) {
    // The two strokes share the point 40, 76 and the same radius, so their round ends coincide
    // there and make a smooth elbow. Change that point in both or the tick breaks apart.
    Poly a = Capsule({16, 52}, {40, 76}, 10), b = Capsule({40, 76}, {86, 24}, 10);
    p.Outline(a, 5, H(0x0f4a26));
    p.Outline(b, 5, H(0x0f4a26));
    p.Fill(a, H(0x95f27a), H(0x2fa84a));
    p.Fill(b, H(0x95f27a), H(0x2fa84a));
    p.Fill(Capsule({68, 36}, {80, 23}, 2.6f), H(0xffffff, 0.7f));
}

void Music(Pen& p) {
    Color rim = H(0x2e1258);
    Poly h1 = Ellipse({30, 78}, 13, 9.5f, -22), h2 = Ellipse({74, 70}, 13, 9.5f, -22);
    Poly s1 = Box(37, 22, 7, 56), s2 = Box(81, 12, 7, 58);
    Poly beam{{37, 16}, {88, 5}, {88, 20}, {37, 31}};
    for (auto* s : {&h1, &h2, &s1, &s2, &beam}) p.Outline(*s, 4.5f, rim);
    Color top = H(0xd3a6ff), bottom = H(0x7a45e0);
    // The order differs from the loop above on purpose of the picture: the note heads come last
    // and cover the feet of the stems, which end inside them.
    for (auto* s : {&s1, &s2, &beam, &h1, &h2}) p.Fill(*s, top, bottom);
    p.Fill(Ellipse({25, 75}, 5, 2.5f, -22), H(0xffffff, 0.7f));
    p.Fill(Ellipse({69, 67}, 5, 2.5f, -22), H(0xffffff, 0.7f));
}

void Speaker(Pen& p) {
    Color rim = H(0x232b45);
    Poly body = Path().M(8, 36).L(28, 36).L(50, 14).L(50, 86).L(28, 64).L(8, 64);
    Poly w1 = ArcBand({50, 50}, 24, 17, -45, 45), w2 = ArcBand({50, 50}, 40, 33, -50, 50, 20);
    // The three shapes are grown by 1 here and again in their fills below. Both have to use the
    // same amount, or a fill would not meet its rim.
    for (auto* s : {&body, &w1, &w2}) p.Outline(Grow(*s, 1), 4.5f, rim);
    p.Fill(Grow(body, 1), H(0xf6f8fd), H(0xaeb8cf));
    p.Fill(Grow(Box(8, 36, 20, 28), 1), H(0xd6dcea), H(0x98a3bd));
    p.Fill(Grow(w1, 1), H(0xffffff), H(0xc5cde0));
    p.Fill(Grow(w2, 1), H(0xffffff), H(0xc5cde0));
    p.Fill({{32, 38}, {46, 24}, {46, 30}, {34, 42}}, H(0xffffff, 0.8f));
}

void Bell(Pen& p) {
    Color rim = H(0x5c3404);
    Poly bell = Path()
                    .M(50, 12)
                    .C(70, 12, 76, 30, 76, 50)
                    .L(78, 64)
                    .C(80, 72, 90, 74, 90, 82)
                    .L(10, 82)
                    .C(10, 74, 20, 72, 22, 64)
                    .L(24, 50)
                    .C(24, 30, 30, 12, 50, 12);
    Poly knob = Circle({50, 11}, 6.5f), clapper = Circle({50, 86}, 8.5f);
    for (auto* s : {&knob, &clapper, &bell}) p.Outline(*s, 5, rim);
    // Knob and clapper are filled before the bell, which hides their inner halves: of the knob
    // only the part above the bell's top at y 12 shows, of the clapper the part below its bottom
    // at 82.
    p.Fill(knob, H(0xffd65a), H(0xd0891a));
    p.Fill(clapper, H(0xf0b43a), H(0xb86e0c));
    p.Fill(bell, H(0xffe58a), H(0xd98e16));
    p.Fill(RoundRect(14, 72, 72, 10, 5), H(0xe8a32a), H(0xc27810));
    p.Fill(Path().M(34, 24).C(30, 32, 30, 44, 30, 62).L(36, 62).C(36, 44, 36, 32, 40, 22),
           H(0xffffff, 0.65f));
}

void ScrollIcon(Pen& p) {
    Color rim = H(0x4a2a10);
    Poly paper = Box(20, 16, 60, 68), top = RoundRect(10, 6, 80, 17, 8.5f),
         bot = RoundRect(10, 77, 80, 17, 8.5f);
    for (auto* s : {&paper, &top, &bot}) p.Outline(*s, 5, rim);
    p.Fill(paper, H(0xfff3d2), H(0xecd195));
    // The lines of writing stand 10.5 apart, at y 30, 40.5, 51 and 61.5. The last is short, ending
    // at x 52; at the full 40 it would reach 70 and run into the seal, whose top is at 64.5.
    float widths[4] = {40, 34, 40, 22};
    for (int k = 0; k < 4; ++k) p.Fill(RoundRect(30, 30 + k * 10.5f, widths[k], 4, 2), H(0x8a5a2a, 0.55f));
    // The rolls are filled after the paper and its writing, so the sheet disappears beneath them
    // at both ends.
    for (auto* s : {&top, &bot}) p.Fill(*s, H(0xf3d9a0), H(0xc69a58));
    p.Fill(RoundRect(16, 9, 40, 4, 2), H(0xffffff, 0.6f));
    p.Fill(RoundRect(16, 80, 40, 4, 2), H(0xffffff, 0.5f));
    p.Outline(Circle({68, 72}, 7.5f), 3, rim);
    p.Fill(Circle({68, 72}, 7.5f), H(0xff5d5d), H(0xb81f2a));
    p.Fill(Circle({66, 70}, 2.3f), H(0xffffff, 0.6f));
}

void Paw(Pen& p) {
    Color rim = H(0x6a1f3c);
    Poly pad = Path()
                   .M(50, 48)
                   .C(66, 48, 80, 62, 78, 76)
                   .C(76, 88, 62, 88, 50, 84)
                   .C(38, 88, 24, 88, 22, 76)
                   .C(20, 62, 34, 48, 50, 48);
    // Toes in two mirrored pairs about x = 50, with the tilt changing sign along with the side.
    Poly t[4] = {Ellipse({18, 44}, 9, 11.5f, -25), Ellipse({36, 22}, 10, 12.5f, -8),
                 Ellipse({64, 22}, 10, 12.5f, 8), Ellipse({82, 44}, 9, 11.5f, 25)};
    p.Outline(pad, 5, rim);
    for (auto& s : t) p.Outline(s, 5, rim);
    p.Fill(pad, H(0xffb7c9), H(0xe86f92));
    for (auto& s : t) p.Fill(s, H(0xffb7c9), H(0xe86f92));
    p.Fill(Ellipse({38, 60}, 7, 4, -30), H(0xffffff, 0.6f));
    // Each shine lies 3 to the left of its toe's centre and 5 or 6 above it. Unlike the toes they
    // are not mirrored, because the light comes from one side for all of them.
    for (Vec2 c : {Vec2{15, 39}, Vec2{33, 16}, Vec2{61, 16}, Vec2{79, 39}})
        p.Fill(Ellipse(c, 3, 2, -30, 16), H(0xffffff, 0.65f));
}

void Crown(Pen& p) {
    Color rim = H(0x5c3404);
    Poly body{{14, 72}, {9, 30}, {32, 50}, {50, 20}, {68, 50}, {91, 30}, {86, 72}};
    Poly band = RoundRect(12, 66, 76, 20, 5);
    Poly b1 = Circle({9, 27}, 6.5f), b2 = Circle({50, 16}, 7.5f), b3 = Circle({91, 27}, 6.5f);
    for (auto* s : {&b1, &b2, &b3, &body, &band}) p.Outline(*s, 5, rim);
    // The balls are filled before the body, so the points of the crown overlap their lower edges
    // and the balls seem to rest on them.
    for (auto* s : {&b1, &b2, &b3}) p.Fill(*s, H(0xfff0a8), H(0xe6a52a));
    p.Fill(body, H(0xffe070), H(0xd98e16));
    p.Fill(band, H(0xf7c24a), H(0xc27810));
    p.Fill(Ellipse({50, 76}, 7.5f, 6.5f), H(0xff6b7d), H(0xc41e3a));
    // Two diamonds around y 76, on either side of the red stone: for x = 29 the corners are at 23
    // and 35 across and at 70 and 82 from top to bottom.
    for (float x : {29.f, 71.f})
        p.Fill({{x, 70}, {x + 6, 76}, {x, 82}, {x - 6, 76}}, H(0x9ff0ff), H(0x2aa6e0));
    p.Fill(RoundRect(16, 68.5f, 30, 3.5f, 1.75f), H(0xffffff, 0.55f));
    p.Fill({{12, 36}, {16, 38}, {18, 62}, {15, 62}}, H(0xffffff, 0.5f));
    p.Fill(Circle({47.5f, 13.5f}, 2.3f), H(0xffffff, 0.8f));
}

void Flask(Pen& p) {
    Color rim = H(0x223052);
    Poly flask = Path()
                     .M(41, 16)
                     .L(41, 40)
                     .C(20, 48, 12, 60, 13, 72)
                     .C(14, 88, 30, 96, 50, 96)
                     .C(70, 96, 86, 88, 87, 72)
                     .C(88, 60, 80, 48, 59, 40)
                     .L(59, 16);
    Poly cork = RoundRect(36, 3, 28, 14, 4);
    p.Outline(cork, 4.5f, rim);
    p.Outline(flask, 5, rim);
    p.Fill(cork, H(0xd49556), H(0x8e5526));
    p.Fill(flask, H(0xeaf6ff), H(0xbfd8ee));
    // The liquid is cut from the flask's own outline along y = 58, so it follows the glass
    // wherever that curves. The flat ellipse painted next, centred at 58.5, covers the straight
    // cut and shows the surface as seen slightly from above.
    Poly liquid = ClipHalf(flask, {0, 1}, 58);
    p.Fill(liquid, H(0xff78d6), H(0xb01e86));
    p.Fill(Ellipse({50, 58.5f}, 32.5f, 3.5f), H(0xffb3ea));
    for (auto [c, r] : {std::pair{Vec2{40, 74}, 4.0f}, {Vec2{58, 82}, 3.0f}, {Vec2{62, 68}, 2.2f}})
        p.Fill(Circle(c, r, 16), H(0xffffff, 0.7f));
    // The lip spans y 15 to 19 and hides the joint, where the cork's lower end at 17 overlaps the
    // neck's top at 16.
    p.Fill(Box(38, 15, 24, 4), H(0xbfd8ee));
    p.Fill(ArcBand({50, 72}, 31, 26, 150, 215), H(0xffffff, 0.75f));
    p.Fill(Box(44, 20, 3, 18), H(0xffffff, 0.7f));
}

// A page of a calendar with two rings, a red band and a gold star on the day.
void Calendar(Pen& p) {
    Color rim = H(0x3a1420);
    Poly page = RoundRect(10, 16, 80, 78, 12), band = RoundRect(10, 16, 80, 24, 12);
    p.Outline(page, 5, rim);
    p.Fill(page, H(0xfffaf0), H(0xe6d6b8));
    p.Fill(band, H(0xff7a6a), H(0xc8322a));
    // The band is a rounded rectangle ending at y 40; this box, in the band's darker tone, fills
    // its lower corners so that it meets the page in a straight edge.
    p.Fill(Box(10, 32, 80, 8), H(0xc8322a));
    for (float x : {30.0f, 70.0f}) {
        Poly ring = Capsule({x, 8}, {x, 26}, 5);
        p.Outline(ring, 4, rim);
        p.Fill(ring, H(0xeef2f7), H(0x96a2b5));
    }
    // Two rows of four days, leaving out the third of the second row. That cell would start at 18
    // + 34 = 52 and 68, with its middle at 57.5, 73.5, which is where the star goes.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            if (!(row == 1 && col == 2))
                p.Fill(RoundRect(18 + col * 17.0f, 48 + row * 20.0f, 11, 11, 3), H(0xc9b48a));
    p.Fill(Star({57, 74}, 13, 5.5f, 5), H(0xfff2b0), H(0xe9a92a));
    p.Fill(Ellipse({22, 22}, 6, 3, -30), H(0xffffff, 0.6f));
}

// A round vault door: a steel ring, bolts, the wheel and a gem in the middle.
void VaultDoor(Pen& p) {
    Vec2 c{50, 50};
    Color rim = H(0x1b2230);
    p.Outline(Circle(c, 44, 48), 5, rim);
    p.Fill(Circle(c, 44, 48), H(0xc9d3e2), H(0x5d6a80));
    p.Fill(Circle(c, 35, 48), H(0x4c586d), H(0x8d9ab0));
    // Eight bolts at radius 39.5, halfway across the steel ring between 35 and 44, the first at
    // the top.
    for (int k = 0; k < 8; ++k) {
        float a = k * 45.0f * kPi / 180;
        p.Fill(Circle(c + Vec2{std::sin(a), -std::cos(a)} * 39.5f, 2.6f, 10), H(0x2c3444));
    }
    // Each capsule passes through the centre, so three of them, 60 degrees apart, make a wheel
    // with six handles. For k = 0 it runs from 50, 77 to 50, 23.
    for (int k = 0; k < 3; ++k) {
        float a = k * 60.0f * kPi / 180;
        Vec2 d{std::sin(a), -std::cos(a)};
        p.Fill(Capsule(c - d * 27, c + d * 27, 4), H(0xf5c542), H(0xb8861b));
    }
    // The hub and its rim come after the spokes and cover their crossing, leaving a plain disc for
    // the gem.
    p.Outline(Circle(c, 15, 32), 4, rim);
    p.Fill(Circle(c, 15, 32), H(0xffe27a), H(0xc98a1a));
    Vec2 a{44, 42}, b{56, 42}, e{60, 47}, d{50, 60}, f{40, 47};
    p.Fill({a, b, e, d, f}, H(0x8fe4ff), H(0x1f8fd0));
    p.Fill(ArcBand(c, 41, 37, 195, 255), H(0xffffff, 0.7f));
}

// The one list of icon names and their painters. A row added here is registered, accepted by
// IsGameIcon and listed by GameIconNames; a painter without a row cannot be reached by name.
const SpriteRecipe kIcons[] = {{"coin", Coin},
                               {"gem", Gem},
                               {"heart", Heart},
                               {"sword", Sword},
                               {"shield", Shield},
                               {"star", StarIcon},
                               {"lock", Lock},
                               {"gift", Gift},
                               {"chest", Chest},
                               {"cog", Cog},
                               {"close", Close},
                               {"book", Book},
                               {"trophy", Trophy},
                               {"arrowUp", ArrowUp},
                               {"bolt", Bolt},
                               {"clock", ClockIcon},
                               {"hand", Hand},
                               {"skull", Skull},
                               {"plus", Plus},
                               {"check", Check},
                               {"music", Music},
                               {"speaker", Speaker},
                               {"bell", Bell},
                               {"scroll", ScrollIcon},
                               {"paw", Paw},
                               {"crown", Crown},
                               {"flask", Flask},
                               {"merge", MergeIcon},
                               {"chestWood", ChestKind<0, false>},
                               {"chestWoodOpen", ChestKind<0, true>},
                               {"chestSilver", ChestKind<1, false>},
                               {"chestSilverOpen", ChestKind<1, true>},
                               {"chestGold", ChestKind<2, false>},
                               {"chestGoldOpen", ChestKind<2, true>},
                               {"calendar", Calendar},
                               {"vault", VaultDoor}};

// 1 is the ribboned present that marks a free reward; gems have their own index.
const char* const kInline[] = {"coin", "gift",  "star",   "heart", "sword", "clock",
                               "bolt", "skull", "trophy", "chest", "gem"};

}  // namespace

// May be called repeatedly and from several threads: the first call registers, others that come
// meanwhile wait for it to finish, and later ones do nothing. The registry receives copies of both
// tables as vectors; each name in kInline is also a row of kIcons.
void RegisterGameIcons() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSprites(std::vector<SpriteRecipe>(std::begin(kIcons), std::end(kIcons)));
        RegisterInlineSprites(std::vector<std::string>(std::begin(kInline), std::end(kInline)));
    });
}

// Compares the name with each row in turn, exactly and with case, so "arrowUp" is found while
// "arrowup" and an empty name are not.
bool IsGameIcon(const std::string& name) {
    for (const SpriteRecipe& e : kIcons)
        if (name == e.name) return true;
    return false;
}

// The list is built on the first call, in the order of kIcons, and kept for the rest of the
// program, so callers may hold on to the reference.
const std::vector<std::string>& GameIconNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const SpriteRecipe& e : kIcons) v.push_back(e.name);
        return v;
    }();
    return names;
}

}  // namespace lk
