#pragma once
#include <functional>
#include <string>
#include <vector>

namespace lk {

// Where the editor keeps its working copy: "<data>/Story/Stories/autosave.auto".
std::string EditorAutosaveFolder(const std::string& dataDir);
std::string EditorAutosavePath(const std::string& dataDir);

// The longest file name (without ".json") a story's name turns into.
inline constexpr size_t kMaxStoryFileStem = 60;

// The file name a story is saved under, made from its name alone: ASCII letters (lower-cased),
// digits and dashes are kept, spaces and underscores become one "_", everything else is dropped,
// and the result is cut to kMaxStoryFileStem. So no name can reach outside the stories folder
// ("../x" becomes "x"), and "A Knock at the Roots" is "a_knock_at_the_roots.json" as shipped.
// A name with nothing left is "untitled".
std::string StoryFileName(const std::string& storyName);
// The stories folder joined with that name.
std::string StoryFilePath(const std::string& storiesDir, const std::string& storyName);

// The story files of the folder (regular files ending in ".json"), sorted by name.
std::vector<std::string> ListStoryFiles(const std::string& storiesDir);

// Writes the text to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`: a reader sees the old file or the new one, never a part. False, with the reason, when
// it could not be written; the old file is then untouched. `beforeRename`, for tests, runs when
// the temporary file is complete and not yet renamed.
bool WriteFileAtomic(const std::string& path, const std::string& text, std::string& error,
                     const std::function<void()>& beforeRename = {});

}  // namespace lk
