#pragma once
#include <map>
#include <string>
#include <type_traits>
#include <variant>

namespace lk {

class GameContext;

// A remote value of one of the kinds the game reads.
using RemoteValue = std::variant<bool, int, float, std::string>;

// Text to a typed value: integers and decimals must be the whole text, booleans are true or
// false in any case, text is taken as it is. A number that is not finite is never a tuning value.
bool TryGetValueFromString(const std::string& text, int& value);
bool TryGetValueFromString(const std::string& text, float& value);
bool TryGetValueFromString(const std::string& text, bool& value);
bool TryGetValueFromString(const std::string& text, std::string& value);
// The text kept in the preferences for a value ("True" and "False" for booleans).
std::string RemoteValueText(const RemoteValue& value);

// Direct reads of remote values: the run's cache, then the remote source, then the copy kept from
// an earlier run, then the caller's default. A key keeps one kind of value in the cache.
struct RemoteConfigDictionary {
    std::map<std::string, RemoteValue> configs;

    static RemoteConfigDictionary& Of(GameContext& ctx);
    // Empties the cache, so the next reads fetch what arrived.
    static void Initialise(GameContext& ctx);
    static std::string GetSerializedAddress(const std::string& key) { return key + "SerializedValueSaveKey"; }

    template <class T>
    static bool TryGetRemoteValue(GameContext& ctx, const std::string& key, T& value);
    template <class T>
    static T GetRemoteValue(GameContext& ctx, const std::string& key, const T& defaultValue) {
        T v{};
        return TryGetRemoteValue<T>(ctx, key, v) ? v : defaultValue;
    }
};

// The remote source's text for a key, when the source has one and has started.
bool RemoteSourceText(GameContext& ctx, const std::string& key, std::string& text);
void StoreRemoteCopy(GameContext& ctx, const std::string& key, const RemoteValue& value);
bool StoredRemoteCopy(GameContext& ctx, const std::string& key, std::string& text);
void WarnBadRemoteValue(GameContext& ctx, const std::string& key, const std::string& text, const char* kind);

template <class T>
bool RemoteConfigDictionary::TryGetRemoteValue(GameContext& ctx, const std::string& key, T& value) {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, std::string>);
    auto& d = Of(ctx);
    auto it = d.configs.find(key);
    if (it != d.configs.end()) {
        if (auto* p = std::get_if<T>(&it->second)) {
            value = *p;
            return true;
        }
        return false;  // read before as another kind
    }
    std::string text;
    if (RemoteSourceText(ctx, key, text)) {
        T v{};
        if (TryGetValueFromString(text, v)) {
            d.configs[key] = v;
            StoreRemoteCopy(ctx, key, v);
            value = v;
            return true;
        }
        WarnBadRemoteValue(ctx, key, text,
                           std::is_same_v<T, bool>  ? "true or false"
                           : std::is_same_v<T, int> ? "a whole number"
                                                    : "a number");
    }
    if (StoredRemoteCopy(ctx, key, text)) {
        T v{};
        if (TryGetValueFromString(text, v)) {
            d.configs[key] = v;
            value = v;
            return true;
        }
    }
    return false;
}

}  // namespace lk
