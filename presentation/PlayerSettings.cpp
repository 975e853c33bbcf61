/*
 * Keeps the player's choices in memory, in the preferences and in the systems that use them. A
 * setter updates its field, Store writes it to disk, and Apply passes it on and raises onChanged.
 * Startup takes the same last step after reading the saved values.
 */
#include "presentation/PlayerSettings.h"

#include "engine/anim/Tween.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"

#include <algorithm>
#include <typeindex>

namespace lk {

PlayerSettings* PlayerSettings::Instance(GameContext& ctx) {
    return ctx.Instance<PlayerSettings>();
}

// Reads the shared flag that Apply maintains, so callers need no PlayerSettings instance.
bool PlayerSettings::ColourMarks(GameContext& ctx) {
    return ctx.Statics<PlayerSettingsShared>().colourMarks;
}

const char* PlayerSettings::NotationName(int n) {
    switch (n) {
        case 1:
            return "Scientific";
        case 2:
            return "Engineering";
        default:
            return "Letters";
    }
}

void PlayerSettings::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(PlayerSettings)), this);
    LoadFromPrefs();
}

void PlayerSettings::LoadFromPrefs() {
    Prefs* p = Ctx().prefs;
    // Without preferences the fields keep their current values, and Apply still runs so that
    // listeners hear once.
    if (p) {
        notation = p->GetInt(kNotationPref, 0);
        if (notation < 0 || notation >= kNotationCount) notation = 0;
        reducedMotion = p->GetInt(kReducedMotionPref, 0) > 0;
        // A bad value becomes 100, not the nearest step: 95 and 140 both load as 100.
        interfaceScale = p->GetInt(kInterfaceScalePref, 100);
        // A hand-edited file may hold anything; a step off the grid is put back on it.
        if (interfaceScale < kMinScale || interfaceScale > kMaxScale || interfaceScale % kScaleStep != 0)
            interfaceScale = 100;
        largeText = p->GetInt(kLargeTextPref, 0) > 0;
        colourAids = p->GetInt(kColourAidsPref, 0) > 0;
    }
    Apply();
}

void PlayerSettings::Store(const char* key, int value) {
    Prefs* p = Ctx().prefs;
    if (!p) return;
    p->SetInt(key, value);
    // A failed write is logged and nothing more; the choice still applies for this session.
    if (!p->Save()) Ctx().log.Warning(std::string("The setting ") + key + " could not be written to disk");
}

void PlayerSettings::Apply() {
    Ctx().Tweens().reducedMotion = reducedMotion;
    Ctx().Statics<PlayerSettingsShared>().colourMarks = colourAids;
    // Raised last, so listeners find the tweens and the shared flag already updated.
    onChanged.Raise();
}

void PlayerSettings::SetNotation(int value) {
    notation = std::clamp(value, 0, kNotationCount - 1);
    Store(kNotationPref, notation);
    Apply();
}

void PlayerSettings::SetReducedMotion(bool on) {
    reducedMotion = on;
    Store(kReducedMotionPref, on ? 1 : 0);
    Apply();
}

void PlayerSettings::SetInterfaceScale(int percent) {
    // Stepping up from 130 stays at 130, yet still saves and raises onChanged.
    interfaceScale = std::clamp(percent, kMinScale, kMaxScale);
    Store(kInterfaceScalePref, interfaceScale);
    Apply();
}

void PlayerSettings::SetLargeText(bool on) {
    largeText = on;
    Store(kLargeTextPref, on ? 1 : 0);
    Apply();
}

void PlayerSettings::SetColourAids(bool on) {
    colourAids = on;
    Store(kColourAidsPref, on ? 1 : 0);
    Apply();
}

}  // namespace lk
