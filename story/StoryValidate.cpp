// The checks of a story that has read: everything that would leave a player without a way on.
#include "story/StoryJson.h"

#include "engine/core/Format.h"

#include <algorithm>
#include <map>
#include <set>

namespace lk {

namespace {

// How an element reads in a message.
std::string KindText(const StoryElement& e) {
    switch (e.Kind()) {
        case StoryKind::Element:
            return "a plain element";
        case StoryKind::Text:
            return "a text page with no way on";
        case StoryKind::Choice:
            return "a choice page";
        case StoryKind::End:
            return "an end page";
        case StoryKind::Reward:
            return "a reward page";
        case StoryKind::Decision:
            return "a decision";
        case StoryKind::Linked:
            return "a link";
        case StoryKind::Option:
            return "an option";
        case StoryKind::WeightedLink:
            return "a weighted link";
        case StoryKind::Cost:
            return "a cost link";
        case StoryKind::Condition:
            return "a condition";
        case StoryKind::Challenge:
            return "a challenge";
    }
    return "an element";
}

// Text elements are left out on purpose: they give the player no way on, so Landing reports a link
// that ends on one.
bool IsPage(const StoryElement& e) {
    const StoryKind k = e.Kind();
    return k == StoryKind::Choice || k == StoryKind::End || k == StoryKind::Reward;
}

// Runs the checks over one story and gathers the problems in the order they are found. It keeps
// only a reference to the story, so the story must outlive it, which ValidateStory ensures by
// using the Checker within one expression.
class Checker {
  public:
    explicit Checker(const Story& story) : story_(story), index_(IndexStory(story)) {}

    std::vector<StoryProblem> Run() {
        Ids();
        Start();
        for (const auto& e : story_.storyElements) {
            if (!e) continue;
            // These tests are separate ifs, not a chain, because one element may pass more than
            // one of them and then needs each check.
            if (auto* c = StoryAs<ChoiceElement>(e.get())) Choice(*c);
            if (auto* d = StoryAs<DecisionElement>(e.get())) Decision(*d);
            if (auto* l = StoryAs<LinkedElement>(e.get())) Link(*l);
        }
        Cycles();
        Unreached();
        // The list is moved out, so a Checker serves a single Run.
        return std::move(problems_);
    }

  private:
    // A problem stops the story from being playable unless `warning` is set, which only Unreached
    // does.
    void Add(const std::string& id, const std::string& what, bool warning = false) {
        problems_.push_back({id, what, warning});
    }

    // Gives null for an id that no element has, so callers must be ready for that.
    const StoryElement* Find(const std::string& id) const {
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : it->second.get();
    }

    void Ids() {
        std::map<std::string, int> counts;
        for (const auto& e : story_.storyElements)
            if (e) ++counts[e->id];
        // Remembers which ids have been reported: three elements sharing one id give one problem
        // that says 3, not three problems.
        std::set<std::string> told;
        for (const auto& e : story_.storyElements) {
            if (!e || counts[e->id] < 2 || !told.insert(e->id).second) continue;
            Add(e->id, Format("the id is given to {0} elements; links reach only the first", counts[e->id]));
        }
    }

    // Where a player lands: a page, or a decision that draws its way to one.
    void Landing(const std::string& from, const std::string& target, const std::string& how) {
        const StoryElement* e = Find(target);
        // A missing target passes silently here because Start and Link have already reported it
        // before they call.
        if (!e || IsPage(*e) || e->Kind() == StoryKind::Decision) return;
        Add(from, Format("{0} '{1}', {2}, not a page the player can see", how, target, KindText(*e)));
    }

    void Start() {
        if (story_.startID.empty()) {
            // The id is left empty, since the fault belongs to the story as a whole and not to one
            // element.
            Add("", "the story names no start element (startID)");
        } else if (!Find(story_.startID)) {
            Add("", Format("the start '{0}' names no element", story_.startID));
        } else {
            Landing("", story_.startID, "starts on");
        }
    }

    // Checks only that each option exists and is of the right kind. Where an option leads is left
    // to Link, when Run comes to the option itself.
    void Choice(const ChoiceElement& c) {
        const std::vector<std::string> options = c.GetOptions();
        if (options.empty()) Add(c.id, "a choice with no options leaves the player without a way on");
        for (const std::string& id : options) {
            const StoryElement* e = Find(id);
            if (!e)
                Add(c.id, Format("option '{0}' names no element", id));
            else if (!StoryAs<OptionElement>(e))
                Add(c.id, Format("option '{0}' is {1}, not an option", id, KindText(*e)));
        }
    }

    // At least one branch must be a weighted link with a weight above 0, or there is nothing to
    // draw. Weights of 0, 0 and 3 pass; 0 and 0 fail, and so does a decision with no branches at
    // all.
    void Decision(const DecisionElement& d) {
        bool positive = false;
        for (const std::string& id : d.GetOptions()) {
            const StoryElement* e = Find(id);
            if (!e) {
                Add(d.id, Format("branch '{0}' names no element", id));
            } else if (auto* w = StoryAs<WeightedLink>(e)) {
                positive = positive || w->probability > 0;
            } else {
                Add(d.id, Format("branch '{0}' is {1}, not a weighted link", id, KindText(*e)));
            }
        }
        if (!positive) Add(d.id, "no branch of the decision has a weight above 0");
    }

