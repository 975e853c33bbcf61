/*
 * Shows level, experience and fill on a level bar; a level-up enlarges the label and Update eases
 * it back to scale 1.
 */
#include "game/infection/LevelBarDisplay.h"

#include "engine/core/Format.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {
long long Whole(double v) {
    return std::isfinite(v) ? static_cast<long long>(std::nearbyint(v)) : 0;
}
}  // namespace

void LevelBarDisplay::Setup(int level, double xp, double xpRequirement) {
    UpdateLevel(level, false);
    UpdateXpText(xp, xpRequirement);
}

void LevelBarDisplay::UpdateLevel(int newLevel, bool scale) {
    if (!levelText) return;
    // Levels count from 0 inside, so level 0 reads "Level 1".
    levelText->text = Format("Level {0}", newLevel + 1);
    if (scale) levelText->GetNode().scale = {kPopScale, kPopScale};
}

void LevelBarDisplay::UpdateXpText(double xp, double xpRequirement) {
    if (xpText) xpText->text = Format("{0}/{1}", Whole(xp), Whole(xpRequirement));
    // A requirement of zero or less shows an empty bar instead of dividing by it.
    if (levelBar)
        levelBar->SetValue(xpRequirement > 0 ? static_cast<float>(std::clamp(xp / xpRequirement, 0.0, 1.0))
                                             : 0);
}

void LevelBarDisplay::Update(float dt) {
    if (!levelText) return;
    Vec2& s = levelText->GetNode().scale;
    // The clamp stops a frame longer than a quarter second from overshooting 1. A frame of 0.1 s
    // takes 1.25 to 1.15.
    const float f = std::clamp(dt * 4, 0.0f, 1.0f);
    s.x += (1 - s.x) * f;
    s.y += (1 - s.y) * f;
}

}  // namespace lk
