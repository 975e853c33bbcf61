/*
 * Tests hunter health, zone progress, fights between attack slots and hunters, and the calls that
 * content makes by name. The health and zone formulas run on bare objects, while the fights run on
 * a booted board. There a test usually lays out the board, puts a monster in attack slot 0, waits
 * until a hunter can be hit, and then strikes directly or steps the clock. The fights share the
 * scene's managers, so chances and multipliers are set before the blow that is measured, and
 * health or gold is read just before it.
 */
#include "engine/ui/Widgets.h"
#include "game/combat/AnimationWrapper.h"
#include "game/combat/CombatManager.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/HunterAvatar.h"
#include "game/combat/HunterSlot.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "tests/scene/BoardFixture.h"

namespace lk {
namespace {

// The comparison is exact although the values are doubles, so the formula has to land on whole
// numbers.
TEST(HunterHealth, BaseHealthByLevel) {
    const double want[] = {20, 20, 22, 27, 35, 45, 57, 72, 90, 110, 133, 159};
    for (int level = 0; level < 12; ++level)
        EXPECT_EQ(EnemyManager::BaseHealthAtLevel(level), want[level]) << level;
}

// The table gives the defining sum's numbers to the last bit over the whole range: the first
// levels, every level across a few checkpoints asked out of order, and levels far past any
// real run (where the sum runs out of range).
TEST(HunterHealth, TableEqualsTheSumAtEveryLevel) {
    HunterHealthTable table;
    EXPECT_EQ(table.At(-5), EnemyManager::BaseHealthAtLevel(-5));
    // Runs through three whole checkpoint intervals and seven levels into the next, so levels on,
    // just before and just after a checkpoint are all compared.
    for (int level = 0; level <= 3 * HunterHealthTable::kCheckpointEvery + 7; ++level)
        ASSERT_EQ(table.At(level), EnemyManager::BaseHealthAtLevel(level)) << level;
    HunterHealthTable jumping;  // far first, then back down and between checkpoints
    struct Case {
        int level;
    } cases[] = {{100000}, {3},      {0},    {511},     {512},     {513},
                 {99999},  {250000}, {1000}, {2000000}, {2500000}, {2400000}};
    for (auto c : cases) {
        const double want = EnemyManager::BaseHealthAtLevel(c.level);
        EXPECT_EQ(jumping.At(c.level), want) << c.level;
        // The second question must get the same answer as the first, so whatever the table keeps
        // from a lookup may not shift a later one.
        EXPECT_EQ(jumping.At(c.level), want) << c.level << " again";
    }
    EXPECT_TRUE(std::isinf(jumping.At(2500000)));  // past the largest number, as the sum is
}

TEST(Zones, RequirementAndMultipliers) {
    ZoneManager z;
    // The requirement is 10 plus 5 for each level, held at 50: level 7 gives 10 + 35 = 45, level 8
    // reaches 50, and level 40 stays there.
    struct Case {
        int level, required;
    } cases[] = {{0, 10}, {1, 15}, {3, 25}, {7, 45}, {8, 50}, {40, 50}};
    for (auto c : cases) {
        z.currentLevel = c.level;
        z.SetRequirement();
        EXPECT_EQ(z.required, c.required) << c.level;
    }
    z.currentLevel = 10;
    EXPECT_NEAR(z.HealthMult(), 1.3125 * std::pow(1.01, 10), 1e-12);
    EXPECT_NEAR(z.HealthMult(), 1.4498, 1e-4);
    EXPECT_DOUBLE_EQ(z.IncomeMult(), 1.625);
}

TEST(Zones, NamesFollowThePoolSizes) {
    Zone z{{"A", "B", "C", "D"}, {"n"}, {"s1", "s2"}};  // threshold 0.5
    Random r(3);
    int prefixFirst = 0;
    // The middle pool holds only "n", so any other first letter means that the name opened with a
    // word from another pool. The seed is fixed, and 0.04 is about five standard deviations for
    // 4000 even draws.
    for (int i = 0; i < 4000; ++i) prefixFirst += z.GetName(r)[0] != 'n';
    EXPECT_NEAR(prefixFirst / 4000.0, 0.5, 0.04);
}

class Fight : public BoardFixture {
  protected:
    EnemyManager* enemies() { return EnemyManager::Instance(d.Ctx()); }
    ZoneManager* zone() { return ZoneManager::Instance(d.Ctx()); }
    CombatManager* combat() { return CombatManager::Instance(d.Ctx()); }
    // The board creates the monster and hands back its entry, which attack slot 0 then takes over.
    // Tests find the monster again through that slot's AvatarIndex.
    void Attacker(int level) {
        int entry = 0;
        ASSERT_TRUE(gm->TryInstantiate(level, entry));
        gm->attackSlots[0]->Setup(entry, level, true, false);
    }
    // Steps up to 12 seconds at 60 steps a second and stops at the first hunter within reach.
    // Others may still be walking in, so tests pick their target with CanBeHit.
    void WaitForHunters() {
        for (int i = 0; i < 60 * 12 && !enemies()->AnyCanBeHit(); ++i) d.Step(1);
        ASSERT_TRUE(enemies()->AnyCanBeHit());
    }
};

TEST_F(Fight, HealthFloorFollowsTheBoard) {
    Board({});
    EXPECT_DOUBLE_EQ(EnemyManager::GetHealthAtLevel(d.Ctx(), 0), 20);
    // The sum is 1338, and 1338 / 2.5 = 535.2 is far above the base of 20, so the board's strength
    // decides the health.
    Board({8, 6, 4});  // damage values 1022 + 254 + 62
    EXPECT_DOUBLE_EQ(EnemyManager::GetHealthAtLevel(d.Ctx(), 0), 1338 / 2.5);
}

TEST_F(Fight, ShieldWarriorAtLevelZero) {
    Board({});
    HunterSlot* slot = enemies()->slots[0];
    // Setup picks the profile itself, so it is repeated until the one with 1.5 times the health
    // turns up. The base of 20 then gives 20 x 1.5 = 30.
    for (int tries = 0; tries < 200; ++tries) {
        slot->Setup(0, EnemyManager::GetHealthAtLevel(d.Ctx(), 0));
        if (slot->currentProfile.healthMult == 1.5f) break;
    }
    ASSERT_FLOAT_EQ(slot->currentProfile.healthMult, 1.5f);
    EXPECT_DOUBLE_EQ(slot->maxHealth, 30);
    EXPECT_NEAR(slot->damagePerHit, 2.4, 1e-6);
    EXPECT_DOUBLE_EQ(slot->bounty, 120);
}

TEST_F(Fight, InitFillsOnlyWhatTheZoneStillNeeds) {
    // Five positions, three hunters still required.
    Node* hunters = d.FindByName("Hunters");
    for (int i = 0; i < 2; ++i) {
        Node* pos = hunters->AddChild("Extra" + std::to_string(i));
        auto* slot = pos->AddComponent<HunterSlot>();
        slot->hunterAvatar = HunterAvatar::Create(d.Ctx(), pos);
        enemies()->slots.push_back(slot);
    }
    enemies()->highestDefeated = 1;
    zone()->killedThisLevel = zone()->required - 3;
    enemies()->Init();
    std::vector<int> levels;
    int hidden = 0;
    for (auto* s : enemies()->slots) {
        // A position that Init leaves empty is switched off, so only active ones have a level
        // worth reading. Sorting afterwards makes the check independent of which position got
        // which hunter.
        if (s->GetNode().ActiveSelf())
            levels.push_back(s->currentIndex);
        else
            ++hidden;
    }
    std::sort(levels.begin(), levels.end());
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 1}));  // highestDefeated, -1, -2 but never below 0
    EXPECT_EQ(hidden, 2);
}

