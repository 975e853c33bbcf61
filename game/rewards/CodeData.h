#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lk {

// One redeem code as the game ships it: never the code itself, only a salted digest of it as the
// player would type it (trimmed, lower case), with what it does.
struct CodeEntry {
    std::string id;  // what a save remembers of a used code
    std::string salt;
    std::string hash;  // HashCode(salt, code, rounds), 64 hex digits
    bool reuseable = false;
    bool dev = false;  // a developer command: only debug builds know it
    std::string action;
    float value = 0;
};

struct CodeContent {
    int rounds = 1;
    std::vector<CodeEntry> codes;
};

// The longest code a player may type.
inline constexpr int kMaxCodeLength = 32;

// Reads codes.json. Developer codes are left out unless `withDev`; `knownReceiver` tells the
// receivers content may name.
bool ReadCodeContent(const nlohmann::json& root, CodeContent& out, std::string& error,
                     const std::function<bool(const std::string&)>& knownReceiver, bool withDev);

// What a typed code is compared as: spaces around it gone, ASCII letters in lower case.
std::string FoldCode(const std::string& typed);
// The stored digest of a folded code: SHA-256 over the salt and the code, repeated `rounds` times.
std::string HashCode(const std::string& salt, const std::string& folded, int rounds);

}  // namespace lk
