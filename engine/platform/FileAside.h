#pragma once
#include <string>

namespace lk {

// Makes renames and new names in the folder durable. Some file systems refuse fsync on a folder;
// the rename itself is still atomic there.
void SyncFolder(const std::string& folder);

// Whether anything (a file, a link, a folder) stands at that name.
bool PathExists(const std::string& file);

// Moves `file` to "<file>.<tag>-N" with the first free N, so that a damaged file is kept for a look
// and a later one never replaces it. Returns the new name, or empty when `file` is gone or could
// not be moved.
std::string SetFileAside(const std::string& file, const std::string& tag);

// Removes the temporary files that writers of `file` left when they were killed mid-write:
// "<file>.tmp-<process>[-<n>]" of processes that are gone, and "<file>.tmp" of earlier versions of
// the game. A temporary file is never read, and one of a live process is never touched.
void RemoveDeadTemporaries(const std::string& file);

}  // namespace lk
