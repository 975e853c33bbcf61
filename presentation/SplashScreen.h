#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace lk {

class Group;
class Image;
class Node;

struct SplashShared {
    bool running = false;
    bool complete = false;
    Event<> OnComplete;
};

// The card the game opens on: while it shows, the game runs ahead at double speed in silence,
// then the card fades away as the sound comes up.
class SplashScreen : public Component {
  public:
    static constexpr float kTimeScale = 2;
    Node* splash = nullptr;         // the card
    Group* fadeGroup = nullptr;     // fades the card out
    Image* progressFill = nullptr;  // a bar that fills while the card waits
    float delayTime = 5;            // real seconds before the fade

    static SplashShared& Shared(GameContext& ctx);
    static Event<>& OnComplete(GameContext& ctx) { return Shared(ctx).OnComplete; }
    // True once the card is gone; the welcome-back report waits for it.
    static bool Finished(GameContext& ctx) { return Shared(ctx).complete; }
    std::string TypeName() const override { return "SplashScreen"; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    Routine Run();
    void Restore();
    float volume_ = 1;
    bool restored_ = true;
    bool effectsHeld_ = false;
};

}  // namespace lk