TEST_F(Fight, ALevelZeroMonsterHitsForTwoEveryThreeSeconds) {
    Board({});
    combat()->criticalHit = 0;
    combat()->SetResistance(100);  // the hunters can't wear the monster down meanwhile
    Attacker(0);
    AttackSlot* slot = gm->attackSlots[0];
    // While every hunter still walks in, nobody is hit and nobody counts down.
    float cd = slot->attackCooldown;
    d.Step(30);
    EXPECT_FALSE(enemies()->AnyCanBeHit());
    EXPECT_FLOAT_EQ(slot->attackCooldown, cd);
    WaitForHunters();
    std::vector<double> before;
    for (auto* s : enemies()->slots) before.push_back(s->currentHealth);
    slot->HitAction();
    double dealt = 0;
    // The loss is summed over all slots because the attacker chooses its own target.
    for (size_t i = 0; i < before.size(); ++i) dealt += before[i] - enemies()->slots[i]->currentHealth;
    EXPECT_DOUBLE_EQ(dealt, 2);
    // The cooldown fires at zero and starts again three seconds on, the overshoot kept.
    slot->attackCooldown = 0.01f;
    // One step takes 1/60 from 0.01, leaving about -0.0067. Adding the three seconds to that
    // remainder gives about 2.9933 instead of a flat 3.
    d.Step(1);
    // The countdown stands still when no hunter can be hit, so the new value is checked only while
    // one can.
    if (enemies()->AnyCanBeHit()) {
        EXPECT_NEAR(slot->attackCooldown, 3 + 0.01f - 1.0f / 60, 1e-4);
    }
}

