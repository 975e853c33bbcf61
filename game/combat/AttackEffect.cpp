/*
 * Flies a spell along a curved path, with a ribbon and motes behind it, and delivers its effect on
 * arrival. Attack aims at a board slot and Attack's hit damages the monster there; CustomAttack
 * aims at a point and runs a callback. Both go through Launch, which resets the flight; Update
 * then moves the phase from Flying to Fading and, through Finish, back to Idle. At the end
 * onFinished receives the effect, or the node destroys itself if there is no such handler. Ribbon
 * points and motes are kept in world space, so they stay where they were shed.
 */
#include "game/combat/AttackEffect.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/DrawStamp.h"
#include "engine/scene/Node.h"
#include "game/board/GameManager.h"
#include "game/board/MergeSlot.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/AttackEffectManager.h"
#include "presentation/UIManager.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace lk {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kRadToDeg = 180.0f / kPi;
// A spell pops into being over this long at the caster's hand.
constexpr float kGrowTime = 0.08f;

// Goes round the circle in half steps, switching between the outer and inner radius: 4 points give
// 8 corners, 45 degrees apart.
std::vector<Vec2> StarPoints(Vec2 c, int points, float outer, float inner, float angleDeg) {
    std::vector<Vec2> pts;
    pts.reserve(points * 2);
    for (int k = 0; k < points * 2; ++k) {
        float r = (k % 2 == 0) ? outer : inner;
        float a = angleDeg * kPi / 180 + k * kPi / points;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return pts;
}
}  // namespace

void AttackEffect::Awake() {
    // Nodes with different ids get different mote patterns, and the same id repeats its own.
    rng_.Seed(GetNode().Id() * 2654435761u + 17);
}

// A missing UI manager counts as no open screen. Board spells use this to keep quiet behind one.
bool AttackEffect::ScreenOpen() const {
    auto* ui = UIManager::Instance(Ctx());
    return ui && !ui->IsScreenClear();
}

// The caller sets custom_ and the target fields first, since the rotation below depends on
// custom_. Clearing the ribbon, motes and carry keeps traces of an earlier throw out of this one
// when the effect is reused.
void AttackEffect::Launch(Vec2 from, Vec2 to, Vec2 handle) {
    // Turns pixels per segment into samples per pixel: 8 becomes 0.125. Zero or less takes the
    // path's own default, which also avoids dividing by zero.
    float density = pixelsPerSegment > 0 ? 1.0f / pixelsPerSegment : BezierPath::kSamplesPerUnit;
    path_ = BezierPath(from, handle, to, density);
    phase_ = Phase::Flying;
    age_ = 0;
    moteCarry_ = 0;
    trail_.clear();
    motes_.clear();
    GetNode().SetWorldPosition(path_.startPos);
    // A thrown spell faces its first stretch at once, so its first frame points the right way.
    Vec2 d = BezierCurve::GetBezierDerivative(0, from, handle, to);
    // The art's +x points backwards, hence the half turn: flying right gives an angle of 0 and a
    // rotation of 180. A derivative of almost no length has no usable direction, so the old
    // rotation stays.
    if (!custom_ && d.Length() > 1e-4f) GetNode().rotation = 180 + std::atan2(d.y, d.x) * kRadToDeg;
    if (!launchEffectID.empty())
        if (auto* m = AttackEffectManager::Instance(Ctx())) m->Hit(launchEffectID, from);
}

void AttackEffect::Attack(Vec2 from, AttackSlot* target, double damage) {
    // Returns before any field changes, so a null target leaves a running flight as it was.
    if (!target) return;
    custom_ = false;
    target_ = target;
    targetAlive_ = target->GetNode().AliveToken();
    // The entry index, the avatar's address and the two alive tokens together identify the monster
    // aimed at. Arrive compares them with what the slot holds by then.
    entry_ = target->AvatarIndex();
    MonsterAvatar* av = target->CurrentAvatar();
    monster_ = av;
    // An empty slot gets an empty token, which counts as expired, so such a throw lands without
    // doing damage.
    monsterAlive_ = av ? av->GetNode().AliveToken() : std::weak_ptr<void>();
    damage_ = damage;
    onHit_ = nullptr;

    Vec2 end = target->AnchorWorldPos() + Vec2{0, -targetRaise};
    float d = Vec2::Distance(from, end);
    // The handle sits above the midpoint, since y grows downwards. From (0, 0) to (400, 0) with an
    // arc of 0.25 it is at (200, -100), and the curve peaks at half that height, 50 above the
    // line.
    Vec2 handle = Vec2::Lerp(from, end, 0.5f) + Vec2{0, -d * arc};
    Launch(from, end, handle);
    if (!ScreenOpen()) Ctx().PlaySound(fireSFX, 0.25f);
}

