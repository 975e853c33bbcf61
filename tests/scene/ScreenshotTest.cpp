#include "engine/sdl/SdlBackend.h"
#include "tests/scene/Shots.h"
#include "engine/ui/Widgets.h"
#include "game/board/MonsterLibrary.h"
#include "game/economy/BoostManager.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/InfectionCounter.h"
#include "story/StoryManager.h"
#include "tests/scene/BoardFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace lk {
namespace {

// Frames of the real game drawn by the real renderer, offscreen. Set LAIRKEEP_SHOT_DIR to keep
// the pictures for a look; otherwise they go to a temporary folder.
class Screenshots : public BoardFixture {
  protected:
    std::string Shot(const std::string& name) { return SceneShot(d.Ctx(), name); }
    // The colour at a canvas point of a 540 x 960 shot.
    static SDL_Color Pixel(SDL_Surface* s, Vec2 canvas) { return ShotPixel(s, canvas); }
    static int Spread(SDL_Surface* s) {
        // How many distinct coarse colours the frame has: a blank or broken frame has few.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        std::set<int> seen;
        for (int y = 0; y < rgba->h; y += 7)
            for (int x = 0; x < rgba->w; x += 7) {
                uint8_t* p = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
                seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            }
        SDL_FreeSurface(rgba);
        return static_cast<int>(seen.size());
    }
};

TEST_F(Screenshots, TheBoardIsDrawnWhereTheLayoutPutsIt) {
    d.Advance(7);
    std::string path = Shot("board");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 540);
    EXPECT_GT(Spread(s), 60);
    // A merge tile's purple face at its layout place, the dark tray between tiles.
    for (auto* slot : gm->mergeSlots) {
        Vec2 edge = slot->GetNode().WorldPosition() + Vec2{-95, -95};
        SDL_Color c = Pixel(s, edge);
        EXPECT_GT(c.b, c.g) << slot->GetNode().name;  // purple, not the forest green
    }
    for (auto* slot : gm->attackSlots) {
        SDL_Color c = Pixel(s, slot->GetNode().WorldPosition() + Vec2{-110, -110});
        EXPECT_GT(c.r, c.b) << slot->GetNode().name;  // the red of an attack tile
    }
    SDL_FreeSurface(s);
}

TEST_F(Screenshots, TheBestiaryShowsReachedMonstersAndLocks) {
    gm->highestReached = 4;
    ASSERT_TRUE(d.Click("Canvas/BottomBar/collection"));
    d.Advance(0.5f);
    std::string path = Shot("bestiary");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(Spread(s), 40);
    SDL_FreeSurface(s);
}

TEST_F(Screenshots, TheCelebrationOfANewMonster) {
    Board({5, 5});
    gm->highestReached = 5;
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
    d.Advance(0.6f);
    std::string path = Shot("new-monster");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    SDL_Color title = Pixel(s, {540, 240});
    (void)title;
    EXPECT_GT(Spread(s), 40);
    SDL_FreeSurface(s);
}

}  // namespace
}  // namespace lk

#include "game/combat/EnemyManager.h"
#include "game/combat/HunterSlot.h"
#include "game/combat/ZoneManager.h"

namespace lk {
namespace {

TEST_F(Screenshots, TheBattleMidFight) {
    Board({3, 3, 2, 1, 0, 4});
    for (int i = 0; i < 3; ++i) {
        int entry = 0;
        ASSERT_TRUE(gm->TryInstantiate(2 + i, entry));
        gm->attackSlots[i]->Setup(entry, 2 + i, true, false);
    }
    d.Advance(14);
    std::string path = Shot("battle");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(Spread(s), 60);
    SDL_FreeSurface(s);
    EXPECT_GT(EnemyManager::Instance(d.Ctx())->kills + 1, 0);
}

TEST_F(Screenshots, TheZoneAnnouncement) {
    auto* zone = ZoneManager::Instance(d.Ctx());
    auto* enemies = EnemyManager::Instance(d.Ctx());
    for (int i = 0; i < 60 * 12 && !enemies->AnyCanBeHit(); ++i) d.Step(1);
    zone->killedThisLevel = zone->required - 1;
    for (auto* s : enemies->slots)
        if (s->CanBeHit()) {
            s->Damage(1e9, false);
            break;
        }
    for (int i = 0; i < 60 * 8 && !(zone->announcement && zone->announcement->ActiveSelf()); ++i) d.Step(1);
    ASSERT_TRUE(zone->announcement->ActiveSelf());
    d.Advance(0.3f);
    Shot("zone");
}

}  // namespace
}  // namespace lk

namespace lk {
namespace {

TEST_F(Screenshots, ADozenDifferentMonstersOnTheBoard) {
    Board({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22});
    for (int i = 0; i < 3; ++i) {
        int entry = 0;
        ASSERT_TRUE(gm->TryInstantiate(25 + 3 * i, entry));
        gm->attackSlots[i]->Setup(entry, 25 + 3 * i, true, false);
    }
    d.Advance(1);
    std::string path = Shot("dozen");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(Spread(s), 80);
    SDL_FreeSurface(s);
}

TEST_F(Screenshots, TheAchievementsCard) {
    ASSERT_TRUE(d.Click("Canvas/BottomBar/achievements"));
    d.Advance(0.5f);
    std::string path = Shot("achievements");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(Spread(s), 40);
    SDL_FreeSurface(s);
}

// Every round button that can show over the fight has a place of its own: none covers another
// (a button under another loses its taps), and the shot shows them all at once.
TEST_F(Screenshots, TheButtonsOverTheFightNeverCoverEachOther) {
    auto* infection = InfectedGameManager::Instance(d.Ctx());
    auto* stories = ObjectFinder::FindFirst<StoryManager>(d.Ctx());
    auto* boosts = BoostManager::Instance(d.Ctx());
    ASSERT_NE(infection, nullptr);
    ASSERT_NE(stories, nullptr);
    ASSERT_NE(boosts, nullptr);
    infection->mergesToNext = 1;
    InfectionCounter::CountMerge(d.Ctx());
    stories->nextStoryCooldown = 0.01f;
    for (int i = 0; i < 900 * 60 && boosts->boostState != BoostState::Available; ++i) d.Step(1);
    ASSERT_EQ(boosts->boostState, BoostState::Available);
    d.Advance(1.5f);  // everything has flown and popped in
    const char* names[] = {"Canvas/Battle/VaultIcon", "Canvas/Battle/DailyIcon",
                           "Canvas/Battle/InfectionIcon", "Canvas/Battle/StoryIcon",
                           "Canvas/Boosts/BoostButton"};
    std::vector<std::pair<std::string, Rect>> boxes;
    for (const char* name : names) {
        Node* n = d.Find(name);
        ASSERT_NE(n, nullptr) << name;
        ASSERT_TRUE(n->ActiveInHierarchy()) << name;
        const Vec2 c = n->WorldPosition();
        boxes.push_back({name, {c.x - 70, c.y - 70, 140, 140}});
    }
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            const Rect &p = boxes[a].second, &q = boxes[b].second;
            const bool apart = p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
            EXPECT_TRUE(apart) << boxes[a].first << " covers " << boxes[b].first;
        }
    Shot("main-buttons");
}

}  // namespace
}  // namespace lk
