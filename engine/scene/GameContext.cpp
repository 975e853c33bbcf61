#include "engine/scene/GameContext.h"

#include "engine/anim/Tween.h"
#include "engine/run/MainThreadQueue.h"
#include "engine/run/Routine.h"
#include "engine/ui/InputSystem.h"

#include <map>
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

void GameContext::OnAttached(const Component* c) {
    for (size_t i = 0; i < absent_.size();)
        if (absent_[i].isOne(c))
            absent_.erase(absent_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
}

void GameContext::ForgetInstance(Component* c) {
    for (auto& slot : instances_)
        if (slot == c) slot = nullptr;
}

}  // namespace lk
