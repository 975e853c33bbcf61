#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"
#include "game/match3/MatchTypes.h"

#include <optional>

namespace lk {

class Animator;
class Image;
class MatchManager;
class Node;
class ParticleBurst;

// One cell's piece. Its node is the fixed layout cell; the icon below it is what moves between
// cells (swaps, falls), so after a swap a piece's icon sits over another layout cell. Only the
// icon catches the pointer.
class MatchPiece : public Component, public IPointerDownHandler, public IPointerUpHandler {
  public:
    int row = 0, column = 0;
    const MatchPieceType* type = nullptr;
    bool inUse = false;  // false once exploded and until refilled
    bool horizontalMatch = false, verticalMatch = false;
    bool isDragging = false;  // pressed while the board could move
    bool earlyDrag = false;   // pressed while the board was busy
    bool exploding = false;   // its attack is still to fire
    // Where the keyboard points while the piece is chosen from it; the pointer is elsewhere then.
    std::optional<Vec2> keyPointer;

    MatchManager* manager = nullptr;
    Node* iconHolder = nullptr;               // the movable icon
    Image* pieceGraphic = nullptr;            // the type's picture, tinted
    Image* shineGraphic = nullptr;            // its white glints, untinted
    ParticleBurst* particleColour = nullptr;  // the pop's sparks follow the type's colour
    Animator* animator = nullptr;

    bool HasMatch(MatchesType t) const {
        return t == MatchesType::VERTICAL ? verticalMatch : (t == MatchesType::HORIZONTAL && horizontalMatch);
    }
    void SetMatch(MatchesType t, bool value) {
        if (t == MatchesType::VERTICAL) verticalMatch = value;
        if (t == MatchesType::HORIZONTAL) horizontalMatch = value;
    }

    void SetupPiece(int row, int column, const MatchPieceType* type, float time = 0);
    // A new type and picture with no spawn animation or sound (re-rolls of a refill).
    void SetType(const MatchPieceType* t);
    void Explode(float time);
    void MakeAttack();
    void SetHighlight(bool on);
    // The direction the pointer (canvas pixels) points to from the icon, or NULL_DIRECTION.
    SwapDirection GetDirection(Vec2 pointer) const;
    bool CheckDrag(Vec2 pointer, bool early);

    Node* MoveComponent() const { return iconHolder; }
    Vec2 IconPosition() const;

    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;
    std::string TypeName() const override { return "MatchPiece"; }

  protected:
    void Update(float dt) override;
    void OnDisable() override;

  private:
    void ClearTarget();
    MatchPiece* highlighted_ = nullptr;  // the neighbour the drag points at
};

}  // namespace lk
