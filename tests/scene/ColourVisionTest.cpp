#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"
#include "engine/ui/Widgets.h"
#include "game/economy/UpgradeSlot.h"
#include "game/board/CatalogueData.h"
#include "game/spirits/ForestSpirit.h"
#include "presentation/Palette.h"
#include "presentation/PlayerSettings.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/ColourVision.h"
#include "tests/scene/Shots.h"

#include <SDL_image.h>

#include <filesystem>

namespace lk {
namespace {

constexpr Deficiency kAll[] = {Deficiency::Protanopia, Deficiency::Deuteranopia, Deficiency::Tritanopia};
// Plainly another colour, not just a shade away.
constexpr float kApart = 10;

// The colours that tell the player something, in the pairs they must be told apart in.
TEST(ColourVision, ThePaletteKeepsItsMeaningfulPairsApartForAllThreeDeficiencies) {
    struct Pair {
        const char* what;
        Color a, b;
    };
    const Pair pairs[] = {
        {"gold and gems", palette::Gold, palette::Gem},
        {"a monster's bar and a hunter's", Color::RGB(0x5fcf62), Color::RGB(0xe2493f)},
        {"an attack tile and a board tile", palette::AttackTile, palette::Tile},
        {"a switch on and off", palette::Green, Color::RGB(0x8a7f75)},
        {"affordable and not", UpgradeSlot::kAffordable, UpgradeSlot::kUnaffordable},
        {"the red close button and the card", palette::Red, palette::Parchment},
    };
    for (const Pair& p : pairs)
        for (Deficiency d : kAll) {
            const float e = DeltaE(Simulate(p.a, d), Simulate(p.b, d));
            EXPECT_GE(e, kApart) << p.what << " under " << DeficiencyName(d);
            RecordProperty(std::string(p.what) + " " + DeficiencyName(d), std::to_string(e));
        }
}

TEST(ColourVision, TheSimulationMovesTheColoursEachDeficiencyConfuses) {
    // Red and green fall together for the red-green deficiencies, blue and green for tritanopia;
    // grey stays grey for all three. Checks our matrices are the right way round.
    const Color red = Color::RGB(0xd03030), green = Color::RGB(0x30a030), grey = Color::RGB(0x808080);
    EXPECT_LT(DeltaE(Simulate(red, Deficiency::Protanopia), Simulate(green, Deficiency::Protanopia)),
              DeltaE(red, green) / 2);
    EXPECT_LT(DeltaE(Simulate(red, Deficiency::Deuteranopia), Simulate(green, Deficiency::Deuteranopia)),
              DeltaE(red, green) / 2);
    EXPECT_LT(DeltaE(Simulate(Color::RGB(0x3060d0), Deficiency::Tritanopia),
                     Simulate(Color::RGB(0x30a0a0), Deficiency::Tritanopia)),
              DeltaE(Color::RGB(0x3060d0), Color::RGB(0x30a0a0)));
    for (Deficiency d : kAll) EXPECT_LT(DeltaE(Simulate(grey, d), grey), 1.5f) << DeficiencyName(d);
}

using ColourVisionShots = BoardFixture;

// The board with the colour marks on, as each deficiency sees it: written beside the shot, and
// the attack tiles still stand apart from the board's.
TEST_F(ColourVisionShots, TheBoardSimulatedForEachDeficiency) {
    PlayerSettings::Instance(d.Ctx())->SetColourAids(true);
    gm->AddMonsterToSlot(gm->attackSlots[1], 4);
    d.Advance(3);
    const std::string path = SceneShot(d.Ctx(), "colour-vision-board");
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    auto colourAt = [](SDL_Surface* s, Vec2 canvas) {
        const SDL_Color c = ShotPixel(s, canvas);
        return Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
    };
    // The slab's rim, beside the well: the tile's own colour.
    const Vec2 attackRim = d.Find("Canvas/AttackSlots/AttackSlot0")->WorldPosition() + Vec2{0, -100};
    const Vec2 boardRim = d.Find("Canvas/Board/MergeSlot5")->WorldPosition() + Vec2{0, -100};
    for (Deficiency def : kAll) {
        SDL_Surface* seen = SimulateSurface(shot, def);
        std::filesystem::path out(path);
        out.replace_filename("colour-vision-board-" + std::string(DeficiencyName(def)) + ".png");
        EXPECT_EQ(IMG_SavePNG(seen, out.string().c_str()), 0);
        EXPECT_GE(DeltaE(colourAt(seen, attackRim), colourAt(seen, boardRim)), kApart) << DeficiencyName(def);
        SDL_FreeSurface(seen);
    }
    SDL_FreeSurface(shot);
}

// The chests' ranks, told by colour alone until the marks put one, two or three pips on them.
TEST_F(ColourVisionShots, ChestIconsCarryTheirRankInPips) {
    ASSERT_TRUE(d.Click("Canvas/BottomBar/shop"));
    d.Step(40);
    auto vertices = [&] {
        DrawList list;
        BuildDrawList(d.Ctx(), list);
        return list.Vertices().size();
    };
    const size_t plain = vertices();
    PlayerSettings::Instance(d.Ctx())->SetColourAids(true);
    const size_t marked = vertices();
    // Each pip is two discs; the store shows a chest of each rank and the starter pack's.
    EXPECT_GT(marked, plain + 6 * 2 * 8) << plain << " against " << marked;
    SceneShot(d.Ctx(), "colour-marks-store");
    PlayerSettings::Instance(d.Ctx())->SetColourAids(false);
    EXPECT_EQ(vertices(), plain);
}

// The spirits' five tier colours, pair by pair. The list's entries, the spirit's card and the
// chest's plate name the tier in words; the glimpse of every tier on the empty spirit screen has
// only its disc's rim, so a pair the deficiencies run together must be told by its pips.
TEST_F(ColourVisionShots, SpiritTiersStayApartOrAreCountedInPips) {
    ASSERT_TRUE(d.Click("Canvas/BottomBar/spirits"));
    d.Step(60);
    PlayerSettings::Instance(d.Ctx())->SetColourAids(true);
    d.Step(2);
    const std::string intro = "Canvas/SpiritScreen/Panel/Intro/";
    constexpr int kTiers = static_cast<int>(Tier::Legendary) + 1;
    Color colour[kTiers];
    int pips[kTiers];
    for (int t = 0; t < kTiers; ++t) {
        Node* disc = d.Find(intro + "Glimpse" + std::to_string(t));
        ASSERT_NE(disc, nullptr) << t;
        ASSERT_TRUE(ParseHexColor("#" + GetHexForTier(static_cast<Tier>(t)), colour[t]));
        const Color rim = disc->GetComponent<Image>()->outlineColor;
        EXPECT_TRUE(rim.r == colour[t].r && rim.g == colour[t].g && rim.b == colour[t].b) << t;
        pips[t] = 0;
        if (Node* row = disc->FindChild("TierPips"); row && row->ActiveInHierarchy())
            for (size_t i = 0; i < row->ChildCount(); ++i) pips[t] += row->Child(i)->ActiveSelf();
    }
    std::string weakest;
    float least = 1e9f;
    for (int a = 0; a < kTiers; ++a)
        for (int b = a + 1; b < kTiers; ++b)
            for (Deficiency def : kAll) {
                const float e = DeltaE(Simulate(colour[a], def), Simulate(colour[b], def));
                const std::string pair = TierName(static_cast<Tier>(a)) + " and " +
                                         TierName(static_cast<Tier>(b)) + " under " + DeficiencyName(def);
                if (e < least) least = e, weakest = pair;
                if (e < kApart) {
                    EXPECT_GT(pips[a], 0) << pair << ": " << e;
                    EXPECT_NE(pips[a], pips[b]) << pair << ": " << e;
                }
            }
    RecordProperty("weakest tier pair", weakest + " " + std::to_string(least));
    std::printf("weakest tier pair: %s, dE %.1f\n", weakest.c_str(), least);

    const std::string path = SceneShot(d.Ctx(), "colour-marks-spirit-tiers");
    if (SDL_Surface* shot = IMG_Load(path.c_str())) {
        SDL_Surface* seen = SimulateSurface(shot, Deficiency::Protanopia);
        std::filesystem::path out(path);
        out.replace_filename("colour-marks-spirit-tiers-protanopia.png");
        EXPECT_EQ(IMG_SavePNG(seen, out.string().c_str()), 0);
        SDL_FreeSurface(seen);
        SDL_FreeSurface(shot);
    }
    // Without the marks, the rims alone.
    PlayerSettings::Instance(d.Ctx())->SetColourAids(false);
    d.Step(2);
    EXPECT_FALSE(d.Find(intro + "Glimpse2/TierPips")->ActiveInHierarchy());
}

}  // namespace
}  // namespace lk
