#pragma once

namespace lk {

class GameContext;
class MatchManager;
class Node;
class IMatchHost;
struct MatchContent;

// Builds the match board under `parent` (whose origin is the canvas's): a dark rounded tray of
// tiles centred where the content says, the pieces with their icons, sparks and animations, the
// burst effects and the combo text above the board. The board is empty until StartGame.
MatchManager* BuildMatchBoard(GameContext& ctx, Node* parent, const MatchContent& content, IMatchHost* host);

}  // namespace lk
