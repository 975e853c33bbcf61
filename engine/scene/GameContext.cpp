/*
 * Builds and takes down what one run shares, and keeps the records that make typed component
 * lookups cheap: remembered instances, types known to be absent, and running lists of components
 * of a kind, told apart by the number TypeSlotOf gives a type. The records stay right only while
 * OnAttached, OnDetached and ForgetInstance are called as components come and go. InSceneOrder
 * gives a running list the order a walk of the tree would have.
 */
#include "engine/scene/GameContext.h"

#include "engine/anim/Tween.h"
#include "engine/run/MainThreadQueue.h"
#include "engine/run/Routine.h"
#include "engine/ui/InputSystem.h"

#include <algorithm>
#include <map>
#include <typeinfo>
#include <mutex>

namespace lk {

GameContext::GameContext(uint64_t seed)
    : random(seed),
      looksRandom(seed ^ 0x9e3779b97f4a7c15ull),
      routines_(std::make_unique<RoutineScheduler>(time)),
      mainThread_(std::make_unique<MainThreadQueue>()),
      tweens_(std::make_unique<TweenSystem>()),
      input_(std::make_unique<InputSystem>(*this)),
      scene_(std::make_unique<Scene>(*this)) {}

GameContext::~GameContext() {
    TearDown();
    scene_.reset();
    // Suspended routines may hold locals that refer to the input, tweens or main-thread queue;
    // member order alone would destroy those three before the scheduler.
    routines_.reset();
}

void GameContext::TearDown() {
    if (tearingDown_) return;
    tearingDown_ = true;
    audio = nullptr;
    playSound = nullptr;
    // Components go first, while routines, tweens and statics they may touch still exist.
    scene_->Clear();
}

size_t detail::TypeSlotOf(const std::type_index& type) {
    static std::mutex guard;
    static std::map<std::type_index, size_t> slots;
    std::lock_guard<std::mutex> lock(guard);
    // For a known type emplace changes nothing and the old number comes back; a new type gets the
    // count so far, so the third one asked for gets 2.
    auto [it, fresh] = slots.emplace(type, slots.size());
    return it->second;
}

void GameContext::RegisterInstance(const std::type_index& t, Component* c) {
    const size_t index = detail::TypeSlotOf(t);
    if (index >= instances_.size()) instances_.resize(index + 1, nullptr);
    instances_[index] = c;
}

bool GameContext::KnownAbsent(size_t typeSlot) const {
    for (const Absent& a : absent_)
        if (a.slot == typeSlot) return true;
    return false;
}

void GameContext::NoteAbsent(size_t typeSlot, bool (*isOne)(const Component*)) {
    if (!KnownAbsent(typeSlot)) absent_.push_back({typeSlot, isOne});
}

// Remembers for each dynamic type whether the cast succeeds, so a type that is no T soon costs
// only pointer compares. One that is still needs the cast, as the result differs from object to
// object.
void* GameContext::TrackedKind::Cast(Component* c) {
    const std::type_info* type = &typeid(*c);
    for (const auto& [t, is] : kinds)  // the same type_info object nearly always: no name compares
        if (t == type) return is ? cast(c) : nullptr;
    void* p = cast(c);
    kinds.push_back({type, p != nullptr});
    return p;
}

GameContext::TrackedKind& GameContext::StartTracking(size_t slot, void* (*cast)(Component*)) {
    auto kind = std::make_unique<TrackedKind>();
    kind->slot = slot;
    kind->cast = cast;
    // Everything there is now, queued for destruction or kept across loads included: the lookups
    // leave those out when they ask.
    std::vector<const Node*> todo{&scene_->Root()};
    while (!todo.empty()) {
        const Node* n = todo.back();
        todo.pop_back();
        for (auto& c : n->Components())
            if (void* p = kind->Cast(c.get())) kind->items.push_back({c.get(), p});
        for (auto it = n->Children().rbegin(); it != n->Children().rend(); ++it) todo.push_back(it->get());
    }
    tracked_.push_back(std::move(kind));
    return *tracked_.back();
}

std::vector<void*> detail::InSceneOrder(const std::vector<std::pair<Component*, void*>>& items,
                                        bool includePersistent) {
    // Depth-first order is the order of the paths of places from the root: a child at sibling
    // place i is i + 1, and a node's own components (0, then their place) come before its children.
    struct Keyed {
        std::vector<size_t> path;
        void* p;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (const auto& [c, p] : items) {
        Keyed k{{}, p};
        const Node* n = c->NodePtr();
        if (!n->Parent()) continue;  // on the hidden root, which lookups never visit
        bool skip = false;
        const auto& comps = n->Components();
        size_t at = 0;
        while (at < comps.size() && comps[at].get() != c) ++at;
        // Built from the leaf up and reversed below: component 1 of a node at place 2 under the
        // first root object gives 1, 0, 3, 1, which turns into {1, 3, 0, 1}.
        k.path.push_back(at);
        k.path.push_back(0);
        for (; n->Parent(); n = n->Parent()) {
            if (n->IsDestroyed()) skip = true;
            // A node whose parent has no parent is a root object, and only there does persistent
            // count.
            if (!n->Parent()->Parent() && n->persistent && !includePersistent) skip = true;
            k.path.push_back(static_cast<size_t>(n->SiblingIndex()) + 1);
        }
        if (skip) continue;
        std::reverse(k.path.begin(), k.path.end());
        keyed.push_back(std::move(k));
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.path < b.path; });
    std::vector<void*> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.p);
    return out;
}

void GameContext::OnDetached(const Component* c) {
    for (auto& t : tracked_) {
        auto& v = t->items;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].first == c) {
                // Order is free in these lists, so the last item fills the gap; a component stands
                // at most once in each.
                v[i] = v.back();
                v.pop_back();
                break;
            }
    }
}

void GameContext::OnAttached(const Component* c) {
    for (auto& t : tracked_)
        if (void* p = t->Cast(const_cast<Component*>(c))) t->items.push_back({const_cast<Component*>(c), p});
    // A new component ends the noted absence of its type and of its bases, so the next FindFirst
    // for them walks the scene again.
    for (size_t i = 0; i < absent_.size();)
        if (absent_[i].isOne(c))
            absent_.erase(absent_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
}

void GameContext::ForgetInstance(Component* c) {
    // One component can be remembered under several types, such as its own and a base, so each
    // slot is checked.
    for (auto& slot : instances_)
        if (slot == c) slot = nullptr;
}

}  // namespace lk
