/*
 * Moves two saved records, the consent answer and the list of finished run-once logic, between the
 * save handlers and live state. Loading fills a record through ReadFields and applies it; saving
 * builds a new one from the live state. When a scene loads, its run-once components are checked
 * against the list, and those not on it are started and recorded once they report back.
 */
#include "services/save/ServiceRecords.h"

#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/general/SceneLoader.h"

#include <algorithm>

namespace lk {

bool SaveDataGDPR::ReadFields(const SaveJson& j) {
    auto it = j.find("hasGivenConsent");
    // A missing field is accepted and keeps its current value; only one of the wrong kind fails
    // the load.
    if (it == j.end()) return true;
    if (!it->is_boolean()) return false;
    hasGivenConsent = it->get<bool>();
    return true;
}

GDPRSaveLink& GDPRSaveLink::Of(GameContext& ctx) {
    return ctx.Statics<GDPRSaveLink>();
}

void SaveHandlerGDPR::ApplyDataToGameState(const SaveDataGDPR& record) {
    auto& link = GDPRSaveLink::Of(Ctx());
    // Kept here as well as passed on, so a save made while no read function is set still writes
    // this answer.
    link.hasGivenConsent = record.hasGivenConsent;
    if (link.apply) link.apply(record.hasGivenConsent);
}

SaveDataGDPR SaveHandlerGDPR::GetSaveDataFromGameState() {
    auto& link = GDPRSaveLink::Of(Ctx());
    SaveDataGDPR r;
    r.hasGivenConsent = link.read ? link.read() : link.hasGivenConsent;
    return r;
}

bool SaveDataOneTimeLogic::ReadFields(const SaveJson& j) {
    auto it = j.find("completedHandlerIds");
    if (it == j.end()) return true;
    if (!it->is_array()) return false;
    // Gathered aside and moved in only when every entry is text: ["a", 3] fails at the 3 and
    // leaves completedHandlerIds as it was.
    std::vector<std::string> ids;
    for (const auto& e : *it) {
        if (!e.is_string()) return false;
        ids.push_back(e.get<std::string>());
    }
    completedHandlerIds = std::move(ids);
    return true;
}

void SaveHandlerOneTimeLogic::ApplyDataToGameState(const SaveDataOneTimeLogic& record) {
    OneTimeLogicManager::SetCompletedOneTimeLogicHandlerIds(Ctx(), record.completedHandlerIds);
}

SaveDataOneTimeLogic SaveHandlerOneTimeLogic::GetSaveDataFromGameState() {
    SaveDataOneTimeLogic r;
    r.completedHandlerIds = OneTimeLogicManager::State(Ctx()).CompletedOneTimeLogicHandlerIds;
    return r;
}

OneTimeLogicState& OneTimeLogicManager::State(GameContext& ctx) {
    return ctx.Statics<OneTimeLogicState>();
}

void OneTimeLogicManager::Initialize(GameContext& ctx) {
    auto& s = State(ctx);
    if (s.initialized) return;
    s.initialized = true;
    // Saved ids must be applied after this call, because it empties the list. The initialized
    // check keeps a second call from wiping them or subscribing twice.
    s.CompletedOneTimeLogicHandlerIds.clear();
    GameContext* c = &ctx;
    SceneLoader::State(ctx).LoadedSceneAction.Subscribe(
        [c](const std::vector<Component*>& components) { OnLoadedScene(*c, components); });
}

// Replaces the list instead of adding to it, so an id missing from the new one counts as not done.
void OneTimeLogicManager::SetCompletedOneTimeLogicHandlerIds(GameContext& ctx, std::vector<std::string> ids) {
    State(ctx).CompletedOneTimeLogicHandlerIds = std::move(ids);
}

// Changes only the list in memory; the id reaches the store when SaveHandlerOneTimeLogic next
// saves.
void OneTimeLogicManager::OnOneTimeLogicHandlerComplete(GameContext& ctx, IOneTimeLogicHandler& handler) {
    auto& ids = State(ctx).CompletedOneTimeLogicHandlerIds;
    const std::string id = handler.OneTimeLogicHandlerId();
    // A handler that reports twice is still done once.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

void OneTimeLogicManager::OnLoadedScene(GameContext& ctx, const std::vector<Component*>& components) {
    GameContext* c = &ctx;
    for (Component* comp : components) {
        auto* h = dynamic_cast<IOneTimeLogicHandler*>(comp);
        if (!h) continue;
        // Checked anew for each component: when two share an id and the first completes at once,
        // the second is skipped, but if the first finishes later, both begin.
        const auto& ids = State(ctx).CompletedOneTimeLogicHandlerIds;
        if (std::find(ids.begin(), ids.end(), h->OneTimeLogicHandlerId()) != ids.end()) continue;
        h->BeginOneTimeLogic([c](IOneTimeLogicHandler& done) { OnOneTimeLogicHandlerComplete(*c, done); });
    }
}

void CloudAccessorPreferences::SetInt(const std::string& key, int v) {
    if (ctx_.prefs) ctx_.prefs->SetInt(key, v);
}
void CloudAccessorPreferences::SetString(const std::string& key, const std::string& v) {
    if (ctx_.prefs) ctx_.prefs->SetString(key, v);
}
// With no preferences store, reads give 0 or empty text and writes do nothing.
int CloudAccessorPreferences::GetInt(const std::string& key) {
    return ctx_.prefs ? ctx_.prefs->GetInt(key) : 0;
}
std::string CloudAccessorPreferences::GetString(const std::string& key) {
    return ctx_.prefs ? ctx_.prefs->GetString(key) : std::string();
}

}  // namespace lk
