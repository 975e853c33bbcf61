#pragma once
#include "game/looks/LookBook.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lk {

// A reward of the infection level track: what the result screen shows, and the receiver of the
// game's bindings that grants it with its value.
struct InfectionReward {
    std::string shortDesc;
    std::string image;  // a game icon
    std::string action;
    float value = 0;
};

// content/infection.json: game length, how often the mode is offered, the level rewards and
// the look of every attack the board can fire.
struct InfectionContent {
    float defaultMaxTime = 45;
    int mergeInterval = 100;
    std::vector<InfectionReward> infectionRewards;  // for completing levels 0, 1, 2 ...
    std::vector<InfectionReward> repeatingRewards;  // cycled through after those
    // One spell per attack kind, its id the pieces' attackId, and a hit burst "<id>Hit" for each.
    EffectLooks attackLooks;
};

// The attack keys the match board's pieces fire.
const std::vector<std::string>& BoardAttackIds();

// False with a message naming the file and the field when anything is missing or wrong: a
// reward with an unknown receiver or icon, an empty repeatingRewards (the track would run out),
// or an attack key of `pieceAttackIds` with no attack kind to fly.
bool ReadInfectionContent(const nlohmann::json& root, InfectionContent& out, std::string& error,
                          const std::function<bool(const std::string&)>& knownReceiver,
                          const std::vector<std::string>& pieceAttackIds = BoardAttackIds());

}  // namespace lk
