#pragma once
#include <string>

namespace lk {

// Where content lives: the folder given, else next to the binary, else the source tree's.
std::string FindContentDir(const std::string& preferred, const std::string& argv0);

}  // namespace lk
