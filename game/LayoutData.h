#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace lk {

// Where the main screen's pieces sit on the reference canvas, from layout.json.
struct LayoutData {
    float topBarY = 80, topBarHeight = 160;
    float battleTop = 160, battleBottom = 1000, ground = 700;
    Rect goldCounter, gemCounter, zoneLabel;
    Vec2 optionsButton;
    float optionsButtonSize = 110;
    std::vector<Vec2> hunterPositions;
    Vec2 hunterEntry;
    float attackSlotSize = 250;
    std::vector<Vec2> attackSlots;
    float mergeSlotSize = 220;
    std::vector<Vec2> mergeSlots;
    // Where the three equipped spirits hover on the main view.
    std::vector<Vec2> spiritSlots;
    // The round button that offers the infection game, over the fight.
    Vec2 infectionIcon{990, 330};
    // The gem vault's and the daily calendar's round buttons.
    Vec2 vaultIcon{90, 215}, dailyIcon{990, 215};
    // The prestige reset's icon in the fight, and its multiplier on the top bar (optional).
    Vec2 prestigeIcon{90, 400}, prestigeMultiplier{500, 140};
    float bottomBarY = 1840, bottomBarHeight = 160, bottomButtonSize = 128;
    std::vector<std::string> bottomButtons;
};

bool LoadLayout(const std::string& path, LayoutData& out, std::string& error);
// The same from an already parsed layout.json.
bool ReadLayout(const nlohmann::json& root, LayoutData& out, std::string& error);

}  // namespace lk
