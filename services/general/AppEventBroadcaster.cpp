/*
 * Turns engine callbacks into application-wide events that code can subscribe to without owning a
 * scene object. Initialize waits for a scene with a name and puts one persistent component there,
 * which then forwards start, pause, quit and per-frame calls to the shared AppEvents.
 */
#include "services/general/AppEventBroadcaster.h"

#include "engine/scene/GameContext.h"

namespace lk {

AppEvents& AppEventBroadcaster::Events(GameContext& ctx) {
    return ctx.Statics<AppEvents>();
}

void AppEventBroadcaster::Initialize(GameContext& ctx) {
    auto& e = Events(ctx);
    if (e.initialized) return;
    e.initialized = true;
    GameContext* c = &ctx;
    e.sceneChange = ctx.onActiveSceneChanged.Subscribe([c] {
        auto& ev = Events(*c);
        // A scene without a name is passed over and the subscription stays, so a later named one
        // still gets the broadcaster.
        if (ev.created || c->GetScene().name.empty()) return;
        ev.created = true;
        Node* n = c->GetScene().CreateNode("AppEventBroadcaster");
        n->persistent = true;
        n->AddComponent<AppEventBroadcaster>();
        // Stop listening; done from the frame loop since we are inside the raise.
        c->onActiveSceneChanged.Unsubscribe(ev.sceneChange);
    });
}

void AppEventBroadcaster::OnEnable() {
    auto& e = Events(Ctx());
    subs.Add(Ctx().onApplicationPause, [&e](bool paused) { e.ApplicationPauseAction.Raise(paused); });
    subs.Add(Ctx().onQuit, [&e] { e.ApplicationQuitAction.Raise(); });
}

void AppEventBroadcaster::Start() {
    Events(Ctx()).StartAction.Raise();
}
void AppEventBroadcaster::Update(float) {
    Events(Ctx()).UpdateAction.Raise();
}

}  // namespace lk