// Drops all that an earlier board throw left behind, so Arrive has no monster to damage. The
// node's rotation is not touched in this mode, neither here nor in flight.
void AttackEffect::CustomAttack(Vec2 from, Vec2 to, Vec2 handle, std::function<void()> onHit) {
    custom_ = true;
    target_ = nullptr;
    targetAlive_.reset();
    monsterAlive_.reset();
    monster_ = nullptr;
    entry_ = -1;
    damage_ = 0;
    onHit_ = std::move(onHit);
    Launch(from, to, handle);
}

void AttackEffect::Arrive() {
    Vec2 pos = GetNode().WorldPosition();
    auto* manager = AttackEffectManager::Instance(Ctx());
    if (custom_) {
        Ctx().PlaySound(hitSFX, 0.25f);
        if (manager) manager->Hit(hitEffectID, pos);
        // Moved to a local so that the callback runs once and its captures are freed on return. A
        // moved-from std::function has no specified content, so the member is cleared explicitly.
        auto hit = std::move(onHit_);
        onHit_ = nullptr;
        if (hit) hit();
    } else {
        // The slot may have been emptied, refilled or torn down while the spell flew: only the
        // monster it was thrown at can take the hit.
        bool slotThere = target_ && !targetAlive_.expired() && target_->State() == TileState::Active;
        // The slot's token is tested before target_ is used, and short-circuiting keeps a dead
        // slot from being read. monster_ is compared as an address and not followed; its token
        // rules out a new avatar that happens to reuse the address.
        bool sameMonster = slotThere && !monsterAlive_.expired() && target_->AvatarIndex() == entry_ &&
                           static_cast<const void*>(target_->CurrentAvatar()) == monster_;
        if (sameMonster) {
            if (auto* gm = GameManager::Instance(Ctx())) gm->DamageMonster(entry_, damage_);
            if (manager) manager->Hit(hitEffectID, pos);
        }
        // Sounds even if the monster is gone, while the hit effect above needs the same monster.
        if (!ScreenOpen()) Ctx().PlaySound(hitSFX, 0.25f);
    }
    target_ = nullptr;
    phase_ = Phase::Fading;
    fadeLeft_ = fadeTime;
}

// The phase is Idle before the handler runs, so the handler finds the effect ready for another
// launch. Nothing here touches the object after that.
void AttackEffect::Finish() {
    phase_ = Phase::Idle;
    trail_.clear();
    motes_.clear();
    if (onFinished)
        onFinished(this);
    else
        GetNode().Destroy();
}

// Neither the damage nor the callback is delivered, and onFinished is not called. Since Finish
// sets Idle before it destroys the node, a disable that follows from there returns at once.
void AttackEffect::OnDisable() {
    // Hidden mid-flight (its layer switched off): the throw is abandoned, the effect is free again.
    if (phase_ == Phase::Idle) return;
    phase_ = Phase::Idle;
    trail_.clear();
    motes_.clear();
    target_ = nullptr;
    onHit_ = nullptr;
    if (!onFinished) GetNode().Destroy();
}

void AttackEffect::Update(float dt) {
    if (phase_ == Phase::Idle) return;
    age_ += dt;
    if (phase_ == Phase::Flying) {
        Node& n = GetNode();
        Vec2 cur = n.WorldPosition();
        Vec2 next;
        // False means still on the way, with the new position in next; true means the path is used
        // up.
        if (!path_.TraversePath(speed * dt, next)) {
            Vec2 step = next - cur;
            if (!custom_ && step.Length() > 1e-4f) n.rotation = 180 + std::atan2(step.y, step.x) * kRadToDeg;
            n.SetWorldPosition(next);
            trail_.push_back({next, 0});
            // Called after the move, so motes start at the new position and drift against the step
            // just taken.
            Shed(dt, step.Normalized());
        } else {
            Arrive();
        }
    }
    // After arrival the ribbon and motes burn out within the fade.
    float ageRate =
        phase_ == Phase::Fading ? std::max(1.0f, look.trailLife / std::max(fadeTime, 1e-3f)) : 1.0f;
    // With a trailLife of 0.5 and a fadeTime of 0.2 the rate is 2.5, so a point of age 0 reaches
    // 0.5 just as the fade ends. The rate does not go below 1, and the small minimum guards
    // against a fadeTime of zero.
    for (auto& p : trail_) p.age += dt * ageRate;
    while (!trail_.empty() && trail_.front().age >= look.trailLife) trail_.pop_front();
    // A mote can live up to 1.2 times moteLife, so some may remain when the fade ends; Finish
    // clears them.
    StepMotes(phase_ == Phase::Fading ? dt * std::max(1.0f, look.moteLife / std::max(fadeTime, 1e-3f)) : dt);
    if (phase_ == Phase::Fading) {
        fadeLeft_ -= dt;
        // Has to stay the last step, because the effect may be handed on or its node destroyed in
        // there.
        if (fadeLeft_ <= 0) Finish();
    }
}

