/*
 * Follows thrown spells from the hand to an attack slot, in a small scene stepped frame by frame.
 * AttackEffectManager lends AttackEffects from a pool for each kind and plays the launch and hit
 * bursts. An effect flies along a Bezier curve, damages its monster in the GameManager if that one
 * is still there to hit, then fades and becomes free again. Tests throw through the manager's
 * Attack, or take an effect with GetEffect and start it themselves; the UIManager's stack decides
 * whether an aimed spell is heard.
 */
#include "engine/anim/Particles.h"
#include "tests/scene/Shots.h"
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardScene.h"
#include "game/board/CatalogueData.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/AttackEffect.h"
#include "game/combat/AttackEffectManager.h"
#include "presentation/UIManager.h"
#include "tests/game/ShippedLooks.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lk {
namespace {

// A strip of the fight on its own: three attack slots, a few board tiles, the board controller
// and the spell manager, with sounds recorded. No hunters: the tests throw the spells.
class AttackEffects : public ::testing::Test {
  protected:
    void SetUp() override {
        GameContext& c = d.Ctx();
        UseShippedLooks(c);
        c.log.AddSink(sink);
        c.playSound = [this](const std::string& k, float v) { sounds.emplace_back(k, v); };
        CatalogueData catalogue;
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no test runs with the board
        // pointers still null.
        ASSERT_TRUE(
            LoadCatalogueFile(std::string(LAIRKEEP_CONTENT_DIR) + "/catalogue.json", catalogue, error))
            << error;
        Scene& s = c.GetScene();
        Node* managers = s.CreateNode("Managers");
        ui = managers->AddChild("UIManager")->AddComponent<UIManager>();
        Node* canvas = s.CreateNode("Canvas");
        Node* bg = canvas->AddChild("Backdrop");
        bg->position = {540, 960};
        bg->size = {1080, 1920};
        auto* img = bg->AddComponent<Image>();
        img->shape = Shape::Rect;
        img->color = Color::RGB(0x1f3a2a);
        img->gradientBottom = Color::RGB(0x6a5a8a);
        img->raycastTarget = false;
        Node* battle = canvas->AddChild("Battle");
        battle->position = {540, 580};
        battle->size = {1080, 840};
        Node* row = canvas->AddChild("AttackSlots");
        // The slots are centred at x = 230, 540 and 850; at 250 wide they leave gaps of 60.
        for (int i = 0; i < 3; ++i) Tile(row, "AttackSlot" + std::to_string(i), {230.0f + 310 * i, 850}, 250);
        Node* board = canvas->AddChild("Board");
        for (int i = 0; i < 4; ++i)
            Tile(board, "MergeSlot" + std::to_string(i), {168.0f + 248 * i, 1150}, 220);
        Node* effects = canvas->AddChild("Effects");
        gm = BuildBoard(c, {canvas, managers, board, row, nullptr, battle}, catalogue);
        manager = BuildAttackEffects(c, effects);
        // Keeps the board from adding monsters of its own. The slots are then emptied, so the only
        // fighters are those a test puts in.
        gm->SetSpawnPaused(true);
        for (auto* slot : gm->AllSlots()) slot->SetupEmpty(true);
        d.Step(1);
        // Cleared last, so that counts start after anything heard while the scene was built.
        sounds.clear();
    }
    static void Tile(Node* parent, const std::string& name, Vec2 pos, float size) {
        Node* t = parent->AddChild(name);
        t->position = pos;
        t->size = {size, size};
        auto* img = t->AddComponent<Image>();
        img->color = Color::RGB(0x4a3b6b);
        img->cornerRadius = size * 0.16f;
    }
    // A monster of the level in attack slot i; returns its board entry.
    int Fighter(int slot, int level) {
        // The expectation records a failure but doesn't stop the helper, so the index is returned
        // either way. It is an index into activeMonsters, as Health expects.
        EXPECT_TRUE(gm->AddMonsterToSlot(gm->attackSlots[slot], level));
        return gm->attackSlots[slot]->AvatarIndex();
    }
    double Health(int entry) { return gm->GetMonster(entry)->currentHealth; }
    // Steps until the effect is done with its flight; false if it never lands.
    bool Land(AttackEffect* e, int maxFrames = 240) {
        // 240 frames are 4 seconds. The loop ends with the flight, when the effect may still be
        // fading, so Busy can be true after Land.
        for (int i = 0; i < maxFrames && e->Flying(); ++i) d.Step(1);
        return !e->Flying();
    }
    int Count(const std::string& key) const {
        int n = 0;
        for (auto& s : sounds) n += s.first == key;
        return n;
    }
    std::string Shot(const std::string& name) { return SceneShot(d.Ctx(), name); }

