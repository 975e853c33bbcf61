/*
 * Works out the opacity and input a node inherits by walking up its parents, and runs buttons and
 * sliders. A button shrinks its node on pointer down and restores the saved scale on pointer up or
 * when disabled. The click arrives as its own event, which does the counting, sound and onClick.
 */
#include "engine/ui/Widgets.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace lk {

float EffectiveAlpha(const Node& n) {
    float a = 1;
    for (const Node* p = &n; p; p = p->Parent())
        if (auto g = p->GetComponent<Group>(); g && g->Enabled()) a *= g->alpha;
    return a;
}

bool InputAllowed(const Node& n) {
    for (const Node* p = &n; p; p = p->Parent())
        if (auto g = p->GetComponent<Group>(); g && g->Enabled() && (!g->blocksRaycasts || !g->interactable))
            return false;
    return true;
}

void Button::OnPointerDown(PointerEvent& e) {
    if (!interactable || e.button != PointerButton::Primary) return;
    // A second press before release must not save the shrunk scale, or a node at 1 would stay at
    // 0.92 afterwards.
    if (!pressed) restScale = GetNode().scale;
    pressed = true;
    GetNode().scale = restScale * pressScale;
}

void Button::OnPointerUp(PointerEvent&) {
    if (!pressed) return;
    pressed = false;
    GetNode().scale = restScale;
}

void Button::OnPointerClick(PointerEvent& e) {
    if (e.button != PointerButton::Primary || !InputAllowed(GetNode())) return;
    if (!interactable) {
        if (!deniedSound.empty()) Ctx().PlaySound(deniedSound, 1);
        return;
    }
    ++clickCount;
    if (!clickSound.empty()) Ctx().PlaySound(clickSound, clickVolume);
    Ctx().Tweens().PunchScale(&GetNode(), 0.08f, 0.16f);
    onClick.Raise();
}

void Button::OnDisable() {
    if (pressed) {
        pressed = false;
        GetNode().scale = restScale;
    }
}

void Slider::SetValue(float v) {
    // std::clamp requires minValue to be no greater than maxValue.
    value_ = std::clamp(v, minValue, maxValue);
    if (fill) fill->fillAmount = Normalized();
}

}  // namespace lk
