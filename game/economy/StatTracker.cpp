/*
 * Holds one number for each id in ids and tells listeners when one changes. Writes by id pass the
 * HasStat check before they touch statData, so ids has to be filled before anything is counted,
 * saved or loaded. Load and LoadDefault rebuild the map without raising OnStatChange, so a
 * listener that shows a value must read it again through GetStat.
 */
#include "game/economy/StatTracker.h"
#include "engine/core/Parse.h"
#include "persistence/SaveRange.h"

#include "engine/scene/GameContext.h"

#include <algorithm>
#include <charconv>
#include <typeindex>

namespace lk {

namespace {
// The shortest text that reads back as the same number: "150", "2.5", "1e+15".
std::string NumberText(double v) {
    char buf[64];
    auto r = FloatToChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
}  // namespace

StatTracker* StatTracker::Instance(GameContext& ctx) {
    return ctx.Instance<StatTracker>();
}

Event<std::string, double>& StatTracker::OnStatChange(GameContext& ctx) {
    return ctx.Statics<StatTrackerShared>().OnStatChange;
}

void StatTracker::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(StatTracker)), this);
}

bool StatTracker::HasStat(const std::string& id) const {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void StatTracker::IncrementStat(const std::string& id, double by) {
    if (!HasStat(id)) return;
    // The lookup creates a missing entry at 0, so a known id that was never written still counts
    // from zero.
    double& v = statData[id];
    v += by;
    OnStatChange(Ctx()).Raise(id, v);
}

void StatTracker::SetStat(const std::string& id, double to) {
    if (!HasStat(id)) return;
    statData[id] = to;
    OnStatChange(Ctx()).Raise(id, to);
}

double StatTracker::GetStat(const std::string& id) const {
    if (!HasStat(id)) return 0;
    auto it = statData.find(id);
    return it == statData.end() ? 0 : it->second;
}

void StatTracker::Save(SaveDictionary& saveData) {
    // Reading through GetStat saves 0 for an id that has no entry yet.
    for (const auto& id : ids) saveData[SaveKey(id)] = GetStat(id);
}

void StatTracker::Load(const SaveDataWrapper& loadedData) {
    statData.clear();
    const SaveRange checked(loadedData, Ctx().log);
    for (const auto& id : ids) {
        double v = checked.Amount(SaveKey(id), 0.0);
        statData[id] = v;
        Ctx().log.Info(id + " loaded at " + NumberText(v));
    }
}

void StatTracker::LoadDefault() {
    statData.clear();
    for (const auto& id : ids) statData[id] = 0;
}

}  // namespace lk
