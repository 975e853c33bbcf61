/*
 * Shows the combo by easing toward a target: Setup throws size, tilt and colour to their starting
 * values, and Update draws them back to size 1, upright and targetColour. FadeOut only changes the
 * target's alpha, so the fade runs through the same easing.
 */
#include "game/match3/ComboReadout.h"

#include "engine/anim/Tween.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"

#include <algorithm>

namespace lk {

void ComboReadout::Awake() {
    if (!textComponent) textComponent = GetNode().GetComponent<Text>();
    if (textComponent) textComponent->color = colors::White.WithAlpha(0);
    targetColour = colors::White.WithAlpha(0);
}

Color ComboReadout::TierColour(int value) const {
    if (tierColours.empty()) return colors::White;
    // Six values share a tier: 0 to 5 take the first colour, 6 to 11 the second, and higher ones
    // stay on the last.
    const int tier = std::clamp(value / 6, 0, static_cast<int>(tierColours.size()) - 1);
    return tierColours[tier];
}

void ComboReadout::Setup(int value) {
    currentValue = value;
    targetColour = TierColour(value);
    const float grow = 1 + 0.02f * value;
    GetNode().scale = scale * grow;
    GetNode().rotation = eulerAngles * grow;
    if (textComponent) {
        textComponent->text = Format("COMBO X{0}", value);
        textComponent->color = colors::White;
    }
}

void ComboReadout::FadeOut() {
    currentValue = 0;
    Ctx().Tweens().Delay(
        1.0f,
        [this] {
            // A Setup during the delay makes currentValue non-zero again, which cancels this fade.
            if (currentValue == 0) targetColour.a = 0;
        },
        false, NodePtr());
}

void ComboReadout::Update(float dt) {
    // Capped at 1 so that a long frame lands on the target instead of overshooting it.
    const float f = std::clamp(dt * transitionSpeed, 0.0f, 1.0f);
    Node& n = GetNode();
    n.rotation = Lerp(n.rotation, 0, f);
    n.scale = Vec2::Lerp(n.scale, {1, 1}, f);
    if (textComponent) {
        textComponent->color = Color::Lerp(textComponent->color, targetColour, f);
        textComponent->outlineColor.a = textComponent->color.a;
    }
}

}  // namespace lk
