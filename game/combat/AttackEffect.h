#pragma once
#include "engine/anim/Particles.h"
#include "engine/core/Bezier.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "game/looks/LookBook.h"
#include "engine/ui/DrawList.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class AttackSlot;

// A spell thrown by a caster hunter: it flies a curved arc to a monster in an attack slot and
// deals its damage on arrival. Effects are pooled by the manager; one made alone destroys itself.
class AttackEffect : public Component, public IDrawable {
  public:
    float speed = 1000;  // pixels per second along the path
    float arc = 0.25f;   // height of the arc over the flight distance
    std::string hitEffectID;
    std::string launchEffectID;  // a puff at the hand, if any
    std::string fireSFX, hitSFX;
    // The figure's body sits this far above the slot's rest point.
    float targetRaise = 100;
    // The path is cut into one straight piece per this many pixels of its chord.
    float pixelsPerSegment = 20;
    float fadeTime = 0.125f;  // after arrival, before the effect is put away
    AttackEffectLook look;    // from content/looks/effects.json
    // Set by the manager: finished effects go back to its pool instead of being destroyed.
    std::function<void(AttackEffect*)> onFinished;

    // Flies to the monster standing in target and damages it by `damage` on arrival.
    void Attack(Vec2 from, AttackSlot* target, double damage);
    // Flies the quadratic path from, handle, to and runs onHit on arrival (no turning).
    void CustomAttack(Vec2 from, Vec2 to, Vec2 handle, std::function<void()> onHit);

    // In flight or fading out: not free for another throw.
    bool Busy() const { return phase_ != Phase::Idle; }
    bool Flying() const { return phase_ == Phase::Flying; }
    size_t TrailPoints() const { return trail_.size(); }
    size_t Motes() const { return motes_.size(); }

    void Draw(DrawList& dl, const Affine& world) override;
    bool StampDraw(DrawStamp& stamp, const Affine& world, float pixelSize) const override;
    std::string TypeName() const override { return "AttackEffect"; }

  protected:
    void Awake() override;
    void Update(float dt) override;
    void OnDisable() override;

  private:
    enum class Phase { Idle, Flying, Fading };
    struct TrailPoint {
        Vec2 pos;
        float age;
    };
    struct Mote {
        Vec2 pos, vel;
        float age, life, size, angle, spin;
        Color color;
    };
    void Launch(Vec2 from, Vec2 to, Vec2 handle);
    void Arrive();
    void Finish();
    void Shed(float dt, Vec2 heading);
    void StepMotes(float dt);
    void DrawTrail(DrawList& dl) const;
    void DrawMotes(DrawList& dl) const;
    void DrawBody(DrawList& dl, const Affine& world) const;
    bool ScreenOpen() const;

    Phase phase_ = Phase::Idle;
    bool custom_ = false;
    BezierPath path_;
    AttackSlot* target_ = nullptr;
    std::weak_ptr<void> targetAlive_, monsterAlive_;
    const void* monster_ = nullptr;
    int entry_ = -1;
    double damage_ = 0;
    std::function<void()> onHit_;
    float fadeLeft_ = 0;
    float age_ = 0;
    float moteCarry_ = 0;
    std::deque<TrailPoint> trail_;
    std::vector<Mote> motes_;
    Random rng_{1};
};

}  // namespace lk
