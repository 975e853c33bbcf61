#pragma once
#include <fmt/args.h>
#include <fmt/format.h>

#include <string>

namespace lk {

namespace detail {
// A width or precision past this in a field's spec ("{0:>2000000000}") would make a text of
// gigabytes: such a pattern counts as malformed.
constexpr long kMaxFieldWidth = 1000;
inline bool HasHugeWidth(const std::string& pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {  // an escaped brace is plain text
            ++i;
            continue;
        }
        const size_t close = pattern.find('}', i);
        if (close == std::string::npos) return false;  // malformed anyway: fmt refuses it
        // Every run of digits in the field's spec: the width, the precision, a digit as fill.
        const size_t colon = pattern.find(':', i);
        long run = 0;
        for (size_t k = colon + 1; colon < close && k < close; ++k) {
            if (pattern[k] < '0' || pattern[k] > '9') {
                run = 0;
                continue;
            }
            run = run * 10 + (pattern[k] - '0');  // stops before it could overflow
            if (run > kMaxFieldWidth) return true;
        }
        i = close;
    }
    return false;
}
}  // namespace detail

// Composite formatting of authored texts such as "Zone {0}". A malformed pattern returns the
// pattern itself rather than failing.
template <class... Args>
std::string Format(const std::string& pattern, const Args&... args) {
    if (detail::HasHugeWidth(pattern)) return pattern;
    try {
        return fmt::vformat(pattern, fmt::make_format_args(args...));
    } catch (const fmt::format_error&) {
        return pattern;
    }
}

}  // namespace lk
