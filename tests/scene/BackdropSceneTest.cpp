/*
 * Follows a won zone through to the picture behind the fight. The last kill starts a transition in
 * the zone manager, the background manager takes the next index from its queue and slides the new
 * backdrop in, and the zone's name appears from the pool with the same index. The tests step the
 * game through this chain and look at the indexes, the two images, the drawing order and the
 * rendered pixels. Others feed in a saved index and queue, or restart the game, to see that the
 * order carries on where it stopped.
 */
#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"
#include "engine/ui/Widgets.h"
#include "game/combat/BackgroundSave.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/HunterSlot.h"
#include "game/combat/ZoneManager.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveManager.h"
#include "presentation/BackgroundManager.h"
#include "presentation/UIManager.h"
#include "presentation/backdrops/BackdropView.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/RestartFixture.h"
#include "tests/scene/Shots.h"

#include <SDL_image.h>

#include <filesystem>

namespace lk {
namespace {

// Kills the zone's last hunter and waits until the zone's name is up.
void WinTheZone(TestDriver& d) {
    // Returns as soon as the transition has begun, so callers step on themselves to reach the
    // slide and the name. A failed ASSERT leaves this function only, which is why the tests wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    auto* zone = ZoneManager::Instance(d.Ctx());
    auto* enemies = EnemyManager::Instance(d.Ctx());
    // Allows up to 720 steps, 12 seconds at 60 a second, for a hunter to come within reach.
    for (int i = 0; i < 60 * 12 && !enemies->AnyCanBeHit(); ++i) d.Step(1);
    ASSERT_TRUE(enemies->AnyCanBeHit());
    // Leaves one kill to go, so it must be set before the blow below. The loop then stops after
    // one hunter, as that kill is enough to win.
    zone->killedThisLevel = zone->required - 1;
    for (auto* s : enemies->slots)
        if (s->CanBeHit()) {
            s->Damage(1e9, false);
            break;
        }
    // No step runs between the blow and this check: the kill itself has to start the transition.
    ASSERT_TRUE(zone->Transitioning());
}

class Backdrops : public BoardFixture {
  protected:
    BackgroundManager* bg() { return BackgroundManager::Instance(d.Ctx()); }
    ZoneManager* zone() { return ZoneManager::Instance(d.Ctx()); }
    // Monsters in the attack slots and hunters walking in, as a player sees the fight.
    void Fight() {
        Board({3, 3, 2, 1, 0, 4});
        for (int i = 0; i < 3; ++i) {
            int entry = 0;
            // Fills the three attack slots with levels 2, 3 and 4. The entry handed out here ties
            // each slot to its monster.
            ASSERT_TRUE(gm->TryInstantiate(2 + i, entry));
            gm->attackSlots[i]->Setup(entry, 2 + i, true, false);
        }
    }
};

TEST_F(Backdrops, AZoneChangeSlidesInTheNextBackdropAndNamesTheZoneFromItsPool) {
    ASSERT_NE(bg(), nullptr);
    ASSERT_GE(bg()->allBackgrounds.size(), 6u);
    EXPECT_EQ(bg()->currentIndex, 0);
    // Look() is compared by address, so this proves that the image shows that very element of the
    // list, not one that merely looks alike.
    EXPECT_EQ(bg()->mainImage->Look(), &bg()->allBackgrounds[0]);
    ASSERT_NO_FATAL_FAILURE(WinTheZone(d));
    for (int i = 0; i < 60 * 8 && !bg()->Changing(); ++i) d.Step(1);
    ASSERT_TRUE(bg()->Changing());
    // The index names the new backdrop from the start of the slide. Meanwhile the second image
    // carries the new look, and the main image takes it over at the end.
    const int next = bg()->currentIndex;
    EXPECT_NE(next, 0);
    EXPECT_EQ(bg()->secondImage->Look(), &bg()->allBackgrounds[next]);
    EXPECT_TRUE(bg()->secondImage->GetNode().ActiveInHierarchy());

    // The name is drawn from the pool of the background coming in.
    for (int i = 0; i < 60 * 2 && !zone()->announcement->ActiveSelf(); ++i) d.Step(1);
    ASSERT_TRUE(zone()->announcement->ActiveSelf());
    const std::string name = zone()->zoneNameText->text;
    // Zones and backgrounds run in parallel, so one index serves for both lists.
    const Zone& pool = zone()->zones[static_cast<size_t>(next)];
    bool fromPool = false;
    // The name may hold other words besides the noun, so any noun of the pool found inside it will
    // do.
    for (const auto& n : pool.nouns) fromPool = fromPool || name.find(n) != std::string::npos;
    EXPECT_TRUE(fromPool) << name;
    // Levels count from zero while the text counts from one: winning level 0 leads to level 1,
    // shown as "Zone 2".
    EXPECT_EQ(zone()->zoneIntroText->text, "Zone 2");

    // Time enough for the slide to finish. The main image then has the new look and is back at x =
    // 0, and the second one is hidden until the next change.
    d.Advance(1.2f);
    EXPECT_FALSE(bg()->Changing());
    EXPECT_EQ(bg()->mainImage->Look(), &bg()->allBackgrounds[next]);
    EXPECT_FALSE(bg()->secondImage->GetNode().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(bg()->mainImage->GetNode().position.x, 0);
}

TEST_F(Backdrops, ASavedOrderIsWhatTheNextZonesShowThenANewOneIsDrawn) {
    auto* save = d.FindByName("BackgroundManager")->GetComponent<BackgroundSave>();
    ASSERT_NE(save, nullptr);
    // The queue is read from the left, so 3 comes first and then 1. The int32_t is spelled out
    // because the dictionary keeps values by type.
    SaveDictionary saved{{"background", int32_t{0}}, {"backgroundQueue", std::string("3,1")}};
    save->Load(SaveDataWrapper(&saved));
    for (int want : {3, 1}) {
        ASSERT_NO_FATAL_FAILURE(WinTheZone(d));
        d.Advance(4);
        EXPECT_EQ(bg()->currentIndex, want);
        EXPECT_EQ(bg()->mainImage->Look(), &bg()->allBackgrounds[static_cast<size_t>(want)]);
    }
    EXPECT_TRUE(bg()->upcoming.empty());
    ASSERT_NO_FATAL_FAILURE(WinTheZone(d));
    d.Advance(4);
    // With the queue used up, a new order is drawn that holds each background once. One is taken
    // straight away, leaving the list's size less one: 5 out of 6. It must not begin with the
    // backdrop already on show.
    EXPECT_NE(bg()->currentIndex, 1);
    EXPECT_EQ(bg()->upcoming.size(), bg()->allBackgrounds.size() - 1);
    EXPECT_EQ(zone()->currentLevel, 3);
    SaveDictionary out;
    save->Save(out);
    // std::get throws if the value has another type, so these lines check the stored types along
    // with the values.
    EXPECT_EQ(std::get<int32_t>(out["background"]), bg()->currentIndex);
    EXPECT_EQ(std::get<std::string>(out["backgroundQueue"]), bg()->QueueText());
}

// The zone's name is on top of whatever the battle strip shows, and stays up long enough to read.
TEST_F(Backdrops, TheZonesNameIsOnTopAndStaysUpForASecondAndAHalf) {
    Fight();
    ASSERT_NO_FATAL_FAILURE(WinTheZone(d));
    for (int i = 0; i < 60 * 8 && !zone()->announcement->ActiveSelf(); ++i) d.Step(1);
    ASSERT_TRUE(zone()->announcement->ActiveSelf());
    d.Step(1);
    SceneShot(d.Ctx(), "zone-name-up");

    // Lists what a frame would draw. The commands stand in drawing order, so whatever comes after
    // the name is painted over it.
    DrawList dl;
    BuildDrawList(d.Ctx(), dl);
    // Where the zone's number and name are written; nothing drawn after the name may cross it.
    const Node& intro = zone()->zoneIntroText->GetNode();
    const Node& named = zone()->zoneNameText->GetNode();
    const Rect a = WorldRect(intro, intro.WorldMatrix()), b = WorldRect(named, named.WorldMatrix());
    // Spans both texts and relies on the number standing above the name. With a = {300, 100, 200,
    // 40} and b = {200, 150, 400, 60} it becomes {200, 100, 400, 110}.
    const Rect box{std::min(a.x, b.x), a.y, std::max(a.x + a.w, b.x + b.w) - std::min(a.x, b.x),
                   b.y + b.h - a.y};
    // Starts past the end as the mark for "not found". If the text is drawn more than once, the
    // last one counts.
    size_t nameAt = dl.Commands().size();
    for (size_t i = 0; i < dl.Commands().size(); ++i) {
        const auto& c = dl.Commands()[i];
        if (c.kind == DrawList::Command::Text && dl.Texts()[c.textIndex].text == zone()->zoneNameText->text)
            nameAt = i;
    }
    ASSERT_LT(nameAt, dl.Commands().size()) << "the zone's name is not drawn";
    // Strict comparisons: a shape that just touches the box does not overlap it.
    auto overlaps = [&box](Rect r) {
        return r.x < box.x + box.w && r.x + r.w > box.x && r.y < box.y + box.h && r.y + r.h > box.y;
    };
    for (size_t i = nameAt + 1; i < dl.Commands().size(); ++i) {
        const auto& c = dl.Commands()[i];
        Rect r;
        if (c.kind == DrawList::Command::Text) {
            r = dl.Texts()[c.textIndex].box;
        } else if (c.kind == DrawList::Command::Sprite) {
            // For sprite commands the field textIndex points into the sprite list.
            r = dl.Sprites()[c.textIndex].box;
        } else {
            // Batches hold many shapes: each triangle on its own.
            bool covers = false;
            // Three indices make a triangle. The bound on k + 2 keeps the reads within this batch,
            // and the loop ends at the first triangle that covers the box.
            for (uint32_t k = c.firstIndex; k + 2 < c.firstIndex + c.indexCount && !covers; k += 3) {
                const DrawVertex* v[3] = {&dl.Vertices()[dl.Indices()[k]],
                                          &dl.Vertices()[dl.Indices()[k + 1]],
                                          &dl.Vertices()[dl.Indices()[k + 2]]};
                // Triangles that are almost clear hide nothing: corners of alpha 0.01 add up to
                // 0.03 and are passed over.
                if (v[0]->color.a + v[1]->color.a + v[2]->color.a < 0.05f) continue;
                // The upright box around a triangle is larger than the triangle itself, so the
                // check is on the strict side near slanted edges.
                const float x0 = std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x});
                const float y0 = std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
                const float x1 = std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x});
                const float y1 = std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
                r = {x0, y0, x1 - x0, y1 - y0};
                covers = overlaps(r);
            }
            // When a batch does cover the name, r still holds the triangle that did it, and the
            // message below prints that one.
            if (!covers) continue;
        }
        EXPECT_FALSE(overlaps(r)) << "command " << i << " covers the zone's name at " << r.x << "," << r.y
                                  << " " << r.w << "x" << r.h;
    }
    // It stands over everything, so an open screen hides it until the screen is closed.
    auto* group = zone()->announcement->GetComponent<Group>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    ASSERT_TRUE(d.Click("Canvas/BottomBar/upgrades"));
    d.Step(2);
    // Makes sure a screen really is open, so the alpha of 0 can be put down to it.
    ASSERT_GT(UIManager::Instance(d.Ctx())->StackSize(), 0u);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    UIManager::Instance(d.Ctx())->ForceCloseAll();
    d.Step(2);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // The name's time runs on while a screen hides it. The steps since it appeared come to roughly
    // 0.1 seconds, so this check falls near 1.2 seconds and the last one near 1.6, either side of
    // the second and a half.
    d.Advance(1.1f);
    EXPECT_TRUE(zone()->announcement->ActiveSelf());
    d.Advance(0.4f);
    EXPECT_FALSE(zone()->announcement->ActiveSelf());
}

