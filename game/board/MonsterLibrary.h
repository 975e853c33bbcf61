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

    // The card a tap on an entry opens: the monster large, its number, name and earnings; a
    // locked one as a silhouette with its name kept secret.
    UIScreen* detailScreen = nullptr;
    Node* detailHolder = nullptr;
    Text* detailName = nullptr;
    Text* detailNumber = nullptr;
    Text* detailEarns = nullptr;
    Text* detailDescription = nullptr;
    MonsterAvatar* detailAvatar = nullptr;
    int detailIndex = -1;

    void Setup();
    void Open();
    void ShowDetails(int index);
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

// The collection card (and its details card) under the screens layer, opened by the given button.
MonsterLibrary* BuildMonsterLibrary(GameContext& ctx, Node* screens, Node* openButton);

}  // namespace lk
