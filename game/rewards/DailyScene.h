#pragma once
#include "engine/core/Math.h"
#include "game/rewards/DailyData.h"

#include <string>

namespace lk {

class Button;
class DailyReward;
class GameContext;
class Node;
class UIScreen;

// daily.json of the content folder; its days may name any receiver of the game, and chests by
// their index among `chestCount`.
bool LoadDailyContent(const std::string& contentDir, int chestCount, DailyContent& out, std::string& error);

struct DailySceneRefs {
    Node* managers = nullptr;
    Node* screens = nullptr;     // the calendar and the day's popup
    Node* iconParent = nullptr;  // the main screen's icon goes here (none: no icon)
    Vec2 iconPosition{90, 480};  // on the canvas
};

// What the builder made, for the lead's wiring, the bot and tests. The calendar's tiles are
// made when it first opens (DailyReward::allTiles).
struct DailySceneParts {
    DailyReward* daily = nullptr;
    UIScreen* menu = nullptr;
    UIScreen* popup = nullptr;
    Button* icon = nullptr;
    Node* badge = nullptr;
    Button* claimToday = nullptr;  // the calendar's button: opens today's popup
    Button* popupClaim = nullptr;  // the popup's claim
};

// The daily reward, its calendar card, the day's popup and the round icon that opens them.
// Build it before the save manager loads, so it gets its saved state (or a new game's).
DailySceneParts BuildDaily(GameContext& ctx, const DailySceneRefs& refs, const DailyContent& content);

// What must hold of the daily reward between frames: an empty string, or a line naming what does not.
std::string CheckDaily(GameContext& ctx);

}  // namespace lk