// Every backdrop behind the fighting board, and one caught halfway through a change.
TEST_F(Backdrops, ShotsOfEveryBackdropBehindTheFight) {
    Fight();
    // Gives the hunters time to walk in, so the pictures show a fight under way.
    d.Advance(8);
    for (size_t i = 0; i < bg()->allBackgrounds.size(); ++i) {
        bg()->Restore(static_cast<int>(i), "");
        d.Advance(0.5f);
        const std::string path = SceneShot(d.Ctx(), "backdrop-" + std::to_string(i));
        SDL_Surface* s = IMG_Load(path.c_str());
        ASSERT_NE(s, nullptr);
        // The sky at the top of the strip is the backdrop's own.
        const SDL_Color sky = ShotPixel(s, {40, 300});
        // 140 / 840 is one sixth of the way from top to bottom. A red of 0.2 above and 0.8 below
        // gives 0.3, or 76.5 out of 255, and the tolerance of 40 accepts 36.5 to 116.5.
        const Color want =
            Color::Lerp(bg()->allBackgrounds[i].skyTop, bg()->allBackgrounds[i].skyBottom, 140 / 840.0f);
        EXPECT_NEAR(sky.r, want.r * 255, 40) << i;
        EXPECT_NEAR(sky.g, want.g * 255, 40) << i;
        EXPECT_NEAR(sky.b, want.b * 255, 40) << i;
        SDL_FreeSurface(s);
    }
    // Queues 4 behind backdrop 0 and starts the change directly, without winning a zone. Half a
    // second later the old image has moved left and the new one is partly faded in, which the
    // checks below pin down.
    bg()->Restore(0, "4");
    bg()->NextBackground();
    d.Advance(0.5f);
    EXPECT_TRUE(bg()->Changing());
    EXPECT_LT(bg()->mainImage->GetNode().position.x, -20);
    EXPECT_GT(bg()->secondImage->tint.a, 0.2f);
    EXPECT_LT(bg()->secondImage->tint.a, 0.8f);
    SceneShot(d.Ctx(), "backdrop-change");
}

