/*
 * Builds the components that show and hide a screen in the way its look asks for, and leaves the
 * screen in its fully out pose. Fade drives only the group's opacity; the other kinds also move
 * the card through callbacks that work out each pose from the curve value or clip time and the
 * rest pose captured here. The caller gets the component that takes TransitionIn and
 * TransitionOut.
 */
#include "presentation/transitions/ScreenTransitions.h"

#include "engine/anim/Ease.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "presentation/transitions/TransitionAnimationCurve.h"
#include "presentation/transitions/TransitionAnimationForwardBackward.h"
#include "presentation/transitions/TransitionCanvasGroupFade.h"
#include "presentation/transitions/TransitionClip.h"

#include <algorithm>

namespace lk {

namespace {
constexpr float kSlideDistance = 280;  // canvas pixels the card rises through
}

BaseTransition* AddScreenTransition(Node* screen, const ScreenTransitionLook& look) {
    if (!screen) return nullptr;
    Group* group = screen->GetComponent<Group>();
    if (!group) group = screen->AddComponent<Group>();
    Node* card = screen->FindChild("Card");
    Node* target = card ? card : screen;
    // The rest pose is read before anything moves the card. Each pose is computed from it and not
    // from the previous frame, so repeated openings don't drift.
    const Vec2 restScale = target->scale;
    const Vec2 restPosition = target->position;
    group->alpha = 0;  // fully out until the first opening

    switch (look.kind) {
        case ScreenTransitionKind::Fade: {
            auto* fade = screen->AddComponent<TransitionCanvasGroupFade>();
            fade->canvasGroup = group;
            fade->transitionSpeed = look.speed;
            fade->MakeInteractable(false);
            return fade;
        }
        case ScreenTransitionKind::Pop:
        case ScreenTransitionKind::Slide: {
            auto* curve = screen->AddComponent<TransitionAnimationCurve>();
            curve->transitionSpeed = look.speed;
            curve->transitionCurve = look.curve;
            const bool slide = look.kind == ScreenTransitionKind::Slide;
            // The callback holds plain pointers, so the group and the card must outlive the curve.
            // An overshooting curve passes 1: at v = 1.1 the opacity stays 1, while a slide sits
            // 28 pixels beyond its rest place and a pop is at 1.02 of its rest scale.
            curve->valueUpdatedEvent.Subscribe([group, target, restScale, restPosition, slide](float v) {
                group->alpha = std::clamp(v, 0.0f, 1.0f);
                if (slide)
                    target->position = restPosition + Vec2{0, (1 - v) * kSlideDistance};
                else
                    target->scale = restScale * (0.8f + 0.2f * v);
            });
            curve->currentCurveTime = curve->StartTime();
            // Applies the starting pose at once; this works only after the subscription above.
            curve->valueUpdatedEvent.Raise(curve->transitionCurve.Evaluate(curve->StartTime()));
            return curve;
        }
        case ScreenTransitionKind::Clip: {
            auto* clip = screen->AddComponent<TransitionClip>();
            // Speed is in plays per second, so 4.5 gives a clip of about 0.22 seconds.
            clip->length = 1 / look.speed;
            clip->sample = [group, target, restScale](float t) {
                // Full opacity is reached at t = 0.625, before the growing and turning end.
                group->alpha = std::clamp(t * 1.6f, 0.0f, 1.0f);
                target->scale = restScale * (0.55f + 0.45f * Evaluate(Ease::OutBack, t));
                target->rotation = (1 - Evaluate(Ease::OutCubic, t)) * -8;
            };
            clip->Sample();
            auto* fb = screen->AddComponent<TransitionAnimationForwardBackward>();
            fb->animationComponent = clip;
            return fb;
        }
    }
    return nullptr;
}

}  // namespace lk
