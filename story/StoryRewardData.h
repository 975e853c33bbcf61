#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lk {

// A special prize a story's last page may name by id: what the page shows and the receiver of
// the game's bindings it calls, as a gift does.
struct StoryRewardEntry {
    std::string id;
    std::string sprite;  // an icon of the game
    std::string text;    // the caption under it
    std::string action;
    float value = 0;
};

struct StoryRewardContent {
    std::vector<StoryRewardEntry> rewards;
};

// Reads storyRewards.json. `knownReceiver` tells the receivers content may name; `chestCount`
// bounds the chest a reward may open.
bool ReadStoryRewardContent(const nlohmann::json& root, StoryRewardContent& out, std::string& error,
                            const std::function<bool(const std::string&)>& knownReceiver, int chestCount);

}  // namespace lk
