/*
 * Runs the life of a saved game: one load at the start, then saves on a timer, on request, on
 * pause and on quit. Load hands the file's entries to the managers phase by phase, or has them
 * start anew, and only then sets gameStarted, without which Save does nothing. Save collects the
 * managers' entries in one dictionary and passes it to SaveFile only if no manager threw. timeLeft
 * and inBackground_ tie the two together: they fix the moment the player left, which the next
 * return or start measures from.
 */
#include "persistence/SaveManager.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/ObjectFinder.h"
#include "persistence/SaveKeys.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <typeindex>
#include <typeinfo>

namespace lk {

namespace {

// Steady time with an arbitrary origin: only differences mean anything, and changes to the system
// clock do not disturb them.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ISaveLoad carries no name, so this casts across to the object's Component side, if it has one,
// to get a name for the log.
std::string TypeOf(ISaveLoad* m) {
    if (auto* c = dynamic_cast<Component*>(m)) return c->TypeName();
    return "ISaveLoad";
}

}  // namespace

SaveManager* SaveManager::Instance(GameContext& ctx) {
    return ctx.Instance<SaveManager>();
}
SaveManagerShared& SaveManager::Shared(GameContext& ctx) {
    return ctx.Statics<SaveManagerShared>();
}

std::vector<ISaveLoad*> SaveManager::Gather(GameContext& ctx) {
    return ObjectFinder::FindAllTracked<ISaveLoad>(ctx);
}

// The cached list is reused while both the scene's shape version and the persistent flags of the
// root's children are as they were at the last gather; a flipped flag alone forces a new one. The
// reference is to the cache itself, which a later call may refill.
const std::vector<ISaveLoad*>& SaveManager::Managers() {
    GameContext& c = Ctx();
    const Scene& scene = c.GetScene();
    std::vector<bool> kept;
    kept.reserve(scene.Root().ChildCount());
    for (auto& r : scene.Root().Children()) kept.push_back(r->persistent);
    if (!managersValid_ || managersShape_ != scene.ShapeVersion() || kept != managersKept_) {
        managers_ = Gather(c);
        managersShape_ = scene.ShapeVersion();
        managersKept_ = std::move(kept);
        managersValid_ = true;
    }
    return managers_;
}

void SaveManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(SaveManager)), this);
}

void SaveManager::OnEnable() {
    // Dropping the old subscriptions first keeps a second enable from making each event call its
    // handler twice.
    subs.Clear();
    GameContext& c = Ctx();
    subs.Add(Shared(c).OnForceSave, [this] { Save(); });
    subs.Add(c.onApplicationPause, [this](bool paused) { OnApplicationPause(paused); });
    subs.Add(c.onQuit, [this] { OnApplicationQuit(); });
}

void SaveManager::Start() {
    // Load may have been called directly before Start; this avoids the warning for a second load.
    if (!loaded_) Load();
}

DateTime SaveManager::Now() {
    return Ctx().clock ? Ctx().clock->Now() : DateTime{};
}

std::string SaveManager::FilePath() {
    std::string folder = Ctx().device ? Ctx().device->DataFolder() : std::string();
    if (folder.empty()) return "";
    if (folder.back() != '/') folder += '/';
    return folder + filename;
}

// The SaveFile is made once and keeps its path from then on. A missing folder is not remembered:
// later calls ask the device again, but the notice is logged once.
SaveFile* SaveManager::File() {
    if (file_) return file_.get();
    const std::string path = FilePath();
    if (path.empty()) {
        if (!warnedNoFolder_) Ctx().log.Info("The device gives no data folder: progress will not be kept");
        warnedNoFolder_ = true;
        return nullptr;
    }
    file_ = std::make_unique<SaveFile>(path, &Ctx().log);
    return file_.get();
}

