#pragma once
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "engine/ui/DrawList.h"

#include <vector>

namespace lk {

enum class ParticleShape { Circle, Star, Spark };

// A simple CPU emitter: bursts of particles that fly, fall, spin, shrink and fade.
class ParticleBurst : public Component, public IDrawable {
  public:
    int burstCount = 24;
    float lifetime = 0.8f;
    float speedMin = 200, speedMax = 520;
    float sizeMin = 8, sizeMax = 20;
    float gravity = 700;
    float spread = 360;     // degrees around `direction`
    float direction = -90;  // degrees; -90 is up on the canvas
    ParticleShape shape = ParticleShape::Star;
    std::vector<Color> colors{Color::RGB(0xfff1a8), Color::RGB(0xf5c542), Color::RGB(0xffffff)};
    float rate = 10;  // per second while looping
    bool unscaled = true;

    // Keep emitting (ambient motes).
    void SetLoop(bool on);
    bool Loops() const { return loop_; }

    void Play();
    void Stop() { particles_.clear(); }
    bool IsPlaying() const { return !particles_.empty(); }
    size_t Alive() const { return particles_.size(); }
    void Draw(DrawList& dl, const Affine& world) override;
    bool StampDraw(DrawStamp& stamp, const Affine& world, float pixelSize) const override;
    bool MovesSlowly() const override { return loop_; }  // ambient motes drift; bursts fly
    std::string TypeName() const override { return "ParticleBurst"; }

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    struct P {
        Vec2 pos, vel;
        float age, life, size, spin, angle;
        Color color;
    };
    void Emit(int n);
    bool loop_ = false;
    std::vector<P> particles_;
    Random rng_{1};
    float carry_ = 0;
};

}  // namespace lk
