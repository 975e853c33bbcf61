#pragma once
#include "engine/anim/Ease.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "presentation/UIScreen.h"

#include <functional>
#include <vector>

namespace lk {

class ForestSpiritPopup;
class Group;
class Node;
class ScrollView;
class SpiritAssignSlot;
class SpiritSlot;

// The spirit screen: the board slides out to the left and the spirit panel in from the right,
// with the three assignment slots and one list entry per spirit.
class ForestSpiritScreen : public Component {
  public:
    static constexpr float kSlideSeconds = 0.25f;

    std::vector<Node*> mergeBoard;  // what slides away: the board and the attack row
    Node* spiritScreen = nullptr;
    std::vector<Group*> boardGroup;
    Group* spiritsGroup = nullptr;
    Event<> onOpenAction, onCloseAction;
    float offsetPos = 1024;
    Node* slotHolder = nullptr;  // the list's content
    ScrollView* scroll = nullptr;
    std::vector<SpiritSlot*> allSlots;
    std::vector<SpiritAssignSlot*> assignSlots;
    Ease moveCurve = Ease::InOutQuad;
    bool open = false;
    bool transitioning = false;
    Node* buttonPanel = nullptr;
    Node* introPanel = nullptr;
    ForestSpiritPopup* popup = nullptr;
    UIIndexID indexID;

    // Makes one list entry per spirit under slotHolder; done when the screen is built.
    void CreateEntries();
    void Open();
    void Close();
    void Refresh();
    void OpenPopup(int index);
    bool IsOpen() const { return open; }
    std::string TypeName() const override { return "ForestSpiritScreen"; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate(float dt) override;

  private:
    void Slide(bool opening);
    void SetBoard(float alpha, bool input, float x);
    uint64_t slideTween_ = 0;
};

}  // namespace lk
