#pragma once
#include "app/Runner.h"

#include <string>

namespace lk {

// The exit code of every command-line error, the same as the game's own checks of its folders.
constexpr int kUsageError = 2;
// What ParseCommandLine returns when the game should go on and run.
constexpr int kRunGame = -1;

// Reads the command line into `config`, checking every value and which options go together.
// Returns kRunGame to run; otherwise the process's exit code with `message` to print: the help
// text with 0 (for stdout), or what was wrong with kUsageError (for stderr). `config.contentDir`
// is left for the caller to find when --content is not given.
int ParseCommandLine(int argc, const char* const* argv, RunConfig& config, std::string& message);

}  // namespace lk
