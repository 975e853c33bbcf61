// What the checks of a story find, and how decisions draw their branches.
#include "story/StoryGraph.h"
#include "story/StoryJson.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lk {
namespace {

// A story with no fault: a choice whose one option leads to a decision between an end page
// (weight 3) and a reward page (weight 1).
Story Good() {
    // Each call builds new elements, so a test can damage its story without touching another's.
    // The fault table below picks elements by these ids, and the id test counts on there being
    // seven, so a change here must be carried through to both.
    Story s;
    s.startID = "c";
    s.storyElements = {
        std::make_shared<ChoiceElement>("c", "Choose", "", std::vector<std::string>{"o"}),
        std::make_shared<OptionElement>("o", "Go", "d"),
        std::make_shared<DecisionElement>("d", std::vector<std::string>{"w3", "w1"}),
        std::make_shared<WeightedLink>("w3", 3, "e"),
        std::make_shared<WeightedLink>("w1", 1, "r"),
        std::make_shared<EndElement>("e", "End", ""),
        std::make_shared<RewardElement>("r", "Loot", "", std::vector<Reward>{{RewardType::Gems, 5}}, ""),
    };
    return s;
}

// Gives the first element with the id as a T that can be changed in place. A missing id throws,
// and so does an element of another kind, through the cast to a reference; a table entry with a
// wrong id or type therefore fails loudly instead of leaving the story undamaged.
template <class T>
T& Get(Story& s, const std::string& id) {
    for (auto& e : s.storyElements)
        if (e->id == id) return dynamic_cast<T&>(*e);
    throw std::logic_error("no element " + id);
}

// One way to damage the good story and the problem it must give. An empty elementId stands for a
// problem with the story's start, which belongs to no element, and says needs to be only a part of
// the message.
struct Fault {
    const char* name;
    std::function<void(Story&)> make;
    const char* elementId;
    const char* says;
    bool warningOnly = false;
};

// The undamaged story must give no problems first, or a match below could come from the story
// itself and not from the damage.
TEST(StoryCheck, FindsEveryFaultThatLeavesAPlayerStuck) {
    ASSERT_TRUE(ValidateStory(Good()).empty());
    const Fault faults[] = {
        {"start names nothing", [](Story& s) { s.startID = "gone"; }, "",
         "the start 'gone' names no element"},
        {"no start", [](Story& s) { s.startID = ""; }, "", "names no start element"},
        {"start on a plain text page",
         [](Story& s) {
             s.storyElements.push_back(std::make_shared<TextElement>("t", "", ""));
             s.startID = "t";
         },
         "", "starts on 't', a text page with no way on"},
        {"repeated id",
         [](Story& s) { s.storyElements.push_back(std::make_shared<EndElement>("e", "Again", "")); }, "e",
         "the id is given to 2 elements"},
        {"option names nothing", [](Story& s) { Get<ChoiceElement>(s, "c").options->push_back("x"); }, "c",
         "option 'x' names no element"},
        {"option of the wrong kind", [](Story& s) { Get<ChoiceElement>(s, "c").options->push_back("w1"); },
         "c", "option 'w1' is a weighted link, not an option"},
        {"branch of the wrong kind", [](Story& s) { Get<DecisionElement>(s, "d").options->push_back("o"); },
         "d", "branch 'o' is an option, not a weighted link"},
        {"branch names nothing", [](Story& s) { Get<DecisionElement>(s, "d").options->push_back("x"); }, "d",
         "branch 'x' names no element"},
        {"option links to nothing", [](Story& s) { Get<OptionElement>(s, "o").linkedID = "x"; }, "o",
         "links to 'x', which names no element"},
        {"weighted link to nothing", [](Story& s) { Get<WeightedLink>(s, "w1").linkedID = "x"; }, "w1",
         "links to 'x', which names no element"},
        {"cost link to nothing",
         [](Story& s) { s.storyElements.push_back(std::make_shared<CostElement>("k", 5, "")); }, "k",
         "the link names no element"},
        {"no positive weight",
         [](Story& s) {
             // Both weights have to go: with only w1 at 0, the 3 of w3 would still give the
             // decision a branch to draw.
             Get<WeightedLink>(s, "w1").probability = 0;
             Get<WeightedLink>(s, "w3").probability = 0;
         },
         "d", "no branch of the decision has a weight above 0"},
        {"decision with a null list", [](Story& s) { Get<DecisionElement>(s, "d").options.reset(); }, "d",
         "no branch of the decision has a weight above 0"},
        {"cycle of decisions",
         [](Story& s) {
             // The ring runs d, w1, d2, back, d. The expected message names only the decisions,
             // not the links between them. It is a fault even though w3 still leads from d to an
             // end page, since a draw can enter the ring.
             s.storyElements.push_back(
                 std::make_shared<DecisionElement>("d2", std::vector<std::string>{"back"}));
             s.storyElements.push_back(std::make_shared<WeightedLink>("back", 1, "d"));
             Get<WeightedLink>(s, "w1").linkedID = "d2";
         },
         "d", "a cycle of decisions that never shows a page: d -> d2 -> d"},
        {"decision ends on a text page",
         [](Story& s) {
             // The problem is reported on the link that leads there, not on the text page or on
             // the decision that owns the link.
             s.storyElements.push_back(std::make_shared<TextElement>("t", "", ""));
             Get<WeightedLink>(s, "w1").linkedID = "t";
         },
         "w1", "leads to 't', a text page with no way on, not a page the player can see"},
        {"option leads to a condition",
         [](Story& s) {
             s.storyElements.push_back(std::make_shared<ConditionElement>("q"));
             Get<OptionElement>(s, "o").linkedID = "q";
         },
         "o", "leads to 'q', a condition"},
        {"choice without options", [](Story& s) { Get<ChoiceElement>(s, "c").options->clear(); }, "c",
         "a choice with no options"},
        {"choice with a null list", [](Story& s) { Get<ChoiceElement>(s, "c").options.reset(); }, "c",
         "a choice with no options"},
        {"page nobody reaches",
         [](Story& s) { s.storyElements.push_back(std::make_shared<EndElement>("lost", "", "")); }, "lost",
         "no path from the start reaches this page", true},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        Story s = Good();
        f.make(s);
        const auto problems = ValidateStory(s);
        // A single real fault makes the story unplayable, while a story with nothing but warnings
        // stays playable. The unreached page is the one entry of the table that expects the
        // latter.
        EXPECT_EQ(StoryPlayable(problems), f.warningOnly);
        bool found = false;
        for (const StoryProblem& p : problems) {
            // One change can cause several problems, so the expected one is searched for among all
            // of them and the rest are allowed.
            if (p.elementId == f.elementId && p.what.find(f.says) != std::string::npos) {
                found = true;
                EXPECT_EQ(p.warningOnly, f.warningOnly);
            }
        }
        // Collects every problem found, so that a failed search shows what the checks said
        // instead.
        std::string all;
        for (const StoryProblem& p : problems) all += "[" + p.elementId + "] " + p.what + "\n";
        EXPECT_TRUE(found) << all;
    }
}

// A decision over weighted links of the given weights, each leading to a page of its own.
struct Branches {
    // The decision pointer points into an element that the story and its index own, so it is good
    // only as long as this object lives. Weights {3, 1} give links w0 and w1, leading to pages pw0
    // and pw1.
    Story story;
    StoryIndex index;
    const DecisionElement* decision = nullptr;
    explicit Branches(std::vector<int> weights) {
        std::vector<std::string> ids;
        for (size_t i = 0; i < weights.size(); ++i) {
            ids.push_back("w" + std::to_string(i));
            story.storyElements.push_back(
                std::make_shared<WeightedLink>(ids.back(), weights[i], "p" + ids.back()));
            story.storyElements.push_back(std::make_shared<EndElement>("p" + ids.back(), "", ""));
        }
        story.storyElements.push_back(std::make_shared<DecisionElement>("d", ids));
        // The index is built once the last element is in; an element added later would not be
        // found by the draw.
        index = IndexStory(story);
        decision = StoryAs<DecisionElement>(index.at("d").get());
    }
    // Takes u as given instead of from a random source, so a test can aim at the exact edge
    // between two branches. No branch at all reads as "none", which keeps the null pointer out of
    // the comparison.
    std::string Draw(float u) const {
        const WeightedLink* w = DrawBranch(*decision, index, u);
        return w ? w->id : "none";
    }
};

TEST(StoryDraw, WalksTheWeightsInOrder) {
    struct Case {
        std::vector<int> weights;
        float u;
        const char* takes;
    };
    // The draw scales u by the sum of the weights and takes the first link whose weight covers
    // what is left. For {3, 1}, u = 0.76 gives r = 3.04; the first link uses up 3, and the
    // remaining 0.04 falls to w1. For {2, 0, 2}, u = 0.51 gives 2.04, and the 0.04 left after w0
    // is more than the zero weight of w1, so w2 is taken. In the large case the true sum 16777219
    // has no float of its own and becomes 16777220, one more than the weights can use up.
    const Case cases[] = {
        {{3, 1}, 0.0f, "w0"},
        {{3, 1}, 0.75f, "w0"},  // r = 3: still the first
        {{3, 1}, 0.76f, "w1"},
        {{3, 1}, 1.0f, "w1"},
        {{0, 0, 0}, 0.0f, "w0"},  // all zero: always the first
        {{0, 0, 0}, 0.5f, "w0"},
        {{0, 0, 0}, 1.0f, "w0"},
        {{0, 2}, 0.0f, "w0"},  // a zero weight first is taken only at r = 0
        {{0, 2}, 0.01f, "w1"},
        {{2, 0, 2}, 0.5f, "w0"},
        {{2, 0, 2}, 0.51f, "w2"},  // a zero weight between is never taken
        // The float sum rounds up past the weights: r is left above the last one, and the last link
        // with a positive weight is taken.
        {{16777216, 3, 0}, 1.0f, "w1"},
        {{3}, 7.0f, "w0"},  // u past 1 counts as 1
    };
    for (const Case& c : cases) {
        Branches b(c.weights);
        EXPECT_EQ(b.Draw(c.u), c.takes)
            << c.u << " over " << c.weights.size() << " weights, first " << c.weights[0];
    }
}

// The fixed seed makes the result repeatable. For 40000 draws at 0.75 the standard deviation of
// the share is about 0.002, so the margin of 0.01 is wide for a fair draw and still catches a
// wrong weighting.
TEST(StoryDraw, ThreeToOneTakesTheFirstAboutThreeTimesInFour) {
    Branches b({3, 1});
    Random random(42);
    int first = 0;
    constexpr int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i) first += b.Draw(random.Range(0.0f, 1.0f)) == "w0";
    EXPECT_NEAR(first / double(kDraws), 0.75, 0.01);
}

