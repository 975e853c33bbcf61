#pragma once
#include "game/rewards/Chest.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

// The chest kinds of chests.json, in index order (chests are named by their index everywhere).
struct ChestContent {
    std::vector<Chest> chests;
};

// The most cards one chest may hold: the reveal shows them one by one.
inline constexpr int kMaxChestCards = 100;

// False with a message naming the file and the field when anything is missing or wrong.
bool ReadChestContent(const nlohmann::json& root, ChestContent& out, std::string& error);

}  // namespace lk
