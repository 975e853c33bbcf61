#pragma once
#include "game/rewards/ChestData.h"
#include "game/rewards/GiftData.h"

#include <string>

namespace lk {

class ChestManager;
class GameContext;
class GiftManager;
class Node;

// chests.json and gifts.json of the content folder; gifts may name any receiver of the game.
bool LoadChestContent(const std::string& contentDir, ChestContent& out, std::string& error);
bool LoadGiftContent(const std::string& contentDir, int chestCount, GiftContent& out, std::string& error);

struct ChestSceneRefs {
    Node* managers = nullptr;
    Node* screens = nullptr;
    Node* bottomBar = nullptr;  // its "spirits" button is where the more-button leads
    Node* gemTarget = nullptr;
};

// The chest manager and its full-screen reveal.
ChestManager* BuildChests(GameContext& ctx, const ChestSceneRefs& refs, const ChestContent& content);
// The gift manager and its free screen.
// Chest gifts tell their chest's card count.
GiftManager* BuildGifts(GameContext& ctx, Node* managers, Node* screens, const GiftContent& content,
                        const ChestContent& chests);

}  // namespace lk
