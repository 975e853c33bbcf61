#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"

#include <functional>
#include <string>

namespace lk {

class DynamicTrackingTarget;
class ForestSpirit;
class Image;
class Node;
class ScrollView;
class SpiritAvatar;
class Text;

// A spirit's entry in the spirit screen's list. The unequipped figure rests on its medallion;
// dragging that figure onto an assignment slot equips the spirit, a tap opens its details.
class SpiritSlot : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler {
  public:
    static constexpr float kWidth = 1000, kHeight = 200;
    static constexpr float kFigureZone = 200;  // from the left edge: the medallion the figure rests on

    SpiritAvatar* avatar = nullptr;
    int spiritIndex = -1;
    DynamicTrackingTarget* unequippedAnchor = nullptr;
    Image* slotImage = nullptr;
    Image* levelFill = nullptr;
    Text* description = nullptr;
    Text* levelText = nullptr;
    Text* tierText = nullptr;
    Text* nameText = nullptr;
    Text* cardText = nullptr;
    Node* newNotification = nullptr;
    Node* upgradeNotification = nullptr;
    std::function<void(int)> onSelectAction;
    bool dragging = false;
    // Drags that do not pick the figure up scroll the list.
    ScrollView* scroll = nullptr;

    static SpiritSlot* Create(Node* parent, const std::string& name);

    void Setup(int index, ForestSpirit& spirit, std::function<void(int)> selectAction);
    void Refresh();

    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void OnPointerClick(PointerEvent& e) override;
    std::string TypeName() const override { return "SpiritSlot"; }

  private:
    ForestSpirit* Spirit() const;
    bool scrolling_ = false;
};

}  // namespace lk
