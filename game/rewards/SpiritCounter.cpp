/*
 * Plays the card progress bar as one routine: Display starts Run, which scales the node in, then
 * either fills the bar by one card or pays gems, and finally calls onComplete. routine_ is nonzero
 * while a run is going. Run and LateUpdate share textScale_: the routine kicks it up when the
 * count changes and LateUpdate brings it back to 1.
 */
#include "game/rewards/SpiritCounter.h"

#include "engine/anim/Ease.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/rewards/CurrencyBlast.h"

#include <algorithm>

namespace lk {

namespace {
float Share(int cards, int capacity) {
    // Guards the division against a zero capacity; surplus cards, such as 12 of 10, are clamped to
    // a full bar.
    if (cards <= 0 || capacity <= 0) return 0;
    return std::clamp(static_cast<float>(cards) / static_cast<float>(capacity), 0.0f, 1.0f);
}
}  // namespace

void SpiritCounter::Display(int from, int capacity, bool max, std::function<void()> onComplete) {
    // A run cut short here does not reach its onComplete, so a caller must not count on one call
    // for each Display.
    if (routine_) StopRoutine(routine_);
    GetNode().SetActive(true);
    routine_ = StartRoutine(Run(from, capacity, max, std::move(onComplete)));
}

Routine SpiritCounter::Run(int from, int capacity, bool max, std::function<void()> onComplete) {
    GameContext& ctx = Ctx();
    Node& n = GetNode();
    if (levelUpText) levelUpText->SetActive(false);
    n.scale = {0, 0};
    if (counterDisplay) counterDisplay->fillAmount = max ? 1.0f : Share(from, capacity);
    if (counterText) counterText->text = max ? "MAX" : Format("{0}/{1}", from, capacity);
    textScale_ = 1;
    for (float t = 0; t < kEntranceSeconds;) {
        co_await NextFrame();
        t += ctx.time.unscaledDeltaTime;
        // OutBack overshoots full size before settling, while the min keeps a long last frame from
        // running past the curve's end.
        const float s = Evaluate(Ease::OutBack, std::min(1.0f, t / kEntranceSeconds));
        n.scale = {s, s};
    }
    n.scale = {1, 1};
    if (max) {
        // A card for a spirit at its top level turns into gems.
        CurrencyBlast::AddGems(ctx, kMaxLevelGems, (gemTarget ? gemTarget : &n)->WorldPosition());
        co_await WaitRealtime(0.5);
    } else {
        // With 3 cards of 10 the fill moves from 0.3 to 0.4.
        const float a = Share(from, capacity), b = Share(from + 1, capacity);
        bool half = false;
        for (float t = 0; t < kFillSeconds;) {
            co_await NextFrame();
            t += ctx.time.unscaledDeltaTime;
            const float k = std::min(1.0f, t / kFillSeconds);
            if (counterDisplay) counterDisplay->fillAmount = Lerp(a, b, Evaluate(Ease::OutQuad, k));
            // The flag lets the sound and new count happen once. They cannot be skipped by a slow
            // frame, since the loop ends only after k has reached 1.
            if (!half && k >= 0.5f) {
                half = true;
                ctx.PlaySound("GemSpawn", 0.5f);
                if (counterText) counterText->text = Format("{0}/{1}", from + 1, capacity);
                textScale_ = 1.25f;
            }
        }
        if (levelUpText) levelUpText->SetActive(from + 1 >= capacity);
    }
    // Cleared before the callback, which may call Display again: that call must not stop this
    // routine while it is running, nor have its new id wiped afterwards.
    routine_ = 0;
    if (onComplete) onComplete();
}

// Closes a share of the remaining gap each frame: at 60 frames a second 1.25 becomes about 1.233.
// The clamp makes a frame longer than a quarter second land on 1 instead of overshooting.
void SpiritCounter::LateUpdate(float) {
    // The count pops when it changes and eases back.
    textScale_ = Lerp(textScale_, 1.0f, std::clamp(Ctx().time.unscaledDeltaTime * 4, 0.0f, 1.0f));
    if (counterText) counterText->GetNode().scale = {textScale_, textScale_};
}

}  // namespace lk
