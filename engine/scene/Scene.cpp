/*
 * Owns the node tree and takes components through awake, enable, start, update, late update and
 * destruction. Callbacks may create, wake or destroy others in mid-loop, so while iterating_ is
 * above zero no slot changes place: leavers become null holes, woken components wait in the rejoin
 * queues, and CompactComponents settles both later. Each component stores its index in the lists,
 * so code that moves a slot must rewrite that index. Start is called from RunUpdate alone, and
 * RunLateUpdate passes over components not yet started.
 */
#include "engine/scene/Scene.h"

#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"

#include <algorithm>

namespace lk {

Scene::Scene(GameContext& ctx) : ctx_(ctx) {
    // Built in the body because nextNodeId_ is declared after root_ and is not yet initialised
    // when root_ is. The root gets id 1, created nodes count from 2.
    root_.reset(new Node(&ctx_, "<root>", ++nextNodeId_));
}

Scene::~Scene() {
    Clear();
    root_.reset();
}

Node* Scene::CreateNode(const std::string& nodeName, Node* parent) {
    Node* p = parent ? parent : root_.get();
    std::unique_ptr<Node> n(new Node(&ctx_, nodeName, ++nextNodeId_));
    n->parent_ = p;
    Node* raw = n.get();
    p->children_.push_back(std::move(n));
    ++shapeVersion_;
    return raw;
}

void Scene::Register(Component* c) {
    ctx_.OnAttached(c);
    ++shapeVersion_;
    c->order_ = components_.size();
    components_.push_back(c);
    c->updIdx_ = updaters_.size();
    updaters_.push_back({c, false});
    c->lateIdx_ = lateUpdaters_.size();
    lateUpdaters_.push_back({c, false});
}

void Scene::SetAsleep(Component* c, bool asleep) {
    // A component that left the list keeps its old updIdx_; comparing the pointer keeps it from
    // changing another component's slot.
    if (c->updIdx_ < updaters_.size() && updaters_[c->updIdx_].c == c) updaters_[c->updIdx_].asleep = asleep;
}

void Scene::Awaken(Component* c) {
    if (c->awoken_ || c->destroyed_) return;
    c->awoken_ = true;
    c->Awake();
}

void Scene::Enable(Component* c) {
    if (c->destroyed_ || c->enabledCalled_ || !c->enabled_) return;
    Awaken(c);
    // Awake may have destroyed or disabled the component or deactivated its node, so the
    // conditions are tested again.
    if (c->destroyed_ || !c->node_->ActiveInHierarchy() || !c->enabled_) return;
    c->enabledCalled_ = true;
    c->OnEnable();
    if (c->destroyed_ || !c->enabledCalled_) return;
    // Back in the frame: a component that left the update lists while asleep takes its place again.
    bool queued = false;
    if (!c->inUpd_ && !c->noUpdate_) {
        c->inUpd_ = true;
        rejoinUpd_.push_back(c);
        queued = true;
    }
    if (!c->inLate_ && !c->noLateUpdate_) {
        c->inLate_ = true;
        rejoinLate_.push_back(c);
        queued = true;
    }
    if (queued) {
        // Tells DestroyComponent to search the rejoin queues, which must not keep a pointer to a
        // dead component.
        c->rejoining_ = true;
        if (iterating_ == 0) CompactComponents();
    }
}

// Leaves the slots alone: the update loops drop them on their next pass, so a component re-enabled
// before that needs no merge.
void Scene::Disable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

// OnDisable runs before the destroyed mark, OnDestroy after it and only if Awake ran. Slots are
// emptied, not erased, because a running loop and the indices stored in other components rely on
// places staying put.
void Scene::DestroyComponent(Component* c) {
    if (c->destroyed_) return;
    ++shapeVersion_;
    if (c->node_->ActiveInHierarchy()) Disable(c);
    ctx_.Routines().StopAll(c);
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    c->subs.Clear();
    ctx_.ForgetInstance(c);
    ctx_.OnDetached(c);
    if (c->order_ < components_.size() && components_[c->order_] == c) {
        components_[c->order_] = nullptr;
        ++holes_;
    }
    if (c->updIdx_ < updaters_.size() && updaters_[c->updIdx_].c == c) {
        updaters_[c->updIdx_] = {nullptr, false};
        ++updHoles_;
    }
    if (c->lateIdx_ < lateUpdaters_.size() && lateUpdaters_[c->lateIdx_].c == c) {
        lateUpdaters_[c->lateIdx_] = {nullptr, false};
        ++updHoles_;
    }
    if (c->rejoining_) {
        rejoinUpd_.erase(std::remove(rejoinUpd_.begin(), rejoinUpd_.end(), c), rejoinUpd_.end());
        rejoinLate_.erase(std::remove(rejoinLate_.begin(), rejoinLate_.end(), c), rejoinLate_.end());
        c->rejoining_ = false;
    }
}

// Marks the whole subtree at once but queues only its top node, so a later call on a marked node
// does nothing. The token at the same index lets FlushDestroyed notice a node freed in the
// meantime.
void Scene::Destroy(Node* node) {
    if (!node || node == root_.get() || node->destroyed_) return;
    ++shapeVersion_;
    pending_.push_back(node);
    pendingTokens_.push_back(node->AliveToken());
    std::vector<Node*> sub;
    node->CollectSubtree(sub);
    for (Node* n : sub) n->destroyed_ = true;
}

void Scene::DestroyImmediate(Node* node) {
    if (!node || node == root_.get()) return;
    ++shapeVersion_;
    std::vector<Node*> sub;
    node->CollectSubtree(sub);
    for (Node* n : sub) n->destroyed_ = true;
    // Children first, so a parent's OnDestroy still sees a consistent world above it.
    for (auto it = sub.rbegin(); it != sub.rend(); ++it)
        for (auto& c : (*it)->components_) DestroyComponent(c.get());
    Node* parent = node->parent_;
    if (!parent) return;
    auto& sib = parent->children_;
    for (auto it = sib.begin(); it != sib.end(); ++it)
        if (it->get() == node) {
            // Moved out before the erase, so the node is freed when the sibling list is already
            // whole again.
            std::unique_ptr<Node> doomed = std::move(*it);
            sib.erase(it);
            doomed.reset();
            // Raised a second time because an OnDestroy may have walked the tree while the node
            // was still in it.
            ++shapeVersion_;
            break;
        }
    if (iterating_ == 0) CompactComponents();
}

void Scene::FlushDestroyed() {
    // Destroying may queue more (an OnDestroy destroying something else): loop until quiet.
    while (!pending_.empty()) {
        // The batch moves to locals, so a Destroy called from OnDestroy fills the member queues,
        // not the vectors being walked.
        auto nodes = std::move(pending_);
        auto tokens = std::move(pendingTokens_);
        pending_.clear();
        pendingTokens_.clear();
        for (size_t i = 0; i < nodes.size(); ++i)
            if (!tokens[i].expired()) DestroyImmediate(nodes[i]);
    }
    CompactComponents();
}

void Scene::Clear() {
    while (!root_->children_.empty()) DestroyImmediate(root_->children_.back().get());
    pending_.clear();
    pendingTokens_.clear();
    CompactComponents();
    // CompactComponents tolerates a modest number of holes; a cleared scene closes up all of them.
    if (iterating_ == 0) {
        if (holes_ > 0) CompactHoles();
        if (updHoles_ > 0) CompactUpdateHoles();
    }
}

// Merges woken components back by creation order, then renumbers the list. It must have no holes,
// since byOrder reads through each pointer. Orders 2, 5, 9 joined by 7 and 3 become 2, 3, 5, 7, 9
// at places 0 to 4.
void Scene::Rejoin(std::vector<Slot>& list, std::vector<Component*>& back, size_t Component::*index,
                   bool Component::*in) {
    if (back.empty()) return;
    std::vector<Slot> joining;
    joining.reserve(back.size());
    for (Component* c : back)
        if (c->*in) joining.push_back({c, false});  // else inactive again before it rejoined
    back.clear();
    auto byOrder = [](const Slot& a, const Slot& b) { return a.c->order_ < b.c->order_; };
    std::sort(joining.begin(), joining.end(), byOrder);
    std::vector<Slot> merged;
    merged.reserve(list.size() + joining.size());
    std::merge(list.begin(), list.end(), joining.begin(), joining.end(), std::back_inserter(merged), byOrder);
    list.swap(merged);
    for (size_t i = 0; i < list.size(); ++i) list[i].c->*index = i;
}

void Scene::CompactComponents() {
    if (iterating_ != 0) return;
    // With 1000 places the limit is 1000 / 4 + 64 = 314, so the 315th hole triggers the pass; the
    // 64 spares small scenes from frequent passes.
    if (holes_ > components_.size() / 4 + 64) CompactHoles();
    const bool rejoin = !rejoinUpd_.empty() || !rejoinLate_.empty();
    // The update lists are walked with their holes skipped; merging the woken ones in needs them
    // closed up.
    if (updHoles_ > 0 && (rejoin || updHoles_ > (updaters_.size() + lateUpdaters_.size()) / 8 + 16))
        CompactUpdateHoles();
    if (!rejoin) return;
    Rejoin(updaters_, rejoinUpd_, &Component::updIdx_, &Component::inUpd_);
    Rejoin(lateUpdaters_, rejoinLate_, &Component::lateIdx_, &Component::inLate_);
    for (const Slot& s : updaters_) s.c->rejoining_ = false;
    for (const Slot& s : lateUpdaters_) s.c->rejoining_ = false;
}

namespace {
// Closes up a list's holes, keeping the order; the places are size_t (32 bits on the web), the
// creation order 64 bits everywhere.
Component* Of(Component* c) {
    return c;
}
template <class S>
Component* Of(const S& s) {
    return s.c;
}
// Works in place: w never passes r, so no unread item is overwritten. A, null, B, null, C becomes
// A, B, C with indices 0, 1, 2.
template <class Item, class Index>
void CloseUp(std::vector<Item>& list, Index Component::*index) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        Component* c = Of(list[r]);
        if (!c) continue;
        c->*index = static_cast<Index>(w);
        list[w++] = list[r];
    }
    list.resize(w);
}
}  // namespace

