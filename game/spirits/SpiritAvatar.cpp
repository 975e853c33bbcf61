/*
 * Builds a spirit's figure and moves it from then on. Create makes two nodes: an outer one that
 * carries place and scale, and an inner one with the drawing, so that the bob never disturbs the
 * place Update steers to. SetState picks an anchor to follow, and Update walks the outer node
 * there unless a chest flight, a drag, or the Chest or Demo state holds it back. The anchors are
 * plain pointers that start null, so the figure stays put until its owner has set them.
 */
#include "game/spirits/SpiritAvatar.h"

#include "engine/anim/Skeleton.h"
#include "engine/anim/Tween.h"
#include "engine/core/Bezier.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "game/looks/LookBook.h"
#include "game/spirits/SpiritFigure.h"
#include "game/spirits/SpiritHomeAvatar.h"
#include "presentation/DynamicValueManager.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lk {

namespace {
// A plain look for a spirit whose own is missing (a test's hand-made spirit).
SpiritLook FallbackLook(const ForestSpirit& spirit) {
    SpiritLook l;
    // Body, accent and glow all come from the spirit's own colour, so two spirits without a look
    // can still be told apart.
    l.id = "fallback";
    l.body = spirit.spiritColour;
    l.accent = spirit.spiritColour.Shade(-0.3f);
    l.glow = spirit.spiritColour.WithAlpha(0.5f);
    l.eye = Color::RGB(0x2a1a3a);
    return l;
}

// Rigs are built once per look and shared by every figure of it.
struct SpiritRigCache {
    std::map<std::string, std::shared_ptr<const SkeletonData>> rigs;
};
}  // namespace

// Builds against a default kit, so no GameContext is needed. The bones and the idle loop depend on
// the look alone; the kit only changes inks, outlines and shading.
std::shared_ptr<const SkeletonData> SpiritAvatar::BuildRig(const SpiritLook& look) {
    static const SpiritLooks plain;
    return BuildSpiritRig(plain, look);
}

SpiritAvatar* SpiritAvatar::Create(GameContext& ctx, Node* parent, const ForestSpirit& spirit, float scale,
                                   bool live) {
    const SpiritLooks& kit = ctx.Statics<LookBook>().spirits;
    const SpiritLook* look = kit.Find(spirit.look);
    std::shared_ptr<const SkeletonData> rig;
    if (look) {
        // A reference into the map: filling it below also stores the rig for the next figure with
        // this look id.
        auto& cached = ctx.Statics<SpiritRigCache>().rigs[look->id];
        if (!cached) cached = BuildSpiritRig(kit, *look);
        rig = cached;
    } else {
        // Not cached, because every fallback has the same id while its colours differ from spirit
        // to spirit.
        rig = BuildSpiritRig(kit, FallbackLook(spirit));
    }

    Node* n = ctx.GetScene().CreateNode("Spirit", parent);
    n->scale = {scale, scale};
    Node* visible = n->AddChild("Effect");
    auto* fig = visible->AddComponent<Figure>();
    fig->SetData(rig);
    fig->Play(spirit_art::kIdle, true);
    SpiritAvatar* av = nullptr;
    if (live && !spirit.homeFlag.empty()) {
        auto* home = n->AddComponent<SpiritHomeAvatar>();
        home->activeID = spirit.homeFlag;
        av = home;
    } else {
        av = n->AddComponent<SpiritAvatar>();
    }
    av->effectObj = visible;
    av->figure = fig;
    av->fullScale = scale;
    if (look) {
        av->minBound = look->wobbleMin;
        av->maxBound = look->wobbleMax;
        av->speed = look->wobbleSpeed;
    }
    // Each figure starts its bob somewhere else, so a row of them never moves in step.
    av->phase_ = ctx.looksRandom.Range(0.0f, 1.0f);
    // The idle loop starts at the same fraction as the bob: a phase of 0.25 in a 2 second loop
    // starts it at 0.5 s.
    fig->SetTime(av->phase_ * (look ? look->idleSeconds : 2.0f));
    return av;
}

void SpiritAvatar::Start() {}

DynamicTrackingTarget* SpiritAvatar::GetAnchor(SpiritState state) const {
    switch (state) {
        case SpiritState::Equipped:
            return equippedAnchor;
        case SpiritState::Active:
            return activeAnchor;
        // Every state but Equipped and Active ends here. The anchor may be null, which callers
        // have to check.
        default:
            return inactiveAnchor;
    }
}

void SpiritAvatar::SetToActive() {
    currentTarget = activeAnchor;
}

void SpiritAvatar::SetState(SpiritState state) {
    currentState = state;
    // Only Active wakes the node. It goes through the virtual SetToActive, so a subclass can
    // choose another target.
    if (state == SpiritState::Active) {
        GetNode().SetActive(true);
        SetToActive();
    } else {
        currentTarget = GetAnchor(state);
    }
}

// Jumps to the anchor instead of walking there. It changes neither currentState nor currentTarget,
// so Update goes on steering by what SetState last chose.
void SpiritAvatar::SnapToAnchor(SpiritState state) {
    if (state == SpiritState::Locked) {
        GetNode().SetActive(false);
        return;
    }
    DynamicTrackingTarget* anchor = nullptr;
    if (state == SpiritState::Equipped || state == SpiritState::Unequipped || state == SpiritState::Active)
        anchor = GetAnchor(state);
    else
        return;
    GetNode().SetActive(true);
    if (anchor) GetNode().SetWorldPosition(anchor->GetNode().WorldPosition());
}

