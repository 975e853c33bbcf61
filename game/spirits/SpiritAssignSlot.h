#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"

#include <functional>
#include <string>

namespace lk {

class DynamicTrackingTarget;
class ForestSpirit;
class Group;
class Image;
class Node;
class Text;

// One of the three places a spirit is equipped in, on the spirit screen. While the screen is
// open the slots are focussed, and a tap on one takes its spirit out.
class SpiritAssignSlot : public Component, public IPointerClickHandler {
  public:
    static constexpr const char* kTag = "SpiritSlot";
    static constexpr float kFocusSeconds = 0.25f;
    static constexpr float kWidth = 300, kHeight = 250;

    Image* icon = nullptr;
    Group* frame = nullptr;  // its alpha shows the focus
    Node* emptySymbol = nullptr;
    Text* effectText = nullptr;
    DynamicTrackingTarget* anchorHolder = nullptr;  // where the equipped figure hovers
    Node* equipEffect = nullptr;
    int slotIndex = 0;
    std::function<void(int)> onRemove;
    bool isFocussed = false;

    static SpiritAssignSlot* Create(Node* parent, const std::string& name, Vec2 pos);

    void Setup(int index, std::function<void(int)> removeAction);
    void Assign(ForestSpirit& spirit, bool withEffect);
    // Asks the manager to put the spirit here.
    void Assign(int spiritIndex);
    void SetupWithSpirit(ForestSpirit& spirit);
    void Refresh(const ForestSpirit& spirit);
    void SetEmpty();
    void Unassign();
    void Focus(bool focussed);
    void OnPointerClick(PointerEvent& e) override;
    std::string TypeName() const override { return "SpiritAssignSlot"; }

  private:
    void PlayEquipEffect();
    uint64_t focusTween_ = 0;
    float focus_ = 0;  // 0 unfocussed .. 1 focussed, as shown now
};

}  // namespace lk
