/*
 * Converts between text and numbers, with substitutes for the floating-point from_chars and
 * to_chars. ParseInt and ParseDouble accept only a text that is a number from end to end, and
 * ParseFloat narrows what ParseDouble read. The FromChars functions instead stop after the number
 * at the front and report where. ToCharsFallback uses FromCharsFallback to check that its text
 * reads back exactly. A failed Parse call leaves its output untouched.
 */
#include "engine/core/Parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

namespace lk {

bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // An overflow sets ec, and a leftover such as the "x" of "12x" leaves p short of the end.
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
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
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
    // Just under the largest float, about 3.4028e38: converting a double beyond the float range is
    // undefined.
    if (std::fabs(v) > 3.4e38) return false;
    out = static_cast<float>(v);
    return true;
}

namespace {
template <class T>
std::from_chars_result FromCharsFallback(const char* first, const char* last, T& out) {
    // A stream would skip leading space and take a '+', which from_chars refuses, so both are
    // turned away before it reads.
    if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first)))
        return {first, std::errc::invalid_argument};
    // A number longer than this is not one a person or the game wrote.
    const size_t n = std::min<size_t>(static_cast<size_t>(last - first), 128);
    std::istringstream in{std::string(first, n)};
    in.imbue(std::locale::classic());
    T v = 0;
    in >> v;  // a number too large for T fails here too
    if (in.fail()) {
        // "1e" or "2e+" is the number before its broken exponent, as the library reads it.
        const std::string text(first, n);
        // For "1e", e is 1 and no digit follows, so the call below reads just "1" and returns a
        // pointer to the 'e'. The shortened text holds no further 'e', so this recurses only once.
        const size_t e = text.find_first_of("eE");
        if (e != std::string::npos && e > 0) {
            size_t d = e + 1;
            if (d < text.size() && (text[d] == '+' || text[d] == '-')) ++d;
            if (d >= text.size() || !std::isdigit(static_cast<unsigned char>(text[d])))
                return FromCharsFallback(first, first + e, out);
            return {first, std::errc::result_out_of_range};  // a whole exponent: too large for T
        }
        return {first, std::errc::invalid_argument};
    }
    // Once the stream has hit the end, tellg returns -1, so the whole length is used instead.
    const std::streamoff used =
        in.eof() ? static_cast<std::streamoff>(n) : static_cast<std::streamoff>(in.tellg());
    out = v;
    return {first + used, std::errc()};
}

// The fewest digits that read back as the same value, then the shorter of the fixed and the
// scientific form of them ("150", not "1.5e+02"; "1e+15", not "1000000000000000").
template <class T>
std::to_chars_result ToCharsFallback(char* first, char* last, T value, int maxDigits) {
    auto readsBack = [value](const char* text, int len) {
        T back = 0;
        auto r = FromCharsFallback(text, text + len, back);
        return r.ec == std::errc() && r.ptr == text + len && back == value;
    };
    char sci[64], fixed[400];
    int sciLen = 0, digits = 1;
    // Tries one significant digit, then two, and so on, stopping at the first text that gives the
    // value back.
    for (; digits <= maxDigits; ++digits) {
        sciLen = std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (readsBack(sci, sciLen)) break;
    }
    const char* e = std::strchr(sci, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    const char* best = sci;
    int len = sciLen;
    // 150 is found as "1.5e+02" with digits = 2 and exponent = 2, so it needs no decimals: "150".
    // 0.25 is "2.5e-01", so it needs 2 - 1 + 1 = 2.
    const int decimals = std::max(0, digits - 1 - exponent);
    const int fixedLen = std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(value));
    // On equal length the fixed form wins. snprintf returns the length it wanted, so the size
    // check rules out a cut-off text.
    if (fixedLen > 0 && fixedLen <= sciLen && fixedLen < static_cast<int>(sizeof fixed) &&
        readsBack(fixed, fixedLen)) {
        best = fixed;
        len = fixedLen;
    }
    // Checked before copying, so a buffer that is too small stays unwritten. As with to_chars, no
    // terminating zero is added.
    if (len <= 0 || len > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, best, static_cast<size_t>(len));
    return {first + len, std::errc()};
}
}  // namespace

std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& out) {
    return FromCharsFallback(first, last, out);
}
// 17 significant digits are enough to tell any two doubles apart.
std::to_chars_result PortableFloatToChars(char* first, char* last, double value) {
    return ToCharsFallback(first, last, value, 17);
}

#if defined(_LIBCPP_VERSION)
std::from_chars_result FloatFromChars(const char* first, const char* last, double& out) {
    return FromCharsFallback(first, last, out);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& out) {
    return FromCharsFallback(first, last, out);
}
std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return ToCharsFallback(first, last, value, 17);
}
std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return ToCharsFallback(first, last, value, 9);
}
#else
std::from_chars_result FloatFromChars(const char* first, const char* last, double& out) {
    return std::from_chars(first, last, out);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& out) {
    return std::from_chars(first, last, out);
}
std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
#endif

}  // namespace lk
