#pragma once
#include <string_view>

namespace lk {

// A whole decimal number with nothing around it; false on anything else.
bool ParseInt(std::string_view text, int& out);
// A finite decimal number ("12", "-0.5", "1e3") with nothing around it, in any locale.
// libc++ 14 has no floating-point from_chars, so this is our own.
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);

}  // namespace lk
