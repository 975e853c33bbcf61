#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"

#include <vector>

namespace lk {

class GameContext;
class Image;
class Node;
class MonsterAvatar;

enum class TileState { Active = 0, Empty = 1, Display = 2, Merging = 3, Gift = 4 };

struct MergeSlotShared {
    Event<> OnSlotStateChange;
    Event<int> OnDragIndex;
    Event<int> OnEndDragIndex;
};

// One tile of the board: holds at most one monster, which the player drags to merge, move
// or swap. The figure rides on avatarHolder, which glides home when let go.
class MergeSlot : public Component,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler,
                  public IPointerClickHandler,
                  public IPointerEnterHandler,
                  public IPointerExitHandler {
  public:
    static MergeSlotShared& Shared(GameContext& ctx);
    static constexpr const char* kTag = "MergeSlot";

    Node* avatarHolder = nullptr;
    Node* revivePrompt = nullptr;
    Node* giftObject = nullptr;
    Image* dragHighlight = nullptr;
    Node* lastLevelMark = nullptr;  // shown while the tile holds the catalogue's last monster
    Vec2 avatarHome{0, 62};
    std::vector<int> currentlyDragging;
    // The finger hides what it holds: the figure's feet sit this far below the pointer.
    float dragOffset = 70;
    static constexpr Color kMergeHighlight{0.95f, 0.25f, 0.2f, 0.55f};
    static constexpr Color kMoveHighlight{0.25f, 0.55f, 1.0f, 0.45f};

    bool IsDragging() const { return dragging_; }
    int ItemIndex() const { return itemIndex_; }
    int AvatarIndex() const { return avatarIndex_; }
    TileState State() const { return tileState_; }
    void SetState(TileState s);
    bool IsActive() const { return tileState_ == TileState::Active; }
    MonsterAvatar* CurrentAvatar() const;
    Vec2 AnchorWorldPos() const;
    int CurrentDragging() const { return static_cast<int>(currentlyDragging.size()); }
    bool IsMergeable() const;
    virtual bool IsAttackSlot() const { return false; }

    void Setup(int entry, int level, bool clear, bool scale);
    void SetupEmpty(bool clear);
    virtual void Assign();
    int SaveSlot() const { return IsActive() ? itemIndex_ : -1; }
    void SetupGift();
    void ClaimGift();
    void SetPrompt(bool show);
    void SetMerging(bool from);
    void LerpTo(Vec2 targetWorld, float t);

    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void OnPointerClick(PointerEvent& e) override;
    void OnPointerEnter(PointerEvent& e) override;
    void OnPointerExit(PointerEvent& e) override;
    std::string TypeName() const override { return "MergeSlot"; }

  protected:
    void OnEnable() override;
    void Update(float dt) override;
    // The per-frame work beyond the glide home (attack slots fight).
    virtual void SlotUpdate(float) {}
    void ShowHighlight(bool show, Color c = {});

  private:
    void FreeEntry();
    bool dragging_ = false;
    int avatarIndex_ = -1;
    int itemIndex_ = 0;
    TileState tileState_ = TileState::Empty;
};

// A slot whose monster also fights the hunters.
class AttackSlot : public MergeSlot {
  public:
    float MaxCooldown = 3;
    float attackCooldown = 3;
    double damage = 4.0;
    bool IsAttackSlot() const override { return true; }
    bool Hittable() const;
    void Assign() override;
    // The hit of this slot's monster, at its attack's damaging moment.
    void HitAction();
    std::string TypeName() const override { return "AttackSlot"; }

  protected:
    void SlotUpdate(float dt) override;
};

}  // namespace lk
