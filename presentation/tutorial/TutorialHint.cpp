#include "presentation/tutorial/TutorialHint.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/AmbientTick.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {
const std::string kNothing;
constexpr float kPopSeconds = 0.25f;
constexpr float kBobPixels = 8, kBobPerSecond = 1.6f;
}  // namespace

void TutorialHint::Show(const std::string& text, float y) {
    if (label) label->text = text;
    y_ = y;
    age_ = 0;
    GetNode().SetActive(true);
    Update(0);
}

void TutorialHint::Hide() {
    GetNode().SetActive(false);
}

bool TutorialHint::Showing() const {
    return GetNode().ActiveInHierarchy();
}

const std::string& TutorialHint::Shown() const {
    return label ? label->text : kNothing;
}

void TutorialHint::Update(float) {
    if (!box) return;
    age_ += Ctx().time.unscaledDeltaTime;
    // A quick overshooting pop, then a slow bob that draws the eye without pulling it away.
    const float k = std::clamp(age_ / kPopSeconds, 0.0f, 1.0f);
    const float pop = 1 + 0.12f * std::sin(k * 3.14159265f) * (1 - k) + (k < 1 ? (k - 1) * 0.25f : 0);
    box->scale = {pop, pop};
    // The bob goes by whole screen pixels on the ambient ticks: a frame between two shows nothing
    // new. The pop before it is quick, and moves at every frame.
    const int64_t tick = AmbientTick(Ctx());
    if (k >= 1 && tick == tick_) return;
    tick_ = tick;
    const float scale = Ctx().screen.scale;
    const float pixel = scale > 0 ? 1 / scale : 1;
    const float bob = kBobPixels * std::sin(age_ * kBobPerSecond * 6.2831853f / 2);
    box->position = {box->position.x, y_ + std::round(bob / pixel) * pixel};
}

}  // namespace lk
