#pragma once
#include "engine/scene/Component.h"
#include "persistence/SaveData.h"

namespace lk {

class BackgroundManager;

// Keeps the battle's background and its coming order in the save file ("background",
// "backgroundQueue"), so a restart shows the zone as the player left it.
class BackgroundSave : public Component, public ISaveLoad {
  public:
    BackgroundManager* backgrounds = nullptr;

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    // Before the zones: a game closed as a zone was won moves on from the saved background.
    int LoadPhase() const override { return -1; }
    std::string TypeName() const override { return "BackgroundSave"; }
};

}  // namespace lk