TEST_F(Fight, CriticalsAndLifeSteal) {
    Board({});
    Attacker(2);  // damage 14
    WaitForHunters();
    combat()->criticalHit = 1;  // always critical: factor 3
    combat()->SetReapMult(50);
    MonsterObject* m = gm->GetMonster(gm->attackSlots[0]->AvatarIndex());
    double hp = m->currentHealth;
    std::vector<double> before;
    for (auto* s : enemies()->slots) before.push_back(s->currentHealth);
    gm->attackSlots[0]->HitAction();
    // The heal is half of 14 x 3 = 42, so 21. The further factor of 1.5 in the hunter's loss below
    // does not enter it.
    EXPECT_DOUBLE_EQ(m->currentHealth, hp + 14 * 3 * 0.5);
    int hitOnes = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        // A killing blow may leave health below zero. Clamping it makes the loss equal the health
        // the hunter had, matching the min with 14 x 3 x 1.5 = 63.
        double after = std::max(0.0, enemies()->slots[i]->currentHealth);
        if (after == before[i]) continue;
        ++hitOnes;
        EXPECT_NEAR(before[i] - after, std::min(before[i], 14 * 3 * 1.5), 1e-9);
    }
    EXPECT_EQ(hitOnes, 1);
}

TEST_F(Fight, ResistanceSoftensHunterHits) {
    Board({});
    Attacker(3);
    combat()->SetResistance(25);
    MonsterObject* m = gm->GetMonster(gm->attackSlots[0]->AvatarIndex());
    double hp = m->currentHealth;
    // A resistance of 25 takes a quarter off, so 8 becomes 6. No step runs between the two
    // readings, so nothing else can change the health.
    gm->Damage(8);
    EXPECT_DOUBLE_EQ(m->currentHealth, hp - 6);
}

TEST_F(Fight, AKilledHunterPaysItsBountyWhenTheCoinsLand) {
    Board({});
    Attacker(0);
    WaitForHunters();
    auto* cc = CurrencyController::Instance(d.Ctx());
    gm->SetGlobalMult(2);
    HunterSlot* target = nullptr;
    for (auto* s : enemies()->slots)
        if (s->CanBeHit()) target = s;
    ASSERT_NE(target, nullptr);
    double gold = cc->GetCurrency(CurrencyType::Gold);
    // Worked out before the blow, so the sum belongs to this hunter whatever its slot holds later.
    // The global multiplier of 2 makes a payout that ignores it show up.
    double expected = target->bounty * gm->IncomeMult();
    target->Damage(1e9, false);
    d.Advance(4);
    EXPECT_NEAR(cc->GetCurrency(CurrencyType::Gold) - gold, expected, 1e-6 * expected);
    EXPECT_EQ(enemies()->highestDefeated, 1);
    EXPECT_EQ(StatTracker::Instance(d.Ctx())->GetStat("killHunters"), 1);
    EXPECT_EQ(zone()->killedThisLevel, 1);
}

