#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>

namespace lk {

class GameContext;

struct AdHubShared {
    // Asks every reward button to show itself again.
    Event<> OnAvailabilityChange;
    // Every grant with its placement, for the summary and analytics.
    int granted = 0;
};

// The one gate every reward button goes through. Rewards are granted at once: the game
// shows no advertising, so "watching" is simply pressing.
class AdHub : public Component {
  public:
    static AdHub* Instance(GameContext& ctx);
    static AdHubShared& Shared(GameContext& ctx);
    static Event<>& OnAvailabilityChange(GameContext& ctx) { return Shared(ctx).OnAvailabilityChange; }

    // Runs callback at once; a hub missing from the scene grants all the same.
    static void SubmitAd(GameContext& ctx, const std::function<void()>& callback,
                         const std::string& placement);
    void SubmitAd(const std::function<void()>& callback, const std::string& placement);
    // After loading and on a new game: every reward button shows itself again.
    static void OnStatusChange(GameContext& ctx);
    std::string TypeName() const override { return "AdHub"; }

  protected:
    void Awake() override;
};

}  // namespace lk
