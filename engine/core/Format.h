#pragma once
#include <fmt/args.h>
#include <fmt/format.h>

#include <string>

namespace lk {

// Composite formatting of authored texts such as "Zone {0}". A malformed pattern returns the
// pattern itself rather than failing.
template <class... Args>
std::string Format(const std::string& pattern, const Args&... args) {
    try {
        return fmt::vformat(pattern, fmt::make_format_args(args...));
    } catch (const fmt::format_error&) {
        return pattern;
    }
}

}  // namespace lk
