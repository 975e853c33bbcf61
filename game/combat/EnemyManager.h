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
    static double BaseHealthAtLevel(int level);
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
