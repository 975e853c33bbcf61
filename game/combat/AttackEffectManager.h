#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/looks/LookBook.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lk {

class AttackEffect;
class GameContext;
class Node;

// Builds one effect of a kind under parent (inactive is fine; the manager wakes it to throw).
using AttackEffectTemplate = std::function<AttackEffect*(GameContext&, Node* parent)>;
// Builds one hit burst under parent: a node whose particle bursts all play together.
using HitEffectTemplate = std::function<Node*(GameContext&, Node* parent)>;

// The catalogue of spells the caster hunters throw and of the bursts they make on arrival.
// Effects and bursts are pooled: a throw reuses a finished effect of its kind, and a burst id
// keeps a few copies so hits close together do not cut each other short.
class AttackEffectManager : public Component {
  public:
    static AttackEffectManager* Instance(GameContext& ctx);

    // Scene lists, read when the manager wakes (in list order; a repeated id keeps the first).
    std::vector<std::pair<std::string, AttackEffectTemplate>> attackEffects;
    std::vector<std::pair<std::string, HitEffectTemplate>> hitEffects;
    int effectsPerKind = 4;  // made up front; more are made while all are in flight
    int copiesPerHit = 3;

    // Built from the lists.
    std::map<std::string, AttackEffectTemplate> attackDictionary;
    std::map<std::string, std::vector<Node*>> hitDictionary;
    std::vector<std::string> possibleValues;

    // A uniformly random effect id; empty when there is none.
    std::string GetRandomEffect();
    // Throws the effect at a random hittable monster; nullptr (and nothing thrown) when no
    // monster can be hit or the id is unknown.
    AttackEffect* Attack(const std::string& id, Vec2 from, double damage);
    // A free effect of that kind, awake, for a flight of the caller's own (CustomAttack).
    AttackEffect* GetEffect(const std::string& id);
    // Plays the burst of that id at a canvas point; unknown ids do nothing.
    void Hit(const std::string& hitID, Vec2 pos);

    int PooledEffects(const std::string& id) const;
    std::string TypeName() const override { return "AttackEffectManager"; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    AttackEffect* Make(const std::string& id);
    void Release(AttackEffect* e);
    Node* effectRoot_ = nullptr;
    Node* burstRoot_ = nullptr;
    std::map<std::string, std::vector<AttackEffect*>> pools_;
    std::map<std::string, size_t> nextCopy_;
};

// The caster spells of the look book ("fire", "frost", "arcane"), their launch puffs ("firePuff")
// and hit bursts ("fireHit").
void AddAttackEffects(AttackEffectManager& manager, const EffectLooks& looks);
// Adds the manager, its spells (from the run's look book) and its pools under the effects layer
// (drawn above the fight).
AttackEffectManager* BuildAttackEffects(GameContext& ctx, Node* effectsLayer);

}  // namespace lk
