#include "game/match3/MatchKeys.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/KeyGrab.h"
#include "engine/ui/Keys.h"
#include "game/match3/MatchManager.h"
#include "game/match3/MatchPiece.h"

#include <algorithm>
#include <cmath>

namespace lk {

void MatchKeys::Start() {
    if (!grab) return;
    grab->onKey = [this](int key, int) { OnKey(key); };
    grab->onLost = [this] { LetGo({0, 0}); };
}

void MatchKeys::OnAreaFocus(Vec2 from) {
    if (!manager || manager->board.empty()) return;
    // The cell nearest the point the focus came from.
    const Vec2 origin = manager->CellPosition(0, 0);
    const int last = manager->N() - 1;
    column = std::clamp(static_cast<int>(std::lround((from.x - origin.x) / manager->cellSize)), 0, last);
    row = std::clamp(static_cast<int>(std::lround((origin.y - from.y) / manager->cellSize)), 0, last);
}

bool MatchKeys::OnAreaArrow(Vec2 dir) {
    if (!manager || manager->board.empty()) return false;
    // Rows count upwards, the canvas downwards.
    const int c = column + static_cast<int>(dir.x), r = row - static_cast<int>(dir.y);
    if (!manager->InBounds(c, r)) return false;
    column = c;
    row = r;
    return true;
}

void MatchKeys::OnAreaPress() {
    if (!manager || manager->board.empty() || chosen_) return;
    MatchPiece* piece = manager->At(column, row);
    if (!piece) return;
    // The press a finger makes on the piece: it lights up, or is kept for when the board settles.
    PointerEvent e;
    e.position = e.pressPosition = piece->IconPosition();
    piece->OnPointerDown(e);
    if (!piece->isDragging && !piece->earlyDrag) return;  // the board is still busy with a move
    chosen_ = piece;
    chosenAlive_ = piece->GetNode().AliveToken();
    piece->keyPointer = piece->IconPosition();
    if (grab) grab->Take();
    if (auto* nav = Ctx().Instance<KeyboardNavigator>())
        nav->SetHeld(true, "Arrows: swap it\nEsc: let it go");
}

Rect MatchKeys::AreaCursor() const {
    if (!manager || manager->board.empty()) return {};
    const Vec2 c = manager->CellPosition(column, row);
    const float s = manager->cellSize - 4;
    return {c.x - s / 2, c.y - s / 2, s, s};
}

std::string MatchKeys::KeyboardHint() const {
    return "Enter: choose this piece";
}

void MatchKeys::OnKey(int key) {
    switch (key) {
        case keys::Left:
            return LetGo({-1, 0});
        case keys::Right:
            return LetGo({1, 0});
        case keys::Up:
            return LetGo({0, -1});
        case keys::Down:
            return LetGo({0, 1});
        case keys::Return:
        case keys::KeypadEnter:
        case keys::Space:
        case keys::Escape:
            return LetGo({0, 0});
        default:
            return;
    }
}

MatchPiece* MatchKeys::Chosen() const {
    return chosen_ && !chosenAlive_.expired() ? chosen_ : nullptr;
}

void MatchKeys::Forget() {
    chosen_ = nullptr;
    chosenAlive_.reset();
    if (grab && grab->Holding()) grab->Release();
    if (auto* nav = Ctx().Instance<KeyboardNavigator>()) nav->SetHeld(false);
}

void MatchKeys::LetGo(Vec2 toward) {
    MatchPiece* piece = Chosen();
    Forget();
    if (!piece) return;
    // Where a finger would let go: a cell's width that way, or on the piece itself.
    const Vec2 at = piece->IconPosition() + toward * (manager ? manager->cellSize : 0);
    piece->keyPointer = at;
    if (manager && manager->dragMode && piece->isDragging && (toward.x != 0 || toward.y != 0)) {
        // In drag mode the piece swaps as soon as it is pointed past its neighbour, in its own
        // frame; it is let go on the next.
        pending_ = piece;
        pendingAlive_ = piece->GetNode().AliveToken();
        releaseAt_ = Ctx().time.frameCount + 1;
        return;
    }
    PointerEvent e;
    e.position = at;
    piece->OnPointerUp(e);
    piece->keyPointer.reset();
}

void MatchKeys::Update(float) {
    if (manager && !manager->board.empty()) {
        column = std::clamp(column, 0, manager->N() - 1);
        row = std::clamp(row, 0, manager->N() - 1);
    }
    if (chosen_ && (!Chosen() || (!chosen_->isDragging && !chosen_->earlyDrag))) Forget();  // taken away
    if (pending_ && Ctx().time.frameCount >= releaseAt_) {
        MatchPiece* piece = pendingAlive_.expired() ? nullptr : pending_;
        pending_ = nullptr;
        if (piece) {
            PointerEvent e;
            e.position = piece->keyPointer.value_or(piece->IconPosition());
            piece->OnPointerUp(e);
            piece->keyPointer.reset();
        }
    }
}

void MatchKeys::OnDisable() {
    if (Chosen()) LetGo({0, 0});
    pending_ = nullptr;
}

}  // namespace lk
