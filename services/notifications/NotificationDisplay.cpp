/*
 * Fades a short text in and out on screen. Show looks up the instance that Awake registered and
 * calls Display, which sets the text, starts a fade in and arms a countdown. Update runs the
 * countdown down and starts the fade out when it ends. Both fades go through FadeTo, which keeps
 * one tween at a time in fade_, where 0 means none.
 */
#include "services/notifications/NotificationDisplay.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"

#include <typeindex>

namespace lk {

NotificationDisplay* NotificationDisplay::Instance(GameContext& ctx) {
    return ctx.Instance<NotificationDisplay>();
}

void NotificationDisplay::Show(GameContext& ctx, const std::string& text) {
    if (auto* n = Instance(ctx)) n->Display(text);
}

void NotificationDisplay::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(NotificationDisplay)), this);
}

void NotificationDisplay::Start() {
    if (group) group->alpha = 0;
    if (displayText) displayText->color.a = 0;
}

float NotificationDisplay::Opacity() const {
    if (group) return group->alpha;
    return displayText ? displayText->color.a : 0;
}

void NotificationDisplay::FadeTo(float target) {
    if (fade_) Ctx().Tweens().Kill(fade_);
    // Starting from the current opacity avoids a jump: a toast caught at 0.4 while fading out goes
    // from 0.4 back to 1.
    float from = Opacity();
    TweenSettings s;
    s.duration = 0.5f;
    s.unscaled = true;
    s.ease = Ease::Linear;
    fade_ = Ctx().Tweens().Run(
        s,
        [this, from, target](float t) {
            float a = Lerp(from, target, t);
            if (group) {
                group->alpha = a;
                // Start set the text's own alpha to 0, so it must be raised here or the text would
                // stay invisible inside the group.
                if (displayText) displayText->color.a = 1;
            } else if (displayText) {
                displayText->color.a = a;
            }
        },
        [this] { fade_ = 0; }, &GetNode());
}

void NotificationDisplay::Display(const std::string& text) {
    if (displayText) displayText->text = text;
    FadeTo(1);
    timeRemaining = 3;
}

void NotificationDisplay::Update(float dt) {
    if (timeRemaining <= 0) return;
    timeRemaining -= dt;
    // Reached once per countdown, since the check above returns on later frames.
    if (timeRemaining <= 0) FadeTo(0);
}

}  // namespace lk
