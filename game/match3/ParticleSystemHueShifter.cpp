/*
 * Tints particle bursts to a given hue, fires them and copies them to new nodes. The colours first
 * found on the burst are kept in keys_, and each tint is worked out from those, so repeated tints
 * do not build up. An emit with children passes its colour to the effects below before its own
 * burst plays.
 */
#include "game/match3/ParticleSystemHueShifter.h"

#include "engine/anim/Particles.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace lk {

Hsv ToHsv(Color c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    Hsv o;
    o.v = mx;
    o.s = mx > 0 ? d / mx : 0;
    // Greys, white and black have no hue: they leave here with hue 0 and saturation 0, before the
    // divisions by d.
    if (d <= 0) return o;
    float h;
    if (mx == c.r)
        h = std::fmod((c.g - c.b) / d, 6.0f);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    h /= 6;
    // Colours between magenta and red come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083,
    // which wraps to 0.917.
    if (h < 0) h += 1;
    o.h = h;
    return o;
}

Color FromHsv(Hsv hsv, float alpha) {
    // Dropping the whole part wraps the hue: 1.25 and -0.75 both become 0.25, which times 6 is
    // 1.5, so case 1 with x at half of c.
    const float h = (hsv.h - std::floor(hsv.h)) * 6;
    const float c = hsv.v * hsv.s;
    const float x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
    const float m = hsv.v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return {r + m, g + m, b + m, alpha};
}

void ParticleSystemHueShifter::Awake() {
    if (!particles) particles = GetNode().GetComponent<ParticleBurst>();
    if (particles && keys_.empty()) keys_ = particles->colors;
}

void ParticleSystemHueShifter::FindSubEmitters() {
    // The flag, not an empty list, marks the search as done; effects added below after the first
    // search are not picked up.
    if (found_) return;
    found_ = true;
    GetNode().GetComponentsInChildren<ParticleSystemHueShifter>(subEmitters);
}

void ParticleSystemHueShifter::SetColour(Color colour) {
    if (!particles) return;
    if (keys_.empty()) keys_ = particles->colors;
    // A grey or white colour has hue 0, so it turns saturated keys red.
    const float hue = ToHsv(colour).h;
    particles->colors.resize(keys_.size());
    for (size_t i = 0; i < keys_.size(); ++i) {
        // With a green hue the key (1, 0.5, 0.5), saturation 0.5 and value 1, becomes (0.5, 1,
        // 0.5).
        Hsv k = ToHsv(keys_[i]);
        k.h = hue;
        particles->colors[i] = FromHsv(k, keys_[i].a);
    }
}

void ParticleSystemHueShifter::EmitAsColour(Color colour, bool withChildren) {
    // Without a burst of its own the effect does not fire those below it either.
    if (!particles) return;
    // A burst is over in an instant, so stopping it clears what is still flying: the effect is
    // about to be moved and reused.
    if (particles->IsPlaying()) particles->Stop();
    SetColour(colour);
    if (withChildren) {
        FindSubEmitters();
        // The list already reaches below the direct children, so each effect is told not to pass
        // the colour on; otherwise deeper ones would fire more than once.
        for (ParticleSystemHueShifter* s : subEmitters)
            if (s != this) s->EmitAsColour(colour, false);
    }
    particles->burstCount = countToEmit;
    particles->Play();
}

void ParticleSystemHueShifter::EmitAsRandomColour(Random& looks) {
    EmitAsColour(FromHsv({static_cast<float>(looks.Value01()), 1, 1}), true);
}

ParticleSystemHueShifter* ParticleSystemHueShifter::Clone(Node* parent) const {
    Node* n = parent->AddChild(GetNode().name);
    n->position = GetNode().position;
    n->size = GetNode().size;
    auto* copy = n->AddComponent<ParticleSystemHueShifter>();
    copy->countToEmit = countToEmit;
    if (particles) {
        auto* p = n->AddComponent<ParticleBurst>();
        p->burstCount = particles->burstCount;
        p->lifetime = particles->lifetime;
        p->speedMin = particles->speedMin;
        p->speedMax = particles->speedMax;
        p->sizeMin = particles->sizeMin;
        p->sizeMax = particles->sizeMax;
        p->gravity = particles->gravity;
        p->spread = particles->spread;
        p->direction = particles->direction;
        p->shape = particles->shape;
        // The untinted keys are copied, so a copy made after an emit does not take the last tint
        // for its authored colours.
        p->colors = keys_.empty() ? particles->colors : keys_;
        p->unscaled = particles->unscaled;
        copy->particles = p;
        copy->keys_ = p->colors;
    }
    // Only children that carry this component are copied; any other child is left out along with
    // all that is below it.
    for (const auto& child : GetNode().Children())
        if (auto* sub = child->GetComponent<ParticleSystemHueShifter>()) sub->Clone(n);
    return copy;
}

}  // namespace lk
