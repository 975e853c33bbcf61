#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <string>

namespace lk {

class Button;
class Image;
class Node;
class Text;

// A button that hands out a reward through the gate. Its screen decides when it may be
// pressed (SetInteractable); it always reads "Free".
class AdButton : public Component {
  public:
    static constexpr const char* kFreeCaption = "<sprite index=1> Free";

    Text* statusText = nullptr;
    Node* freeSprite = nullptr;
    bool interactable = true;
    Button* button = nullptr;
    std::string id;
    Event<> completeEvent;

    // A green pill with the caption, ready to bind: completeEvent is the reward.
    static AdButton* Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size,
                            const std::string& placement);

    void SetInteractable(bool usable);
    void TriggerEvent();
    void SetupFromStatus();
    std::string TypeName() const override { return "AdButton"; }

  protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void WatchButton();
    bool wired_ = false;
};

}  // namespace lk