    // Declared before the driver and so destroyed after it: the playSound callback in the driver's
    // context writes to this list.
    std::vector<std::pair<std::string, float>> sounds;
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    TestDriver d{5};
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    AttackEffectManager* manager = nullptr;
    // Straight above the third slot, 310 higher; y grows downwards.
    const Vec2 hand{850, 540};
};

TEST_F(AttackEffects, TheCatalogueHasThreeSpellsEachWithBurstsAndSounds) {
    EXPECT_EQ(manager->possibleValues, (std::vector<std::string>{"fire", "frost", "arcane"}));
    std::set<std::string> drawn;
    // If the three are equally likely, the chance that 60 draws miss one of them is below one in
    // ten billion.
    for (int i = 0; i < 60; ++i) drawn.insert(manager->GetRandomEffect());
    EXPECT_EQ(drawn.size(), 3u);
    std::set<std::string> hitSounds;
    for (auto& id : manager->possibleValues) {
        AttackEffect* e = manager->GetEffect(id);
        ASSERT_NE(e, nullptr) << id;
        // Launch and hit bursts share one dictionary, so both ids of a spell must be keys in it.
        EXPECT_TRUE(manager->hitDictionary.count(e->hitEffectID)) << id;
        EXPECT_TRUE(manager->hitDictionary.count(e->launchEffectID)) << id;
        hitSounds.insert(e->hitSFX);
        EXPECT_FALSE(e->fireSFX.empty());
        // This effect was taken but never thrown, so no flight will end and switch it off.
        e->GetNode().SetActive(false);
    }
    // Three different names from three spells also show that no two share a hit sound.
    EXPECT_EQ(hitSounds, (std::set<std::string>{"Fire", "Frost", "Arcane"}));
}

TEST_F(AttackEffects, ASpellFliesToItsMonsterAndDamagesItOnArrivalOnly) {
    int entry = Fighter(1, 2);
    double before = Health(entry);
    AttackEffect* e = manager->Attack("fire", hand, 25);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Count("Whoosh"), 1);
    EXPECT_FLOAT_EQ(sounds.back().second, 0.25f);
    d.Step(10);
    EXPECT_TRUE(e->Flying());
    EXPECT_EQ(Health(entry), before);  // nothing until it lands
    ASSERT_TRUE(Land(e));
    EXPECT_DOUBLE_EQ(Health(entry), before - 25);
    EXPECT_EQ(Count("Fire"), 1);
    // Spells aim above the slot's anchor; raising a point means subtracting from y.
    Vec2 aim = gm->attackSlots[1]->AnchorWorldPos() + Vec2{0, -e->targetRaise};
    // The effect may stop up to one frame's travel short of the aim, speed / 60, with 1 added for
    // rounding.
    EXPECT_LT(Vec2::Distance(e->GetNode().WorldPosition(), aim), e->speed / 60 + 1);
    d.Advance(1);
    EXPECT_DOUBLE_EQ(Health(entry), before - 25);  // once
}

