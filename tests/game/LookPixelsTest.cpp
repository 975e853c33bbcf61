// The figures drawn from content/looks pixel by pixel against the pictures in tests/data/looks:
// every monster of the catalogue, hunters of each weapon style in several gear tiers, every hair
// style and face, and each spell at a few moments of its flight. Drawn by the real rasterizer offscreen, each
// figure alone in a fixed pose, so the only thing that can move a pixel is the look itself.
//
// LAIRKEEP_LOOKS_WRITE=1 draws the pictures afresh into tests/data/looks instead of comparing.
#include "engine/anim/Skeleton.h"
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"
#include "game/board/CatalogueData.h"
#include "game/board/MonsterLook.h"
#include "game/combat/AttackEffect.h"
#include "game/combat/AttackEffectManager.h"
#include "game/combat/HunterLook.h"
#include "tests/game/ShippedLooks.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {
namespace {

namespace fs = std::filesystem;

// A channel may be off by this much anywhere (the edges of shapes round either way).
constexpr int kChannelTolerance = 2;
// Pixels past that tolerance: at most this share of an image.
constexpr double kOutlierShare = 0.001;

fs::path ReferenceDir() {
    return fs::path(LAIRKEEP_CONTENT_DIR).parent_path() / "tests" / "data" / "looks";
}
bool Writing() {
    const char* w = std::getenv("LAIRKEEP_LOOKS_WRITE");
    return w && *w && std::string(w) != "0";
}

// Where a picture's canvas window lies: `size` image pixels showing canvas points from `origin`
// on, at `scale` image pixels a canvas point.
struct Frame {
    int w, h;
    Vec2 origin;
    float scale;
};

struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(SDL_Surface* surface) : s(surface) {}
    ~Surface() {
        if (s) SDL_FreeSurface(s);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    uint32_t At(int x, int y) const {
        return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    }
};

class LookPixels : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        startedVideo_ = !SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    static void TearDownTestSuite() {
        TTF_Quit();
        if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Paints the list into a new surface of the frame's size over the fight's dusk colour.
    static std::unique_ptr<Surface> Paint(const DrawList& dl, const Frame& f) {
        auto out = std::make_unique<Surface>(
            SDL_CreateRGBSurfaceWithFormat(0, f.w, f.h, 32, SDL_PIXELFORMAT_ARGB8888));
        {
            Log log;
            SdlPainter painter(nullptr, &log, out->s);
            painter.Clear(Color::RGB(0x2a2440));
            painter.Render(dl, f.scale, f.origin * -f.scale, SDL_Rect{0, 0, f.w, f.h});
        }
        return out;
    }

