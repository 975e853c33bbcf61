#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace lk {

class GameContext;
class Node;
class Text;
class MonsterAvatar;
class ScrollView;
class UIScreen;

// One entry of the collection: the monster's figure, its number and name, or a locked card.
class LibrarySlot : public Component {
  public:
    MonsterAvatar* monsterAvatar = nullptr;
    Node* monsterHolder = nullptr;
    Node* lockedOverlay = nullptr;
    Text* nameText = nullptr;
    Text* level = nullptr;
    Color lockedColour{0, 0, 0, 1};

    void Setup(int index);
    void SetVisible(bool visible);
    bool Locked() const { return locked_; }
    std::string TypeName() const override { return "LibrarySlot"; }

  private:
    bool locked_ = true;
};

// The collection screen: every monster of the catalogue, the ones not reached yet hidden.
// Only the figures near the visible part of the list are shown, so scrolling stays cheap.
class MonsterLibrary : public Component {
  public:
    static constexpr int visibleRange = 14;
    std::vector<LibrarySlot*> slots;
    Text* countText = nullptr;
    Node* slotsHolder = nullptr;
    ScrollView* libraryScroller = nullptr;
    UIScreen* screen = nullptr;
    bool setup = false;
    bool hasOpened = false;
    float currentNormalisedPos = 1;
    float minThreshold = 0;
    std::vector<int> currentBound;

    void Setup();
    void Open();
    void PosChange(float newPos) { SetVisibleRange(newPos); }
    void SetVisibleRange(float pos);
    std::vector<int> GetRangeIndices(float pos) const;
    int Entries() const { return static_cast<int>(slots.size()); }
    std::string TypeName() const override { return "MonsterLibrary"; }

  protected:
    void Start() override;

  private:
    void ApplyRange(const std::vector<int>& range);
};

// The collection card under the screens layer, opened by the given button node.
MonsterLibrary* BuildMonsterLibrary(GameContext& ctx, Node* screens, Node* openButton);

}  // namespace lk