void SpiritAvatar::Interrupt() {
    if (interruptAction) interruptAction();
}

void SpiritAvatar::SetDragPos(Vec2 world) {
    GetNode().SetWorldPosition(world);
}

void SpiritAvatar::SetHidden(bool hidden) {
    Node* n = &GetNode();
    // Awake for hiding too, or the shrinking would not be seen.
    n->SetActive(true);
    hidden_ = hidden;
    // Ends the earlier tween first, so that two never write the scale at once.
    if (hideTween_) Ctx().Tweens().Kill(hideTween_);
    const float full = fullScale;
    TweenSettings s;
    s.duration = kHideSeconds;
    s.unscaled = true;
    s.ease = hidden ? Ease::InBack : Ease::OutBack;
    hideTween_ = Ctx().Tweens().Run(
        s,
        [n, hidden, full](float t) {
            const float k = hidden ? 1 - t : t;
            n->scale = {full * k, full * k};
        },
        [this, n, hidden, full] {
            hideTween_ = 0;
            // Sets the end scale exactly, and switches the node off only now that the shrinking is
            // over.
            n->scale = {hidden ? 0.0f : full, hidden ? 0.0f : full};
            if (hidden) n->SetActive(false);
        },
        n);
}

// Leaves the figure where it stands: Update does not move a Demo figure, though it still bobs.
void SpiritAvatar::SetDemo() {
    GetNode().scale = {fullScale, fullScale};
    currentState = SpiritState::Demo;
    currentTarget = nullptr;
}

void SpiritAvatar::ChestOpen(Vec2 from, Vec2 to, std::function<void()> onComplete) {
    Node& n = GetNode();
    n.SetActive(true);
    n.scale = {fullScale, fullScale};
    n.SetWorldPosition(from);
    currentState = SpiritState::Chest;
    currentTarget = nullptr;
    // Clears what is left of the bob, so the flight starts exactly at from.
    if (effectObj) effectObj->position = {0, 0};
    // The handle swings the path out to the left of the straight line, by a roll of the looks'
    // dice: the flight is only a picture.
    const float distance = Vec2::Distance(from, to);
    const Vec2 mid = (from + to) * 0.5f;
    // For a flight of 400 points the handle lies 200 to 400 points left of the middle.
    handle_ = {mid.x - Ctx().looksRandom.Range(0.5f, 1.0f) * distance, mid.y};
    from_ = from;
    to_ = to;
    flightT_ = 0;
    flying_ = true;
    // A second call in mid-flight replaces this, and the first callback is then never run.
    onLanded_ = std::move(onComplete);
}

// x swings once per cycle while y swings twice. A quarter through, with the default bounds, x is
// at its most and y back in the middle: {6, 0}.
Vec2 SpiritAvatar::Wobble() const {
    const float p = time_ * speed + phase_;
    const float frac = p - std::floor(p);
    const float x = 0.5f + 0.5f * std::sin(frac * 6.2831853f);
    const float y = 0.5f + 0.5f * std::sin(frac * 2 * 6.2831853f);
    return {Lerp(minBound.x, maxBound.x, x), Lerp(minBound.y, maxBound.y, y)};
}

void SpiritAvatar::Update(float /*dt*/) {
    // Real time, so the figure keeps moving when game time is slowed or stopped.
    const float dt = Ctx().time.unscaledDeltaTime;
    time_ += dt;
    Node& n = GetNode();
    if (flying_) {
        flightT_ = std::min(1.0f, flightT_ + dt / kChestFlightSeconds);
        // Half way through the time, 0.75 of the curve is already behind it.
        const float e = 1 - (1 - flightT_) * (1 - flightT_);  // eases into the landing
        n.SetWorldPosition(BezierCurve::GetBezier(e, from_, handle_, to_));
        if (flightT_ >= 1) {
            flying_ = false;
            n.SetWorldPosition(to_);
            // The callback is taken out and the field cleared before it runs, so it may call
            // ChestOpen again without losing the new callback.
            if (auto landed = std::move(onLanded_)) {
                onLanded_ = nullptr;
                landed();
            }
        }
    } else if (currentState != SpiritState::Chest && currentState != SpiritState::Demo && !dragging) {
        DynamicTrackingTarget* target = currentTarget ? currentTarget : inactiveAnchor;
        if (target) {
            const Vec2 here = n.WorldPosition();
            const Vec2 there = target->GetNode().WorldPosition();
            const Vec2 d = there - here;
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            const float step = kMoveSpeed * dt;
            // At 60 frames a second a step is about 19 points. Anything nearer lands exactly,
            // which prevents overshoot and a division by zero.
            n.SetWorldPosition(len <= step || len <= 0 ? there : here + d * (step / len));
        }
    }
    animatedTarget = Wobble();
    if (!effectObj) return;
    const bool still = currentState == SpiritState::Moving || dragging || flying_;
    // The default bounds of 6 and 8 become 18 and 24 points before the node's scale.
    const Vec2 goal = still ? Vec2{0, 0} : animatedTarget * 3.0f;
    // Closes a tenth of the gap per frame at 60 frames a second; the clamp keeps a long frame from
    // overshooting.
    const float k = std::clamp(dt * 6, 0.0f, 1.0f);
    effectObj->position = effectObj->position + (goal - effectObj->position) * k;
}

}  // namespace lk