    // Writes the picture, or compares it with the stored one (and leaves both and a map of the
    // differences in the temporary folder when they part).
    void Check(const std::string& name, const DrawList& dl, const Frame& f) {
        SCOPED_TRACE(name);
        auto got = Paint(dl, f);
        const fs::path ref = ReferenceDir() / (name + ".png");
        if (Writing()) {
            fs::create_directories(ref.parent_path());
            ASSERT_EQ(IMG_SavePNG(got->s, ref.string().c_str()), 0) << IMG_GetError();
            return;
        }
        SDL_Surface* raw = IMG_Load(ref.string().c_str());
        ASSERT_NE(raw, nullptr) << ref << " is missing (LAIRKEEP_LOOKS_WRITE=1 draws it)";
        Surface want(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0));
        SDL_FreeSurface(raw);
        ASSERT_EQ(want.s->w, f.w);
        ASSERT_EQ(want.s->h, f.h);
        Surface diff(SDL_CreateRGBSurfaceWithFormat(0, f.w, f.h, 32, SDL_PIXELFORMAT_ARGB8888));
        int outliers = 0, worst = 0;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                const uint32_t a = got->At(x, y), b = want.At(x, y);
                int d = 0;
                for (int shift : {0, 8, 16}) {
                    const int ca = static_cast<int>((a >> shift) & 0xff),
                              cb = static_cast<int>((b >> shift) & 0xff);
                    d = std::max(d, std::abs(ca - cb));
                }
                worst = std::max(worst, d);
                outliers += d > kChannelTolerance;
                const uint32_t v = static_cast<uint32_t>(std::min(255, d * 8));
                static_cast<uint32_t*>(diff.s->pixels)[y * (diff.s->pitch / 4) + x] = 0xff000000u | (v << 16);
            }
        worst_ = std::max(worst_, worst);
        const int allowed = static_cast<int>(kOutlierShare * f.w * f.h);
        if (outliers > allowed) {
            const fs::path dir = fs::temp_directory_path() / "lairkeep-looks";
            fs::create_directories(dir);
            IMG_SavePNG(got->s, (dir / (name + ".got.png")).string().c_str());
            IMG_SavePNG(diff.s, (dir / (name + ".diff.png")).string().c_str());
            ADD_FAILURE() << outliers << " pixels differ by more than " << kChannelTolerance << " (at most "
                          << allowed << " may), the largest by " << worst << "; see " << dir;
        }
    }

    static void Report() {
        if (!Writing()) std::printf("[ looks    ] largest channel difference seen: %d\n", worst_);
    }

    static inline bool startedVideo_ = false;
    static inline int worst_ = 0;
};

const std::vector<CatalogueMonster>& Monsters() {
    static const CatalogueData data = [] {
        CatalogueData d;
        std::string error;
        EXPECT_TRUE(LoadCatalogueFile(std::string(LAIRKEEP_CONTENT_DIR) + "/catalogue.json", d, error))
            << error;
        return d;
    }();
    static const std::vector<CatalogueMonster> none;
    return data.worlds.empty() ? none : data.worlds[0].monsters;
}

// A figure posed at a moment of one of its animations, drawn where it stands.
DrawList Pose(Figure& fig, const std::string& anim, float t) {
    fig.Play(anim, true);
    fig.SetTime(t);
    DrawList dl;
    fig.Draw(dl, Affine{});
    return dl;
}

// Monsters stand at the feet, facing +x; the largest with wings spread fit 300 canvas points.
constexpr Frame kMonsterFrame{120, 120, {-150, -270}, 0.4f};

TEST_F(LookPixels, EveryMonsterOfTheCatalogue) {
    const auto& monsters = Monsters();
    ASSERT_FALSE(monsters.empty());
    for (size_t level = 0; level < monsters.size(); ++level) {
        Figure fig(std::make_shared<SkeletonData>(
            BuildMonsterSkeleton(static_cast<int>(level), monsters[level].look, ShippedLooks().monsters)));
        Check("monster" + std::to_string(level), Pose(fig, monster_anim::kIdle, 0.35f), kMonsterFrame);
    }
    // The attack's strike and the hit bend the bones: a few levels in those poses.
    for (int level : {0, 9, 19, 31}) {
        if (level >= static_cast<int>(monsters.size())) continue;
        Figure fig(std::make_shared<SkeletonData>(
            BuildMonsterSkeleton(level, monsters[level].look, ShippedLooks().monsters)));
        Check("monster" + std::to_string(level) + "_attack", Pose(fig, monster_anim::kAttack, 0.3f),
              kMonsterFrame);
        Check("monster" + std::to_string(level) + "_hit", Pose(fig, monster_anim::kHit, 0.1f), kMonsterFrame);
    }
    Report();
}

// Hunters stand at the feet, facing -x; a raised staff or sword reaches about 250 points.
constexpr Frame kHunterFrame{104, 120, {-130, -260}, 0.4f};

struct Dressed {
    const char* name;
    int job, shield;
};
constexpr Dressed kStyles[] = {
    {"shield", 0, 1}, {"sword", 0, 0}, {"archer", 1, 0}, {"mage", 2, 0}, {"duelist", 3, 0},
};

