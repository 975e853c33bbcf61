#pragma once
#include <charconv>
#include <string_view>

namespace lk {

// A whole decimal number with nothing around it; false on anything else.
bool ParseInt(std::string_view text, int& out);
// A finite decimal number ("12", "-0.5", "1e3") with nothing around it, in any locale.
// libc++ 14 has no floating-point from_chars, so this is our own.
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);

// std::from_chars and std::to_chars of floating-point numbers, which libc++ 14 (the web build's)
// lacks. The standard library's own where it has them; elsewhere the same contract: no leading
// space or '+', the longest number at the front, and the shortest text that reads back exactly.
std::from_chars_result FloatFromChars(const char* first, const char* last, double& out);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& out);
std::to_chars_result FloatToChars(char* first, char* last, double value);
std::to_chars_result FloatToChars(char* first, char* last, float value);
// The forms used where the library has none, built everywhere so that tests hold them to the library's.
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& out);
std::to_chars_result PortableFloatToChars(char* first, char* last, double value);

}  // namespace lk
