#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

// The web pages the game sends the player to, from links.json.
struct LinkSettings {
    std::string community;  // the community chat's invitation page
    std::string social;     // the game's social-media profile
    std::string store;      // the game's page in the store, where a player rates it
};

struct CreditLine {
    std::string name;
    std::string licence;
};

// The credits card, from credits.json.
struct CreditsData {
    std::string studio;
    std::string team;
    std::vector<CreditLine> libraries;
};

struct OptionsContent {
    LinkSettings links;
    CreditsData credits;
};

// The longest address or credits line the cards show.
inline constexpr size_t kMaxLinkLength = 2048;
inline constexpr size_t kMaxCreditText = 80;

// A page the game may hand to the browser: http or https, no spaces or control characters.
bool IsPageAddress(const std::string& url);

bool ReadLinks(const nlohmann::json& root, LinkSettings& out, std::string& error);
bool ReadCredits(const nlohmann::json& root, CreditsData& out, std::string& error);
// Both files of the content folder.
bool LoadOptionsContent(const std::string& contentDir, OptionsContent& out, std::string& error);

}  // namespace lk
