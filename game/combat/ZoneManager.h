#pragma once
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "persistence/SaveData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Random;
class Text;
class Node;

// The name pools of one background.
struct Zone {
    std::vector<std::string> prefixes, nouns, suffixes;
    std::string GetName(Random& random) const;
};

// Zones of the fight: kills needed, the multipliers they bring, and the move to the next.
class ZoneManager : public Component, public ISaveLoad {
  public:
    static ZoneManager* Instance(GameContext& ctx);

    static constexpr int kMaxZone = 1000000;  // far past any play; keeps the zone arithmetic in range
    int currentLevel = 0;
    int killedThisLevel = 0;
    int required = 50;
    std::vector<Zone> zones;
    std::function<void()> registerLastDeath;

    Text* killCountText = nullptr;
    Text* currentZoneText = nullptr;
    Text* zoneIntroText = nullptr;
    Text* zoneNameText = nullptr;
    Node* announcement = nullptr;  // shown while the intro and name are up; its Group hides it under screens

    void SetRequirement() { required = std::min(50, currentLevel * 5 + 10); }
    double HealthMult() const;
    double IncomeMult() const { return 1 + currentLevel * 0.0625; }
    int Remaining() const { return required - killedThisLevel; }
    bool LastInZone() const { return required - killedThisLevel < 2; }
    bool CanMoreSpawn() const;
    int GetInitialSpawnCount() const { return std::min(3, required - killedThisLevel); }

    void IncrementKillCount();
    void RegisterLastDeath();
    std::string FormatCurrentZone() const;
    void NotifyRemaining();
    // A prestige: back to zone 1 with no kills, a zone change under way dropped, new hunters.
    void ResetToFirstZone();
    bool Transitioning() const { return transitioning_; }

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "ZoneManager"; }

  protected:
    void Awake() override;
    void OnDestroy() override;
    void Update(float dt) override;

  private:
    Routine TransitionToNewZone();
    void RefreshTexts();
    void KeepAnnouncementUnderScreens();
    void RecordZone();
    bool transitioning_ = false;
    bool waitingForLastDeath_ = false;
};

}  // namespace lk
