#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace lk {

class GameContext;

// Application start, pause, quit and per-frame notifications for listeners without an object.
struct AppEvents {
    bool initialized = false;
    bool created = false;
    Event<> StartAction;
    Event<bool> ApplicationPauseAction;
    Event<> ApplicationQuitAction;
    Event<> UpdateAction;
    EventToken sceneChange;
};

class AppEventBroadcaster : public Component {
  public:
    static AppEvents& Events(GameContext& ctx);
    // At application start: on the first change to a named scene, make the persistent broadcaster.
    static void Initialize(GameContext& ctx);
    std::string TypeName() const override { return "AppEventBroadcaster"; }

  protected:
    void Start() override;
    void Update(float dt) override;
    void OnEnable() override;
};

// Raises its event when its scene goes away.
class BeforeSceneDestroyBroadcaster : public Component {
  public:
    Event<> BeforeSceneDestroyedEvent;
    std::string TypeName() const override { return "BeforeSceneDestroyBroadcaster"; }

  protected:
    void OnDestroy() override { BeforeSceneDestroyedEvent.Raise(); }
};

}  // namespace lk
