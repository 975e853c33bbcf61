#include "game/match3/MatchIcons.h"

#include "engine/ui/DrawList.h"
#include "engine/ui/Sprites.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>

namespace lk {
namespace {

constexpr int kGrid = 40;
using Mask = std::bitset<kGrid * kGrid>;

// Which points of a 40 x 40 grid the icon's silhouette covers: the outline a player sees when
// colours do not help.
Mask Silhouette(const std::string& name) {
    DrawList dl;
    EXPECT_TRUE(DrawSpriteSilhouette(dl, name, Affine{}, {0, 0, 100, 100}, colors::Black)) << name;
    const auto& v = dl.Vertices();
    const auto& idx = dl.Indices();
    Mask m;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vec2 a = v[idx[t]].pos, b = v[idx[t + 1]].pos, c = v[idx[t + 2]].pos;
        if (v[idx[t]].color.a < 0.5f || v[idx[t + 1]].color.a < 0.5f || v[idx[t + 2]].color.a < 0.5f)
            continue;
        auto side = [](Vec2 p, Vec2 q, Vec2 r) {
            return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        };
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) {
                const Vec2 p{(x + 0.5f) * 100 / kGrid, (y + 0.5f) * 100 / kGrid};
                const float s0 = side(a, b, p), s1 = side(b, c, p), s2 = side(c, a, p);
                if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) m.set(y * kGrid + x);
            }
    }
    return m;
}

TEST(MatchIcons, EveryPieceHasAShapeOfItsOwnAndAShine) {
    RegisterMatchIcons();
    const auto& names = MatchIconNames();
    ASSERT_GE(names.size(), 5u);
    std::vector<Mask> masks;
    for (const std::string& n : names) {
        ASSERT_TRUE(HasSprite(n)) << n;
        ASSERT_TRUE(HasSprite(MatchShineIcon(n))) << n;
        EXPECT_TRUE(IsMatchIcon(n));
        EXPECT_FALSE(IsMatchIcon(MatchShineIcon(n)));  // a shine is no piece of its own
        masks.push_back(Silhouette(n));
        EXPECT_GT(masks.back().count(), kGrid * kGrid / 5u) << n << " is too thin to read";
    }
    // Any two outlines differ in at least a fifth of the cells either covers.
    for (size_t i = 0; i < masks.size(); ++i)
        for (size_t j = i + 1; j < masks.size(); ++j) {
            const size_t differ = (masks[i] ^ masks[j]).count(), either = (masks[i] | masks[j]).count();
            EXPECT_GT(differ * 5, either) << names[i] << " and " << names[j] << " look alike";
        }
    EXPECT_FALSE(IsMatchIcon("coin"));
    EXPECT_FALSE(IsMatchIcon(""));
}

}  // namespace
}  // namespace lk
