#pragma once
#include "engine/anim/Ease.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lk {

class Node;

// Tweens move, scale, shake and fade things over time. A tween bound to a node dies with it.
struct TweenSettings {
    float duration = 0.25f;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    int loops = 1;  // -1 forever
    bool yoyo = false;
};

class TweenSystem {
  public:
    using Apply = std::function<void(float eased)>;

    // The player asked for a calmer screen: shakes keep their time but stand still, flashes
    // are left out and transitions play this much faster. Everything that moves for show
    // reads this one switch.
    bool reducedMotion = false;
    static constexpr float kReducedTransitionSpeed = 3;
    float TransitionSpeed() const { return reducedMotion ? kReducedTransitionSpeed : 1; }

    // Calls apply(eased progress 0..1) every frame for the duration, then onComplete.
    uint64_t Run(const TweenSettings& spec, Apply apply, std::function<void()> onComplete = {},
                 const Node* bound = nullptr);
    void Kill(uint64_t id, bool complete = false);
    void KillAll(const Node* bound);
    bool IsRunning(uint64_t id) const;
    size_t Count() const;
    void Tick(float dt, float unscaledDt);

    // The usual ones.
    uint64_t MoveTo(Node* n, Vec2 to, float duration, Ease ease = Ease::OutQuad,
                    std::function<void()> done = {});
    uint64_t MoveWorld(Node* n, Vec2 to, float duration, Ease ease = Ease::OutQuad,
                       std::function<void()> done = {});
    uint64_t ScaleTo(Node* n, Vec2 to, float duration, Ease ease = Ease::OutQuad,
                     std::function<void()> done = {});
    uint64_t RotateTo(Node* n, float to, float duration, Ease ease = Ease::OutQuad,
                      std::function<void()> done = {});
    // A quick grow-and-settle, the game's press feedback.
    uint64_t PunchScale(Node* n, float amount = 0.15f, float duration = 0.2f);
    // Random jitter around the current place that dies down; ours, not tweeny's.
    uint64_t Shake(Node* n, float strength, float duration, uint64_t seed = 1);
    uint64_t Delay(float seconds, std::function<void()> done, bool unscaled = false,
                   const Node* bound = nullptr);

  private:
    struct Entry {
        uint64_t id;
        TweenSettings spec;
        Apply apply;
        std::function<void()> onComplete;
        std::weak_ptr<void> alive;
        bool bound;
        const Node* node;
        float elapsed = 0;
        int loopsDone = 0;
        bool dead = false;
    };
    std::vector<std::unique_ptr<Entry>> tweens_;
    uint64_t nextId_ = 0;
    int ticking_ = 0;
    void Compact();
};

}  // namespace lk
