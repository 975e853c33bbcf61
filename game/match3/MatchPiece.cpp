/*
 * Gives one board cell its look, its explosion and its answer to a press. A press takes one of two
 * paths, chosen by the manager's canMove: a live drag, which Update follows to highlight the
 * neighbour aimed at, or an early drag, which is looked at only on release. Both hand a direction
 * to the manager through CheckDrag, as a swap or as a queued move. The anyDragging flag is shared
 * by the whole board, so a press on a second piece is ignored until a delay after release clears
 * it.
 */
#include "game/match3/MatchPiece.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Particles.h"
#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "game/match3/MatchManager.h"

#include <cmath>

namespace lk {

Vec2 MatchPiece::IconPosition() const {
    return iconHolder ? iconHolder->WorldPosition() : GetNode().WorldPosition();
}

// A null type is stored, but the picture and spark colours stay as they were.
void MatchPiece::SetType(const MatchPieceType* t) {
    type = t;
    if (!t) return;
    if (pieceGraphic) {
        pieceGraphic->sprite = t->sprite;
        pieceGraphic->color = t->color;
    }
    if (shineGraphic) shineGraphic->sprite = t->shine;
    if (particleColour) particleColour->colors = {t->color, t->color.Shade(0.5f), colors::White};
}

void MatchPiece::SetupPiece(int r, int c, const MatchPieceType* t, float /*time*/) {
    row = r;
    column = c;
    horizontalMatch = verticalMatch = false;
    inUse = true;
    SetType(t);
    if (animator) {
        // The transition into the pop-in starts from PotionIn, so a piece left hidden by an
        // explosion must be put there before the trigger is set.
        animator->Play("PotionIn");
        animator->SetTrigger("In");
    }
    Ctx().PlaySound("Spawn", 0.5f);
}

void MatchPiece::Explode(float time) {
    inUse = false;
    if (animator) animator->SetTrigger("Match");
    // A repeated call while the attack is pending must not register another move or fire a second
    // attack.
    if (exploding) return;
    exploding = true;
    if (particleColour) {
        // The sparks hang from the fixed cell, so they are moved to wherever the icon is now.
        particleColour->GetNode().SetWorldPosition(IconPosition());
        particleColour->Play();
    }
    if (manager && manager->host) manager->host->RegisterMoveMade();
    // MakeAttack reads the type and icon position when the delay ends, so a refill before then
    // would change the attack's colour and id.
    Ctx().Tweens().Delay(
        time,
        [this] {
            MakeAttack();
            exploding = false;
        },
        false, NodePtr());
}

void MatchPiece::MakeAttack() {
    if (!type || !manager) return;
    const Vec2 at = IconPosition();
    manager->BurstAtPosition(at, type->color);
    if (manager->host) manager->host->Attack(type->attackId, Vec3{at.x, at.y, 0});
}

void MatchPiece::SetHighlight(bool on) {
    if (animator) animator->SetBool("Highlight", on);
}

// With the default threshold of 1.2 * 50 = 60 pixels, a pointer 70 right of and 90 above the icon
// passes both limits, and the larger offset gives UP. Equal offsets go to the vertical, and
// exactly 60 counts as no direction.
SwapDirection MatchPiece::GetDirection(Vec2 pointer) const {
    const float t = manager ? manager->DragThresholdPixels() : 60;
    const Vec2 icon = IconPosition();
    const float dx = pointer.x - icon.x;
    const float up = icon.y - pointer.y;  // the canvas runs downwards, rows upwards
    const bool beyondX = std::fabs(dx) > t, beyondY = std::fabs(up) > t;
    if (beyondX && (!beyondY || std::fabs(dx) > std::fabs(up)))
        return dx > 0 ? SwapDirection::RIGHT : SwapDirection::LEFT;
    if (beyondY) return up > 0 ? SwapDirection::UP : SwapDirection::DOWN;
    return SwapDirection::NULL_DIRECTION;
}

bool MatchPiece::CheckDrag(Vec2 pointer, bool early) {
    if (!manager || (!isDragging && !earlyDrag)) return false;
    const SwapDirection d = GetDirection(pointer);
    if (d == SwapDirection::NULL_DIRECTION) return false;
    return early ? manager->EnqueueSwapMove(this, d, true) : manager->SwapPieces(this, d, true);
}

void MatchPiece::OnPointerDown(PointerEvent&) {
    keyPointer.reset();  // a finger's own press; the keyboard sets it again after its own
    if (!manager || manager->anyDragging || !inUse) return;
    manager->anyDragging = true;
    if (manager->canMove) {
        SetHighlight(true);
        isDragging = true;
        // Update puts itself to sleep whenever no drag is on, so each press has to wake it.
        WakeUpdates();
        Ctx().PlaySound("Click", 0.125f);
    } else {
        earlyDrag = true;
    }
}

void MatchPiece::OnPointerUp(PointerEvent& e) {
    if (!manager) return;
    MatchManager* m = manager;
    auto clearLater = [m, this](float seconds) {
        Ctx().Tweens().Delay(
            seconds, [m] { m->anyDragging = false; }, false, m->NodePtr());
    };
    if (earlyDrag) {
        Ctx().log.Info("Early Drag ended!");
        // CheckDrag refuses a piece with neither drag flag set, so the flag is cleared only
        // afterwards.
        const bool stored = CheckDrag(e.position, true);
        earlyDrag = false;
        clearLater(stored ? 0.6f : 0.25f);
        return;
    }
    if (!isDragging) return;
    SetHighlight(false);
    ClearTarget();
    if (m->dragMode) {
        // In drag mode the swaps were already made by Update, so release only asks for the match
        // check, or leaves a note for it while the board is busy.
        if (m->canMove)
            m->StartRoutine(m->CheckForMatches(true));
        else
            m->needCheckMatches = true;
        clearLater(0.25f);
    } else {
        const bool started = CheckDrag(e.position, false);
        clearLater(started ? 0.6f : 0.25f);
    }
    isDragging = false;
}

void MatchPiece::ClearTarget() {
    if (highlighted_) highlighted_->SetHighlight(false);
    highlighted_ = nullptr;
}

void MatchPiece::Update(float) {
    if (!isDragging) {
        SleepUpdates();  // until pressed
        return;
    }
    if (!manager) return;
    const Vec2 pointer = keyPointer ? *keyPointer : Ctx().Input().PointerPosition();
    const SwapDirection d = GetDirection(pointer);
    MatchPiece* target = nullptr;
    // Validity is tested first so that an edge piece does not look up a neighbour outside the
    // board.
    if (d != SwapDirection::NULL_DIRECTION && manager->CheckForValidMove(*this, d))
        target = manager->GetPieceByDirection(*this, d);
    if (target != highlighted_) {
        ClearTarget();
        highlighted_ = target;
        if (target) target->SetHighlight(true);
    }
    // Dragging on swaps as soon as the pointer leaves the piece; a swap still moving is left to
    // finish first, or every frame of it would start another.
    if (manager->dragMode && manager->canMove && CheckDrag(pointer, false)) ClearTarget();
}

void MatchPiece::OnDisable() {
    // The neighbour may be going too (the whole board is cleared at once): only forget it.
    highlighted_ = nullptr;
    isDragging = earlyDrag = false;
    keyPointer.reset();
}

}  // namespace lk
