/*
 * Paints the board's gems as vector shapes and answers which picture names exist. Each gem is one
 * template drawn in two passes, a grey body or its shine, and kIcons lists both under related
 * names. RegisterMatchIcons hands that table to the sprite system, while MatchIconNames and
 * IsMatchIcon read it directly, so names can be checked before anything is registered.
 */
#include "game/match3/MatchIcons.h"

#include "engine/ui/IconKit.h"
#include "engine/ui/Sprites.h"

#include <cmath>
#include <mutex>

namespace lk {

namespace {

using namespace icons;

// The body is painted in greys, so the type's tint gives it its colour: a near-white top, a
// mid-grey bottom and a dark rim. The shine pass paints the same frame clear (so both icons are
// scaled alike) and adds the white glints.
const Color kRim = H(0x262626);
const Color kClear = H(0xffffff, 0);

// Both passes must give Body the same shape and rim; a difference between them would change the
// frame of one icon and shift the glints against the gem.
template <bool Shine>
void Body(Pen& p, const Poly& shape, float rim = 5) {
    if (Shine) {
        p.Outline(shape, rim, kClear);
        p.Fill(shape, kClear);
    } else {
        p.Outline(shape, rim, kRim);
        p.Fill(shape, H(0xffffff), H(0x8a8a8a));
    }
}

template <bool Shine>
void Drop(Pen& p) {
    Poly drop = Path()
                    .M(50, 3)
                    .C(56, 20, 86, 44, 86, 64)
                    .C(86, 84, 70, 97, 50, 97)
                    .C(30, 97, 14, 84, 14, 64)
                    .C(14, 44, 44, 20, 50, 3);
    Body<Shine>(p, drop);
    if (!Shine) {
        Poly inner = Path()
                         .M(50, 22)
                         .C(56, 34, 76, 52, 76, 66)
                         .C(76, 80, 64, 88, 50, 88)
                         .C(36, 88, 24, 80, 24, 66)
                         .C(24, 52, 44, 34, 50, 22);
        // The inner drop shades the opposite way to the body, from grey at the top to near white
        // at the bottom, which sets it off from the surface around it.
        p.Fill(inner, H(0xb8b8b8), H(0xf2f2f2));
    } else {
        p.Fill(Ellipse({34, 62}, 6, 13, 20), H(0xffffff, 0.85f));
        p.Fill(Circle({38, 80}, 3.5f), H(0xffffff, 0.7f));
    }
}

template <bool Shine>
void StarGem(Pen& p) {
    Poly star = Star({50, 53}, 48, 23, 5);
    Body<Shine>(p, star, 4.5f);
    if (!Shine) {
        p.Fill(Star({50, 54}, 30, 15, 5), H(0xf4f4f4), H(0xb0b0b0));
        p.Fill(Circle({50, 55}, 9), H(0xffffff), H(0xd0d0d0));
    } else {
        p.Fill(Ellipse({40, 30}, 4, 10, 20), H(0xffffff, 0.85f));
        p.Fill(Star({64, 40}, 6, 1.8f, 4), H(0xffffff, 0.95f));
    }
}

template <bool Shine>
void Leaf(Pen& p) {
    Poly leaf = Path().M(12, 88).C(8, 44, 40, 10, 90, 10).C(92, 58, 58, 92, 12, 88);
    Body<Shine>(p, leaf);
    if (!Shine) {
        // The midrib and two veins, darker than the blade.
        p.Fill(Capsule({18, 82}, {80, 20}, 2.6f), H(0x6a6a6a));
        p.Fill(Capsule({40, 60}, {36, 36}, 1.8f), H(0x7a7a7a));
        p.Fill(Capsule({56, 44}, {68, 54}, 1.8f), H(0x7a7a7a));
        p.Fill(Capsule({46, 54}, {62, 66}, 1.8f), H(0x7a7a7a));
    } else {
        p.Fill(Ellipse({36, 40}, 5, 13, 40), H(0xffffff, 0.8f));
    }
}

Poly Crescent() {
    // An outer circle's left arc from 40 to 320 degrees and an inner circle's arc back, which meet
    // at both horns.
    Poly pts;
    const int n = Seg(40);
    for (int i = 0; i <= n; ++i) {
        // The horns fall where the two circles cross. At 40 degrees the outer one gives x = 50 +
        // 44 * 0.766 = 83.7 and y = 50 + 44 * 0.643 = 78.3; the inner one reaches the same point
        // at 65.8 degrees. Changing a radius or centre means working out both pairs of angles
        // again.
        float a = (40 + 280.0f * i / n) * kPi / 180;
        pts.push_back({50 + 44 * std::cos(a), 50 + 44 * std::sin(a)});
    }
    // Runs from 1 to n - 1 because the outer arc has already placed both horns; including them
    // would double those points. The angle falls from 294.2 toward 65.8, which closes the outline
    // in one continuous loop.
    for (int i = 1; i < n; ++i) {
        float a = (294.2f - 228.4f * i / n) * kPi / 180;
        pts.push_back({71 + 31 * std::cos(a), 50 + 31 * std::sin(a)});
    }
    return pts;
}

template <bool Shine>
void Moon(Pen& p) {
    Body<Shine>(p, Crescent());
    if (!Shine) {
        p.Fill(Circle({24, 50}, 6), H(0xa0a0a0), H(0xc8c8c8));
        p.Fill(Circle({36, 74}, 4.5f), H(0xa0a0a0), H(0xc8c8c8));
        p.Fill(Circle({34, 26}, 3.5f), H(0xa8a8a8), H(0xd0d0d0));
    } else {
        p.Fill(Ellipse({18, 40}, 3.5f, 10, 15), H(0xffffff, 0.8f));
        p.Fill(Star({80, 84}, 7, 2, 4), H(0xffffff, 0.95f));
    }
}

template <bool Shine>
void HeartGem(Pen& p) {
    Body<Shine>(p, HeartShape({50, 52}, 2.8f));
    if (!Shine) {
        p.Fill(HeartShape({50, 50}, 1.8f), H(0xb4b4b4), H(0xf6f6f6));
    } else {
        p.Fill(Ellipse({31, 32}, 9, 5.5f, -40), H(0xffffff, 0.8f));
        p.Fill(Circle({44, 26}, 2.6f), H(0xffffff, 0.6f));
    }
}

// Each picture needs a partner with the same name plus "Shine", because MatchShineIcon builds that
// name without looking here. A new gem therefore takes two entries.
const SpriteRecipe kIcons[] = {
    {"gemDrop", Drop<false>},          {"gemDropShine", Drop<true>}, {"gemStar", StarGem<false>},
    {"gemStarShine", StarGem<true>},   {"gemLeaf", Leaf<false>},     {"gemLeafShine", Leaf<true>},
    {"gemMoon", Moon<false>},          {"gemMoonShine", Moon<true>}, {"gemHeart", HeartGem<false>},
    {"gemHeartShine", HeartGem<true>},
};

}  // namespace

void RegisterMatchIcons() {
    static std::once_flag once;
    std::call_once(once,
                   [] { RegisterSprites(std::vector<SpriteRecipe>(std::begin(kIcons), std::end(kIcons))); });
}

const std::vector<std::string>& MatchIconNames() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const SpriteRecipe& e : kIcons) {
            std::string n = e.name;
            // Shine icons are left out: "gemDrop" stays and "gemDropShine" goes. The length test
            // comes first because size() - 5 would wrap around for a shorter name and make compare
            // throw.
            if (n.size() < 5 || n.compare(n.size() - 5, 5, "Shine") != 0) v.push_back(n);
        }
        return v;
    }();
    return names;
}

bool IsMatchIcon(const std::string& name) {
    for (const std::string& n : MatchIconNames())
        if (n == name) return true;
    return false;
}

std::string MatchShineIcon(const std::string& name) {
    return name + "Shine";
}

}  // namespace lk
