#pragma once
#include "engine/scene/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class GameContext;

// The scene: a hidden root whose children are the root objects, the components in creation
// order, and the queue of objects to destroy at the end of the frame.
class Scene {
  public:
    explicit Scene(GameContext& ctx);
    ~Scene();
    Scene(const Scene&) = delete;

    std::string name;

    Node& Root() { return *root_; }
    const Node& Root() const { return *root_; }
    // A new object under parent (nullptr: a root object).
    Node* CreateNode(const std::string& nodeName, Node* parent = nullptr);
    void Destroy(Node* node);
    void DestroyImmediate(Node* node);
    void FlushDestroyed();
    // Destroys every root object now; the scene stays usable.
    void Clear();

    void RunUpdate(float dt);
    void RunLateUpdate(float dt);

    // Visits every node depth first in sibling order, inactive ones included.
    void Walk(const std::function<void(Node&)>& visit) const;
    size_t ComponentCount() const;
    size_t NodeCount() const;
    // Grows whenever the tree changes shape: a node or component added or destroyed, a node moved
    // or reordered. What is found by walking the tree stays true while it stands still.
    uint64_t ShapeVersion() const { return shapeVersion_; }

  private:
    friend class Node;
    friend class Component;
    void Register(Component* c);
    void Awaken(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void DestroyComponent(Component* c);
    void CompactComponents();
    // Runs f with the lists' upkeep held back to the end: waking a whole subtree merges its
    // components into the update lists once, not once each.
    template <class F>
    void Batched(F&& f) {
        ++iterating_;
        f();
        --iterating_;
        CompactComponents();
    }
    void CompactHoles();
    void CompactUpdateHoles();
    void SetAsleep(Component* c, bool asleep);
    // A place in an update list. A component asleep keeps its place, so that one woken earlier in
    // the frame still runs in that frame, and the loop passes it without reading the component.
    struct Slot {
        Component* c;
        bool asleep;
    };
    static void Rejoin(std::vector<Slot>& list, std::vector<Component*>& back, size_t Component::*index,
                       bool Component::*in);

    GameContext& ctx_;
    std::unique_ptr<Node> root_;
    std::vector<Component*> components_;  // creation order; nullptr once destroyed
    // The same order, less those found to have nothing to do each frame.
    std::vector<Slot> updaters_, lateUpdaters_;
    // Woken components waiting to take their places again in the lists (in creation order).
    std::vector<Component*> rejoinUpd_, rejoinLate_;
    std::vector<std::weak_ptr<void>> pendingTokens_;
    std::vector<Node*> pending_;
    uint64_t nextNodeId_ = 0;
    uint64_t shapeVersion_ = 0;
    // Places emptied in the three lists since they were last closed up; closing them up costs a
    // pass over every component, so it waits until the holes are a good share of the lists.
    size_t holes_ = 0;     // in components_
    size_t updHoles_ = 0;  // in updaters_ and lateUpdaters_
    int iterating_ = 0;
};

}  // namespace lk
