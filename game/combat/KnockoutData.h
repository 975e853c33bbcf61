#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace lk {

// How long a fallen monster sleeps (0: until tapped) and how long the automatic reviver takes
// over one (0: no automatic reviver).
struct KnockoutContent {
    float maxKnockoutTime = 0;
    float reviveTime = 0;
};

bool ReadKnockoutContent(const nlohmann::json& root, KnockoutContent& out, std::string& error);
bool LoadKnockoutContent(const std::string& contentDir, KnockoutContent& out, std::string& error);

}  // namespace lk