void AttackEffect::Shed(float dt, Vec2 heading) {
    // Carries the fraction over to the next frame. At 40 motes a second and 60 frames a second
    // each frame adds about 0.67, which makes two motes in three frames; plain truncation would
    // make none.
    moteCarry_ += look.moteRate * dt;
    int n = static_cast<int>(moteCarry_);
    moteCarry_ -= n;
    Vec2 at = GetNode().WorldPosition();
    for (int i = 0; i < n; ++i) {
        float a = rng_.Range(0.0f, 2 * kPi);
        float r = rng_.Range(0.0f, look.coreRadius * 1.2f);
        Mote m;
        m.pos = at + Vec2{std::cos(a) * r, std::sin(a) * r};
        float s = rng_.Range(0.3f, 1.0f) * look.moteDrift;
        float b = rng_.Range(0.0f, 2 * kPi);
        // Sent backwards at 12 % of the flight speed, 108 for a speed of 900, plus a random drift
        // in a random direction.
        m.vel = heading * (-speed * 0.12f) + Vec2{std::cos(b) * s, std::sin(b) * s};
        m.age = 0;
        m.life = look.moteLife * rng_.Range(0.7f, 1.2f);
        m.size = rng_.Range(look.moteSizeMin, look.moteSizeMax);
        m.angle = rng_.Range(0.0f, 360.0f);
        m.spin = rng_.Range(-400.0f, 400.0f);
        // The test for an empty list also avoids indexing into it.
        m.color = look.moteColors.empty()
                      ? colors::White
                      : look.moteColors[rng_.Range(0, static_cast<int>(look.moteColors.size()))];
        motes_.push_back(m);
    }
}

void AttackEffect::StepMotes(float dt) {
    for (auto& m : motes_) {
        m.age += dt;
        m.vel.y += look.moteGravity * dt;
        // Drag takes about 3 % of the speed per frame at 60 frames a second. The floor at 0 stops
        // a step longer than half a second from reversing the motion.
        m.vel *= std::max(0.0f, 1 - 2.0f * dt);
        m.pos += m.vel * dt;
        m.angle += m.spin * dt;
    }
    motes_.erase(std::remove_if(motes_.begin(), motes_.end(), [](const Mote& m) { return m.age >= m.life; }),
                 motes_.end());
}

// Records the state that the drawing methods read, so a change in the picture changes the stamp. A
// new field used in drawing has to be added here as well. An idle effect draws nothing, so its
// phase is enough.
bool AttackEffect::StampDraw(DrawStamp& stamp, const Affine&, float) const {
    stamp.Add(static_cast<int>(phase_));
    if (phase_ == Phase::Idle) return true;
    stamp.Add(age_);
    stamp.Add(Ctx().Tweens().reducedMotion);
    // The count goes in before the items, so the end of one list cannot be mistaken for the start
    // of the next.
    stamp.Add(static_cast<uint64_t>(trail_.size()));
    for (const TrailPoint& t : trail_) {
        stamp.Add(t.pos);
        stamp.Add(t.age);
    }
    stamp.Add(static_cast<uint64_t>(motes_.size()));
    for (const Mote& m : motes_) {
        stamp.Add(m.pos);
        stamp.Add(m.vel);
        stamp.Add(m.age);
        stamp.Add(m.life);
        stamp.Add(m.size);
        stamp.Add(m.angle);
        stamp.Add(m.color);
    }
    const AttackEffectLook& l = look;
    stamp.Add(static_cast<uint64_t>(l.glows.size()));
    for (const auto& g : l.glows) {
        stamp.Add(g.radius);
        stamp.Add(g.stretch);
        stamp.Add(g.color);
    }
    stamp.Add(l.core);
    stamp.Add(l.coreRadius);
    stamp.Add(l.flicker);
    stamp.Add(l.crystalPoints);
    stamp.Add(l.crystalRadius);
    stamp.Add(l.crystalColor);
    stamp.Add(l.crystalSpin);
    stamp.Add(l.orbiters);
    stamp.Add(l.orbitRadius);
    stamp.Add(l.orbitSpeed);
    stamp.Add(l.orbiterColor);
    stamp.Add(l.trailHead);
    stamp.Add(l.trailTail);
    stamp.Add(l.trailWidth);
    stamp.Add(l.trailLife);
    stamp.Add(l.trailWobble);
    // The look's mote rate, life, drift, gravity, sizes and colours are left out because they act
    // through the motes, whose own values are stamped above.
    stamp.Add(static_cast<int>(l.moteShape));
    return true;
}

