#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "persistence/SaveData.h"

#include <map>
#include <string>
#include <vector>

namespace lk {

class GameContext;

struct StatTrackerShared {
    Event<std::string, double> OnStatChange;
};

// The game's named statistics ("merges", "goldEarned", ...). Only the ids of the content exist:
// writing any other id does nothing and reading it gives 0.
class StatTracker : public Component, public ISaveLoad {
  public:
    std::vector<std::string> ids;
    std::map<std::string, double> statData;

    static StatTracker* Instance(GameContext& ctx);
    static Event<std::string, double>& OnStatChange(GameContext& ctx);

    void IncrementStat(const std::string& id, double by);
    // Raises the change even when the value stays the same.
    void SetStat(const std::string& id, double to);
    double GetStat(const std::string& id) const;
    bool HasStat(const std::string& id) const;

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    static std::string SaveKey(const std::string& id) { return "stat_" + id; }
    std::string TypeName() const override { return "StatTracker"; }

  protected:
    void Awake() override;
};

}  // namespace lk
