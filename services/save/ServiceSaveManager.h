#pragma once
#include "services/save/SaveHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class SetTimer;

// Handler classes in the order their records are restored and saved (content/Vorn/SaveOrderSettings.json).
struct SaveOrderSettings {
    static constexpr const char* ClassName = "SaveOrderSettings";
    std::vector<std::string> saveHandlerTypesOrder;
    static bool Read(const nlohmann::json& j, SaveOrderSettings& out, std::string& error);
};

struct ServiceSaveState {
    bool initialized = false;
    bool started = false;  // the first scene has been restored
    std::unique_ptr<SaveControllerLocal> controller;
    std::vector<std::unique_ptr<ISaveHandler>> SaveHandlers;
    int BackupFrequencyInSeconds = 0;
    SetTimer* BackupTimer = nullptr;
    bool BlockSaves = true;
    int saves = 0;  // completed save passes, for the summary and tests
};

// The framework's own records (consent, run-once logic), kept in the preferences store apart from
// the game's save file: restored when the first scene starts, written on going to the background,
// on quitting, every minute and before a scene change.
class ServiceSaveManager {
  public:
    static constexpr int DefaultBackupFrequencyInSeconds = 60;
    static ServiceSaveState& State(GameContext& ctx);
    // Once, before the first scene. Uses the store controllers and handlers of the type registry
    // (RegisterServiceTypes adds ours).
    static void Initialize(GameContext& ctx);
    static void SetBackupFrequencyInSeconds(GameContext& ctx, int seconds);
    static void DeleteLocalData(GameContext& ctx);
    static void ProcessSave(GameContext& ctx);

  private:
    static void OnLoadedFirstValidScene(GameContext& ctx);
    static bool OnInitialize(GameContext& ctx);
    static void OrderHandlers(GameContext& ctx);
    static void OnSceneStart(GameContext& ctx);
};

// The framework's classes of this game, by base: the one store controller, the two handlers.
void RegisterServiceTypes(GameContext& ctx);

}  // namespace lk