void AttackEffect::Draw(DrawList& dl, const Affine& world) {
    if (phase_ == Phase::Idle) return;
    // Ribbon and motes go first so the body covers them, and they ignore the node's transform
    // because their points are already in world space.
    DrawTrail(dl);
    DrawMotes(dl);
    if (phase_ == Phase::Flying) DrawBody(dl, world);
}

void AttackEffect::DrawTrail(DrawList& dl) const {
    // Oldest first, the projectile itself last, so the ribbon meets the glow.
    struct P {
        Vec2 pos;
        float f;  // 1 at the head, 0 where the ribbon ends
        float age;
    };
    std::vector<P> pts;
    pts.reserve(trail_.size() + 1);
    for (auto& t : trail_) pts.push_back({t.pos, 1 - Clamp01(t.age / look.trailLife), t.age});
    // While fading there is no projectile to add, so the newest recorded point is the end of the
    // ribbon.
    if (phase_ == Phase::Flying) pts.push_back({GetNode().WorldPosition(), 1, 0});
    if (pts.size() < 2) return;

    // A ribbon with a soft cross-section: across its width the alpha follows `profile`, so the
    // edges melt into the night instead of ending in a hard line.
    using Profile = std::initializer_list<std::pair<float, float>>;
    // Lays one row of vertices across the ribbon at each point and joins neighbouring rows. Ten
    // points with a profile of four give 40 vertices and 54 triangles.
    auto strip = [&](float widthScale, float alphaScale, float whiten, Profile profile) {
        const uint32_t across = static_cast<uint32_t>(profile.size());
        std::vector<DrawVertex> v;
        std::vector<uint32_t> idx;
        v.reserve(pts.size() * across);
        for (size_t i = 0; i < pts.size(); ++i) {
            // The direction runs from the previous point to the next one, which smooths the bends.
            // The first and last points stand in for their missing neighbour.
            Vec2 a = pts[i > 0 ? i - 1 : i].pos, b = pts[i + 1 < pts.size() ? i + 1 : i].pos;
            Vec2 dir = (b - a).Normalized();
            Vec2 nrm{-dir.y, dir.x};
            float f = pts[i].f;
            // Full width a little behind the head, narrowing into the glow and out to the tail.
            float head = i + 1 == pts.size() ? 0.55f : 1.0f;
            // Half the width, as offsets run from -1 to 1. With a trailWidth of 40 and a scale of
            // 1 it is 20 just behind the head, 11 at the head itself and 3 where the ribbon ends.
            float w = look.trailWidth * widthScale * (0.15f + 0.85f * f) * 0.5f * head;
            // The sway grows as the ribbon ages, so it trails off in a wave.
            float sway =
                look.trailWobble * (1 - f) * std::sin(pts[i].age * 30 + static_cast<float>(i) * 0.9f);
            Vec2 c = pts[i].pos + nrm * sway;
            Color base = Color::Lerp(look.trailTail, look.trailHead, f);
            Color col = base.Shade(whiten);
            // The square root keeps the tail visible for longer than a straight fade would.
            float alpha = base.a * alphaScale * std::sqrt(f);
            for (auto& [offset, weight] : profile)
                v.push_back({c + nrm * (w * offset), col.WithAlpha(alpha * weight)});
            if (i > 0) {
                // k is the first vertex of this row and p that of the row before. With four
                // across, the first quad between rows 0 and 1 is the triangles 0 1 4 and 1 5 4.
                uint32_t k = static_cast<uint32_t>(i) * across, p = k - across;
                for (uint32_t j = 0; j + 1 < across; ++j)
                    idx.insert(idx.end(), {p + j, p + j + 1, k + j, p + j + 1, k + j + 1, k + j});
            }
        }
        dl.AddMesh(v, idx);
    };
    // Widest first, since each strip is laid over the one before.
    strip(1.8f, 0.3f, 0, {{-1, 0}, {0, 1}, {1, 0}});                   // soft halo
    strip(1.0f, 0.9f, 0, {{-1, 0}, {-0.45f, 1}, {0.45f, 1}, {1, 0}});  // the ribbon
    strip(0.35f, 0.9f, 0.7f, {{-1, 0}, {0, 1}, {1, 0}});               // hot centre line
}

