#pragma once
#include "engine/anim/Ease.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lk {

// A small state machine driven by named booleans and triggers. Each state samples its own
// motion (a function of its normalised time) and may move on when it ends or when a
// transition's condition holds.
class Animator : public Component {
  public:
    struct State {
        std::string name;
        float duration = 0;  // 0: holds its first sample
        bool loop = false;
        bool unscaled = true;  // interface motion ignores the time scale
        std::function<void(float t)> sample;
        std::string next;  // state to enter when a non-looping state ends
    };
    struct Transition {
        std::string from;  // empty: from any state
        std::string to;
        std::string param;  // a bool or a trigger
        bool value = true;  // for bools
        bool isTrigger = false;
    };

    void AddState(State s);
    void AddTransition(Transition t);
    void SetDefaultState(const std::string& name) {
        default_ = name;
        evalDue_ = true;
    }

    void SetBool(const std::string& name, bool v);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // Jumps to a state at once.
    void Play(const std::string& state, float normalizedTime = 0);
    const std::string& CurrentState() const { return current_; }
    float NormalizedTime() const;
    bool HasState(const std::string& name) const { return states_.count(name) > 0; }

    Event<const std::string&> onStateEnter;
    std::string TypeName() const override { return "Animator"; }

  protected:
    void Start() override;
    void Update(float dt) override;

  private:
    void Evaluate();
    void Enter(const std::string& state);
    std::map<std::string, State> states_;
    std::vector<Transition> transitions_;
    std::map<std::string, bool> bools_;
    std::map<std::string, bool> triggers_;
    std::string default_, current_;
    State* cur_ = nullptr;  // the current state's entry (map entries stay where they are)
    float elapsed_ = 0;
    // The transitions can only answer differently once the state, the states or transitions, or
    // a parameter changed; until then a frame need not ask them again.
    bool evalDue_ = true;
};

}  // namespace lk