TEST_F(AttackEffects, TheSpellArcsOverAndFacesAwayFromItsHeading) {
    Fighter(0, 1);
    AttackEffect* e = manager->Attack("frost", hand, 1);
    ASSERT_NE(e, nullptr);
    Vec2 aim = gm->attackSlots[0]->AnchorWorldPos() + Vec2{0, -e->targetRaise};
    // The highest point is the smallest y, so the search starts from a huge value.
    float top = 1e9f;
    Vec2 last = e->GetNode().WorldPosition();
    while (e->Flying()) {
        d.Step(1);
        // The landing frame is left out, so only steps made in full flight are measured.
        if (!e->Flying()) break;
        Vec2 now = e->GetNode().WorldPosition();
        Vec2 step = now - last;
        float heading = std::atan2(step.y, step.x) * 180 / 3.14159265f;
        // The picture points backwards along the path, hence the 180. remainder brings the
        // difference into -180 to 180, so angles on either side of a full turn, such as 359.8 and
        // 0, count as close.
        float diff = std::remainder(e->GetNode().rotation - (180 + heading), 360.0f);
        EXPECT_NEAR(diff, 0, 0.5f);
        top = std::min(top, now.y);
        last = now;
    }
    // The arc's handle stands over the middle of the flight, raised by the arc times its length.
    Vec2 handle = Vec2::Lerp(hand, aim, 0.5f) + Vec2{0, -Vec2::Distance(hand, aim) * e->arc};
    // Samples the expected curve at 201 points for its highest one. The flight is seen only once a
    // frame and can pass the peak between two frames, so the two may differ by 3.
    float want = 1e9f;
    for (int i = 0; i <= 200; ++i)
        want = std::min(want, BezierCurve::GetBezier(i / 200.0f, hand, handle, aim).y);
    // The peak lies above both ends; a straight flight would fail here.
    EXPECT_LT(want, std::min(hand.y, aim.y));
    EXPECT_NEAR(top, want, 3);
}

TEST_F(AttackEffects, NoHittableMonsterOrUnknownSpellThrowsNothing) {
    EXPECT_EQ(manager->Attack("fire", hand, 5), nullptr);  // empty slots
    int entry = Fighter(2, 0);
    EXPECT_EQ(manager->Attack("thunder", hand, 5), nullptr);
    gm->GetMonster(entry)->Damage(d.Ctx(), 1e9);  // knocked out: not hittable
    EXPECT_EQ(manager->Attack("fire", hand, 5), nullptr);
    EXPECT_TRUE(sounds.empty() || Count("Whoosh") == 0);
    // PooledEffects counts every effect made for the kind, in use or not, so refused throws have
    // created none.
    for (auto& id : manager->possibleValues) EXPECT_EQ(manager->PooledEffects(id), manager->effectsPerKind);
}

