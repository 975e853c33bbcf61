/*
 * Answers lookups from a map of strings in memory. Numbers are kept as text and parsed on each
 * GetFloat, so a missing key and a text that is not wholly a number both give the caller's
 * default.
 */
#include "engine/platform/RemoteValues.h"

#include "engine/core/Parse.h"

#include <charconv>
#include <system_error>

namespace lk {

std::string MemoryRemoteValues::GetString(const std::string& key, const std::string& defaultValue) {
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

float MemoryRemoteValues::GetFloat(const std::string& key, float defaultValue) {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const std::string& text = it->second;
    float v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = FloatFromChars(text.data(), end, v);
    // The whole text must be the number: "45s" is a typo, not 45.
    if (ec != std::errc() || ptr != end) return defaultValue;
    return v;
}

}  // namespace lk
