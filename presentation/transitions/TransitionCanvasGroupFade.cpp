#include "presentation/transitions/TransitionCanvasGroupFade.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lk {

namespace {
bool Near(float a, float b) {
    return std::fabs(a - b) <= std::numeric_limits<float>::epsilon() * std::max(1.0f, std::fabs(a));
}
}  // namespace

Group* TransitionCanvasGroupFade::GetGroup() {
    if (!canvasGroup) {
        canvasGroup = GetNode().GetComponent<Group>();
        if (!canvasGroup) canvasGroup = GetNode().AddComponent<Group>();
    }
    return canvasGroup;
}

float TransitionCanvasGroupFade::Alpha() {
    return GetGroup()->alpha;
}

void TransitionCanvasGroupFade::Awake() {
    // A group starts at rest, wherever its opacity stands.
    targetAlpha = Alpha();
}

bool TransitionCanvasGroupFade::IsTransitioning() const {
    return canvasGroup && !Near(canvasGroup->alpha, targetAlpha);
}

void TransitionCanvasGroupFade::MakeInteractable(bool on) {
    Group* g = GetGroup();
    g->interactable = on;
    g->blocksRaycasts = on;
}

void TransitionCanvasGroupFade::UpdateAlpha(float value) {
    GetGroup()->alpha = std::clamp(value, 0.0f, 1.0f);
}

void TransitionCanvasGroupFade::RaiseAll(std::vector<Callback>& list) {
    // One-shot: the list empties before its handlers run, so a handler may start the next fade.
    std::vector<Callback> run;
    run.swap(list);
    for (auto& f : run)
        if (f) f();
}

void TransitionCanvasGroupFade::StartTransitionIn(bool instant, Callback completion) {
    MakeInteractable(true);
    targetAlpha = 1;
    // A reversal drops what waited for the fade out: that direction will not arrive now.
    transitionedFullyOutAction.clear();
    if (instant) {
        UpdateAlpha(1);
        return;
    }
    transitionedFullyInAction.push_back(std::move(completion));
    // Already fully in: nothing will change, so it has arrived.
    if (!IsTransitioning()) Arrive();
}

void TransitionCanvasGroupFade::StartTransitionOut(bool instant, Callback completion) {
    targetAlpha = 0;
    transitionedFullyInAction.clear();
    if (instant) {
        UpdateAlpha(0);
        MakeInteractable(false);
        return;
    }
    transitionedFullyOutAction.push_back([this, completion] {
        MakeInteractable(false);
        if (completion) completion();
    });
    if (!IsTransitioning()) Arrive();
}

void TransitionCanvasGroupFade::Arrive() {
    if (Near(targetAlpha, 1)) {
        RaiseAll(transitionedFullyInAction);
    } else {
        RaiseAll(transitionedFullyOutAction);
        MakeInteractable(false);
    }
}

void TransitionCanvasGroupFade::Update(float) {
    if (!IsTransitioning()) return;
    // Interface motion keeps its pace whatever the game's time scale.
    const float step = transitionSpeed * Ctx().time.unscaledDeltaTime * Ctx().Tweens().TransitionSpeed();
    const float a = Alpha();
    UpdateAlpha(a < targetAlpha ? std::min(targetAlpha, a + step) : std::max(targetAlpha, a - step));
    if (!IsTransitioning()) Arrive();
}

}  // namespace lk
