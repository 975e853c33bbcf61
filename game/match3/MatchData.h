#pragma once
#include "engine/core/Math.h"
#include "game/match3/MatchTypes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

// match3.json: the board of the infection game.
struct MatchContent {
    int rows = 8, columns = 8;
    bool dragMode = false;
    bool swapBack = true;
    bool diagonalMatches = false;
    // How far (in world units) the pointer must leave a piece to pick a direction, and how many
    // canvas pixels make one world unit.
    float dragThreshold = 1.2f;
    float pixelsPerUnit = 50;
    float cellSize = 120;         // canvas pixels of one cell
    Vec2 boardCentre{540, 1330};  // canvas point of the board's middle
    std::vector<Color> comboTierColours;
    std::vector<MatchPieceType> pieceTypes;
};

// Boards from 3 x 3 (the least a run fits in) to 12 x 12 (what fits the canvas).
inline constexpr int kMinMatchBoard = 3;
inline constexpr int kMaxMatchBoard = 12;

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseHexColour(const std::string& text, Color& out);

// False with a message naming the file and the field when anything is missing or wrong: a board
// that is not square or out of range, fewer than three piece types, an empty name or attack, a
// picture the game does not have, a colour that is not "#rrggbb".
bool ReadMatchContent(const nlohmann::json& root, MatchContent& out, std::string& error);

}  // namespace lk