// One piece of every gear slot at the tier (helmets and shields count from 1).
HunterProfile Geared(const Dressed& s, int tier, int hair, int face, bool helmet) {
    HunterProfile p;
    p.job = s.job;
    p.melee = p.bow = p.quiver = p.staff = p.duelistOffhand = tier;
    p.armor = p.shoulder = p.arm = p.feet = tier;
    p.shield = s.shield ? tier + 1 : 0;
    p.helmet = helmet ? tier + 1 : 0;
    p.hair = hair;
    p.face = face;
    return p;
}

DrawList DrawHunter(const HunterProfile& p, const std::string& anim, float t) {
    auto rig = BuildHunterRig(GetWeaponStyle(p), ShippedLooks().hunters);
    Figure fig(rig);
    fig.SetSkin(BuildHunterSkin(*rig, p, ShippedLooks().hunters));
    return Pose(fig, anim, t);
}

TEST_F(LookPixels, HuntersInEveryStyleAndSeveralTiers) {
    for (const Dressed& s : kStyles) {
        const AnimationProfile anims = HunterAnimationProfile(GetWeaponStyle(s.job, s.shield));
        for (int tier : {0, 1, 2, 3, 4, 5, 6}) {
            const int n = tier * 5 + s.job * 2 + s.shield;
            const HunterProfile p = Geared(s, tier, n % 18, n % 17, tier % 2 == 0);
            Check(std::string("hunter_") + s.name + "_tier" + std::to_string(tier),
                  DrawHunter(p, anims.idleAnimName, 0.4f), kHunterFrame);
        }
        const HunterProfile p = Geared(s, 3, 5, 2, true);
        Check(std::string("hunter_") + s.name + "_attack", DrawHunter(p, anims.attackAnimName, 0.35f),
              kHunterFrame);
        Check(std::string("hunter_") + s.name + "_walk", DrawHunter(p, anims.walkAnimName, 0.2f),
              kHunterFrame);
    }
    Report();
}

// The head, larger: every hair style bare-headed, every face.
constexpr Frame kHeadFrame{88, 80, {-85, -170}, 0.64f};

TEST_F(LookPixels, EveryHairStyleAndFace) {
    const Dressed& s = kStyles[1];
    const std::string idle = HunterAnimationProfile(GetWeaponStyle(s.job, s.shield)).idleAnimName;
    for (int hair = 0; hair < 18; ++hair)
        Check("hair" + std::to_string(hair), DrawHunter(Geared(s, hair % 7, hair, 0, false), idle, 0),
              kHeadFrame);
    for (int face = 0; face < 17; ++face)
        Check("face" + std::to_string(face), DrawHunter(Geared(s, 2, 1, face, false), idle, 0), kHeadFrame);
    Report();
}

// Each spell thrown across the fight, with its launch puff and its hit burst, seen at moments of
// its flight and just after it lands.
constexpr Frame kSpellFrame{264, 156, {140, 300}, 0.3f};

TEST_F(LookPixels, EachSpellInFlight) {
    for (const char* id : {"fire", "frost", "arcane"}) {
        TestDriver d(7);
        GameContext& c = d.Ctx();
        UseShippedLooks(c);
        Node* canvas = c.GetScene().CreateNode("Canvas");
        AttackEffectManager* manager = BuildAttackEffects(c, canvas->AddChild("Effects"));
        d.Step(1);
        AttackEffect* e = manager->GetEffect(id);
        ASSERT_NE(e, nullptr) << id;
        e->CustomAttack({900, 520}, {220, 700}, {560, 360}, nullptr);
        int frame = 0;
        for (int at : {4, 16, 28, 48}) {
            d.Step(at - frame);
            frame = at;
            DrawList dl;
            BuildDrawList(c, dl);
            Check(std::string("spell_") + id + "_" + std::to_string(at), dl, kSpellFrame);
        }
    }
    Report();
}

}  // namespace
}  // namespace lk
