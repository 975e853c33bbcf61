/*
 * Drives a fighter's figure by combat state and runs the bar that shows its health. The wrapper
 * does not store the state: it reads it back from the name of the animation the figure is playing.
 * Requests made during an attack or a hit wait in playbackQueue, and the figure's completion event
 * starts the next one or returns to idle. The bar takes a target value and moves towards it in
 * Update.
 */
#include "game/combat/AnimationWrapper.h"

#include "engine/anim/Skeleton.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "presentation/PlayerSettings.h"

#include <algorithm>
#include <cstring>

namespace lk {

// Returns a reference into this profile, so it must not outlive the profile. An unlisted state
// falls back to idle.
const std::string& AnimationProfile::NameOf(CombatState s) const {
    switch (s) {
        case CombatState::Entering:
            return walkAnimName;
        case CombatState::Active:
            return idleAnimName;
        case CombatState::Attacking:
            return attackAnimName;
        case CombatState::Hit:
            return hitAnimName;
        case CombatState::Dead:
            return deathAnimName;
    }
    return idleAnimName;
}

namespace {
// String equality that settles most differing names by their length and last letter, without a
// call: combat asks for the state of every fighter several times a frame, and a figure's names
// share their start ("sword_idle", "sword_walk").
bool SameName(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    // The test for n == 0 comes first because a[n - 1] would be out of range on an empty string.
    // "sword_idle" and "sword_walk" both have 10 letters, but end in e and k, so memcmp is not
    // reached.
    return n == b.size() && (n == 0 || (a[n - 1] == b[n - 1] && std::memcmp(a.data(), b.data(), n) == 0));
}
}  // namespace

// The order decides when a profile uses one name for two states: if hit and idle share a name,
// this says Active and PlayState will not wait for the hit. No figure, or an unknown animation,
// reads as Dead.
CombatState AnimationWrapper::CurrentState() const {
    if (!figure) return CombatState::Dead;
    const std::string& now = figure->CurrentAnimation();
    if (SameName(now, profile.idleAnimName)) return CombatState::Active;
    if (SameName(now, profile.deathAnimName)) return CombatState::Dead;
    if (SameName(now, profile.walkAnimName)) return CombatState::Entering;
    if (SameName(now, profile.attackAnimName)) return CombatState::Attacking;
    if (SameName(now, profile.hitAnimName)) return CombatState::Hit;
    return CombatState::Dead;
}

// Called from each place that plays a state, so a figure assigned after Start is still heard. The
// flag keeps it to one subscription, as a second would raise each event twice.
void AnimationWrapper::Listen() {
    if (listening_ || !figure) return;
    listening_ = true;
    subs.Add(figure->OnEvent, [this](const std::string& e) { Raise(e); });
    subs.Add(figure->OnComplete, [this](const std::string& anim) {
        if (anim == profile.deathAnimName) {
            Raise("OnDeath");
            return;
        }
        if (anim == profile.attackAnimName || anim == profile.hitAnimName) {
            // If Hit and then Active are asked for during an attack, the queue holds both: the
            // attack's end starts Hit, and the end of Hit starts Active.
            if (!playbackQueue.empty()) {
                CombatState next = playbackQueue.front();
                playbackQueue.pop_front();
                PlayNow(next);
            } else {
                figure->Play(profile.idleAnimName, true);
            }
        }
    });
}

void AnimationWrapper::Raise(const std::string& e) {
    auto handlers = onEventAction;  // a handler may add or clear handlers
    for (auto& h : handlers)
        if (h) h(e);
}

void AnimationWrapper::Start() {
    Listen();
    if (!overrideStartState) PlayState(CombatState::Active);
}

void AnimationWrapper::PlayNow(CombatState state) {
    Listen();
    if (!figure) return;
    // Walk and idle repeat until replaced. Attack, hit and death play once.
    bool loop = state == CombatState::Entering || state == CombatState::Active;
    figure->Play(profile.NameOf(state), loop);
}

void AnimationWrapper::PlayState(CombatState state) {
    Listen();
    CombatState cur = CurrentState();
    if (cur == CombatState::Attacking || cur == CombatState::Hit) {
        // Asking for the state already playing is dropped, and so is one already queued, so
        // repeated requests do not pile up.
        if (state == cur) return;
        if (std::find(playbackQueue.begin(), playbackQueue.end(), state) != playbackQueue.end()) return;
        // Death throws out what was waiting, but the current attack or hit still finishes first.
        if (state == CombatState::Dead) playbackQueue.clear();
        playbackQueue.push_back(state);
        return;
    }
    playbackQueue.clear();
    PlayNow(state);
}

// Unlike PlayState this does not wait: it cuts off a running attack or hit.
void AnimationWrapper::SetToIdle() {
    playbackQueue.clear();
    if (figure) figure->Play(profile.idleAnimName, true);
}

void Healthbar::SetValue(float v) {
    targetValue = v;
    // Each new value, even an unchanged one, keeps the bar up for another 5 seconds.
    if (autoHide) timeToFade = 5;
}

void Healthbar::SetFade(float alpha) {
    if (fadeGroup) fadeGroup->alpha = alpha;
}

float Healthbar::Shown() const {
    return fadeGroup ? fadeGroup->alpha : 1;
}

void Healthbar::Update(float dt) {
    if (mark) mark->SetActive(PlayerSettings::ColourMarks(Ctx()));
    // Closes a share of the gap each frame, about 6.7 % at 60 frames a second. The cap at 1 makes
    // a frame longer than a quarter second land on the target instead of passing it.
    if (slider) slider->SetValue(slider->Value() + (targetValue - slider->Value()) * std::min(1.0f, dt * 4));
    if (!autoHide || !fadeGroup) return;
    if (timeToFade > 0) {
        timeToFade -= dt;
        // Fades in within half a second, and out over a full one below.
        fadeGroup->alpha = std::min(1.0f, fadeGroup->alpha + 2 * dt);
    } else {
        fadeGroup->alpha = std::max(0.0f, fadeGroup->alpha - dt);
    }
}

Healthbar* Healthbar::Create(Node* parent, Vec2 pos, float width, Color fill, bool autoHide,
                             const std::string& markSprite) {
    Node* n = parent->AddChild("Healthbar");
    n->position = pos;
    n->size = {width, 22};
    auto* group = n->AddComponent<Group>();
    group->blocksRaycasts = false;
    group->alpha = autoHide ? 0 : 1;
    auto* frame = n->AddComponent<Image>();
    frame->shape = Shape::Capsule;
    frame->color = Color::RGB(0x1a1020, 0.85f);
    frame->outlineColor = Color::RGB(0x000000, 0.6f);
    frame->outlineWidth = 3;
    frame->raycastTarget = false;
    Node* f = n->AddChild("Fill");
    // Leaves 4 pixels of the dark frame visible on each side of the fill.
    f->size = {width - 8, 14};
    auto* fillImg = f->AddComponent<Image>();
    fillImg->shape = Shape::Capsule;
    fillImg->color = fill;
    fillImg->gradientBottom = {0.7f, 0.7f, 0.7f, 1};
    fillImg->fillMethod = FillMethod::Horizontal;
    fillImg->raycastTarget = false;
    auto* slider = n->AddComponent<Slider>();
    slider->fill = fillImg;
    // Matches the default targetValue of 1, so a new bar starts full and does not glide.
    slider->SetValue(1);
    auto* bar = n->AddComponent<Healthbar>();
    bar->slider = slider;
    bar->fadeGroup = group;
    bar->autoHide = autoHide;
    if (!markSprite.empty()) {
        Node* m = n->AddChild("Mark");
        // For a width of 100 the icon's centre is at -66 and its right edge at -46, overlapping
        // the bar's end at -50 by 4.
        m->position = {-width / 2 - 16, 0};
        m->size = {40, 40};
        auto* icon = m->AddComponent<Image>();
        icon->sprite = markSprite;
        icon->raycastTarget = false;
        m->SetActive(PlayerSettings::ColourMarks(parent->Ctx()));
        bar->mark = m;
    }
    return bar;
}

}  // namespace lk
