#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lk {

// One thing a tutorial stage does when it begins or ends: a receiver of the game's bindings
// with its value, or one of the tutorial's own pieces (the spotlight, the hand, the hint).
struct TutorialAction {
    std::string call;
    float value = 0;
    std::string id;        // UIFogTest.ShowHighlight: the highlight
    std::string text;      // TutorialHint.Show: what it says
    float y = 0;           // TutorialHint.Show: where its box sits on the canvas
    std::string from, to;  // HandHint.Show: scene paths of the drag it shows
};

struct TutorialStageData {
    std::string name;
    std::vector<TutorialAction> onTutorialBegin, onTutorialEnd;
};

// A spot the fog may open on: a scene path, an offset from it in canvas pixels, and the size.
struct TutorialHighlightData {
    std::string highlightID;
    std::string target;
    Vec2 offset;
    bool world = false;  // a board object rather than a piece of interface
    float targetRadius = 0.15f;
};

struct TutorialContent {
    float focusSpeed = 1, trackSpeed = 4, bounceMagnitude = 5, bounceSpeed = 5;
    std::vector<TutorialHighlightData> highlights;
    std::vector<std::string> hideDuringTutorial;  // scene paths shown again at the end
    std::vector<TutorialStageData> stages;
};

// The tutorial's own receivers, besides the game's bindings.
inline constexpr const char* kShowHighlight = "UIFogTest.ShowHighlight";
inline constexpr const char* kHideFog = "UIFogTest.Hide";
inline constexpr const char* kShowHand = "HandHint.Show";
inline constexpr const char* kHideHand = "HandHint.Hide";
inline constexpr const char* kShowHint = "TutorialHint.Show";
inline constexpr const char* kHideHint = "TutorialHint.Hide";

// Reads tutorial.json. `knownReceiver` tells the game's receivers content may name.
bool ReadTutorialContent(const nlohmann::json& root, TutorialContent& out, std::string& error,
                         const std::function<bool(const std::string&)>& knownReceiver);

}  // namespace lk