TEST(StoryDraw, DecisionsWithoutLinksChooseNothing) {
    DecisionElement nullList("d", {});
    // A null list is a different state from an empty one, and the constructor is given an empty
    // one, so the list is dropped by hand. GetOptions must then still return something that can be
    // walked.
    nullList.options.reset();
    EXPECT_TRUE(nullList.GetOptions().empty());
    Story s;
    s.storyElements = {std::make_shared<OptionElement>("o", "", "x")};
    const StoryIndex index = IndexStory(s);
    EXPECT_EQ(DrawBranch(nullList, index, 0.5f), nullptr);
    // Ids of other kinds and missing ids are skipped, not followed.
    DecisionElement others("d", {"o", "missing"});
    EXPECT_EQ(DrawBranch(others, index, 0.5f), nullptr);
    Random random(1);
    // With no branch to follow, the result is null and not the decision itself, so a caller has to
    // test for it.
    EXPECT_EQ(ResolveDecisions(&nullList, index, random), nullptr);
}

// From d1 the way is a, d2, b, page. The link c would lead back to d1, but it has weight 0 and
// stands after b, which covers the whole range from 0 to 1, so all 50 draws land on the page.
// Placed before b, it would be taken at r = 0.
TEST(StoryDraw, ChainsOfDecisionsResolveToAPage) {
    Story s;
    s.storyElements = {
        std::make_shared<DecisionElement>("d1", std::vector<std::string>{"a"}),
        std::make_shared<WeightedLink>("a", 1, "d2"),
        std::make_shared<DecisionElement>("d2", std::vector<std::string>{"b", "c"}),
        std::make_shared<WeightedLink>("b", 1, "page"),
        std::make_shared<WeightedLink>("c", 0, "d1"),
        std::make_shared<EndElement>("page", "", ""),
        std::make_shared<DecisionElement>("loop", std::vector<std::string>{"self"}),
        std::make_shared<WeightedLink>("self", 1, "loop"),
        std::make_shared<DecisionElement>("lost", std::vector<std::string>{"away"}),
        std::make_shared<WeightedLink>("away", 1, "missing"),
    };
    const StoryIndex index = IndexStory(s);
    Random random(3);
    for (int i = 0; i < 50; ++i) {
        const StoryElement* landed = ResolveDecisions(index.at("d1").get(), index, random);
        ASSERT_NE(landed, nullptr);
        EXPECT_EQ(landed->id, "page");
    }
    EXPECT_EQ(ResolveDecisions(index.at("page").get(), index, random)->id, "page");  // no decision: itself
    EXPECT_EQ(ResolveDecisions(index.at("loop").get(), index, random), nullptr);     // ends, finding nothing
    EXPECT_EQ(ResolveDecisions(index.at("lost").get(), index, random), nullptr);
}

