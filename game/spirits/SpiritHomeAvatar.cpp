#include "game/spirits/SpiritHomeAvatar.h"

#include "presentation/DynamicValueManager.h"

namespace lk {

void SpiritHomeAvatar::Start() {
    SpiritAvatar::Start();
    if (!activePlate && !activeID.empty())
        activePlate = DynamicTrackingTarget::GetTargetWithID(Ctx(), activeID);
}

void SpiritHomeAvatar::OnEnable() {
    subs_.Clear();
    subs_.Add(DynamicValueManager::OnValueChange(Ctx()),
              [this](const std::string& id, bool value) { OnFlag(id, value); });
}

void SpiritHomeAvatar::OnDisable() {
    subs_.Clear();
}

void SpiritHomeAvatar::OnFlag(const std::string& id, bool value) {
    if (id != activeID || currentState != SpiritState::Active) return;
    Interrupt();
    FollowFlag(value);
}

void SpiritHomeAvatar::FollowFlag(bool value) {
    if (!activePlate && !activeID.empty())
        activePlate = DynamicTrackingTarget::GetTargetWithID(Ctx(), activeID);
    // Back home is its place on the main view (our active anchor, beside its slot's); without
    // its marker in the scene the figure simply stays there.
    currentTarget = value && activePlate ? activePlate : activeAnchor;
}

void SpiritHomeAvatar::SetToActive() {
    FollowFlag(!activeID.empty() && DynamicValueManager::Get(Ctx(), activeID));
}

}  // namespace lk