class BackdropRestart : public RestartFixture {};

TEST_F(BackdropRestart, TheBackdropAndItsOrderSurviveARestart) {
    const DateTime t0{2024, 5, 1, 12, 0, 0};
    ASSERT_NO_FATAL_FAILURE(BootAt(t0, 5));
    d->Step(2);
    auto* bg = BackgroundManager::Instance(d->Ctx());
    ASSERT_NO_FATAL_FAILURE(WinTheZone(*d));
    d->Advance(4);
    ASSERT_EQ(ZoneManager::Instance(d->Ctx())->currentLevel, 1);
    // Index and queue are copied out as values, because the objects they come from belong to the
    // first run.
    const int shown = bg->currentIndex;
    const std::string queue = bg->QueueText();
    // A first backdrop after the restart would prove nothing if 0 were also the one saved.
    ASSERT_NE(shown, 0);
    ASSERT_TRUE(SaveManager::Instance(d->Ctx())->Save());

    ASSERT_NO_FATAL_FAILURE(BootAt(t0, 6));
    d->Step(2);
    // The second boot has its own managers, so the pointer must be fetched again.
    bg = BackgroundManager::Instance(d->Ctx());
    EXPECT_EQ(bg->currentIndex, shown);
    EXPECT_EQ(bg->mainImage->Look(), &bg->allBackgrounds[static_cast<size_t>(shown)]);
    EXPECT_EQ(bg->QueueText(), queue);
    // A save that loads with complaints in the log fails the test too, even if the values come out
    // right.
    EXPECT_EQ(sink->Count(LogLevel::Warning), 0u);
    EXPECT_EQ(sink->Count(LogLevel::Error), 0u);
}

