/*
 * Restores a set of records through their handlers when scenes start and writes them back to the
 * preferences store at set moments. Initialize only waits for the first valid scene; that scene
 * leads through OnLoadedFirstValidScene and OnInitialize, which build the controller, the handlers
 * and the save hooks, to OnSceneStart, which restores. BlockSaves ties the two directions
 * together: it starts true, ProcessSave does nothing while it is set, and OnSceneStart clears it
 * after a full restore. The state lives in the GameContext, and the callbacks capture a plain
 * pointer to that context, so it must outlive them.
 */
#include "services/save/ServiceSaveManager.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/general/AppEventBroadcaster.h"
#include "services/general/AssemblyHelper.h"
#include "services/general/BaseTimer.h"
#include "services/general/ResourcesHelper.h"
#include "services/general/SceneLoader.h"
#include "services/save/ServiceRecords.h"

#include <random>

namespace lk {

namespace {
constexpr const char* kDeviceIdKey = "serviceDeviceId";

// Exactly what ServiceDeviceId makes: 32 characters of lowercase hex. Uppercase digits are refused
// too, so a stored id in another form is replaced by a new one.
bool IsDeviceId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
}  // namespace

std::string ServiceDeviceId(GameContext& ctx) {
    // Without a store an id could not be kept, so the result is empty; SaveDataHistory::AddEntry
    // ignores an empty id.
    if (!ctx.prefs) return {};
    std::string id = ctx.prefs->GetString(kDeviceIdKey);
    if (IsDeviceId(id)) return id;
    // 128 random bits, made once per install; not drawn from the game's streams, so it changes no game.
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    id.clear();
    // Four 32-bit draws give eight digits each, lowest four bits first: 0x1234abcd becomes
    // "dcba4321".
    for (int i = 0; i < 4; ++i) {
        uint32_t v = rd();
        for (int k = 0; k < 8; ++k) id.push_back(hex[(v >> (k * 4)) & 0xf]);
    }
    ctx.prefs->SetString(kDeviceIdKey, id);
    return id;
}

DateTime ServiceNow(GameContext& ctx) {
    return ctx.clock ? ctx.clock->Now() : DateTime();
}

void ServiceSaveError(GameContext& ctx, const std::string& text) {
    ctx.log.Error(text);
}

bool SaveControllerLocalPreferences::LoadText(const std::string& key, std::string& out) {
    Prefs* p = Store();
    // HasKey tells a missing record from one stored as an empty text; `out` is left alone when
    // there is none.
    if (!p || !p->HasKey(key)) return false;
    out = p->GetString(key);
    return true;
}
void SaveControllerLocalPreferences::Save(const std::string& key, const std::string& text) {
    if (Prefs* p = Store()) p->SetString(key, text);
}
bool SaveControllerLocalPreferences::HasData(const std::string& key) {
    Prefs* p = Store();
    return p && p->HasKey(key);
}
void SaveControllerLocalPreferences::DeleteData(const std::string& key) {
    if (Prefs* p = Store()) p->DeleteKey(key);
}
// Null while no context is set or the context has no preferences. The methods above then act as an
// empty store: nothing loads and writes are dropped.
Prefs* SaveControllerLocalPreferences::Store() {
    return ctx ? ctx->prefs : nullptr;
}

bool SaveOrderSettings::Read(const nlohmann::json& j, SaveOrderSettings& out, std::string& error) {
    auto it = j.find("saveHandlerTypesOrder");
    // On a value that is not an object, find returns end(), so looking before the is_object test
    // does no harm.
    if (!j.is_object() || it == j.end() || !it->is_array()) {
        error = "saveHandlerTypesOrder: a list of handler class names is needed";
        return false;
    }
    out.saveHandlerTypesOrder.clear();
    for (const auto& e : *it) {
        if (!e.is_string()) {
            error = "saveHandlerTypesOrder: every entry must be a class name";
            return false;
        }
        out.saveHandlerTypesOrder.push_back(e.get<std::string>());
    }
    return true;
}

// Must run before the first valid scene, when OnInitialize asks the registry for instances by base
// class. It expects exactly one concrete SaveControllerLocal, so registering a second one there
// makes the setup fail.
void RegisterServiceTypes(GameContext& ctx) {
    AssemblyHelper::RegisterAbstract<SaveControllerLocal>(ctx, "SaveControllerLocal");
    AssemblyHelper::Register<SaveControllerLocal, SaveControllerLocalPreferences>(
        ctx, "SaveControllerLocalPreferences", "SaveControllerLocal");
    AssemblyHelper::Register<ISaveHandler, SaveHandlerGDPR>(ctx, "SaveHandlerGDPR", "SaveHandler");
    AssemblyHelper::Register<ISaveHandler, SaveHandlerOneTimeLogic>(ctx, "SaveHandlerOneTimeLogic",
                                                                    "SaveHandler");
}

ServiceSaveState& ServiceSaveManager::State(GameContext& ctx) {
    return ctx.Statics<ServiceSaveState>();
}

void ServiceSaveManager::Initialize(GameContext& ctx) {
    auto& s = State(ctx);
    // A second call must not subscribe again, or the first scene would set everything up twice.
    if (s.initialized) return;
    s.initialized = true;
    GameContext* c = &ctx;
    SceneLoader::State(ctx).LoadedFirstValidSceneAction.Subscribe([c] { OnLoadedFirstValidScene(*c); });
}

void ServiceSaveManager::OnLoadedFirstValidScene(GameContext& ctx) {
    auto& s = State(ctx);
    GameContext* c = &ctx;
    // From the next frame on, every later scene restores the records again.
    SetTimer::StartTimer(
        ctx, 0.0001f,
        [c] {
            c->onActiveSceneChanged.Subscribe([c] {
                if (SceneLoader::State(*c).HasLoadedValidScene) OnSceneStart(*c);
            });
        },
        "", true, true);
    s.BackupTimer = SetTimer::CreateTimerInScene(ctx, "SaveManagerBackupTimer", true, true);
    s.BackupTimer->TimerCompleteAction.Subscribe([c] { ProcessSave(*c); });
    // 0 means not set yet. A frequency chosen before the timer existed was only stored, so 30 set
    // early is applied here instead of the default 60.
    if (s.BackupFrequencyInSeconds == 0) s.BackupFrequencyInSeconds = DefaultBackupFrequencyInSeconds;
    SetBackupFrequencyInSeconds(ctx, s.BackupFrequencyInSeconds);
    if (!OnInitialize(ctx)) return;
    OnSceneStart(ctx);
}

bool ServiceSaveManager::OnInitialize(GameContext& ctx) {
    auto& s = State(ctx);
    GameContext* c = &ctx;
    SceneLoader::EnableUnauthorizedSceneLoadErrors(ctx);
    // The order matters: ProcessSave returns at once when saves are blocked, so the block comes
    // after it. From then until OnSceneStart has restored the next scene, a pause, a quit or the
    // backup timer writes nothing.
    SceneLoader::State(ctx).BeforeSceneLoadAction.Subscribe([c] {
        ProcessSave(*c);
        State(*c).BlockSaves = true;
    });
    if (s.BackupFrequencyInSeconds == 0) s.BackupFrequencyInSeconds = DefaultBackupFrequencyInSeconds;

    auto controllers = AssemblyHelper::CreateInstancesOf<SaveControllerLocal>(ctx);
    // None is as much an error as two. Returning here leaves the handler list empty and keeps
    // OnLoadedFirstValidScene from going on to the restore.
    if (controllers.size() != 1) {
        ctx.log.Error("Only one type of SaveControllerLocal allowed in Assembly");
        return false;
    }
    s.controller = std::move(controllers.front());
    // The controller reaches the preferences through this pointer, so it is set before a handler
    // gets the controller. The handlers receive a plain pointer; the state keeps the ownership.
    s.controller->ctx = &ctx;
    s.SaveHandlers =
        AssemblyHelper::CreateInstancesOf<ISaveHandler>(ctx, AssemblyHelper::RetrievalOptions::NonComponent);
    for (auto& h : s.SaveHandlers) h->SetSaveController(ctx, s.controller.get());
    OrderHandlers(ctx);

    auto& app = AppEventBroadcaster::Events(ctx);
    app.ApplicationPauseAction.Subscribe([c](bool paused) {
        if (paused) ProcessSave(*c);
    });
    app.ApplicationQuitAction.Subscribe([c] { ProcessSave(*c); });
    return true;
}

void ServiceSaveManager::OrderHandlers(GameContext& ctx) {
    SaveOrderSettings settings;
    // Without readable settings the handlers stay in the order the registry gave them.
    if (!VornResourcesHelper::LoadObject(ctx, settings)) return;
    auto& handlers = State(ctx).SaveHandlers;
    std::vector<std::unique_ptr<ISaveHandler>> ordered;
    // Moves the named handlers out in the listed order; a moved entry is null and is skipped
    // afterwards. With handlers A, B, C and the list C, X, A, the unknown X matches nothing, C and
    // A move first, and the loop below appends B.
    for (const auto& name : settings.saveHandlerTypesOrder)
        for (auto& h : handlers)
            if (h && h->ClassName() == name) {
                ordered.push_back(std::move(h));
                break;
            }
    for (auto& h : handlers)
        if (h) ordered.push_back(std::move(h));
    handlers = std::move(ordered);
}

void ServiceSaveManager::OnSceneStart(GameContext& ctx) {
    auto& s = State(ctx);
    // The components are gathered once and shown to each handler before that handler restores its
    // record.
    std::vector<Component*> components;
    ctx.GetScene().Walk([&](Node& n) {
        for (auto& comp : n.Components())
            if (comp) components.push_back(comp.get());
    });
    for (auto& h : s.SaveHandlers) {
        h->OnSceneLoaded(components);
        // A record that does not read stops the restore and keeps saves blocked, so the stored text
        // is not overwritten before someone has looked at it.
        if (!h->UpdateGameStateFromSave()) return;
    }
    s.started = true;
    s.BlockSaves = false;
}

void ServiceSaveManager::ProcessSave(GameContext& ctx) {
    auto& s = State(ctx);
    if (s.BlockSaves) return;
    // A handler that fails ends the pass: the ones after it are not asked, the count stays and the
    // timer is not activated again here. Those before it have already saved.
    for (auto& h : s.SaveHandlers)
        if (!h->SaveGameState()) return;
    ++s.saves;
    if (s.BackupTimer) s.BackupTimer->ActivateTimer(true);
}

void ServiceSaveManager::SetBackupFrequencyInSeconds(GameContext& ctx, int seconds) {
    auto& s = State(ctx);
    s.BackupFrequencyInSeconds = seconds;
    // Before the first scene there is no timer; the stored value is picked up when
    // OnLoadedFirstValidScene creates it.
    if (!s.BackupTimer) return;
    s.BackupTimer->ActivateTimer(false);
    s.BackupTimer->SetTimerDuration(static_cast<float>(seconds));
    s.BackupTimer->ActivateTimer(true);
}

void ServiceSaveManager::DeleteLocalData(GameContext& ctx) {
    auto& s = State(ctx);
    if (!s.controller) return;
    std::vector<std::string> keys;
    // The keys come from the live handlers, so a record whose handler is not registered is not
    // among those deleted.
    for (auto& h : s.SaveHandlers) keys.push_back(h->DataKey());
    s.controller->DeleteAllData(keys);
}

}  // namespace lk
