#pragma once
#include <string>
#include <vector>

namespace lk {

// The result of checking story files the way the game would load them.
struct StoryCheckReport {
    std::vector<std::string> lines;  // "FILE: ok", or one line per problem
    bool allPlayable = true;         // every file read and has no problem beyond warnings
};

// Reads each file (a regular file of at most the story size limit), then checks the story: one
// line "FILE: ok" for a good file (after its warnings, if any), otherwise one line per problem,
// "FILE: element ID: what", warnings marked "warning:".
StoryCheckReport CheckStoryFiles(const std::vector<std::string>& files);

// `lairkeep --check-story FILE...`: prints the report on stdout; 0 when every file is playable,
// 1 otherwise.
int RunCheckStory(const std::vector<std::string>& files);

}  // namespace lk