// Closed just after a zone was won: the game goes on in the next zone with the next background
// of the saved order, not the first background.
TEST_F(BackdropRestart, AZoneWonAsTheGameClosedMovesOnFromTheSavedBackground) {
    // The folder has to exist before the save file can be written into it.
    std::filesystem::create_directories(folder + "/Monster1");
    // Written before the boot, so the game starts from it: zone 4 with enough kills to be won,
    // backdrop 2 on show, then 5 and 1 to come.
    ASSERT_TRUE(SaveFile(folder + "/Monster1/gameData.txt")
                    .Write({{"zone", int32_t{4}},
                            {"zoneKills", int32_t{30}},
                            {"background", int32_t{2}},
                            {"backgroundQueue", std::string("5,1")}}));
    ASSERT_NO_FATAL_FAILURE(BootAt({2024, 5, 1, 12, 0, 0}, 5));
    d->Step(2);
    auto* bg = BackgroundManager::Instance(d->Ctx());
    // Loading finishes the move that was due: zone 4 becomes 5, and the backdrop is 5, the head of
    // the queue, leaving "1". It is set at once, with no slide running.
    EXPECT_EQ(ZoneManager::Instance(d->Ctx())->currentLevel, 5);
    EXPECT_EQ(bg->currentIndex, 5);
    EXPECT_EQ(bg->mainImage->Look(), &bg->allBackgrounds[5]);
    EXPECT_FALSE(bg->Changing());
    EXPECT_EQ(bg->QueueText(), "1");
}

}  // namespace
}  // namespace lk
