#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace lk {

class Figure;
class Node;
class Slider;
class Group;

enum class CombatState { Entering = 0, Active = 1, Attacking = 2, Hit = 3, Dead = 4 };

// The animation names a figure plays for each combat state.
struct AnimationProfile {
    std::string idleAnimName, deathAnimName, walkAnimName, attackAnimName, hitAnimName;
    const std::string& NameOf(CombatState s) const;
};

// The combat-state machine of monster and hunter figures: plays the animation of a state,
// lets attack and hit animations finish (queueing what is asked meanwhile), and passes the
// figure's animation events on by name ("OnDamaging", ..., and "OnDeath" when death ends).
class AnimationWrapper : public Component {
  public:
    AnimationProfile profile;
    Figure* figure = nullptr;
    std::vector<std::function<void(const std::string&)>> onEventAction;
    std::deque<CombatState> playbackQueue;
    bool overrideStartState = false;

    CombatState CurrentState() const;
    void PlayState(CombatState state);
    void SetProfile(const AnimationProfile& p) { profile = p; }
    void SetToIdle();
    void AddEventHandler(std::function<void(const std::string&)> h) { onEventAction.push_back(std::move(h)); }
    std::string TypeName() const override { return "AnimationWrapper"; }

  protected:
    void Start() override;

  private:
    void Listen();
    void PlayNow(CombatState state);
    void Raise(const std::string& e);
    bool listening_ = false;
};

// A bar over a monster or hunter; glides to its value and can hide itself when idle.
class Healthbar : public Component {
  public:
    Slider* slider = nullptr;
    Group* fadeGroup = nullptr;
    bool autoHide = true;
    float timeToFade = 0;
    float targetValue = 1;
    // The symbol at the bar's end that tells whose bar it is without its colour (the player's
    // colour marks); null for a bar without one.
    Node* mark = nullptr;

    void SetValue(float v);
    void SetFade(float alpha);
    float Shown() const;
    std::string TypeName() const override { return "Healthbar"; }

    // A bar of the given width under parent at pos: dark frame, coloured fill, and the icon
    // `markSprite` at its left end while colour marks are on.
    static Healthbar* Create(Node* parent, Vec2 pos, float width, Color fill, bool autoHide,
                             const std::string& markSprite = "");

  protected:
    void Update(float dt) override;
};

}  // namespace lk
