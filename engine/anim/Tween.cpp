/*
 * Runs timed callbacks that ease a value from 0 to 1, used here to move, scale, rotate and shake
 * nodes or simply to wait. Run appends an entry, Tick advances the entries and fires their
 * callbacks, and Compact erases the finished ones. Ending a tween only sets its dead flag, because
 * a callback may end tweens while Tick is walking the list; erasing waits until ticking_ is back
 * to zero. The node helpers capture their start value when called and leave the rest to Run.
 */
#include "engine/anim/Tween.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace lk {

uint64_t TweenSystem::Run(const TweenSettings& spec, Apply apply, std::function<void()> onComplete,
                          const Node* bound) {
    auto e = std::make_unique<Entry>();
    e->id = ++nextId_;
    e->spec = spec;
    e->apply = std::move(apply);
    e->onComplete = std::move(onComplete);
    e->bound = bound != nullptr;
    e->node = bound;
    // The token lets Tick notice that the node is gone without touching the raw pointer.
    if (bound) e->alive = bound->AliveToken();
    uint64_t id = e->id;
    tweens_.push_back(std::move(e));
    return id;
}

void TweenSystem::Kill(uint64_t id, bool complete) {
    for (auto& t : tweens_)
        if (t->id == id && !t->dead) {
            t->dead = true;
            if (complete) {
                if (t->apply) t->apply(Evaluate(t->spec.ease, 1.0f));
                if (t->onComplete) t->onComplete();
            }
        }
    Compact();
}

// Matches by pointer and runs no completion callbacks. Null matches the tweens that were started
// without a node.
void TweenSystem::KillAll(const Node* bound) {
    for (auto& t : tweens_)
        if (t->node == bound) t->dead = true;
    Compact();
}

bool TweenSystem::IsRunning(uint64_t id) const {
    for (auto& t : tweens_)
        if (t->id == id) return !t->dead;
    return false;
}

size_t TweenSystem::Count() const {
    size_t n = 0;
    for (auto& t : tweens_) n += !t->dead;
    return n;
}

void TweenSystem::Tick(float dt, float unscaledDt) {
    ++ticking_;
    // Tweens started by a callback land past n and take their first step on the next tick. The
    // reference below survives such a push_back because the vector holds pointers, not entries.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& t = *tweens_[i];
        if (t.dead) continue;
        // Must come before apply: the node helpers capture a raw node pointer, which dangles once
        // the node is destroyed. onComplete is dropped too.
        if (t.bound && t.alive.expired()) {
            t.dead = true;
            continue;
        }
        t.elapsed += t.spec.unscaled ? unscaledDt : dt;
        float local = t.elapsed - t.spec.delay;
        if (local < 0) continue;
        float d = std::max(t.spec.duration, 1e-6f);
        float p = std::min(local / d, 1.0f);
        bool backwards = t.spec.yoyo && (t.loopsDone % 2 == 1);
        float eased = Evaluate(t.spec.ease, backwards ? 1.0f - p : p);
        if (t.apply) t.apply(eased);
        if (local >= d) {
            ++t.loopsDone;
            if (t.spec.loops < 0 || t.loopsDone < t.spec.loops) {
                // The overshoot carries into the next pass and the delay is not repeated: with
                // delay 1, duration 0.5 and elapsed 1.6, local is 0.6 and elapsed restarts at 1.1.
                t.elapsed = t.spec.delay + (local - d);
            } else {
                t.dead = true;
                if (t.onComplete) {
                    auto done = std::move(t.onComplete);
                    done();
                }
            }
        }
    }
    --ticking_;
    Compact();
}

void TweenSystem::Compact() {
    if (ticking_) return;
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->dead; }),
                  tweens_.end());
}

uint64_t TweenSystem::MoveTo(Node* n, Vec2 to, float duration, Ease ease, std::function<void()> done) {
    Vec2 from = n->position;
    TweenSettings s;
    s.duration = duration;
    s.ease = ease;
    return Run(
        s, [n, from, to](float e) { n->position = Vec2::Lerp(from, to, e); }, std::move(done), n);
}

uint64_t TweenSystem::MoveWorld(Node* n, Vec2 to, float duration, Ease ease, std::function<void()> done) {
    Vec2 from = n->WorldPosition();
    TweenSettings s;
    s.duration = duration;
    s.ease = ease;
    return Run(
        s, [n, from, to](float e) { n->SetWorldPosition(Vec2::Lerp(from, to, e)); }, std::move(done), n);
}

uint64_t TweenSystem::ScaleTo(Node* n, Vec2 to, float duration, Ease ease, std::function<void()> done) {
    Vec2 from = n->scale;
    TweenSettings s;
    s.duration = duration;
    s.ease = ease;
    return Run(
        s, [n, from, to](float e) { n->scale = Vec2::Lerp(from, to, e); }, std::move(done), n);
}

uint64_t TweenSystem::RotateTo(Node* n, float to, float duration, Ease ease, std::function<void()> done) {
    float from = n->rotation;
    TweenSettings s;
    s.duration = duration;
    s.ease = ease;
    return Run(
        s, [n, from, to](float e) { n->rotation = Lerp(from, to, e); }, std::move(done), n);
}

uint64_t TweenSystem::PunchScale(Node* n, float amount, float duration) {
    Vec2 base = n->scale;
    TweenSettings s;
    s.duration = duration;
    s.ease = Ease::Linear;
    s.unscaled = true;
    return Run(
        s,
        [n, base, amount](float t) {
            // The sine is about zero at both ends, so the scale leaves from base and returns to
            // it. Halfway, an amount of 0.15 gives 1 + 0.15 * 0.85 = 1.1275.
            float k = 1.0f + amount * std::sin(t * 3.14159265f) * (1.0f - 0.3f * t);
            n->scale = base * k;
        },
        [n, base] { n->scale = base; }, n);
}

uint64_t TweenSystem::Shake(Node* n, float strength, float duration, uint64_t seed) {
    if (reducedMotion) strength = 0;  // still a tween of its length, for whoever waits on it
    Vec2 base = n->position;
    TweenSettings s;
    s.duration = duration;
    s.ease = Ease::Linear;
    return Run(
        s,
        [n, base, strength, seed](float t) {
            float fall = 1.0f - t;
            // The seed only shifts the starting phase, so equal seeds repeat the same path. The
            // different rates, 1.7 and 2.3, keep x and y from moving in step.
            float k = static_cast<float>(seed % 97) + t * 40.0f;
            n->position = base + Vec2{std::sin(k * 1.7f), std::cos(k * 2.3f)} * (strength * fall);
        },
        [n, base] { n->position = base; }, n);
}

uint64_t TweenSystem::Delay(float seconds, std::function<void()> done, bool unscaled, const Node* bound) {
    TweenSettings s;
    s.duration = seconds;
    s.ease = Ease::Linear;
    s.unscaled = unscaled;
    return Run(s, nullptr, std::move(done), bound);
}

}  // namespace lk
