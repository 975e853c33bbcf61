#include "presentation/BackgroundManager.h"

#include "engine/scene/GameContext.h"
#include "presentation/ForestBackdrop.h"

#include <typeindex>

namespace lk {

BackgroundManager* BackgroundManager::Instance(GameContext& ctx) {
    return ctx.Instance<BackgroundManager>();
}

void BackgroundManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(BackgroundManager)), this);
    if (!backgrounds.empty()) SetBackground(current, true);
}

int BackgroundManager::NextBackground() {
    if (backgrounds.empty()) return 0;
    SetBackground((current + 1) % static_cast<int>(backgrounds.size()), false);
    return current;
}

void BackgroundManager::SkipToNextBackground() {
    if (backgrounds.empty()) return;
    SetBackground((current + 1) % static_cast<int>(backgrounds.size()), true);
}

void BackgroundManager::SetBackground(int index, bool instant) {
    if (backgrounds.empty()) return;
    index = ((index % static_cast<int>(backgrounds.size())) + static_cast<int>(backgrounds.size())) %
            static_cast<int>(backgrounds.size());
    if (backdrop)
        from_ = {"",
                 backdrop->skyTop,
                 backdrop->skyBottom,
                 backdrop->farHills,
                 backdrop->nearHills,
                 backdrop->ground};
    to_ = backgrounds[index];
    current = index;
    t_ = instant ? 1 : 0;
    if (instant) Apply(to_);
}

void BackgroundManager::Apply(const BackgroundPalette& p) {
    if (!backdrop) return;
    backdrop->skyTop = p.skyTop;
    backdrop->skyBottom = p.skyBottom;
    backdrop->farHills = p.farHills;
    backdrop->nearHills = p.nearHills;
    backdrop->ground = p.ground;
}

void BackgroundManager::Update(float dt) {
    if (t_ >= 1) return;
    t_ = std::min(1.0f, t_ + dt / fadeSeconds);
    auto mix = [this](Color a, Color b) { return Color::Lerp(a, b, t_); };
    Apply({"", mix(from_.skyTop, to_.skyTop), mix(from_.skyBottom, to_.skyBottom),
           mix(from_.farHills, to_.farHills), mix(from_.nearHills, to_.nearHills),
           mix(from_.ground, to_.ground)});
}

}  // namespace lk
