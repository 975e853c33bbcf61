/*
 * Keeps named flags and named positions, and tells listeners when they change. Both events live in
 * one DynamicShared held by the context, so subscribing needs no manager or target in the scene.
 * The static Set and Get pass through the current manager; without one, Set does nothing and Get
 * returns false.
 */
#include "presentation/DynamicValueManager.h"

#include "engine/scene/GameContext.h"

namespace lk {

DynamicValueManager* DynamicValueManager::Instance(GameContext& ctx) {
    return ctx.Instance<DynamicValueManager>();
}

Event<const std::string&, bool>& DynamicValueManager::OnValueChange(GameContext& ctx) {
    return ctx.Statics<DynamicShared>().OnValueChange;
}

void DynamicValueManager::Set(GameContext& ctx, const std::string& id, bool value) {
    if (auto* m = Instance(ctx)) m->SetValue(id, value);
}

bool DynamicValueManager::Get(GameContext& ctx, const std::string& id) {
    auto* m = Instance(ctx);
    return m && m->GetValue(id);
}

bool DynamicValueManager::GetValue(const std::string& id) const {
    auto it = values_.find(id);
    return it != values_.end() && it->second;
}

void DynamicValueManager::SetValue(const std::string& id, bool value) {
    auto it = values_.find(id);
    // Setting the same value again stays silent, but the first Set of a name raises the event even
    // for false, which GetValue already reported.
    if (it != values_.end() && it->second == value) return;
    values_[id] = value;
    OnValueChange(Ctx()).Raise(id, value);
}

Event<const std::string&, Vec3>& DynamicTrackingTarget::OnDynamicPosChange(GameContext& ctx) {
    return ctx.Statics<DynamicShared>().OnDynamicPosChange;
}

DynamicTrackingTarget* DynamicTrackingTarget::GetTargetWithID(GameContext& ctx, const std::string& id) {
    // When several targets share an id, the first one FindAll lists wins.
    for (auto* t : ObjectFinder::FindAll<DynamicTrackingTarget>(ctx))
        if (t->id == id) return t;
    return nullptr;
}

Vec3 DynamicTrackingTarget::Position() const {
    Vec2 w = GetNode().WorldPosition();
    return {w.x, w.y, 0};
}

// The node moves before anyone is told, so a listener that reads Position() gets the new place.
void DynamicTrackingTarget::SetPosition(Vec3 p) {
    GetNode().SetWorldPosition({p.x, p.y});
    if (onPositionChange) onPositionChange(p);
    if (!id.empty()) OnDynamicPosChange(Ctx()).Raise(id, p);
}

}  // namespace lk
