/*
 * Deals hunters out to the slots, works out their health by level and sends each attack to one of
 * them. Init gives levels to randomly ordered slots, as many as the zone has left. KillEnemy
 * raises highestDefeated, the one value saved here, from which the next Init takes its levels.
 * Base health comes from HunterHealthTable, which carries on from kept sums where it can.
 */
#include "game/combat/EnemyManager.h"

#include "engine/anim/Particles.h"
#include "engine/scene/GameContext.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameManager.h"
#include "game/combat/HunterAvatar.h"
#include "game/combat/HunterLook.h"
#include "game/combat/HunterSlot.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/StatTracker.h"
#include "persistence/SaveRange.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace lk {

EnemyManager* EnemyManager::Instance(GameContext& ctx) {
    return ctx.Instance<EnemyManager>();
}

void EnemyManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(EnemyManager)), this);
    // Profiles already in the map are kept; only the missing styles are filled in.
    for (WeaponStyle s : {WeaponStyle::WarriorShield, WeaponStyle::WarriorNoShield, WeaponStyle::Archer,
                          WeaponStyle::DuelWield, WeaponStyle::Mage})
        if (!animationProfiles.count(s)) animationProfiles[s] = HunterAnimationProfile(s);
    BoardHooks::Of(Ctx()).enemyInit = [this] { Init(); };
}

void EnemyManager::OnDestroy() {
    BoardHooks::Of(Ctx()).enemyInit = nullptr;
}

// The step for k = 0 adds nothing, so levels 0 and 1 both have 20 health. The step for k = 1 adds
// about 2.50, and level 2 is floored to 22.
double EnemyManager::HealthStep(double sum, int k) {
    return sum + (20 + 0.03 * k) * 0.125 * k * std::pow(1.0003, k);
}

double EnemyManager::BaseHealthAtLevel(int level) {
    double a = 20;
    for (int k = 0; k < level; ++k) a = HealthStep(a, k);
    return std::floor(a);
}

// Goes on from the highest level asked so far, or from a checkpoint for a lower one: after level
// 600, asking for 300 starts from the sum at 256 and adds steps 256 to 299. Only the returned
// value is floored; the kept sums retain their fractions, or later levels would drift.
double HunterHealthTable::At(int level) {
    if (level <= 0) return 20;
    int from = lastLevel_;
    double a = lastSum_;
    if (level < lastLevel_) {
        from = level / kCheckpointEvery * kCheckpointEvery;
        a = checkpoints_[static_cast<size_t>(from / kCheckpointEvery)];
    }
    for (int k = from; k < level; ++k) {
        a = EnemyManager::HealthStep(a, k);
        // Index 0 holds the sum for level 0, so the sum after k = 255 goes to index 1. Comparing
        // with the list's size keeps the checkpoints in order and without repeats.
        if ((k + 1) % kCheckpointEvery == 0 &&
            static_cast<size_t>((k + 1) / kCheckpointEvery) == checkpoints_.size())
            checkpoints_.push_back(a);
    }
    if (level >= lastLevel_) {
        lastLevel_ = level;
        lastSum_ = a;
    }
    return std::floor(a);
}

// The board's damage potential sets a lower limit on health: base 100, zone factor 1.5 and
// potential 500 give max(200, 150) = 200. A missing zone counts as factor 1, a missing board as
// potential 0.
double EnemyManager::GetHealthAtLevel(GameContext& ctx, int level) {
    double base = ctx.Statics<HunterHealthTable>().At(level);
    auto* zone = ZoneManager::Instance(ctx);
    double zoneMult = zone ? zone->HealthMult() : 1.0;
    auto* gm = GameManager::Instance(ctx);
    double potential = gm ? gm->GetTotalDamagePotential() : 0;
    return std::max(potential / 2.5, base * zoneMult);
}

void EnemyManager::Init() {
    std::vector<int> remaining;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) remaining.push_back(i);
    std::vector<int> order;
    while (!remaining.empty()) {
        // The pick indexes remaining, so the upper bound of Range has to be exclusive. Removing
        // each pick puts every slot in the order exactly once.
        int pick = Ctx().random.Range(0, static_cast<int>(remaining.size()));
        order.push_back(remaining[pick]);
        remaining.erase(remaining.begin() + pick);
    }
    auto* zone = ZoneManager::Instance(Ctx());
    int count =
        std::min(static_cast<int>(slots.size()), zone ? zone->Remaining() : static_cast<int>(slots.size()));
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        HunterSlot* s = slots[order[i]];
        if (i < count) {
            // Hunters take the highest defeated level and those just under it: 10 with three
            // hunters gives 10, 9 and 8. Early in a run the rest stay at 0.
            int level = std::max(0, highestDefeated - i);
            s->Setup(level, GetHealthAtLevel(Ctx(), level));
        } else {
            s->SetupInactive();
        }
    }
}

void EnemyManager::Attack(double damage, bool critical) {
    std::vector<HunterSlot*> targets;
    for (auto* s : slots)
        if (s->CanBeHit()) targets.push_back(s);
    // Active slots that cannot be hit right now are the second choice, so the attack is dropped
    // only when no slot is active.
    if (targets.empty())
        for (auto* s : slots)
            if (s->IsActive()) targets.push_back(s);
    if (targets.empty()) return;
    HunterSlot* t = targets[Ctx().random.Range(0, static_cast<int>(targets.size()))];
    if (hitParticles) {
        hitParticles->GetNode().SetWorldPosition(t->GetNode().WorldPosition() + Vec2{-30, -90});
        hitParticles->Play();
    }
    t->Damage(damageMult * damage, critical);
}

bool EnemyManager::AnyCanBeHit() const {
    for (auto* s : slots)
        if (s->CanBeHit()) return true;
    return false;
}

int EnemyManager::CountAlive() const {
    int n = 0;
    for (auto* s : slots) n += s->GetNode().ActiveSelf() && s->IsAlive();
    return n;
}

// highestDefeated is saved and drives the levels, while kills is a separate count that is not
// saved.
void EnemyManager::KillEnemy() {
    ++highestDefeated;
    ++kills;
    if (auto* zone = ZoneManager::Instance(Ctx())) zone->IncrementKillCount();
    if (auto* stats = StatTracker::Instance(Ctx())) stats->IncrementStat("killHunters", 1);
}

void EnemyManager::RespawnAll() {
    for (auto* s : slots) s->Respawn();
}

void EnemyManager::SetHidden(bool hidden) {
    for (auto* s : slots) s->GetNode().SetActive(!hidden);
    // Showing the hunters again deals out slots and levels afresh.
    if (!hidden) Init();
}

AnimationProfile EnemyManager::GetProfile(WeaponStyle style) const {
    auto it = animationProfiles.find(style);
    // Looks up without inserting: a style with no entry gets a default-built profile and the map
    // stays as it is.
    return it == animationProfiles.end() ? AnimationProfile{} : it->second;
}

void EnemyManager::Save(SaveDictionary& saveData) {
    saveData["highestDefeated"] = static_cast<int32_t>(highestDefeated);
}
void EnemyManager::Load(const SaveDataWrapper& data) {
    highestDefeated = SaveRange(data, Ctx().log).Count("highestDefeated", 0);
}
void EnemyManager::LoadDefault() {
    highestDefeated = 0;
}

}  // namespace lk
