#pragma once
#include "engine/scene/Component.h"
#include "game/combat/AnimationWrapper.h"
#include "game/combat/HunterProfile.h"
#include "persistence/SaveData.h"

#include <map>
#include <vector>

namespace lk {

class GameContext;
class HunterSlot;
class ParticleBurst;

// The hunters' base health by level, added up once and kept: the same additions in the same
// order as EnemyManager::BaseHealthAtLevel, so the same numbers to the last bit, without a
// loop of powers over every level below at each respawn. It goes on from the highest level
// asked so far, and a lower one starts from the nearest checkpoint at or under it.
class HunterHealthTable {
  public:
    double At(int level);
    static constexpr int kCheckpointEvery = 256;

  private:
    std::vector<double> checkpoints_{20.0};  // the sum before level i * kCheckpointEvery
    int lastLevel_ = 0;
    double lastSum_ = 20;
};

// The hunter positions, the hunters' level and health, and where a monster's hit lands.
class EnemyManager : public Component, public ISaveLoad {
  public:
    static EnemyManager* Instance(GameContext& ctx);

    std::map<WeaponStyle, AnimationProfile> animationProfiles;
    int highestDefeated = 0;
    float damageMult = 1;
    std::vector<HunterSlot*> slots;
    ParticleBurst* hitParticles = nullptr;
    int kills = 0;  // this run, for the summary

    void Init();
    static double GetHealthAtLevel(GameContext& ctx, int level);
    // The sum that defines a hunter's health; the game reads it from the run's HunterHealthTable.
    static double BaseHealthAtLevel(int level);
    // One level's share of that sum.
    static double HealthStep(double sum, int k);
    void Attack(double damage, bool critical);
    bool AnyCanBeHit() const;
    int CountAlive() const;
    void KillEnemy();
    void RespawnAll();
    void SetHidden(bool hidden);
    void SetDamageMult(float percentage) { damageMult = percentage / 100 + 1; }
    AnimationProfile GetProfile(WeaponStyle style) const;

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "EnemyManager"; }

  protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace lk
