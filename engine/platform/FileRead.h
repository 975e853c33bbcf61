#pragma once
#include <cstddef>
#include <string>

namespace lk {

// Upper bounds on what the game reads whole into memory. A save is about 1.5 KB and settings less;
// content files hold at most a catalogue of some thirty monsters with their looks.
constexpr size_t kMaxSaveFileBytes = size_t{1} << 20;
constexpr size_t kMaxPrefsFileBytes = size_t{1} << 20;
constexpr size_t kMaxContentFileBytes = size_t{8} << 20;

enum class FileReadFailure { None, Missing, NotRegular, TooLarge, Error };

// Reads the whole of `path` into `out` when it is a regular file of at most `maxBytes` bytes.
// Anything else (a pipe, a device, a folder, a link to one of those, a file that is too large) is
// refused without blocking and without reading more than maxBytes + 1 bytes. On false, `error`
// says why in a few words ("not a regular file", "larger than 1048576 bytes", "Permission denied")
// and `failure`, when given, which kind of refusal it was.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error,
                     FileReadFailure* failure = nullptr);

}  // namespace lk