TEST_F(AttackEffects, AMonsterGoneBeforeArrivalTakesNothingButTheHitStillSounds) {
    // One thing that can happen to the target in mid-flight. The lambdas capture nothing and get
    // the board, context and monster index as arguments.
    struct Case {
        const char* what;
        std::function<void(GameManager* gm, GameContext& ctx, int entry)> meanwhile;
    };
    const std::vector<Case> cases = {
        {"moved to the board",
         [](GameManager* gm, GameContext&, int) {
             // The indices are read from the old slot, so it is emptied only after the new one is
             // set up.
             auto* from = gm->attackSlots[0];
             auto* to = gm->mergeSlots[0];
             to->Setup(from->AvatarIndex(), from->ItemIndex(), false, false);
             from->SetupEmpty(false);
         }},
        {"knocked out",
         [](GameManager* gm, GameContext& ctx, int entry) { gm->GetMonster(entry)->Damage(ctx, 1e9); }},
        {"replaced by another",
         [](GameManager* gm, GameContext&, int) {
             // The slot is occupied again when the spell arrives, so finding some monster there is
             // not enough: the newcomer must not take the damage meant for the old one.
             gm->attackSlots[0]->SetupEmpty(true);
             gm->AddMonsterToSlot(gm->attackSlots[0], 3);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto* s : gm->AllSlots()) s->SetupEmpty(true);
        int entry = Fighter(0, 2);
        AttackEffect* e = manager->Attack("arcane", hand, 30);
        ASSERT_NE(e, nullptr);
        d.Step(5);
        c.meanwhile(gm, d.Ctx(), entry);
        // Taken after the change, so the knockout's own damage isn't counted against the spell.
        // All entries are kept, which also shows a hit on the wrong monster.
        std::vector<double> health;
        for (int i = 0; i < static_cast<int>(gm->activeMonsters.size()); ++i) health.push_back(Health(i));
        // Drops the throw's sound and any made by the change, leaving only what the landing plays.
        sounds.clear();
        ASSERT_TRUE(Land(e));
        for (int i = 0; i < static_cast<int>(gm->activeMonsters.size()); ++i)
            EXPECT_EQ(Health(i), health[i]) << i;
        EXPECT_EQ(Count("Arcane"), 1);
        // Gives the effect time to fade before the next case empties the slots.
        d.Advance(0.5f);
    }
}

TEST_F(AttackEffects, AnOpenScreenSilencesThrowAndHit) {
    int entry = Fighter(1, 2);
    // Any entry on the stack stands for an open screen; its callback does nothing here.
    ui->AddToStack(std::make_unique<UIGenericWrapper>([] {}, 77));
    ASSERT_FALSE(ui->IsScreenClear());
    double before = Health(entry);
    AttackEffect* e = manager->Attack("fire", hand, 10);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(Land(e));
    EXPECT_EQ(Count("Whoosh"), 0);
    EXPECT_EQ(Count("Fire"), 0);
    EXPECT_DOUBLE_EQ(Health(entry), before - 10);  // the fight goes on under the card
}

TEST_F(AttackEffects, ArrivalPlaysTheHitBurstWhereTheSpellLanded) {
    Fighter(1, 2);
    AttackEffect* e = manager->Attack("frost", hand, 1);
    ASSERT_NE(e, nullptr);
    // The launch puff at the hand.
    Node* puff = manager->hitDictionary.at("frostPuff")[0];
    EXPECT_EQ(puff->WorldPosition(), hand);
    EXPECT_TRUE(puff->GetComponentInChildren<ParticleBurst>()->IsPlaying());
    ASSERT_TRUE(Land(e));
    // The burst belongs where the spell actually stopped, which can be a little short of the aim.
    Vec2 at = e->GetNode().WorldPosition();
    Node* burst = manager->hitDictionary.at("frostHit")[0];
    EXPECT_EQ(burst->WorldPosition(), at);
    std::vector<ParticleBurst*> parts;
    // One burst may be made of several emitters, and all of them have to be running.
    burst->GetComponentsInChildren<ParticleBurst>(parts);
    ASSERT_FALSE(parts.empty());
    for (auto* p : parts) EXPECT_TRUE(p->IsPlaying());
    manager->Hit("nothing", at);  // unknown ids do nothing
}

TEST_F(AttackEffects, FinishedSpellsGoBackToThePoolAfterTheirFade) {
    Fighter(0, 4);
    AttackEffect* first = manager->Attack("fire", hand, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Land(first));
    // An effect is done in two stages: Flying ends on arrival, Busy only when the fade is over.
    // Until then the pool can't lend it again.
    EXPECT_TRUE(first->Busy());  // fading out
    d.Advance(first->fadeTime + 0.05f);
    EXPECT_FALSE(first->Busy());
    EXPECT_FALSE(first->GetNode().ActiveSelf());
    // An old trail left in place would show up in the next throw of the same object.
    EXPECT_EQ(first->TrailPoints(), 0u);
    AttackEffect* again = manager->Attack("fire", hand, 1);
    EXPECT_EQ(again, first);
    ASSERT_TRUE(Land(again));
    // Lets this spell fade out too. If it were still busy, the throws below would need one effect
    // more than they expect.
    d.Advance(0.3f);
    // More at once than the pool holds: it makes more, then keeps them.
    std::set<AttackEffect*> thrown;
    // No frame passes between the throws, so all are busy at once and each needs its own object;
    // the set would be smaller if one had been handed out twice.
    for (int i = 0; i < manager->effectsPerKind + 2; ++i) thrown.insert(manager->Attack("fire", hand, 1));
    EXPECT_EQ(thrown.size(), static_cast<size_t>(manager->effectsPerKind + 2));
    EXPECT_EQ(manager->PooledEffects("fire"), manager->effectsPerKind + 2);
    // Long enough for all to land and fade. The second round then finds enough free ones and the
    // pool doesn't grow.
    d.Advance(2);
    for (int i = 0; i < manager->effectsPerKind + 2; ++i) manager->Attack("fire", hand, 1);
    EXPECT_EQ(manager->PooledEffects("fire"), manager->effectsPerKind + 2);
}

TEST_F(AttackEffects, ACustomFlightRunsItsCallbackOnceAndSoundsUnderAScreen) {
    ui->AddToStack(std::make_unique<UIGenericWrapper>([] {}, 77));
    AttackEffect* e = manager->GetEffect("arcane");
    ASSERT_NE(e, nullptr);
    int hits = 0;
    Vec2 to{540, 1300};
    // The third point lies well to the side of the straight line between the ends, so a turning
    // spell would show a change of rotation.
    e->CustomAttack({540, 400}, to, {200, 700}, [&] { ++hits; });
    // Read after the start, so that only turning during the flight would count.
    float rotation = e->GetNode().rotation;
    d.Step(5);
    EXPECT_EQ(e->GetNode().rotation, rotation);  // no turning on a custom flight
    ASSERT_TRUE(Land(e));
    EXPECT_EQ(hits, 1);
    // An aimed spell is silent under an open screen, but a custom flight is heard.
    EXPECT_EQ(Count("Arcane"), 1);
    EXPECT_LT(Vec2::Distance(e->GetNode().WorldPosition(), to), e->speed / 60 + 1);
    d.Advance(1);
    EXPECT_EQ(hits, 1);
}

TEST_F(AttackEffects, ASpellMadeWithoutTheManagerDestroysItself) {
    Node* n = d.Ctx().GetScene().CreateNode("Loose");
    auto* e = n->AddComponent<AttackEffect>();
    // The straight way of 300 takes 0.15 s at this speed, so one second leaves ample time for the
    // curve, the callback and the clean-up.
    e->speed = 2000;
    int hits = 0;
    e->CustomAttack({0, 0}, {300, 0}, {150, -100}, [&] { ++hits; });
    d.Advance(1);
    EXPECT_EQ(hits, 1);
    // The node is looked up by name because n and e no longer point to anything once the spell has
    // destroyed itself.
    EXPECT_EQ(d.Ctx().GetScene().Root().FindChild("Loose"), nullptr);
}

TEST_F(AttackEffects, ARepeatedSpellIdKeepsTheFirstAndSaysSo) {
    Node* n = d.Ctx().GetScene().CreateNode("Second");
    // The node stays off while the list is filled and is switched on with the repeated entry in
    // place: four entries go in, three ids come out.
    n->SetActive(false);
    auto* m = n->AddComponent<AttackEffectManager>();
    AddAttackEffects(*m, ShippedLooks().effects);
    m->attackEffects.push_back(m->attackEffects.front());
    n->SetActive(true);
    EXPECT_EQ(m->possibleValues.size(), 3u);
    EXPECT_TRUE(sink->Contains("listed twice"));
}

TEST_F(AttackEffects, SpellsInFlightAreDrawnWithTheirTrails) {
    Fighter(0, 3);
    Fighter(1, 5);
    Fighter(2, 7);
    std::vector<std::pair<AttackEffect*, Color>> spells;
    const char* ids[] = {"fire", "frost", "arcane"};
    Vec2 hands[] = {{200, 420}, {560, 380}, {900, 440}};
    for (int i = 0; i < 3; ++i) {
        AttackEffect* e = manager->GetEffect(ids[i]);
        ASSERT_NE(e, nullptr);
        // Started directly and not through the manager, so the test picks the slot. Each hand aims
        // one slot further, 0 to 1, 1 to 2 and 2 to 0, which makes the paths cross.
        e->Attack(hands[i], gm->attackSlots[(i + 1) % 3], 1);
        spells.emplace_back(e, e->look.glows.back().color);
    }
    // 14 frames are long enough to grow a trail and short enough that all three are still in the
    // air.
    d.Step(14);
    for (auto& [e, col] : spells) {
        ASSERT_TRUE(e->Flying());
        EXPECT_GT(e->TrailPoints(), 5u);
        EXPECT_GT(e->Motes(), 3u);
    }
    std::string path = Shot("spells_in_flight");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    // In this format the bytes of a pixel are red, green, blue and alpha in that order on every
    // platform.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    for (auto& [e, col] : spells) {
        // The spell's core is near white and its colour shows around it, over the dark backdrop.
        Vec2 p = e->GetNode().WorldPosition();
        // The picture is half the size of the scene, so positions are halved.
        int x = static_cast<int>(p.x / 2), y = static_cast<int>(p.y / 2);
        // pitch is the length of a row in bytes and may include padding, so it is used instead of
        // width times 4.
        uint8_t* px = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        // White would add up to 765. The backdrop's brightest colour, 0x6a5a8a, gives only 106 +
        // 90 + 138 = 334, so 600 can't come from it.
        EXPECT_GT(px[0] + px[1] + px[2], 600) << e->GetNode().name;
    }
    // The converted copy is a surface of its own, so both are freed.
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    d.Step(8);
    // This picture is only saved for looking at; nothing checks it.
    Shot("spells_hitting");
}

}  // namespace
}  // namespace lk