void AttackEffect::DrawMotes(DrawList& dl) const {
    for (auto& m : motes_) {
        float t = Clamp01(m.age / m.life);
        float size = m.size * (1 - 0.5f * t);
        // The squared age holds the colour for longer than a straight fade: halfway through its
        // life a mote still has 75 % of its alpha.
        Color c = m.color.WithAlpha(m.color.a * (1 - t * t));
        switch (look.moteShape) {
            case ParticleShape::Circle:
                dl.AddEllipse(Affine{}, m.pos, {size * 1.6f, size * 1.6f}, c.WithAlpha(c.a * 0.35f),
                              c.WithAlpha(0), 12);
                dl.AddEllipse(Affine{}, m.pos, {size * 0.6f, size * 0.6f}, c.Shade(0.5f), c, 10);
                break;
            case ParticleShape::Star: {
                auto rim = StarPoints(m.pos, 4, size, size * 0.32f, m.angle);
                dl.AddRadialPolygon(m.pos, rim, c.Shade(0.6f), c.WithAlpha(c.a * 0.7f));
                break;
            }
            case ParticleShape::Spark: {
                // A streak along the direction of travel, twice the mote's size from end to end.
                Vec2 d = m.vel.Normalized() * size;
                dl.AddPolyline({m.pos - d, m.pos + d}, size * 0.35f, c);
                break;
            }
        }
    }
}

void AttackEffect::DrawBody(DrawList& dl, const Affine& world) const {
    float grow = std::min(1.0f, age_ / kGrowTime);
    // Starts at 40 % of full size; after 0.04 seconds, half the grow time, it is at 70 %.
    float s = 0.4f + 0.6f * grow;
    Affine m = world * Affine::TRS({0, 0}, 0, {s, s});
    // The glow's quick flicker is left out for a player who asked for reduced motion.
    const float flicker = Ctx().Tweens().reducedMotion ? 0 : look.flicker;
    // The two weights add up to 1, so the factor stays within 1 plus or minus flicker. With
    // reduced motion it is exactly 1.
    float breathe = 1 + flicker * (0.6f * std::sin(age_ * 31) + 0.4f * std::sin(age_ * 53 + 1.3f));
    for (auto& g : look.glows) {
        float r = g.radius * breathe;
        // Stretched backwards along the flight (+x in the art), so the glow streams behind.
        Vec2 centre{g.radius * (g.stretch - 1) * 0.6f, 0};
        // For a radius of 50 and a stretch of 2 the centre moves to 30 and the half length is 100,
        // so at a breathe of 1 the glow reaches 70 ahead and 130 behind.
        dl.AddEllipse(m, centre, {r * g.stretch, r}, g.color, g.color.WithAlpha(0), 28);
    }
    if (look.crystalPoints > 0) {
        float spin = age_ * look.crystalSpin;
        auto rim =
            StarPoints({0, 0}, look.crystalPoints, look.crystalRadius, look.crystalRadius * 0.42f, spin);
        std::vector<Vec2> w;
        w.reserve(rim.size());
        // AddRadialPolygon takes no transform, so the corners are moved into world space here.
        for (auto& p : rim) w.push_back(m.Apply(p));
        dl.AddRadialPolygon(m.Apply({0, 0}), w, colors::White, look.crystalColor);
    }
    dl.AddEllipse(m, {0, 0}, {look.coreRadius * 1.3f, look.coreRadius}, colors::White, look.core, 20);
    for (int k = 0; k < look.orbiters; ++k) {
        // Spaces the orbiters evenly, three of them 120 degrees apart. With none the loop body
        // does not run, so there is no division by zero.
        float a = (age_ * look.orbitSpeed + 360.0f * k / look.orbiters) * kPi / 180;
        // Flattening y to 0.6 turns the circle into an ellipse, like a ring seen at a slant.
        Vec2 p{std::cos(a) * look.orbitRadius, std::sin(a) * look.orbitRadius * 0.6f};
        dl.AddEllipse(m, p, {10, 10}, look.orbiterColor.WithAlpha(0.5f), look.orbiterColor.WithAlpha(0), 12);
        dl.AddEllipse(m, p, {4, 4}, colors::White, look.orbiterColor, 8);
    }
}

}  // namespace lk
