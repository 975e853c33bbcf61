#include "engine/scene/GameContext.h"

#include "engine/anim/Tween.h"
#include "engine/run/MainThreadQueue.h"
#include "engine/run/Routine.h"
#include "engine/ui/InputSystem.h"

namespace lk {

GameContext::GameContext(uint64_t seed)
    : random(seed),
      routines_(std::make_unique<RoutineScheduler>(time)),
      mainThread_(std::make_unique<MainThreadQueue>()),
      tweens_(std::make_unique<TweenSystem>()),
      input_(std::make_unique<InputSystem>(*this)),
      scene_(std::make_unique<Scene>(*this)) {}

GameContext::~GameContext() {
    // Components go first, while routines, tweens and statics they may touch still exist.
    scene_->Clear();
    scene_.reset();
    routines_.reset();
}

void GameContext::ForgetInstance(Component* c) {
    for (auto it = instances_.begin(); it != instances_.end();)
        if (it->second == c)
            it = instances_.erase(it);
        else
            ++it;
}

}  // namespace lk
