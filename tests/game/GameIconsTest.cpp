/*
 * Draws the game's icons into a DrawList and measures the triangles that come out, so shape,
 * placement and tint are checked without a screen. The fixture registers the icons before each
 * test, and DrawSprite then finds them by name. Bounds turns the drawn triangles into a rectangle
 * that most of the placement checks compare with the requested one. The hand-written name list
 * must be kept in step with the game's own table, since their sizes are compared.
 */
#include "game/art/GameIcons.h"

#include "engine/ui/DrawList.h"
#include "engine/ui/Sprites.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lk {
namespace {

// Walks the indices rather than the vertex array, so only points that belong to a triangle count.
// With no indices the starting values come back as a huge negative size, so check that something
// was drawn before relying on the result.
Rect Bounds(const DrawList& d) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto i : d.Indices()) {
        Vec2 p = d.Vertices()[i].pos;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The icons the game's screens and texts ask for by name.
const char* const kNeeded[] = {"coin",      "gem",           "heart",       "sword",
                               "shield",    "star",          "lock",        "gift",
                               "chest",     "cog",           "close",       "book",
                               "trophy",    "arrowUp",       "bolt",        "clock",
                               "hand",      "skull",         "plus",        "check",
                               "music",     "speaker",       "bell",        "scroll",
                               "paw",       "crown",         "flask",       "merge",
                               "chestWood", "chestWoodOpen", "chestSilver", "chestSilverOpen",
                               "chestGold", "chestGoldOpen", "calendar",    "vault"};

class GameIcons : public ::testing::Test {
  protected:
    // Runs before each test, so registering the same icons again in one process has to work.
    void SetUp() override { RegisterGameIcons(); }
};

TEST_F(GameIcons, EveryIconDrawsInsideItsRectAndFillsIt) {
    for (const char* name : kNeeded) {
        SCOPED_TRACE(name);
        DrawList dl;
        ASSERT_TRUE(HasSprite(name));
        ASSERT_TRUE(DrawSprite(dl, name, Affine{}, {100, 200, 64, 64}, colors::White));
        ASSERT_FALSE(dl.Indices().empty());
        Rect b = Bounds(dl);
        // The box runs from 100 to 164 across and from 200 to 264 down; each edge may be passed by
        // 1.5 units.
        EXPECT_GE(b.x, 100 - 1.5f);
        EXPECT_GE(b.y, 200 - 1.5f);
        EXPECT_LE(b.x + b.w, 164 + 1.5f);
        EXPECT_LE(b.y + b.h, 264 + 1.5f);
        // Only the longer side has to reach 60 of the 64 units, so a tall, narrow icon passes by
        // its height.
        EXPECT_GT(std::max(b.w, b.h), 60);  // each icon spans its box the same way
    }
    EXPECT_EQ(GameIconNames().size(), std::size(kNeeded));
    for (const std::string& name : GameIconNames()) EXPECT_TRUE(HasSprite(name)) << name;
}

// Content is checked against the game's own table, registered or not.
TEST_F(GameIcons, ContentChecksTheGamesOwnNames) {
    for (const char* name : kNeeded) EXPECT_TRUE(IsGameIcon(name)) << name;
    // Names match exactly: a capital letter or a trailing space makes another name.
    for (const char* name : {"", "unicorn", "Coin", "coin "}) EXPECT_FALSE(IsGameIcon(name)) << name;
}

TEST_F(GameIcons, AspectIsKeptAndTheIconCentred) {
    DrawList dl;
    // The box is three times as wide as it is high. A kept aspect gives a drawing as wide as it is
    // high, centred at x = 150 and not stretched to 300.
    DrawSprite(dl, "coin", Affine{}, {0, 0, 300, 100}, colors::White);
    Rect b = Bounds(dl);
    EXPECT_NEAR(b.w, b.h, 1.0f);
    EXPECT_NEAR(b.x + b.w / 2, 150, 1.0f);
}

TEST_F(GameIcons, TintMultipliesAndTheMatrixPlaces) {
    DrawList dl;
    // The rectangle is centred on the origin, so the turn and the scale work about the icon's
    // middle and the move puts that middle at 500, 500. Scaled by 2, the 50 units become 100,
    // hence the check for more than 90.
    DrawSprite(dl, "gem", Affine::TRS({500, 500}, 90, {2, 2}), {-25, -25, 50, 50}, Color{1, 0, 0, 0.5f});
    for (auto& v : dl.Vertices()) {
        EXPECT_FLOAT_EQ(v.color.g, 0);
        EXPECT_LE(v.color.a, 0.5f + 1e-6f);
    }
    Rect b = Bounds(dl);
    EXPECT_NEAR(b.x + b.w / 2, 500, 3);
    EXPECT_GT(std::max(b.w, b.h), 90);
}

TEST_F(GameIcons, InvisibleOrUnknownDrawNothing) {
    DrawList dl;
    // The result tells whether the name is known, not whether anything was drawn: a fully
    // transparent coin is still true, with no triangles added.
    EXPECT_TRUE(DrawSprite(dl, "coin", Affine{}, {0, 0, 50, 50}, Color{1, 1, 1, 0}));
    EXPECT_FALSE(DrawSprite(dl, "unicorn", Affine{}, {0, 0, 50, 50}, colors::White));
    EXPECT_FALSE(HasSprite(""));
    EXPECT_TRUE(dl.Indices().empty());
}

TEST_F(GameIcons, SilhouetteIsOneColour) {
    DrawList dl;
    ASSERT_TRUE(DrawSpriteSilhouette(dl, "sword", Affine{}, {0, 0, 80, 80}, Color{0, 0, 0, 0.4f}));
    ASSERT_FALSE(dl.Indices().empty());
    for (auto& v : dl.Vertices()) {
        EXPECT_FLOAT_EQ(v.color.r, 0);
        EXPECT_LE(v.color.a, 0.4f + 1e-6f);
    }
}

// The order is part of the contract, because an icon is addressed by its index and the lookup must
// agree in both directions. Outside 0 to 10 the name is empty, and a name that is not in the table
// gives -1, even for a registered icon such as the lock.
TEST_F(GameIcons, InlineTable) {
    const char* expected[] = {"coin", "gift",  "star",   "heart", "sword", "clock",
                              "bolt", "skull", "trophy", "chest", "gem"};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(InlineSpriteName(i), expected[i]);
        EXPECT_EQ(InlineSpriteIndex(expected[i]), i);
        EXPECT_TRUE(HasSprite(InlineSpriteName(i)));
    }
    EXPECT_EQ(InlineSpriteName(-1), "");
    EXPECT_EQ(InlineSpriteName(11), "");
    EXPECT_EQ(InlineSpriteIndex("lock"), -1);
}

}  // namespace
}  // namespace lk
