/*
 * Runs each file through reading, parsing and validation, stopping at the first stage that fails
 * for that file but going on with the next file. CheckStoryFiles gathers the lines and the
 * verdict, and RunCheckStory prints them and turns the verdict into an exit code.
 */
#include "story/StoryCheck.h"

#include "engine/platform/FileRead.h"
#include "story/StoryJson.h"

#include <cstdio>

namespace lk {

namespace {
// One problem stays on one line, whatever the ids in the file hold.
std::string OneLine(std::string line) {
    // The cast keeps the bytes of UTF-8 letters, negative where char is signed, from counting as
    // control characters.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return line;
}
}  // namespace

StoryCheckReport CheckStoryFiles(const std::vector<std::string>& files) {
    StoryCheckReport report;
    for (const std::string& file : files) {
        std::string text, why;
        if (!ReadRegularFile(file, kMaxStoryFileBytes, text, why)) {
            report.lines.push_back(OneLine(file + ": cannot be read (" + why + ")"));
            report.allPlayable = false;
            continue;
        }
        Story story;
        if (!ReadStoryJson(text, story, why)) {
            report.lines.push_back(OneLine(file + ": " + why));
            report.allPlayable = false;
            continue;
        }
        const std::vector<StoryProblem> problems = ValidateStory(story);
        for (const StoryProblem& p : problems) {
            std::string line = file + ": ";
            if (p.warningOnly) line += "warning: ";
            if (!p.elementId.empty()) line += "element " + p.elementId + ": ";
            report.lines.push_back(OneLine(line + p.what));
        }
        // Warnings alone still leave a story playable, so their lines can be followed by "ok".
        if (StoryPlayable(problems))
            report.lines.push_back(file + ": ok");
        else
            report.allPlayable = false;
    }
    return report;
}

// With no files the report is empty and the result is 0.
int RunCheckStory(const std::vector<std::string>& files) {
    const StoryCheckReport report = CheckStoryFiles(files);
    for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return report.allPlayable ? 0 : 1;
}

}  // namespace lk
