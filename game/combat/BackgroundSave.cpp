/*
 * Carries the background index and queue text between a BackgroundManager and the save data, and
 * does nothing while no manager is set.
 */
#include "game/combat/BackgroundSave.h"

#include "presentation/BackgroundManager.h"

namespace lk {

void BackgroundSave::Save(SaveDictionary& saveData) {
    if (!backgrounds) return;
    // Stored as int32_t, the same type Load asks for.
    saveData["background"] = static_cast<int32_t>(backgrounds->currentIndex);
    saveData["backgroundQueue"] = backgrounds->QueueText();
}

void BackgroundSave::Load(const SaveDataWrapper& data) {
    if (!backgrounds) return;
    const int32_t background = data.LoadData("background", int32_t{0});
    backgrounds->Restore(background, data.LoadData("backgroundQueue", std::string()));
}

void BackgroundSave::LoadDefault() {
    if (backgrounds) backgrounds->ResetToStart();
}

}  // namespace lk
