#pragma once
#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class Component;
class GameContext;
class Scene;

// A scene object. Sibling order is draw order and hit order: later siblings are drawn on top.
// Positions are in canvas pixels (1080 x 1920 reference, y down), relative to the parent.
class Node {
  public:
    std::string name;
    std::string tag;
    int layer = 0;
    // Kept across scene loads (only meaningful on a root object); not part of the active scene.
    bool persistent = false;

    Vec2 position;       // local
    Vec2 scale{1, 1};    // local
    float rotation = 0;  // local, degrees clockwise (y is down)
    Vec2 size;           // width and height of the node's rectangle, centred on pivot
    Vec2 pivot{0.5f, 0.5f};

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    GameContext& Ctx() const { return *ctx_; }
    Scene& GetScene() const;
    Node* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }

    Node* AddChild(const std::string& childName);
    Node* FindChild(const std::string& childName) const;  // direct child
    Node* Find(const std::string& path) const;            // "a/b/c" below this node
    Node* FindDeep(const std::string& childName) const;   // any descendant, depth first

    // Moves this node under another parent (nullptr = scene root), optionally keeping its world place.
    void SetParent(Node* newParent, bool keepWorldPosition = false);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = true) const;
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto p = n->GetComponent<T>()) return p;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // The roles of all its components together (ComponentRole bits).
    uint32_t Roles() const { return roles_; }
    // The roles of every component this node and its descendants have had: a role missing here
    // is played nowhere in the subtree (bits are never taken back, so it may say too much).
    uint32_t SubtreeRoles() const { return subtreeRoles_; }

    // Transforms.
    // Affine::TRS to the last bit; most nodes are not turned, and those skip the sine and cosine.
    Affine LocalMatrix() const {
        if (rotation != 0) return Affine::TRS(position, rotation, scale);
        const float sn = rotation * 3.14159265358979f / 180.0f;  // sin(+-0) is +-0, cos(+-0) is 1
        return {scale.x, sn * scale.x, -sn * scale.y, scale.y, position.x, position.y};
    }
    Affine WorldMatrix() const;
    Vec2 WorldPosition() const { return WorldMatrix().Apply({0, 0}); }
    void SetWorldPosition(Vec2 world);
    Vec2 WorldScale() const { return WorldMatrix().Scale(); }
    Vec2 WorldToLocal(Vec2 world) const;  // into this node's own space
    // Whether a canvas point lies in this node's rectangle (rotation and scale respected).
    bool ContainsWorldPoint(Vec2 world) const;
    // The node's rectangle in its own space.
    Rect LocalRect() const { return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y}; }

    // Deferred destruction at the end of the frame; DestroyImmediate removes it now.
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }
    // A token that lives as long as the node: weak_ptr<void>.expired() tells that it is gone.
    std::weak_ptr<void> AliveToken() const { return alive_; }

    uint64_t Id() const { return id_; }

  private:
    friend class Scene;
    Node(GameContext* ctx, std::string n, uint64_t id);
    void Attach(std::unique_ptr<Component> c);
    void PropagateActive(bool nowActive);
    void CollectSubtree(std::vector<Node*>& out);

    GameContext* ctx_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t roles_ = 0;
    uint32_t subtreeRoles_ = 0;
    void AddSubtreeRoles(uint32_t r);
    bool active_ = true;
    bool destroyed_ = false;
    uint64_t id_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lk

#include "engine/scene/Component.h"

namespace lk {
template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto p = GetComponent<T>()) return p;
    for (auto& ch : children_)
        if (auto p = ch->GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}
template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : components_)
        if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
}
}  // namespace lk
