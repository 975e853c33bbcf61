#pragma once
#include "story/StoryJson.h"

#include <set>
#include <string>

namespace lk {

class Random;

// Draws from `start` while it is a decision, through any chain of decisions, and returns the
// element the draws land on: `start` itself when it is no decision, null when a decision chooses
// no link, a link names a missing element, or the draws go round without end.
const StoryElement* ResolveDecisions(const StoryElement* start, const StoryIndex& elements, Random& random);

// A new element id for the editor: 6 characters from 0-9, a-z, A-Z, drawn again while `used`
// holds it, then recorded there.
std::string NewStoryElementId(Random& random, std::set<std::string>& used);
// Records every id of a story as used, so that new elements never take one of them.
void RecordStoryIds(const Story& story, std::set<std::string>& used);

}  // namespace lk
