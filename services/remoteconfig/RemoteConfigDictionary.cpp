/*
 * Converts remote values between text and their types, and reaches the places they come from: the
 * running platform source and the copies kept in the preferences. The TryGetValueFromString
 * overloads read text strictly and leave the target alone on failure. RemoteValueText writes the
 * form that StoreRemoteCopy saves and StoredRemoteCopy later returns.
 */
#include "services/remoteconfig/RemoteConfigDictionary.h"

#include "engine/core/Parse.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/remoteconfig/RemoteConfigManager.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace lk {

namespace {
// Ignores case in text only, so word must be given in lower case. "TRUE" matches "true"; "tru"
// fails inside the loop and "trues" at the final length check.
bool IsWord(const std::string& text, const char* word) {
    size_t i = 0;
    for (; word[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return i == text.size();
}
}  // namespace

bool TryGetValueFromString(const std::string& text, int& value) {
    int v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // The whole text must be a number: "12" passes, while "12abc" stops early with ptr before end.
    // A number too large for int sets ec.
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    value = v;
    return true;
}

bool TryGetValueFromString(const std::string& text, float& value) {
    float v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = FloatFromChars(text.data(), end, v);
    // Infinity and NaN are refused even where the parser accepts them, so callers get only finite
    // numbers.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool TryGetValueFromString(const std::string& text, bool& value) {
    if (IsWord(text, "true"))
        value = true;
    else if (IsWord(text, "false"))
        value = false;
    else
        return false;
    return true;
}

bool TryGetValueFromString(const std::string& text, std::string& value) {
    value = text;
    return true;
}

std::string RemoteValueText(const RemoteValue& value) {
    // The capital letter does no harm on the way back, since IsWord ignores case.
    if (auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
    if (auto* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) {
        char buf[32];
        auto [ptr, ec] = FloatToChars(buf, buf + sizeof buf, *f);
        // The buffer has no terminating zero, so the string is built from the range up to ptr.
        return ec == std::errc() ? std::string(buf, ptr) : std::string();
    }
    return std::get<std::string>(value);
}

RemoteConfigDictionary& RemoteConfigDictionary::Of(GameContext& ctx) {
    return ctx.Statics<RemoteConfigDictionary>();
}

void RemoteConfigDictionary::Initialise(GameContext& ctx) {
    // Only the values in memory are dropped; the copies in the preferences stay.
    Of(ctx).configs.clear();
}

bool RemoteSourceText(GameContext& ctx, const std::string& key, std::string& text) {
    RemoteConfigPlatform* p = RemoteConfigManager::Platform(ctx);
    // The order matters: the platform may be null, and it is asked for a key only once started.
    return p && p->Started() && p->TryGetText(key, text);
}

void StoreRemoteCopy(GameContext& ctx, const std::string& key, const RemoteValue& value) {
    if (ctx.prefs)
        ctx.prefs->SetString(RemoteConfigDictionary::GetSerializedAddress(key), RemoteValueText(value));
}

bool StoredRemoteCopy(GameContext& ctx, const std::string& key, std::string& text) {
    const std::string address = RemoteConfigDictionary::GetSerializedAddress(key);
    // Testing for the key keeps a stored empty text apart from no copy at all.
    if (!ctx.prefs || !ctx.prefs->HasKey(address)) return false;
    text = ctx.prefs->GetString(address);
    return true;
}

void WarnBadRemoteValue(GameContext& ctx, const std::string& key, const std::string& text, const char* kind) {
    // The file is anyone's to edit: show only the start of what it held.
    std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    // Control characters such as line breaks become '?', which keeps the warning on one line. The
    // cast to unsigned spares UTF-8 bytes from 0x80 up, which would be negative in a signed char.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    ctx.log.Warning("Remote value \"" + key + "\" is \"" + shown + "\", not " + kind + "; the default stays");
}

}  // namespace lk
