#pragma once
#include "engine/core/Event.h"
#include "engine/platform/DateTime.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "persistence/SaveData.h"
#include "persistence/SaveFile.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;

struct SaveManagerShared {
    // (seconds away, whether this is the app's start) — only ever for a positive time away.
    Event<double, bool> OnReturnToGame;
    Event<> OnForceSave;
    // The app is closing: settle anything that waits on the player before the last save.
    Event<> OnQuitting;
    // Just before every save gathers the managers: credit what is still under way (flying coins).
    Event<> OnBeforeSave;
    int saves = 0;  // completed saves, for tests and the summary
};

// Keeps the whole progress of the game scene in one keyed save file: loads every manager that
// implements ISaveLoad when the scene starts (by load phase, scene order inside a phase), saves
// them every two minutes, when the app goes to the background or quits and on request, and
// announces how long the player was away.
class SaveManager : public Component {
  public:
    static constexpr const char* kFileName = "Monster1/gameData.txt";
    static constexpr double kAutosaveSeconds = 120;
    // Coming back sooner than this is not an absence.
    static constexpr double kReturnThresholdSeconds = 120;

    std::string filename = kFileName;
    DateTime timeLeft;
    bool gameStarted = false;

    static SaveManager* Instance(GameContext& ctx);
    static SaveManagerShared& Shared(GameContext& ctx);
    static Event<double, bool>& OnReturnToGame(GameContext& ctx) { return Shared(ctx).OnReturnToGame; }
    static Event<>& OnForceSave(GameContext& ctx) { return Shared(ctx).OnForceSave; }
    // Asks the live save manager to save now.
    static void ForceSave(GameContext& ctx) { Shared(ctx).OnForceSave.Raise(); }

    // Every saveable manager of the active scene in scene order, inactive ones included.
    static std::vector<ISaveLoad*> Gather(GameContext& ctx);

    // Loads the save or starts a new game; runs once (the scene's start calls it if nobody did).
    void Load();
    // One full save; refused until Load has run. False when nothing durable was written.
    bool Save();
    // The save file's full path, empty when the device gives no data folder.
    std::string FilePath();
    // What the last load found.
    SaveSource LoadedFrom() const { return loadedFrom_; }
    bool LoadHadFailures() const { return loadFailed_; }
    // How long the load and the last save took on the wall clock, in seconds (for the log and benches).
    double LoadSeconds() const { return loadSeconds_; }
    double LastSaveSeconds() const { return saveSeconds_; }

    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    std::string TypeName() const override { return "SaveManager"; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

  private:
    SaveFile* File();
    bool LoadGuarded(ISaveLoad* manager, const SaveDataWrapper& data);
    bool LoadDefaultGuarded(ISaveLoad* manager);
    DateTime Now();
    Routine Autosave();
    void CheckKeys(const SaveDictionary& all);
    // Gather's list, walked for again only once the scene has changed shape (or a root object
    // was marked to be kept across loads), so that an autosave does not search thousands of nodes.
    const std::vector<ISaveLoad*>& Managers();

    std::unique_ptr<SaveFile> file_;
    std::vector<ISaveLoad*> managers_;
    uint64_t managersShape_ = 0;
    std::vector<bool> managersKept_;  // the root objects' persistent flags when gathered
    bool managersValid_ = false;
    bool loaded_ = false;
    bool loadFailed_ = false;
    bool inBackground_ = false;
    bool warnedNoFolder_ = false;
    SaveSource loadedFrom_ = SaveSource::None;
    double loadSeconds_ = 0, saveSeconds_ = 0;
    std::string failedLoadText_;  // the file as it loaded, kept before a failed load is overwritten
    std::set<std::string> checkedKeys_;
};

}  // namespace lk
