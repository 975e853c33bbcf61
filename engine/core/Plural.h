/*
 * Picks singular or plural words in a pattern before ordinary formatting. FormatCount turns its
 * arguments into numbers, ChoosePlurals resolves the word choices with them, and Format fills in
 * the remaining fields from the original arguments.
 */
#pragma once
#include "engine/core/Format.h"

#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace lk {

namespace detail {

// A text argument still takes its place in the list, so indices match those of Format. Its NaN
// never equals 1, so it selects `many`.
template <class T>
double NumberOf(const T& value) {
    if constexpr (std::is_arithmetic_v<T>)
        return static_cast<double>(value);
    else
        return std::numeric_limits<double>::quiet_NaN();
}

// Every "{N|one|many}" becomes `one` when argument N is exactly 1 and `many` otherwise; the
// rest of the pattern is left as it stands for Format.
inline std::string ChoosePlurals(const std::string& pattern, const std::vector<double>& numbers) {
    std::string out;
    out.reserve(pattern.size());
    size_t i = 0;
    while (i < pattern.size()) {
        // An escaped brace is copied as a pair, so its second '{' cannot be taken for the start of
        // a choice.
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += "{{";
            i += 2;
            continue;
        }
        if (pattern[i] == '{') {
            size_t k = i + 1, arg = 0;
            // Reads at most three digits; a fourth leaves no '|' at k, and the field is kept as
            // plain text.
            while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9' && k - i < 4)
                arg = arg * 10 + static_cast<size_t>(pattern[k++] - '0');
            const bool digits = k > i + 1 && k < pattern.size() && pattern[k] == '|';
            const size_t bar = digits ? pattern.find_first_of("|{}", k + 1) : std::string::npos;
            // In "{0|level|levels}" k is 2, bar 8 and close 15. A brace inside either word stops
            // the search, so such a field is left unresolved.
            const size_t close = bar != std::string::npos && pattern[bar] == '|'
                                     ? pattern.find_first_of("|{}", bar + 1)
                                     : std::string::npos;
            if (close != std::string::npos && pattern[close] == '}') {
                // An index past the arguments selects `many`.
                const bool one = arg < numbers.size() && numbers[arg] == 1.0;
                out += one ? pattern.substr(k + 1, bar - k - 1) : pattern.substr(bar + 1, close - bar - 1);
                i = close + 1;
                continue;
            }
        }
        out += pattern[i++];
    }
    return out;
}

}  // namespace detail

// Format for texts that count things: "{0} {0|level|levels}" reads "1 level" and "2 levels".
template <class... Args>
std::string FormatCount(const std::string& pattern, const Args&... args) {
    return Format(detail::ChoosePlurals(pattern, {detail::NumberOf(args)...}), args...);
}

}  // namespace lk