    void Link(const LinkedElement& l) {
        if (!Find(l.linkedID)) {
            Add(l.id, l.linkedID.empty() ? std::string("the link names no element")
                                         : Format("links to '{0}', which names no element", l.linkedID));
            return;
        }
        // Only options and weighted links must land on a page or a decision. For other links it is
        // enough that the target exists.
        if (StoryAs<OptionElement>(&l) || StoryAs<WeightedLink>(&l)) Landing(l.id, l.linkedID, "leads to");
    }

    // The decisions a decision can draw next, without showing a page between.
    const std::vector<const DecisionElement*>& NextDecisions(const DecisionElement& d) {
        // The list is built on the first call for a decision and kept in next_. A std::map does
        // not move its values when others are added, so the returned reference stays good while
        // PathBack asks about further decisions.
        auto [it, fresh] = next_.try_emplace(&d);
        if (fresh) {
            for (const std::string& id : d.GetOptions()) {
                auto* w = StoryAs<WeightedLink>(Find(id));
                if (!w) continue;
                if (auto* n = StoryAs<DecisionElement>(Find(w->linkedID))) it->second.push_back(n);
            }
        }
        return it->second;
    }

    // Decisions that can draw their way back to themselves: the draw would never end on a page.
    // Each cycle is told once, at its first decision in the file.
    void Cycles() {
        // Holds every decision already named in a reported cycle, so that A -> B -> A is not told
        // again starting from B.
        std::set<const DecisionElement*> inCycle;
        for (const auto& e : story_.storyElements) {
            auto* d = StoryAs<DecisionElement>(e.get());
            // The last test passes over a later element with a repeated id, because links by that
            // id lead to the first one.
            if (!d || inCycle.count(d) || Find(d->id) != d) continue;
            std::vector<const DecisionElement*> path;
            if (!PathBack(d, path)) continue;
            // The path leaves out its starting point but ends on it. For A -> B -> A it holds B
            // and A, and the message gets its first A from here.
            std::string chain = d->id;
            for (const DecisionElement* step : path) chain += " -> " + step->id;
            for (const DecisionElement* step : path) inCycle.insert(step);
            Add(d->id, "a cycle of decisions that never shows a page: " + chain);
        }
    }

    // A path of draws from `target` back to itself, depth first, each decision seen once.
    bool PathBack(const DecisionElement* target, std::vector<const DecisionElement*>& path) {
        std::set<const DecisionElement*> seen{target};
        // Each entry pairs a decision with the index of the next branch to try. The entries from
        // bottom to top are the path now being followed, and keeping them here avoids deep
        // recursion on long chains.
        std::vector<std::pair<const DecisionElement*, size_t>> stack{{target, 0}};
        while (!stack.empty()) {
            const std::vector<const DecisionElement*>& steps = NextDecisions(*stack.back().first);
            // All branches of this decision are used up, so the search steps back to the one
            // before it.
            if (stack.back().second >= steps.size()) {
                stack.pop_back();
                continue;
            }
            // The index advances before anything is pushed, so when the search comes back here it
            // goes on with the following branch.
            const DecisionElement* step = steps[stack.back().second++];
            // This must come before the `seen` test: the target is in `seen` from the start, so
            // the way back to it would otherwise be dropped.
            if (step == target) {
                path.clear();
                for (size_t i = 1; i < stack.size(); ++i) path.push_back(stack[i].first);
                path.push_back(target);
                return true;
            }
            if (seen.insert(step).second) stack.push_back({step, 0});
        }
        return false;
    }

    // Pages no path from the start reaches: harmless to a player, but likely an authoring slip.
    void Unreached() {
        std::set<const StoryElement*> reached;
        std::vector<const StoryElement*> todo;
        auto visit = [&](const std::string& id) {
            const StoryElement* e = Find(id);
            // Marking an element when it is queued, not when it is handled, queues it once at
            // most, so links that run in a circle still let the loop end.
            if (e && reached.insert(e).second) todo.push_back(e);
        };
        // If the start names no element, nothing is reached and the pages below all get the
        // warning, beside the problem from Start.
        visit(story_.startID);
        while (!todo.empty()) {
            const StoryElement* e = todo.back();
            todo.pop_back();
            if (auto* c = StoryAs<ChoiceElement>(e))
                for (const std::string& id : c->GetOptions()) visit(id);
            if (auto* d = StoryAs<DecisionElement>(e))
                for (const std::string& id : d->GetOptions()) visit(id);
            if (auto* l = StoryAs<LinkedElement>(e)) visit(l->linkedID);
        }
        // Elements hidden behind an earlier one with the same id are passed over, as Ids has
        // already reported that id.
        for (const auto& e : story_.storyElements)
            if (e && IsPage(*e) && !reached.count(e.get()) && Find(e->id) == e.get())
                Add(e->id, "no path from the start reaches this page", true);
    }

    const Story& story_;
    StoryIndex index_;
    std::vector<StoryProblem> problems_;
    std::map<const DecisionElement*, std::vector<const DecisionElement*>> next_;
};

}  // namespace

std::vector<StoryProblem> ValidateStory(const Story& story) {
    return Checker(story).Run();
}

// An empty list is playable, and so is one holding only warnings; a single other problem is enough
// to make the story unplayable.
bool StoryPlayable(const std::vector<StoryProblem>& problems) {
    return std::none_of(problems.begin(), problems.end(),
                        [](const StoryProblem& p) { return !p.warningOnly; });
}

}  // namespace lk
