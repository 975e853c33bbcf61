#pragma once
#include "story/StoryModel.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lk {

// Story files: one JSON text per story, each object led by an "objectTypeJsonParser" member
// naming its kind, each array wrapped as {"objectTypeJsonParser": ..., "$values": [...]}. The
// kinds are looked up in a fixed table; a file naming anything else is refused.
inline constexpr std::size_t kMaxStoryFileBytes = 1024 * 1024;
inline constexpr std::size_t kMaxStoryElements = 2000;
inline constexpr int kMaxStoryDepth = 16;

// Reads one story. False, with a reason naming what is wrong, when the text is not a story of
// ours: not JSON, too large, too deep, an unknown kind, a field of the wrong type, a number that
// does not fit.
bool ReadStoryJson(const std::string& text, Story& out, std::string& error);
// The stored form, indented when asked; reading it back gives the same story.
std::string WriteStoryJson(const Story& story, bool indented = true);

// One thing wrong with a story: the element it concerns (empty for the story itself) and what.
struct StoryProblem {
    std::string elementId;
    std::string what;
    bool warningOnly = false;  // the story still plays
};
// Everything that would leave a player stuck: a start that names nothing, repeated ids, options
// of the wrong kind, links to missing elements, decisions with no positive weight or that never
// reach a page. Pages the start cannot reach are warnings only.
std::vector<StoryProblem> ValidateStory(const Story& story);
bool StoryPlayable(const std::vector<StoryProblem>& problems);  // no problem but warnings

using StoryIndex = std::map<std::string, std::shared_ptr<StoryElement>>;
StoryIndex IndexStory(const Story& story);

// One draw of a decision with u in [0, 1]: the chosen link, or null when the decision has no
// weighted link. When rounding leaves no link chosen, the last link of positive weight is taken.
const WeightedLink* DrawBranch(const DecisionElement& decision, const StoryIndex& elements, float u);

}  // namespace lk
