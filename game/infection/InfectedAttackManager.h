#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/looks/LookBook.h"

#include <map>
#include <string>
#include <vector>

namespace lk {

class AttackEffect;
class GameContext;
class InfectedGameManager;
class Node;

// Turns every exploding piece of the match board into a spell flying from the piece to the
// infected monster. The host counts the attack when it leaves and takes the hit when it lands.
class InfectedAttackManager : public Component {
  public:
    static constexpr float kPointsPerUnit = 192;  // canvas points per world unit: the view is ten tall

    static InfectedAttackManager* Instance(GameContext& ctx);

    // Authored: the attack kinds (a spell look each; its id is the pieces' attackId) and the
    // hit bursts ("<id>Hit"). Read when the manager wakes.
    EffectLooks attackKinds;
    std::map<std::string, const SpellLook*> attackDictionary;
    std::vector<std::string> possibleValues;  // every id, in list order
    Node* target = nullptr;                   // where attacks aim: the monster
    float hitOffsetMax = 0.5f;                // world units of random aim on each axis
    InfectedGameManager* host = nullptr;
    // The handle's x is held to this span, so that a spell from a far corner, whose handle the
    // formula throws far out, still arcs across the screen; wide open by default.
    float handleMinX = -1e9f, handleMaxX = 1e9f;

    // Launches one attack from a canvas point; false (nothing launched) for an unknown id.
    bool Attack(const std::string& id, Vec2 from);
    std::string GetRandomEffect();
    // The control point of the flight: the midpoint of start and aim, pushed sideways by
    // (start.x - aim.x) x distance / 2 in world units; straight above flies straight.
    static Vec2 HandleFor(Vec2 start, Vec2 aim);

    int InFlight() const;
    Vec2 LastAim() const { return lastAim_; }
    std::string TypeName() const override { return "InfectedAttackManager"; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    AttackEffect* GetEffect(const std::string& id);
    void PlayBurst(const std::string& id, Vec2 pos);
    Node* effectRoot_ = nullptr;
    Node* burstRoot_ = nullptr;
    std::map<std::string, std::vector<AttackEffect*>> pools_;
    std::map<std::string, std::vector<Node*>> bursts_;
    std::map<std::string, size_t> nextBurst_;
    Vec2 lastAim_;
};

}  // namespace lk