void Scene::CompactHoles() {
    CloseUp(components_, &Component::order_);
    holes_ = 0;
}

void Scene::CompactUpdateHoles() {
    CloseUp(updaters_, &Component::updIdx_);
    CloseUp(lateUpdaters_, &Component::lateIdx_);
    updHoles_ = 0;
}

void Scene::RunUpdate(float dt) {
    CompactComponents();
    ++iterating_;
    // The count is fixed here, so components registered during the loop get their first Update
    // next frame.
    const size_t n = updaters_.size();
    for (size_t i = 0; i < n; ++i) {
        const Slot slot = updaters_[i];
        Component* c = slot.c;
        if (!c || slot.asleep || c->destroyed_) continue;
        if (!c->enabledCalled_) {
            // Inactive: out of the list until it wakes, so closed screens cost the frame nothing.
            updaters_[i] = {nullptr, false};
            c->inUpd_ = false;
            ++updHoles_;
            continue;
        }
        if (!c->started_) {
            c->started_ = true;
            c->Start();
            // Start may have destroyed the component. The slot is compared first, because
            // DestroyComponent empties it and c may already be freed.
            if (updaters_[i].c != c || c->destroyed_ || !c->enabledCalled_) continue;
        }
        c->Update(dt);
        if (updaters_[i].c == c && c->noUpdate_) {
            updaters_[i] = {nullptr, false};  // nothing to do each frame: leave the list
            c->inUpd_ = false;
            ++updHoles_;
        }
    }
    --iterating_;
    CompactComponents();
}

