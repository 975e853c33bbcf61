/*
 * Walks weighted decisions to the element they lead to, and hands out element ids that are not yet
 * taken.
 */
#include "story/StoryGraph.h"

#include "engine/core/Random.h"

namespace lk {

namespace {
constexpr const char kIdAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kIdLength = 6;
// A checked story has no cycle of decisions; this only keeps a broken one from hanging the game.
constexpr int kMaxDraws = 10000;
}  // namespace

const StoryElement* ResolveDecisions(const StoryElement* start, const StoryIndex& elements, Random& random) {
    const StoryElement* at = start;
    // A null start, or a link whose target is missing, ends the loop and gives null. Each pass
    // either returns or draws one branch.
    for (int draws = 0; at; ++draws) {
        auto* decision = StoryAs<DecisionElement>(at);
        if (!decision) return at;
        if (draws >= kMaxDraws) return nullptr;
        const WeightedLink* link = DrawBranch(*decision, elements, random.Range(0.0f, 1.0f));
        if (!link) return nullptr;
        auto it = elements.find(link->linkedID);
        at = it == elements.end() ? nullptr : it->second.get();
    }
    return nullptr;
}

std::string NewStoryElementId(Random& random, std::set<std::string>& used) {
    // Leaves out the terminating zero of the array, so 62 characters remain, or about 56.8 billion
    // ids of six.
    constexpr int letters = static_cast<int>(sizeof(kIdAlphabet) - 1);
    std::string id;
    do {
        id.clear();
        for (int i = 0; i < kIdLength; ++i) id += kIdAlphabet[random.Range(0, letters)];
    } while (used.count(id));
    used.insert(id);
    return id;
}

// Call this before NewStoryElementId when adding to an existing story; null entries are skipped.
void RecordStoryIds(const Story& story, std::set<std::string>& used) {
    for (const auto& e : story.storyElements)
        if (e) used.insert(e->id);
}

}  // namespace lk
