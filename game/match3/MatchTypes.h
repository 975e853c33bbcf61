#pragma once
#include "engine/core/Math.h"

#include <string>

namespace lk {

// Which way a piece is swapped; NULL is no direction.
enum class SwapDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3, NULL_DIRECTION = 4 };

// The direction of a run or of a pair of equal pieces.
enum class MatchesType { HORIZONTAL = 0, VERTICAL = 1, DIAGONAL_RIGHT = 2, DIAGONAL_LEFT = 3 };

// One kind of piece: its identity for runs, the attack it fires, its picture and its colour.
struct MatchPieceType {
    std::string name;
    std::string attackId;
    std::string sprite;  // the piece's icon, painted light and tinted with `color`
    std::string shine;   // its untinted highlight, drawn over it
    Color color = colors::White;

    // 1 for no other type, otherwise the order of the two names; runs treat 0 as equal.
    int CompareTo(const MatchPieceType* other) const {
        if (!other) return 1;
        const int c = name.compare(other->name);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
};

class MatchPiece;

// A stored move: the piece and the way it goes.
struct MatchMoveAction {
    MatchPiece* piece = nullptr;
    SwapDirection moveDirection = SwapDirection::NULL_DIRECTION;
};

}  // namespace lk
