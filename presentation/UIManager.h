#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "presentation/UIScreen.h"
#include "presentation/tutorial/ITutorial.h"
#include "presentation/transitions/ScreenTransitionData.h"

#include <memory>
#include <vector>

namespace lk {

class Image;
class Node;
class UIParticles;

struct UIManagerShared {
    bool allLocked = false;  // screens refuse to open (the tutorial)
    int maxIndexSoFar = 0;
    Event<> OnUICleared;
    // How each screen comes in and goes out (screens.json), read once for the run.
    ScreenTransitionContent screenTransitions;
};

// Keeps every open panel on one stack: the back key closes the topmost, the board knows
// whether it is uncovered, and the backdrop, particles and some board objects follow it.
class UIManager : public Component, public ITutorial {
  public:
    static UIManager* Instance(GameContext& ctx);
    static UIManagerShared& Shared(GameContext& ctx);

    bool blockClose = false;
    bool blockBack = false;
    std::vector<Node*> hideObjects;
    Node* particles = nullptr;
    // Soft particles behind the topmost open screen's card.
    UIParticles* backParticles = nullptr;
    Image* panelBacking = nullptr;
    int normalMask = 1, uiMask = 2;
    int cameraMask = 1;  // what the main camera draws now
    int effectOverrideFlags = 0;
    static constexpr float kBackdropOpacity = 0.45f;

    void AddToStack(UIScreen* screen);
    void AddToStack(std::unique_ptr<UIWrapper> wrapper);
    void RemoveFromStack(int id);
    void RemoveFromStack(UIScreen* screen);
    bool StackContains(int id) const;
    bool IsScreenClear() const;
    void ForceCloseAll();
    void SetBlockBack(bool v);
    void SetBlockClose(bool v);
    void SetUILocked(bool locked);
    void OnTutorialStart() override;
    void OnTutorialComplete() override;
    size_t StackSize() const { return screens_.size(); }
    // Re-evaluates the backdrop, particles, camera and hidden objects.
    void ManageParticles();
    std::string TypeName() const override { return "UIManager"; }

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    void HandleBack();
    // The topmost entry's screen object when that entry is a screen still standing.
    Node* TopScreenNode() const;
    std::vector<std::unique_ptr<UIWrapper>> screens_;
    uint64_t backdropTween_ = 0;
    float backdropTarget_ = -1;
};

}  // namespace lk
