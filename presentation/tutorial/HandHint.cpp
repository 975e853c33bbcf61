/*
 * Loops a drag gesture between two nodes. One clock, restarted by Show and advanced in real time,
 * selects the phase, and placing the hand derives position, scale and opacity from it, so the
 * nodes may move in mid-gesture.
 */
#include "presentation/tutorial/HandHint.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}
}  // namespace

void HandHint::Show(Node* from, Node* to) {
    from_ = from;
    to_ = to;
    t_ = 0;
    // With either end missing the hint stays hidden and Place does nothing.
    GetNode().SetActive(from_ && to_);
    Place();
}

void HandHint::Hide() {
    from_ = to_ = nullptr;
    GetNode().SetActive(false);
}

bool HandHint::Showing() const {
    return from_ && to_ && GetNode().ActiveInHierarchy();
}

void HandHint::Update(float) {
    if (!from_ || !to_) return;
    if (from_->IsDestroyed() || to_->IsDestroyed()) {
        Hide();
        return;
    }
    // Real time: the hint keeps its pace whatever speeds the game up.
    t_ += Ctx().time.unscaledDeltaTime;
    // The remainder carries over: with the default 2.2 s cycle, 2.25 becomes 0.05.
    if (t_ >= CycleSeconds()) t_ = std::fmod(t_, CycleSeconds());
    Place();
}

void HandHint::Place() {
    if (!from_ || !to_) return;
    const Vec2 a = from_->WorldPosition(), b = to_->WorldPosition();
    float along = 0, scale = 1, alpha = 1;
    const float t = t_;
    if (t < pressSeconds) {
        const float k = Smooth(t / pressSeconds);
        scale = Lerp(1.0f, pressedScale, k);
        // Fades in from 0.35 and is opaque after 0.65 of the half press, 0.0975 s by default.
        alpha = std::min(1.0f, t / (pressSeconds * 0.5f) + 0.35f);
    } else if (t < pressSeconds + sweepSeconds) {
        along = Smooth((t - pressSeconds) / sweepSeconds);
        scale = pressedScale;
    } else if (t < pressSeconds + sweepSeconds + releaseSeconds) {
        along = 1;
        const float k = Smooth((t - pressSeconds - sweepSeconds) / releaseSeconds);
        scale = Lerp(pressedScale, 1.0f, k);
        alpha = 1 - k;
    } else {
        // Rest: the hand waits unseen at the target until the clock wraps.
        along = 1;
        alpha = 0;
    }
    GetNode().SetWorldPosition(Vec2::Lerp(a, b, along));
    if (picture) {
        picture->scale = {scale, scale};
        if (auto* img = picture->GetComponent<Image>()) img->color.a = alpha;
    }
}

}  // namespace lk
