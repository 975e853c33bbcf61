/*
 * Checks the shipped monster catalogue, the figures built from it, and how the catalogue loader
 * reports mistakes. The figure tests turn a level and a look into a skeleton, pose it, draw it
 * into a DrawList and sample the triangles onto a coarse grid, so two monsters can be compared by
 * the cells they cover and the colours in them. Those tests share one copy of the shipped
 * catalogue, loaded on first use and only read afterwards. The loader tests instead parse short
 * texts held here, most of them one edit away from a valid catalogue. Figures stand on the origin
 * and y grows downwards, so a taller one has a smaller minY.
 */
#include "game/board/MonsterLook.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/board/CatalogueData.h"
#include "tests/game/ShippedLooks.h"

namespace lk {
namespace {

// The static is filled by the first call, so a load failure is reported in whichever test happens
// to run first, and later tests just see the data as it was left.
const CatalogueData& Shipped() {
    static CatalogueData data = [] {
        CatalogueData d;
        std::string error;
        EXPECT_TRUE(LoadCatalogueFile(std::string(LAIRKEEP_CONTENT_DIR) + "/catalogue.json", d, error))
            << error;
        return d;
    }();
    return data;
}

const std::vector<CatalogueMonster>& Monsters() {
    // Static because the function returns a reference: the empty fallback has to outlive the call.
    static const std::vector<CatalogueMonster> none;
    return Shipped().worlds.empty() ? none : Shipped().worlds[0].monsters;
}

// What a figure shows in one pose, seen coarsely: which 8-pixel cells its opaque triangles cover
// (glows, shadows and soft rims left out), the colour on top in each, and their box.
struct Look {
    // The grid spans x from -136 to 136 (34 cells of 8) and y from -248 to 16 (33 cells of 8),
    // leaving a little room below the origin. Anything outside still widens the box but covers no
    // cell.
    static constexpr float kCell = 8, kX0 = -136, kY0 = -248;
    static constexpr int kW = 34, kH = 33;
    // Built with parentheses inside the initialiser because braces would make a two-element vector
    // of the size and the 0.
    std::vector<int> cover = std::vector<int>(kW * kH, 0);
    std::vector<Color> color = std::vector<Color>(kW * kH);
    // Starts inside out, so the first vertex sets all four sides. A look with nothing opaque keeps
    // these values.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // Counts cells, not pixels: an area of 150 stands for about 150 * 64 = 9600 square pixels.
    int Area() const { return static_cast<int>(std::count(cover.begin(), cover.end(), 1)); }
};

// Walks the triangles in draw order, so a later one overwrites the colour of an earlier one and
// each cell ends with the topmost.
Look LookOf(Figure& fig) {
    DrawList dl;
    fig.Draw(dl, Affine{});
    Look look;
    const auto& v = dl.Vertices();
    const auto& ix = dl.Indices();
    for (size_t i = 0; i + 2 < ix.size(); i += 3) {
        const DrawVertex &a = v[ix[i]], &b = v[ix[i + 1]], &c = v[ix[i + 2]];
        // One faint corner drops the whole triangle, which is how a rim that fades from solid to
        // clear stays out of both the box and the cells.
        if (std::min({a.color.a, b.color.a, c.color.a}) < 0.6f) continue;
        for (const DrawVertex* p : {&a, &b, &c}) {
            look.minX = std::min(look.minX, p->pos.x);
            look.maxX = std::max(look.maxX, p->pos.x);
            look.minY = std::min(look.minY, p->pos.y);
            look.maxY = std::max(look.maxY, p->pos.y);
        }
        // Twice the signed area. Its sign cancels in the divisions below, so either winding works.
        float area = (b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (b.pos.y - a.pos.y) * (c.pos.x - a.pos.x);
        // A collapsed triangle would mean dividing by nearly zero. It has already counted towards
        // the box by this point.
        if (std::fabs(area) < 1e-4f) continue;
        for (int gy = 0; gy < Look::kH; ++gy)
            for (int gx = 0; gx < Look::kW; ++gx) {
                // Samples the middle of the cell: column 17 tests x = -136 + 17.5 * 8 = 4. A
                // sliver that misses every middle covers nothing.
                Vec2 q{Look::kX0 + (gx + 0.5f) * Look::kCell, Look::kY0 + (gy + 0.5f) * Look::kCell};
                // w0 and w1 are the weights of corners a and b, and c has the rest. The point is
                // inside when none is negative; edges count as inside, so neighbouring triangles
                // leave no gap between them.
                float w0 = ((b.pos.x - q.x) * (c.pos.y - q.y) - (b.pos.y - q.y) * (c.pos.x - q.x)) / area;
                float w1 = ((c.pos.x - q.x) * (a.pos.y - q.y) - (c.pos.y - q.y) * (a.pos.x - q.x)) / area;
                if (w0 < 0 || w1 < 0 || w0 + w1 > 1) continue;
                look.cover[static_cast<size_t>(gy * Look::kW + gx)] = 1;
                // Takes the first corner's colour for the whole triangle; gradients are not
                // blended.
                look.color[static_cast<size_t>(gy * Look::kW + gx)] = a.color;
            }
    }
    return look;
}

// Share of cells that only one of the two covers.
float SilhouetteDifference(const Look& a, const Look& b) {
    int either = 0, one = 0;
    for (size_t i = 0; i < a.cover.size(); ++i) {
        // Cover values are only 0 or 1, so the bit operations count cells. With 100 shared cells,
        // 20 only in a and 5 only in b, the result is 25 / 125 = 0.2.
        either += a.cover[i] | b.cover[i];
        one += a.cover[i] ^ b.cover[i];
    }
    return either ? static_cast<float>(one) / either : 0.0f;
}

// Mean colour difference over the cells both cover.
float PaletteDifference(const Look& a, const Look& b) {
    float sum = 0;
    int n = 0;
    for (size_t i = 0; i < a.cover.size(); ++i) {
        if (!a.cover[i] || !b.cover[i]) continue;
        const Color &p = a.color[i], &q = b.color[i];
        sum += (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b)) / 3;
        ++n;
    }
    // With no shared cell there is nothing to compare, so the pair counts as fully different and
    // passes the colour thresholds below.
    return n ? sum / n : 1.0f;
}

// The figure is never advanced, so every look is taken at the same starting moment of the default
// animation and differences come from the recipe and level alone.
Look IdleLook(int level, const MonsterLookParams& p) {
    Figure fig(std::make_shared<const SkeletonData>(BuildMonsterSkeleton(level, p, ShippedLooks().monsters)));
    return LookOf(fig);
}

TEST(CatalogueTest, ShippedCatalogueHasAFullWorld) {
    // Must stop the test on failure, since the next line indexes the first world.
    ASSERT_EQ(Shipped().worlds.size(), 1u);
    EXPECT_FALSE(Shipped().worlds[0].worldName.empty());
    ASSERT_GE(Monsters().size(), 32u);
    for (auto& m : Monsters()) {
        EXPECT_FALSE(m.name.empty());
        EXPECT_FALSE(m.description.empty()) << m.name;
    }
}

TEST(MonsterLookTest, EveryLevelBuildsAFigureThatFitsATile) {
    const auto& ms = Monsters();
    ASSERT_FALSE(ms.empty());
    for (size_t level = 0; level <= ms.size(); ++level) {
        // One past the end: a level beyond the catalogue still builds (the last entry's look).
        const auto& look = ms[std::min(level, ms.size() - 1)].look;
        auto data = std::make_shared<const SkeletonData>(
            BuildMonsterSkeleton(static_cast<int>(level), look, ShippedLooks().monsters));
        SCOPED_TRACE("level " + std::to_string(level));
        for (const char* name : {monster_anim::kIdle, monster_anim::kAttack, monster_anim::kHit,
                                 monster_anim::kDeath, monster_anim::kSpawn})
            EXPECT_NE(data->FindAnimation(name), nullptr) << name;
        EXPECT_EQ(data->defaultAnimation, monster_anim::kIdle);
        Figure fig(data);
        EXPECT_EQ(fig.CurrentAnimation(), monster_anim::kIdle);
        Look l = LookOf(fig);
        EXPECT_GT(l.Area(), 150);
        EXPECT_LE(l.maxX - l.minX, 250);
        EXPECT_LE(l.maxY - l.minY, 228);
        // Accepts a lowest point from -6 to 14, which still lies within the grid's bottom edge at
        // 16.
        EXPECT_NEAR(l.maxY, 4, 10);  // standing on the origin
        EXPECT_NEAR((l.minX + l.maxX) / 2, 0, 30);
    }
}

TEST(MonsterLookTest, AttackLungesForwardAndSignalsTheHitOnce) {
    for (int level : {0, 12, 31}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Figure fig(std::make_shared<const SkeletonData>(
            BuildMonsterSkeleton(level, Monsters()[level].look, ShippedLooks().monsters)));
        // Read before Play, so the lunge is measured from the resting pose.
        float rest = fig.BonePosition("body").x;
        int hits = 0, done = 0;
        float lunge = 0;
        // Runs while the figure advances, so the body position is taken at the moment of the hit,
        // not at the end of the attack.
        fig.OnEvent.Subscribe([&](const std::string& e) {
            if (e == monster_anim::kDamagingEvent) {
                ++hits;
                lunge = fig.BonePosition("body").x - rest;
            }
        });
        fig.OnComplete.Subscribe([&](const std::string& a) { done += a == monster_anim::kAttack; });
        ASSERT_TRUE(fig.Play(monster_anim::kAttack, false));
        // 90 steps make 1.5 s, enough for the unlooped attack to finish; a repeated hit or
        // completion in that time would push the counts past 1.
        for (int i = 0; i < 90; ++i) fig.Advance(1 / 60.0f);
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(done, 1);
        EXPECT_GT(lunge, 10);
    }
}

TEST(MonsterLookTest, SpawnPopsInFromNothing) {
    Figure fig(std::make_shared<const SkeletonData>(
        BuildMonsterSkeleton(3, Monsters()[3].look, ShippedLooks().monsters)));
    Look idle = LookOf(fig);
    fig.Play(monster_anim::kSpawn, false);
    // Checked before any Advance: the first moment of the spawn must already show nothing, or the
    // full figure would flash up.
    EXPECT_EQ(LookOf(fig).Area(), 0);
    fig.Advance(0.2f);
    EXPECT_GT(LookOf(fig).Area(), idle.Area());  // overshoots
    // 1.2 s in total, by which time the overshoot must have settled back to the idle outline.
    fig.Advance(1.0f);
    EXPECT_LT(SilhouetteDifference(LookOf(fig), idle), 0.02f);
}

TEST(MonsterLookTest, NeighbouringLevelsAreTellableApart) {
    const auto& ms = Monsters();
    std::vector<Look> looks;
    for (size_t i = 0; i < ms.size(); ++i) looks.push_back(IdleLook(static_cast<int>(i), ms[i].look));
    for (size_t i = 0; i + 1 < looks.size(); ++i) {
        float shape = SilhouetteDifference(looks[i], looks[i + 1]);
        float colour = PaletteDifference(looks[i], looks[i + 1]);
        // Neighbours need a clear difference in outline or in colour; either will do. The loop
        // after this holds every pair to a lower bar of 0.05.
        EXPECT_TRUE(shape > 0.2f || colour > 0.15f)
            << ms[i].name << " / " << ms[i + 1].name << ": shape " << shape << ", colour " << colour;
    }
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j)
            EXPECT_TRUE(SilhouetteDifference(looks[i], looks[j]) > 0.05f ||
                        PaletteDifference(looks[i], looks[j]) > 0.05f)
                << ms[i].name << " looks like " << ms[j].name;
    // The first critter and the elders share nothing of their outline.
    for (size_t top = 29; top < looks.size(); ++top)
        EXPECT_GT(SilhouetteDifference(looks[0], looks[top]), 0.4f);
}

TEST(MonsterLookTest, TheSameRecipeGrowsWithTheLevel) {
    // One recipe is used at both levels, so any growth comes from the level and not from the
    // look's own size.
    MonsterLookParams p = Monsters()[8].look;  // horned and fanged
    Look young = IdleLook(0, p), old = IdleLook(31, p);
    EXPECT_GT(old.Area(), young.Area() * 1.6f);
    EXPECT_LT(old.minY, young.minY - 30);
}

TEST(MonsterLookTest, CacheSharesOneRigPerLevelAndLook) {
    MonsterLookCache cache;
    auto a = cache.Get(ShippedLooks().monsters, 4, Monsters()[4].look);
    EXPECT_EQ(cache.Get(ShippedLooks().monsters, 4, Monsters()[4].look), a);
    EXPECT_NE(cache.Get(ShippedLooks().monsters, 5, Monsters()[4].look), a);
    MonsterLookParams other = Monsters()[4].look;
    // Has to differ from the eye count that monster 4 ships with, or both requests would be for
    // the same look.
    other.eyes = 5;
    auto b = cache.Get(ShippedLooks().monsters, 4, other);
    EXPECT_NE(b, a);
    EXPECT_NE(b->parts.size(), a->parts.size());
    // Three different rigs were handed out, yet the count is 2: the number of levels asked for,
    // not of level and look pairs.
    EXPECT_EQ(cache.Size(), 2u);
}

// The first monster leaves out the optional fields and the second sets them, which the defaults
// test relies on. The bad cases find their spot by exact text, so a change of spacing or wording
// here must be repeated in them.
const char* const kGood = R"({"worlds": [{"worldName": "Gloomwood", "monsters": [
  {"name": "Mossling", "description": "Damp.", "look": {"body": "blob", "primary": "#7bd35a", "secondary": "#dcf7a8", "accent": "#ff9f43"}},
  {"name": "Puddlepup", "description": "Wet.", "look": {"body": "bean", "primary": "#5ab8f0", "secondary": "#d8f2ff", "accent": "#ffb347", "eyes": 3, "horns": "curved", "size": 1.1}}
]}]})";

