#pragma once
#include "game/rewards/ChestData.h"
#include "game/rewards/CodeData.h"
#include "game/rewards/StoreData.h"

#include <string>

namespace lk {

class Button;
class CheatCodes;
class GameContext;
class GemStore;
class LimitedTimeOffer;
class Node;

// store.json and codes.json of the content folder; items and codes may name any receiver of the
// game. A release build leaves the developer codes out.
bool LoadStoreContent(const std::string& contentDir, int chestCount, StoreContent& out, std::string& error);
bool LoadCodeContent(const std::string& contentDir, CodeContent& out, std::string& error);

struct StoreSceneRefs {
    Node* managers = nullptr;
    Node* screens = nullptr;
    Node* bottomBar = nullptr;  // its "shop" button opens the store and wears the offer's badge
    Node* gemTarget = nullptr;  // the gem counter's icon, where paid gems fly from
};

struct StoreSceneParts {
    GemStore* store = nullptr;
    LimitedTimeOffer* offer = nullptr;
    CheatCodes* codes = nullptr;
    Button* shopButton = nullptr;
    Button* codesButton = nullptr;     // in the store: opens the codes popup
    Button* submitButton = nullptr;    // the codes popup's
    Button* offerBuyButton = nullptr;  // the offer panel's
};

// The gem store card with its offer panel and item rows, the purchase popup, the codes popup and
// (debug builds) the developer menu, under managers and screens. Their managers are saved and
// loaded with the game, so this goes before the save is loaded.
StoreSceneParts BuildStore(GameContext& ctx, const StoreSceneRefs& refs, const StoreContent& store,
                           const CodeContent& codes, const ChestContent& chests);
// The parts of a store already built into the scene (the bot and tests press them); all null
// when there is none.
StoreSceneParts FindStoreParts(GameContext& ctx);

}  // namespace lk
