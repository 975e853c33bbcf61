#include "engine/core/Parse.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace lk {

bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return false;
    out = v;
    return true;
}

bool ParseDouble(std::string_view text, double& out) {
    if (text.empty() || text.size() > 64) return false;
    // Only the characters of a plain decimal number; no hex floats, no "inf", no spaces.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (in.fail() || !std::isfinite(v)) return false;
    if (in.peek() != std::char_traits<char>::eof()) return false;  // something after the number
    out = v;
    return true;
}

bool ParseFloat(std::string_view text, float& out) {
    double v = 0;
    if (!ParseDouble(text, v)) return false;
    if (std::fabs(v) > 3.4e38) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace lk