TEST(CatalogueTest, OptionalLookFieldsTakeDefaults) {
    CatalogueData d;
    std::string error;
    ASSERT_TRUE(LoadCatalogue(kGood, d, error)) << error;
    const auto& ms = d.worlds[0].monsters;
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_EQ(ms[0].look.eyes, 2);
    EXPECT_EQ(ms[0].look.horns, HornStyle::None);
    EXPECT_EQ(ms[0].look.primary, Color::RGB(0x7bd35a));
    EXPECT_EQ(ms[1].look.eyes, 3);
    EXPECT_EQ(ms[1].look.horns, HornStyle::Curved);
    EXPECT_FLOAT_EQ(ms[1].look.size, 1.1f);
}

struct BadCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string from, to;  // one edit of the good text
    std::string message;
};

// Keeps the test list readable (and parsable by ctest's discovery).
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadCatalogueTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCatalogueTest, NamesTheFieldAndKeepsTheOldData) {
    std::string text = kGood;
    const BadCase& c = GetParam();
    size_t at = text.find(c.from);
    // Without this, an edit that no longer matches the good text would have no position to replace
    // at.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    CatalogueData d;
    // A marker world: if a failed load cleared, replaced or added to the data, the last two checks
    // would notice.
    d.worlds.push_back({"before", {}});
    std::string error;
    EXPECT_FALSE(LoadCatalogue(text, d, error));
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(error.rfind("catalogue.json:", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    ASSERT_EQ(d.worlds.size(), 1u);
    EXPECT_EQ(d.worlds[0].worldName, "before");
}

// Each edit hits the first match only and, apart from notJson, leaves valid JSON, so the field
// checks are what refuse it. notJson leaves the worlds list and the outer object unclosed.
// worldTypo makes worldName both missing and misspelt, and expects the unknown field to be the one
// reported.
INSTANTIATE_TEST_SUITE_P(
    Edits, BadCatalogueTest,
    ::testing::Values(
        BadCase{"notJson", "]}]}", "]}", ": not valid JSON ("},
        BadCase{"colourName", "\"#7bd35a\"", "\"green\"",
                "worlds[0].monsters[0].look.primary: expected #rrggbb"},
        BadCase{"shortColour", "\"#ffb347\"", "\"#ffb34\"",
                "worlds[0].monsters[1].look.accent: expected #rrggbb"},
        BadCase{"noName", "\"name\": \"Puddlepup\", ", "", "worlds[0].monsters[1].name: missing"},
        BadCase{"noLook",
                ", \"look\": {\"body\": \"blob\", \"primary\": \"#7bd35a\", \"secondary\": \"#dcf7a8\", "
                "\"accent\": \"#ff9f43\"}",
                "", "worlds[0].monsters[0].look: missing"},
        BadCase{"noAccent", ", \"accent\": \"#ff9f43\"", "", "worlds[0].monsters[0].look.accent: missing"},
        BadCase{"unknownBody", "\"bean\"", "\"cube\"",
                "worlds[0].monsters[1].look.body: \"cube\" is not one of"},
        BadCase{"tooManyEyes", "\"eyes\": 3", "\"eyes\": 9",
                "worlds[0].monsters[1].look.eyes: must be 1 to 7"},
        BadCase{"fractionalEyes", "\"eyes\": 3", "\"eyes\": 2.5", "look.eyes: expected a whole number"},
        BadCase{"hugeSize", "\"size\": 1.1", "\"size\": 3",
                "worlds[0].monsters[1].look.size: must be 0.6 to 1.4"},
        BadCase{"typoField", "\"horns\": \"curved\"", "\"horn\": \"curved\"",
                "worlds[0].monsters[1].look: unknown field \"horn\""},
        BadCase{"sameName", "\"Puddlepup\"", "\"Mossling\"",
                "worlds[0].monsters[1].name: \"Mossling\" is used twice"},
        BadCase{"noWorldName", "\"worldName\": \"Gloomwood\", ", "", "worlds[0].worldName: missing"},
        BadCase{"worldTypo", "\"worldName\"", "\"name\"", "worlds[0]: unknown field \"name\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CatalogueTest, WorldWithoutMonstersIsRefused) {
    CatalogueData d;
    std::string error;
    EXPECT_FALSE(LoadCatalogue(R"({"worlds": [{"worldName": "Empty", "monsters": []}]})", d, error));
    EXPECT_EQ(error, "catalogue.json: worlds[0].monsters: expected a list of at least one monster");
    // Reuses the error string from the call before, so the exact comparison also shows that the
    // old message is replaced, not added to.
    EXPECT_FALSE(LoadCatalogue(R"({"worlds": []})", d, error));
    EXPECT_EQ(error, "catalogue.json: worlds: expected a list of at least one world");
}

}  // namespace
}  // namespace lk
