/*
 * Switches a page piece between hidden, set up and revealed: the node itself is active from Setup
 * on, while the holder stays off until Reveal turns it on and animates its scale.
 */
#include "story/StoryDisplayElement.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"

namespace lk {

void StoryDisplayElement::Setup(const std::string& value) {
    if (displayText) displayText->text = value;
    GetNode().SetActive(true);
    if (objectHolder) objectHolder->SetActive(false);
}

void StoryDisplayElement::SetActive(bool active) {
    GetNode().SetActive(active);
}

void StoryDisplayElement::Reveal() {
    if (!objectHolder) return;
    // A pop still running is stopped first, or two tweens would write the same scale.
    objectHolder->SetActive(true);
    // A small pop, so each piece is seen arriving.
    if (pop_) Ctx().Tweens().Kill(pop_);
    Node* holder = objectHolder;
    holder->scale = {0.6f, 0.6f};
    TweenSettings s;
    s.duration = popSeconds;
    // OutBack overshoots, so the scale passes 1 briefly before settling; the end callback sets
    // exactly 1.
    s.ease = Ease::OutBack;
    pop_ = Ctx().Tweens().Run(
        s,
        [holder](float t) {
            holder->scale = Vec2{0.6f, 0.6f} + Vec2{0.4f, 0.4f} * t;
        },
        [this, holder] {
            pop_ = 0;
            holder->scale = {1, 1};
        },
        holder);
}

bool StoryDisplayElement::Revealed() const {
    return GetNode().ActiveInHierarchy() && objectHolder && objectHolder->ActiveSelf();
}

}  // namespace lk