void Scene::RunLateUpdate(float dt) {
    CompactComponents();
    ++iterating_;
    const size_t n = lateUpdaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdaters_[i].c;
        if (!c || c->destroyed_) continue;
        if (!c->enabledCalled_) {
            lateUpdaters_[i] = {nullptr, false};
            c->inLate_ = false;
            ++updHoles_;
            continue;
        }
        // Keeps its slot: LateUpdate waits until RunUpdate has called Start.
        if (!c->started_) continue;
        c->LateUpdate(dt);
        if (lateUpdaters_[i].c == c && c->noLateUpdate_) {
            lateUpdaters_[i] = {nullptr, false};
            c->inLate_ = false;
            ++updHoles_;
        }
    }
    --iterating_;
    CompactComponents();
}

// Children are indexed and the size read anew each step, so visit may append children to the node
// it is given; they are visited too.
void Scene::Walk(const std::function<void(Node&)>& visit) const {
    std::function<void(Node&)> rec = [&](Node& n) {
        visit(n);
        for (size_t i = 0; i < n.children_.size(); ++i) rec(*n.children_[i]);
    };
    for (size_t i = 0; i < root_->children_.size(); ++i) rec(*root_->children_[i]);
}

size_t Scene::ComponentCount() const {
    size_t n = 0;
    for (auto* c : components_) n += c != nullptr;
    return n;
}

size_t Scene::NodeCount() const {
    size_t n = 0;
    Walk([&](Node&) { ++n; });
    return n;
}

}  // namespace lk
