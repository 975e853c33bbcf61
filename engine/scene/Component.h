#pragma once
#include "engine/core/Event.h"

#include <cstdint>

#include <string>

namespace lk {

class Node;
class GameContext;
struct Routine;

// What the pointer input looks for on a node, so a press need not ask every component.
enum ComponentRole : uint32_t { kRoleGraphic = 1, kRoleGroup = 2, kRoleMask = 4 };

// Behaviour attached to a node. The scene calls the life-cycle hooks:
// Awake once when first active, OnEnable/OnDisable as it becomes (in)active, Start before its
// first Update, Update and LateUpdate every frame while active and enabled, OnDestroy once.
class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Node& GetNode() const { return *node_; }
    Node* NodePtr() const { return node_; }
    GameContext& Ctx() const { return *ctx_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    // Active in the hierarchy and enabled: the component takes part in the frame.
    bool IsActiveAndEnabled() const;
    virtual std::string TypeName() const { return "Component"; }
    // Bits of ComponentRole this kind of component plays.
    virtual uint32_t Roles() const { return 0; }

    // Starts a routine owned by this component; it stops when the node is destroyed or deactivated.
    uint64_t StartRoutine(Routine r);
    void StopRoutine(uint64_t id);
    void StopAllRoutines();

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions only note that a component has nothing to do each frame, so the scene
    // stops calling them.
    virtual void Update(float /*dt*/) { noUpdate_ = true; }
    virtual void LateUpdate(float /*dt*/) { noLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // For an Update that has nothing to do until something else happens to the component: the
    // scene stops calling it until WakeUpdates(). One woken by a component earlier in the frame's
    // order still runs in that frame, as if it had never slept.
    void SleepUpdates();
    void WakeUpdates();

    // Subscriptions that end with the component.
    Subscriptions subs;

  private:
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    GameContext* ctx_ = nullptr;  // the node's, kept here since nearly every Update asks for it
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable has run without a matching OnDisable
    bool destroyed_ = false;
    bool noUpdate_ = false;
    bool noLateUpdate_ = false;
    uint64_t order_ = 0;
    size_t updIdx_ = 0, lateIdx_ = 0;  // places in the scene's update lists
    // In those lists now; one asleep (inactive) leaves them and rejoins when it wakes.
    bool inUpd_ = true, inLate_ = true, rejoining_ = false;
};

}  // namespace lk