// Returns false on any exception, which makes Load hold on to the file's text for a copy.
bool SaveManager::LoadGuarded(ISaveLoad* manager, const SaveDataWrapper& data) {
    // One manager's bad entry must not stop the others from loading.
    try {
        manager->Load(data);
        return true;
    } catch (const std::exception& e) {
        Ctx().log.Error("Exception caught whilst loading: " + TypeOf(manager));
        Ctx().log.Error(std::string(typeid(e).name()) + ": " + e.what());
    } catch (...) {
        Ctx().log.Error("Exception caught whilst loading: " + TypeOf(manager));
        Ctx().log.Error("unknown exception");
    }
    return false;
}

bool SaveManager::LoadDefaultGuarded(ISaveLoad* manager) {
    try {
        manager->LoadDefault();
        return true;
    } catch (const std::exception& e) {
        Ctx().log.Error("Exception caught whilst starting a new game: " + TypeOf(manager) + ": " + e.what());
    } catch (...) {
        Ctx().log.Error("Exception caught whilst starting a new game: " + TypeOf(manager));
    }
    return false;
}

void SaveManager::Load() {
    GameContext& c = Ctx();
    if (loaded_) {
        c.log.Warning("The game is loaded already; ignoring a second load");
        return;
    }
    // Set before any manager runs, so a Load called from inside one stops at the check above.
    loaded_ = true;
    const double started = WallSeconds();

    std::vector<ISaveLoad*> managers = Gather(c);
    // A stable sort keeps the gathered order within a phase: phases 0, 1, 0 run as first, third,
    // second.
    std::stable_sort(managers.begin(), managers.end(),
                     [](ISaveLoad* a, ISaveLoad* b) { return a->LoadPhase() < b->LoadPhase(); });

    SaveFile* file = File();
    SaveLoadResult result = file ? file->Load() : SaveLoadResult{};
    loadedFrom_ = result.source;
    // Covers a new game and a save without the tag, where no earlier moment is known.
    timeLeft = Now();

    if (result.source != SaveSource::None) {
        SaveReadReport report;
        SaveDataWrapper data(&result.entries, &c.log, &report);
        bool ok = true;
        // The call stands left of &&, so managers after a failed one are still loaded.
        for (ISaveLoad* m : managers) ok = LoadGuarded(m, data) && ok;
        for (const auto& key : result.skippedKeys)
            c.log.Warning("Save key \"" + key + "\" is of a kind this version does not read; left out");
        // Read before the check below because a wrong kind here also lands in the report. Text
        // that does not parse falls back to the present, so practically no time away is counted.
        const bool hasTimeLeft = data.HasTag("timeLeft");
        if (hasTimeLeft) timeLeft = GetDateTime(data.LoadData("timeLeft", std::string()), Now(), &c.log);
        if (!ok || !report.mismatchedKeys.empty() || !result.skippedKeys.empty()) {
            // The first save would lose what did not load: keep the file as it was first.
            loadFailed_ = true;
            failedLoadText_ = result.text;
        }
        loadSeconds_ = WallSeconds() - started;
        c.log.Info("Game loaded in " + std::to_string(loadSeconds_ * 1000) + " ms");
        // Raised after the managers have loaded, so listeners find their state in place. The flag
        // is true for a fresh start and false for a return from the background.
        if (hasTimeLeft) {
            const double away = DateTime::SecondsBetween(timeLeft, Now());
            // A clock that reads earlier than the save is no absence: nothing to pay or catch up.
            if (away > 0)
                Shared(c).OnReturnToGame.Raise(away, true);
            else if (away < 0)
                c.log.Info("The clock reads earlier than the save; no time away is counted");
        }
    } else {
        for (ISaveLoad* m : managers) LoadDefaultGuarded(m);
    }

    // Until this point Save returns false, so a save requested during loading cannot replace the
    // file with a half-loaded game.
    gameStarted = true;
    StartRoutine(Autosave());
}

