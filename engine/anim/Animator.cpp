/*
 * Runs named states one at a time, feeding the current state's motion its progress and moving on
 * when a transition's condition holds. Setting a bool or trigger asks the transitions at once,
 * while adding states or transitions leaves that to a later Update through evalDue_. Every state
 * change goes through Enter, which restarts the clock and refreshes cur_ before listeners hear of
 * it.
 */
#include "engine/anim/Animator.h"

#include "engine/scene/GameContext.h"

#include <algorithm>

namespace lk {

void Animator::AddState(State s) {
    std::string n = s.name;
    states_[n] = std::move(s);
    if (default_.empty()) default_ = n;
    if (n == current_) cur_ = &states_[n];
    evalDue_ = true;
}

void Animator::AddTransition(Transition t) {
    transitions_.push_back(std::move(t));
    evalDue_ = true;
}

void Animator::SetBool(const std::string& name, bool v) {
    bools_[name] = v;
    Evaluate();
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& name) {
    triggers_[name] = true;
    Evaluate();
}

void Animator::ResetTrigger(const std::string& name) {
    triggers_[name] = false;
}

void Animator::Play(const std::string& state, float normalizedTime) {
    auto it = states_.find(state);
    if (it == states_.end()) return;
    Enter(state);
    // Must follow Enter, which has just set the clock to zero.
    elapsed_ = it->second.duration * normalizedTime;
    if (it->second.sample) it->second.sample(std::clamp(normalizedTime, 0.0f, 1.0f));
}

float Animator::NormalizedTime() const {
    auto it = states_.find(current_);
    if (it == states_.end() || it->second.duration <= 0) return 1;
    return std::min(1.0f, elapsed_ / it->second.duration);
}

void Animator::Start() {
    if (current_.empty() && !default_.empty()) Play(default_);
}

void Animator::Enter(const std::string& state) {
    current_ = state;
    auto it = states_.find(current_);
    cur_ = it == states_.end() ? nullptr : &it->second;
    evalDue_ = true;
    elapsed_ = 0;
    onStateEnter.Raise(state);
}

void Animator::Evaluate() {
    // Cleared first, because a Play below sets it again so that the new state's own transitions
    // get asked too.
    evalDue_ = false;
    if (current_.empty() && !default_.empty()) Play(default_);
    for (auto& t : transitions_) {
        if (!t.from.empty() && t.from != current_) continue;
        if (t.to == current_ && t.from.empty()) {
            // An any-state transition into the current state only fires on a trigger.
            if (!t.isTrigger) continue;
        }
        bool ok;
        if (t.isTrigger) {
            auto it = triggers_.find(t.param);
            ok = it != triggers_.end() && it->second;
            // Only the transition it fires uses a trigger up; with none fitting, it stays set and
            // may fire from a later state.
            if (ok) it->second = false;
        } else {
            ok = GetBool(t.param) == t.value;
        }
        if (ok) {
            Play(t.to);
            return;
        }
    }
}

void Animator::Update(float dt) {
    if (!cur_) return;
    State& s = *cur_;
    elapsed_ += s.unscaled ? Ctx().time.unscaledDeltaTime : dt;
    if (s.duration > 0) {
        float t = elapsed_ / s.duration;
        // A long frame can span several rounds: with duration 0.5, an elapsed 1.2 becomes 0.2 and
        // t is 0.4.
        if (s.loop) {
            while (elapsed_ >= s.duration) elapsed_ -= s.duration;
            t = elapsed_ / s.duration;
        }
        if (s.sample) s.sample(std::min(t, 1.0f));
        if (!s.loop && elapsed_ >= s.duration && !s.next.empty()) Play(s.next);
    }
    if (evalDue_) Evaluate();
}

}  // namespace lk