// The set of used ids is both read and written: a new id must not be in it, and is added to it.
// The 7 ids of the good story and 5000 new ones make 5007, which would come out lower if any
// repeated.
TEST(StoryIds, AreSixLettersOfTheAlphabetAndNeverRepeat) {
    Random random(9);
    std::set<std::string> used;
    RecordStoryIds(Good(), used);
    EXPECT_EQ(used.size(), 7u);
    std::set<char> letters;
    for (int i = 0; i < 5000; ++i) {
        const std::string id = NewStoryElementId(random, used);
        ASSERT_EQ(id.size(), 6u);
        for (char c : id) {
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << id;
            letters.insert(c);
        }
    }
    EXPECT_EQ(used.size(), 5007u);  // every id new, and recorded
    // 10 digits and 26 letters in each case make 62. The 30000 characters drawn give each of them
    // nearly 500 chances, so one that is missing points to a gap in the alphabet.
    EXPECT_EQ(letters.size(), 62u);

    // A random source that would draw a used id first draws again.
    Random replay(77);
    std::set<std::string> none;
    const std::string first = NewStoryElementId(replay, none);
    // The same seed would give the same first id again. As that id is already taken here, the call
    // has to draw once more, and the set ends with two: the one put in and the new one.
    Random again(77);
    std::set<std::string> taken{first};
    EXPECT_NE(NewStoryElementId(again, taken), first);
    EXPECT_EQ(taken.size(), 2u);
}

}  // namespace
}  // namespace lk