TEST_F(Fight, TheZonesLastKillMovesOnToFreshHunters) {
    Board({});
    WaitForHunters();
    // One kill short of the requirement, so the next death is the one that ends the zone. Both
    // flags below must be set by the blow itself, before any step runs.
    zone()->killedThisLevel = zone()->required - 1;
    HunterSlot* last = nullptr;
    for (auto* s : enemies()->slots)
        if (s->CanBeHit()) last = s;
    ASSERT_NE(last, nullptr);
    last->Damage(1e9, false);
    EXPECT_TRUE(last->isLastInZone);
    EXPECT_TRUE(zone()->Transitioning());
    d.Advance(6);  // death, fade-out, report, announcement
    EXPECT_EQ(zone()->currentLevel, 1);
    EXPECT_EQ(zone()->killedThisLevel, 0);
    EXPECT_EQ(zone()->required, 15);
    int walking = 0;
    for (auto* s : enemies()->slots) walking += s->GetNode().ActiveSelf() && s->IsAlive();
    EXPECT_GT(walking, 0);
}

TEST_F(Fight, AZoneClosedMidTransitionResumesInTheNext) {
    // Zone 4 needs 10 + 4 x 5 = 30 kills, so this save holds a finished zone. Loading moves on to
    // zone 5 with no kills and a requirement of 35.
    SaveDictionary saved{{"zone", int32_t{4}}, {"zoneKills", int32_t{30}}};
    zone()->Load(SaveDataWrapper(&saved));
    EXPECT_EQ(zone()->currentLevel, 5);
    EXPECT_EQ(zone()->killedThisLevel, 0);
    EXPECT_EQ(zone()->required, 35);
}

TEST_F(Fight, NothingFightsOutsideTheMainBoard) {
    Board({});
    Attacker(0);
    WaitForHunters();
    // Hunters are already within reach, so only the changed state can hold the cooldown still for
    // the two seconds.
    gm->SetCurrentState(GameState::Infection);
    float cd = gm->attackSlots[0]->attackCooldown;
    d.Advance(2);
    EXPECT_FLOAT_EQ(gm->attackSlots[0]->attackCooldown, cd);
    gm->SetCurrentState(GameState::MainGame);
}

}  // namespace
}  // namespace lk

#include "game/Bindings.h"
#include "game/board/AutoMerger.h"
#include "game/board/BoardHooks.h"
#include "game/economy/BonusManager.h"
#include "game/economy/BoostManager.h"

namespace lk {
namespace {

using Binding = BoardFixture;

TEST_F(Binding, ContentReachesTheReceiversByName) {
    const Bindings& b = Bindings::Game();
    // Receivers read the number in their own way: 25 is stored as a resistance of 0.25, 2 as a
    // spawn factor of 2, and 50 as a damage factor of 1 + 50/100 = 1.5.
    EXPECT_TRUE(b.Invoke(d.Ctx(), "CombatManager.SetResistance", 25));
    EXPECT_FLOAT_EQ(CombatManager::Instance(d.Ctx())->resistance, 0.25f);
    EXPECT_TRUE(b.Invoke(d.Ctx(), "GameManager.SetSpawnMult", 2));
    EXPECT_FLOAT_EQ(gm->spawnMult, 2);
    EXPECT_TRUE(b.Invoke(d.Ctx(), "EnemyManager.SetDamageMult", 50));
    EXPECT_FLOAT_EQ(EnemyManager::Instance(d.Ctx())->damageMult, 1.5f);
    // Rewards elsewhere (gifts, spirits) hand out bonus time and free boosts by name.
    EXPECT_TRUE(b.Invoke(d.Ctx(), "BonusManager.AddMinutesToAutoMerge", 3));
    EXPECT_NEAR(BonusManager::Instance(d.Ctx())->autoMerger->GetMinutesRemaining(), 3, 0.02);
    EXPECT_TRUE(b.Invoke(d.Ctx(), "BoostManager.AddFreeSuperBoosts", 2));
    EXPECT_EQ(BoostManager::Instance(d.Ctx())->freeSupers, 2);
    // A maximum time of zero switches knockouts off altogether, which the board sees through its
    // hook.
    EXPECT_TRUE(b.Invoke(d.Ctx(), "MonsterKnockoutManager.SetMaxKnockoutTime", 0));
    EXPECT_FALSE(BoardHooks::KnockoutsEnabled(d.Ctx()));
    // The manager's name exists but the member does not; Invoke answers false, so a misspelt name
    // in content can be noticed.
    EXPECT_FALSE(b.Invoke(d.Ctx(), "GameManager.NoSuchThing", 1));
    for (const auto& name : b.Names()) EXPECT_NE(name.find('.'), std::string::npos) << name;
}

}  // namespace
}  // namespace lk