// Returns true only once the file is written. Entries are gathered in memory first, so a manager
// that throws leaves the disk untouched.
bool SaveManager::Save() {
    if (!gameStarted) return false;
    GameContext& c = Ctx();
    c.log.Info("Saving!");
    const double started = WallSeconds();
    SaveFile* file = File();
    if (!file) return false;
    // Comes before the managers are asked, so what listeners change now is still part of this
    // save.
    Shared(c).OnBeforeSave.Raise();

    SaveDictionary all;
    SaveDictionary part;
    const std::vector<ISaveLoad*> managers = Managers();  // a copy: a manager's Save may change the scene
    for (ISaveLoad* m : managers) {
        part.clear();
        try {
            m->Save(part);
        } catch (const std::exception& e) {
            // A save without one manager's keys would lose them: keep the last good file instead.
            c.log.Error("Exception caught whilst saving: " + TypeOf(m) + ": " + e.what() + "; not saved");
            return false;
        } catch (...) {
            c.log.Error("Exception caught whilst saving: " + TypeOf(m) + "; not saved");
            return false;
        }
        // Each manager fills its own dictionary, so a key used twice shows up on insert instead of
        // silently overwriting. The manager earlier in the list keeps the key.
        for (auto& kv : part) {
            auto [at, inserted] = all.insert(std::move(kv));
            if (!inserted)
                c.log.Error("Save key \"" + at->first + "\" is written by two managers; " + TypeOf(m) +
                            "'s value is dropped");
        }
    }
    // While away, the moment the player left is what the next start measures from.
    all["timeLeft"] = SaveDateTime(inBackground_ ? timeLeft : Now());

    // Only warns; entries that fail the check are still written.
    CheckKeys(all);

    // The copy must come before Write puts the new save in place. Clearing the text keeps later
    // saves from making another copy.
    if (loadFailed_ && !failedLoadText_.empty()) {
        const std::string kept = file->KeepCopy(failedLoadText_, "loadfailed");
        if (!kept.empty())
            c.log.Warning("Part of the save did not load; the file as it was is kept as " + kept);
        failedLoadText_.clear();
    }
    if (!file->Write(all)) return false;
    saveSeconds_ = WallSeconds() - started;
    ++Shared(c).saves;
    return true;
}

void SaveManager::CheckKeys(const SaveDictionary& all) {
    // Each key once a run: a key outside the index, or of another kind, is a mistake to hear of early.
    for (const auto& [key, value] : all) {
        // Keys are remembered whether or not they pass, so autosaves do not repeat a warning.
        if (!checkedKeys_.insert(key).second) continue;
        const SaveKeyInfo* info = FindSaveKey(key);
        if (!info)
            Ctx().log.Warning("Save key \"" + key + "\" is not in the index of save keys");
        else if (!IsOfKind(value, info->kind))
            Ctx().log.Warning("Save key \"" + key + "\" is written as " + SaveKindName(value) +
                              ", the index has " + SaveKindText(info->kind));
    }
}

void SaveManager::OnApplicationPause(bool paused) {
    if (paused) {
        // A second notice while away (focus lost, then minimised) keeps the first moment.
        if (!inBackground_) timeLeft = Now();
        // Must be set before Save, which stores timeLeft instead of the current time while this is
        // true.
        inBackground_ = true;
        Save();
        return;
    }
    // Only a real absence counts: a stray "back" without a "going away" measures nothing.
    if (!inBackground_) return;
    // Cleared even if the game has not started, so that the next pause records a new moment.
    inBackground_ = false;
    if (!gameStarted) return;
    const double away = DateTime::SecondsBetween(timeLeft, Now());
    // An absence of exactly the threshold, or a negative one after the clock was set back, raises
    // nothing.
    if (away > kReturnThresholdSeconds) Shared(Ctx()).OnReturnToGame.Raise(away, false);
}

// Quitting listeners run first so their changes reach the last save. Quitting from the background
// keeps the moment the player left.
void SaveManager::OnApplicationQuit() {
    Shared(Ctx()).OnQuitting.Raise();
    if (!inBackground_) timeLeft = Now();
    Save();
}

// Waits before saving, so nothing is written right after the load. A failed save is simply tried
// again after the next wait.
Routine SaveManager::Autosave() {
    for (;;) {
        co_await WaitRealtime(kAutosaveSeconds);
        Save();
    }
}

}  // namespace lk
