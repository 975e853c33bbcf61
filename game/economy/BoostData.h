#pragma once
#include "game/economy/BoostTemplate.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lk {

// The five boost templates of the content, in type order.
struct BoostContent {
    std::vector<BoostTemplate> templates;
};

// Reads boosts.json, with the receivers that content may name given by the caller (the game's
// bindings; a reader alone, as the fuzz build is, brings its own). False with a message naming
// the file and the field when anything is missing or wrong, a receiver included that is unknown.
using ReceiverCheck = std::function<bool(const std::string&)>;
bool ReadBoostContent(const nlohmann::json& root, BoostContent& out, std::string& error,
                      const ReceiverCheck& knownReceiver);

}  // namespace lk
