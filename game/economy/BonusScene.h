#pragma once

namespace lk {

class GameContext;
class Node;
class BonusManager;

struct BonusSceneRefs {
    Node* managers = nullptr;
    Node* screens = nullptr;
    Node* battle = nullptr;     // the running bonuses' badges sit on the battle strip
    Node* bottomBar = nullptr;  // its "bonuses" button opens the menu
    Node* topBar = nullptr;     // gold sparkles by the counter while income is doubled
};

// The bonus manager with its auto-merger, the bonus menu and the badges of running bonuses.
BonusManager* BuildBonuses(GameContext& ctx, const BonusSceneRefs& refs);

}  // namespace lk
