/*
 * Emits particles at the node's own origin, moves them each frame and draws them shrinking and
 * fading. Play and the looping rate both feed Emit, which appends to particles_; Update ages and
 * removes them, and Draw only reads them. Updates sleep while there is nothing to move, so
 * whatever adds particles or starts the loop has to wake them.
 */
#include "engine/anim/Particles.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/DrawStamp.h"

#include <algorithm>
#include <cmath>

namespace lk {

void ParticleBurst::Awake() {
    // Seeding from the node's id gives different nodes different bursts, yet the same id repeats
    // its sequence.
    rng_.Seed(GetNode().Id() * 7919 + 13);
}

void ParticleBurst::Play() {
    Emit(burstCount);
}

// Turning the loop off only ends emission; particles already in flight live out their time.
void ParticleBurst::SetLoop(bool on) {
    loop_ = on;
    if (on) WakeUpdates();
}

void ParticleBurst::Emit(int n) {
    if (n > 0) WakeUpdates();
    for (int i = 0; i < n; ++i) {
        float a = (direction + rng_.Range(-spread / 2, spread / 2)) * 3.14159265f / 180;
        float s = rng_.Range(speedMin, speedMax);
        P p;
        p.pos = {0, 0};
        p.vel = {std::cos(a) * s, std::sin(a) * s};
        p.age = 0;
        // With the default lifetime of 0.8, lives run from 0.56 to 0.92 seconds, so a burst thins
        // out gradually.
        p.life = lifetime * rng_.Range(0.7f, 1.15f);
        p.size = rng_.Range(sizeMin, sizeMax);
        p.spin = rng_.Range(-360.0f, 360.0f);
        p.angle = rng_.Range(0.0f, 360.0f);
        p.color = colors.empty() ? colors::White : colors[rng_.Range(0, static_cast<int>(colors.size()))];
        particles_.push_back(p);
    }
}

void ParticleBurst::Update(float dt) {
    // A burst that has flown out waits for the next Play without costing the frames.
    if (!loop_ && particles_.empty()) return SleepUpdates();
    float step = unscaled ? Ctx().time.unscaledDeltaTime : dt;
    if (loop_) {
        // The fraction of a particle left over is carried on: at rate 10 and a step of 0.016, the
        // seventh frame reaches 1.12, emits one and keeps 0.12.
        carry_ += rate * step;
        int n = static_cast<int>(carry_);
        carry_ -= n;
        Emit(n);
    }
    for (auto& p : particles_) {
        p.age += step;
        p.vel.y += gravity * step;
        // Drag, held at zero or above so that a step over two thirds of a second stops a particle
        // instead of throwing it backwards.
        p.vel *= std::max(0.0f, 1 - 1.5f * step);
        p.pos += p.vel * step;
        p.angle += p.spin * step;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const P& p) { return p.age >= p.life; }),
        particles_.end());
}

// Covers what Draw reads from the emitter; a new field used there must be stamped here too.
// Velocity and spin show through position and angle.
bool ParticleBurst::StampDraw(DrawStamp& stamp, const Affine&, float) const {
    stamp.Add(static_cast<int>(shape));
    stamp.Add(static_cast<uint64_t>(particles_.size()));
    for (const P& p : particles_) {
        stamp.Add(p.pos);
        stamp.Add(p.age);
        stamp.Add(p.life);
        stamp.Add(p.size);
        stamp.Add(p.angle);
        stamp.Add(p.color);
    }
    return true;
}

void ParticleBurst::Draw(DrawList& dl, const Affine& world) {
    for (auto& p : particles_) {
        float t = p.age / p.life;
        // Halfway through its life a particle has 0.7 of its size and 0.75 of its opacity.
        float size = p.size * (1 - 0.6f * t);
        Color c = p.color.WithAlpha(p.color.a * (1 - t * t));
        Affine m = world * Affine::TRS(p.pos, p.angle, {1, 1});
        switch (shape) {
            case ParticleShape::Circle:
                dl.AddEllipse(m, {0, 0}, {size, size}, c, c.WithAlpha(0), 12);
                break;
            case ParticleShape::Star: {
                std::vector<Vec2> pts;
                // Eight corners 45 degrees apart, alternating full and 0.4 radius, make a
                // four-pointed star.
                for (int k = 0; k < 8; ++k) {
                    float r = (k % 2 == 0) ? size : size * 0.4f;
                    float a = k * 3.14159265f / 4;
                    pts.push_back({std::cos(a) * r, std::sin(a) * r});
                }
                dl.AddRadialPolygon(
                    m.Apply({0, 0}),
                    [&] {
                        std::vector<Vec2> w;
                        for (auto& q : pts) w.push_back(m.Apply(q));
                        return w;
                    }(),
                    c, c.WithAlpha(c.a * 0.6f));
                break;
            }
            case ParticleShape::Spark:
                dl.AddPolyline({m.Apply({-size, 0}), m.Apply({size, 0})}, size * 0.35f, c);
                break;
        }
    }
}

}  // namespace lk
