/*
 * Keeps the node tree: names and paths, activity, attached components, order among siblings and
 * transforms. A parent owns its children, while the pointer up is a plain one, so a move hands the
 * owning pointer from one list to another. Changes of activity run down the tree and reach the
 * scene as Enable and Disable; role bits and world matrices are worked out by walking up.
 */
#include "engine/scene/Node.h"

#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace lk {

Node::Node(GameContext* ctx, std::string n, uint64_t id) : name(std::move(n)), ctx_(ctx), id_(id) {}

Node::~Node() {
    children_.clear();
    components_.clear();
}

Scene& Node::GetScene() const {
    return ctx_->GetScene();
}

Node* Node::AddChild(const std::string& childName) {
    return ctx_->GetScene().CreateNode(childName, this);
}

Node* Node::FindChild(const std::string& childName) const {
    for (auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

// Follows only the first child of each name, with no way back: of two children named a, the path
// a/b is looked for under the first alone.
Node* Node::Find(const std::string& path) const {
    const Node* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        cur = cur->FindChild(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(cur);
}

// Depth first, so a match below the first child wins over the second child itself.
Node* Node::FindDeep(const std::string& childName) const {
    for (auto& c : children_) {
        if (c->name == childName) return c.get();
        if (Node* d = c->FindDeep(childName)) return d;
    }
    return nullptr;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (active_ == active) return;
    // Compared over the whole chain: under an inactive parent both values are false, and nothing
    // is propagated until the parent turns active.
    bool was = ActiveInHierarchy();
    active_ = active;
    bool now = ActiveInHierarchy();
    if (was != now) ctx_->GetScene().Batched([&] { PropagateActive(now); });
}

void Node::PropagateActive(bool nowActive) {
    Scene& s = ctx_->GetScene();
    // Iterate by index: a hook may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (nowActive) {
            s.Enable(c);
        } else {
            s.Disable(c);
            ctx_->Routines().StopAll(c);
        }
    }
    // A child with its own flag off was inactive before and stays so, and its subtree with it.
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->active_) children_[i]->PropagateActive(nowActive);
}

void Node::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    raw->ctx_ = ctx_;
    roles_ |= raw->Roles();
    AddSubtreeRoles(roles_);
    // Owned and linked before the scene hears of it, since Awake and OnEnable may already look up
    // the node's components.
    components_.push_back(std::move(c));
    Scene& s = ctx_->GetScene();
    s.Register(raw);
    if (ActiveInHierarchy()) {
        s.Awaken(raw);
        s.Enable(raw);
    }
}

void Node::SetParent(Node* newParent, bool keepWorldPosition) {
    Scene& s = ctx_->GetScene();
    Node* target = newParent ? newParent : &s.Root();
    if (target == parent_ || target == this) return;
    for (Node* p = target; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Taken before the move, as WorldMatrix follows parent_.
    Affine world = WorldMatrix();
    bool was = ActiveInHierarchy();
    std::unique_ptr<Node> me;
    auto& sib = parent_->children_;
    for (auto it = sib.begin(); it != sib.end(); ++it)
        if (it->get() == this) {
            me = std::move(*it);
            sib.erase(it);
            break;
        }
    parent_ = target;
    target->children_.push_back(std::move(me));
    // The old ancestors keep their bits, as AddSubtreeRoles only adds: a set bit says a role may
    // be below, not that it is.
    target->AddSubtreeRoles(subtreeRoles_);
    ++s.shapeVersion_;
    if (keepWorldPosition) {
        // If the target shifts by 100 and scales by 2, a world x of 300 becomes (300 - 100) / 2 =
        // 100.
        Affine local = target->WorldMatrix().Inverse() * world;
        position = {local.tx, local.ty};
        scale = local.Scale();
        rotation = local.RotationDeg();
    }
    bool now = ActiveInHierarchy();
    if (was != now) s.Batched([&] { PropagateActive(now); });
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    int cur = SiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
    if (cur == index) return;
    std::unique_ptr<Node> me = std::move(sib[cur]);
    sib.erase(sib.begin() + cur);
    // The index counts places after the removal: moving a to 2 in a, b, c, d leaves b, c, d and
    // then gives b, c, a, d.
    sib.insert(sib.begin() + index, std::move(me));
    ++ctx_->GetScene().shapeVersion_;
}

void Node::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}
void Node::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

Affine Node::WorldMatrix() const {
    Affine m = LocalMatrix();
    for (const Node* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

void Node::SetWorldPosition(Vec2 world) {
    if (!parent_) {
        position = world;
        return;
    }
    position = parent_->WorldMatrix().Inverse().Apply(world);
}

Vec2 Node::WorldToLocal(Vec2 world) const {
    return WorldMatrix().Inverse().Apply(world);
}

bool Node::ContainsWorldPoint(Vec2 world) const {
    if (size.x <= 0 || size.y <= 0) return false;
    return LocalRect().Contains(WorldToLocal(world));
}

void Node::Destroy() {
    ctx_->GetScene().Destroy(this);
}

void Node::AddSubtreeRoles(uint32_t r) {
    // Stops at the first node that holds all the bits, which relies on each ancestor holding at
    // least what its children do.
    for (Node* n = this; n && (n->subtreeRoles_ & r) != r; n = n->parent_) n->subtreeRoles_ |= r;
}

void Node::CollectSubtree(std::vector<Node*>& out) {
    out.push_back(this);
    for (auto& c : children_) c->CollectSubtree(out);
}

}  // namespace lk
