#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace lk {

class GameContext;
class Node;

// How long a fallen monster sleeps (0: until tapped) and how long the automatic reviver takes
// over one (0: no automatic reviver).
struct KnockoutContent {
    float maxKnockoutTime = 0;
    float reviveTime = 0;
};

bool ReadKnockoutContent(const nlohmann::json& root, KnockoutContent& out, std::string& error);
bool LoadKnockoutContent(const std::string& contentDir, KnockoutContent& out, std::string& error);

struct KnockoutSceneRefs {
    Node* managers = nullptr;
    Node* canvas = nullptr;
    Node* board = nullptr;    // the countdowns are drawn just above it
    Node* screens = nullptr;  // the revive card goes here
};

// The knockout manager and the automatic reviver, the countdown dials over fallen monsters,
// the reviver's ring and the revive card.
void BuildKnockout(GameContext& ctx, const KnockoutSceneRefs& refs, const KnockoutContent& content);

}  // namespace lk
