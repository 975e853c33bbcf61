// Story files as the editor writes them and the game reads them: every kind comes back as it
// went, and a file that is not a story of ours is refused with a reason.
#include "story/StoryJson.h"

#include "engine/platform/FileRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace lk {
namespace {

namespace fs = std::filesystem;

// LAIRKEEP_CONTENT_DIR has to come without a trailing slash. parent_path() of "repo/content" is
// "repo", but of "repo/content/" it is "repo/content", and the sample would then be looked for
// inside the content folder.
std::string SamplePath() {
    return (fs::path(LAIRKEEP_CONTENT_DIR).parent_path() / "tests" / "data" / "stories" / "sample.json")
        .string();
}

// Sets the position on the element it was handed and returns that same pointer with its own type,
// so a call can sit inside push_back or be kept to fill in more fields. z is 0.5 rather than 0, so
// a z lost on the way shows up as a difference.
template <class T>
std::shared_ptr<T> Placed(std::shared_ptr<T> e, float x, float y) {
    e->editorPos = {x, y, 0.5f};
    return e;
}

// One element of every kind, with positions, metadata and both null and filled lists.
Story EveryKind() {
    Story s;
    // The quotes have to be escaped in JSON, and the last two bytes are one UTF-8 character that
    // must come back byte for byte.
    s.storyName = "Every kind \"quoted\" \xc3\xa9";
    s.startID = "choice";
    // The line break in the body is there because JSON allows none raw inside a string: it has to
    // be written as an escape and turned back on reading.
    auto choice = Placed(std::make_shared<ChoiceElement>("choice", "Title", "Body\nline two",
                                                         std::vector<std::string>{"opt", "opt2"}),
                         1.5f, -2.25f);
    // Metadata is optional, and this is its filled form. The second entry has an empty key and
    // value, which must survive as an entry instead of being dropped as blank.
    choice->metadata = std::vector<StoryMetaData>{{"mood", "dark"}, {"", ""}};
    s.storyElements.push_back(choice);
    s.storyElements.push_back(Placed(std::make_shared<OptionElement>("opt", "Go", "decide"), 0.1f, 0.2f));
    // Positions far apart in size, 0.0000001 and 30000000. The text must carry enough digits, with
    // or without an exponent, to give back exactly the same float.
    s.storyElements.push_back(Placed(std::make_shared<OptionElement>("opt2", "Stay", "end"), 1e-7f, 3e7f));
    s.storyElements.push_back(
        Placed(std::make_shared<DecisionElement>("decide", std::vector<std::string>{"w3", "w1"}), 3, 4));
    s.storyElements.push_back(Placed(std::make_shared<WeightedLink>("w3", 3, "reward"), 5, 6));
    // Weight 0 is the lowest a link may have: the refusal test below shows -1 turned away as out
    // of range.
    s.storyElements.push_back(Placed(std::make_shared<WeightedLink>("w1", 0, "end"), 7, 8));
    s.storyElements.push_back(Placed(
        std::make_shared<RewardElement>("reward", "Loot", "Gold!",
                                        std::vector<Reward>{{RewardType::Gems, 5}, {RewardType::Gold, 2.5f}},
                                        "crown"),
        9, 10));
    auto end = Placed(std::make_shared<EndElement>("end", "The end", ""), 11, 12);
    // An empty metadata list is not the same as no metadata. The comparison of the optionals fails
    // if the writer or reader folds one into the other.
    end->metadata = std::vector<StoryMetaData>{};
    s.storyElements.push_back(end);
    s.storyElements.push_back(Placed(std::make_shared<TextElement>("text", "Plain", "page"), 13, 14));
    s.storyElements.push_back(Placed(std::make_shared<LinkedElement>("link", "end"), 15, 16));
    // A cost may be below zero, unlike a link's weight, so the two cannot share one range check.
    s.storyElements.push_back(Placed(std::make_shared<CostElement>("cost", -40, "end"), 17, 18));
    // From here on the elements skip Placed and keep the position they were constructed with.
    // Their fields are set one by one, to values that tell neighbouring fields apart.
    auto condition = std::make_shared<ConditionElement>("cond");
    condition->variableID = "torches";
    condition->condition = ConditionElement::VarCondition::GreaterThanEqual;
    condition->checkValue = -3;
    condition->variableDriven = true;
    condition->checkVarID = "other";
    s.storyElements.push_back(condition);
    auto challenge = std::make_shared<ChallengeElement>("fight");
    challenge->playerVar = "claws";
    challenge->enemyVar = "swords";
    challenge->playerUseVar = true;
    challenge->playerCount = 4;
    // 2147483647 is the largest 32-bit int, so a reader that took numbers through a float would
    // miss it: the nearest float is 2147483648.
    challenge->enemyCount = 2147483647;
    challenge->successID = "reward";
    challenge->failID = "end";
    challenge->retreatID = "choice";
    s.storyElements.push_back(challenge);
    // The plain base element is a kind of its own and has to come back as such, not be refused for
    // lacking a more specific type.
    s.storyElements.push_back(std::make_shared<StoryElement>("bare"));
    auto nulls = std::make_shared<ChoiceElement>();
    nulls->id = "nulls";
    // Clears the optional, so that the list is absent whatever the default constructor put there.
    // It must come back absent, not as an empty list.
    nulls->options.reset();
    s.storyElements.push_back(nulls);
    auto nullRewards = std::make_shared<RewardElement>();
    nullRewards->id = "noRewards";
    s.storyElements.push_back(nullRewards);
    return s;
}

// Writes the story, reads it into a fresh one and compares the two element by element, then writes
// the copy again. A new field on an element needs its own line here unless ToString() already
// shows it.
TEST(StoryJson, EveryKindComesBackAsItWent) {
    const Story s = EveryKind();
    // Both layouts go through the same checks, since indentation may change only the white space
    // of the file and not what is read from it.
    for (bool indented : {true, false}) {
        SCOPED_TRACE(indented);
        const std::string text = WriteStoryJson(s, indented);
        Story back;
        std::string error;
        ASSERT_TRUE(ReadStoryJson(text, back, error)) << error << "\n" << text;
        EXPECT_EQ(back.storyName, s.storyName);
        EXPECT_EQ(back.startID, s.startID);
        // An ASSERT, because the loop below indexes both lists with the same i and would run past
        // the end of a shorter one.
        ASSERT_EQ(back.storyElements.size(), s.storyElements.size());
        for (size_t i = 0; i < s.storyElements.size(); ++i) {
            const StoryElement& a = *s.storyElements[i];
            const StoryElement& b = *back.storyElements[i];
            SCOPED_TRACE(a.id);
            EXPECT_EQ(b.Kind(), a.Kind());
            EXPECT_EQ(b.id, a.id);
            // Compared with plain equality and no tolerance: the coordinates must come back as the
            // same floats, not merely close ones.
            EXPECT_EQ(b.editorPos, a.editorPos);
            EXPECT_EQ(b.metadata, a.metadata);
            EXPECT_EQ(b.ToString(), a.ToString());  // titles, bodies, options, links and weights
            // StoryAs gives null for an element of another kind, so each block runs just for its
            // own kind and compares fields directly instead of relying on how ToString() prints
            // them.
            if (auto* c = StoryAs<ChoiceElement>(&a)) {
                EXPECT_EQ(StoryAs<ChoiceElement>(&b)->options, c->options);
            }
            if (auto* d = StoryAs<DecisionElement>(&a)) {
                EXPECT_EQ(StoryAs<DecisionElement>(&b)->options, d->options);
            }
            if (auto* r = StoryAs<RewardElement>(&a)) {
                EXPECT_EQ(StoryAs<RewardElement>(&b)->rewards, r->rewards);
                EXPECT_EQ(StoryAs<RewardElement>(&b)->uniqueReward, r->uniqueReward);
            }
            if (auto* c = StoryAs<CostElement>(&a)) {
                EXPECT_EQ(StoryAs<CostElement>(&b)->cost, c->cost);
            }
            if (auto* c = StoryAs<ConditionElement>(&a)) {
                auto* d = StoryAs<ConditionElement>(&b);
                EXPECT_EQ(d->variableID, c->variableID);
                EXPECT_EQ(d->condition, c->condition);
                EXPECT_EQ(d->checkValue, c->checkValue);
                EXPECT_EQ(d->variableDriven, c->variableDriven);
                EXPECT_EQ(d->checkVarID, c->checkVarID);
            }
            if (auto* c = StoryAs<ChallengeElement>(&a)) {
                auto* d = StoryAs<ChallengeElement>(&b);
                EXPECT_EQ(d->playerVar, c->playerVar);
                EXPECT_EQ(d->enemyVar, c->enemyVar);
                EXPECT_EQ(d->playerUseVar, c->playerUseVar);
                EXPECT_EQ(d->enemyUseVar, c->enemyUseVar);
                EXPECT_EQ(d->playerCount, c->playerCount);
                EXPECT_EQ(d->enemyCount, c->enemyCount);
                EXPECT_EQ(d->successID, c->successID);
                EXPECT_EQ(d->failID, c->failID);
                EXPECT_EQ(d->retreatID, c->retreatID);
            }
        }
        // Writing the copy must give the same text to the byte. This also catches a difference
        // that no field comparison above looks at, as long as it reaches the file.
        EXPECT_EQ(WriteStoryJson(back, indented), text);
    }
}

// Pins the exact text, which a round trip alone cannot do: a writer and reader that changed
// together would still agree with each other while older files stopped loading.
TEST(StoryJson, WritesTheTypeFirstAndArraysWrapped) {
    Story s;
    s.startID = "w";
    s.storyElements.push_back(std::make_shared<WeightedLink>("w", 2, "x"));
    // 0.1f checks how floats are printed. Widened to a double it is 0.10000000149011612, but the
    // file must say 0.1, the short form that reads back as the same float.
    auto r =
        std::make_shared<RewardElement>("r", "t", "b", std::vector<Reward>{{RewardType::Gems, 0.1f}}, "");
    s.storyElements.push_back(r);
    // The raw strings join into one line without breaks. They fix the order of members, base
    // fields before those of the kind, and the wrapping of each list in an object with a type name
    // and "$values". Floats keep a decimal point (0.0) while ints have none (2), absent metadata
    // is written as null, and Gems is stored as 1.
    EXPECT_EQ(
        WriteStoryJson(s, false),
        R"({"objectTypeJsonParser":"lairkeep.story.Story, lairkeep_story","storyName":"","startID":"w",)"
        R"("storyElements":{"objectTypeJsonParser":"lairkeep.story.StoryElement[], lairkeep_story",)"
        R"("$values":[{"objectTypeJsonParser":"lairkeep.story.WeightedLink, lairkeep_story","id":"w",)"
        R"("editorPos":{"objectTypeJsonParser":"lairkeep.story.PseudoVector3, lairkeep_story",)"
        R"("x":0.0,"y":0.0,"z":0.0},"metadata":null,"linkedID":"x","probability":2},)"
        R"({"objectTypeJsonParser":"lairkeep.story.RewardElement, lairkeep_story","id":"r",)"
        R"("editorPos":{"objectTypeJsonParser":"lairkeep.story.PseudoVector3, lairkeep_story",)"
        R"("x":0.0,"y":0.0,"z":0.0},"metadata":null,"title":"t","bodyText":"b",)"
        R"("rewards":{"objectTypeJsonParser":"lairkeep.story.Reward[], lairkeep_story",)"
        R"("$values":[{"objectTypeJsonParser":"lairkeep.story.Reward, lairkeep_story",)"
        R"("rewardType":1,"magnitude":0.1}]},"uniqueReward":""}]}})");
}

TEST(StoryJson, AbsentMembersAreZeroAndUnknownOnesIgnored) {
    // Several liberties at once: the story itself names no type, options is a bare array without
    // the "$values" wrapper, and unknown members appear both on the story and on an element.
    // Elements still name their kind, because without it they are refused.
    const std::string text =
        R"({"storyElements": {"objectTypeJsonParser": "lairkeep.story.StoryElement[], lairkeep_story",
        "$values": [
          {"objectTypeJsonParser": "lairkeep.story.WeightedLink, lairkeep_story", "id": "w", "colour": [1, 2]},
          {"objectTypeJsonParser": "lairkeep.story.ChoiceElement, lairkeep_story", "id": null, "title": null,
           "options": ["a", null]},
          {"objectTypeJsonParser": "lairkeep.story.ConditionElement, lairkeep_story", "checkValue": 4.0}
        ]}, "$id": "1", "extra": {"deep": true}})";
    Story s;
    std::string error;
    ASSERT_TRUE(ReadStoryJson(text, s, error)) << error;
    EXPECT_EQ(s.startID, "");
    ASSERT_EQ(s.storyElements.size(), 3u);
    auto* w = StoryAs<WeightedLink>(s.storyElements[0].get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->probability, 0);  // absent, not the editor's starting weight
    EXPECT_EQ(w->linkedID, "");
    EXPECT_FALSE(w->metadata.has_value());
    auto* c = StoryAs<ChoiceElement>(s.storyElements[1].get());
    ASSERT_NE(c, nullptr);
    // A null text reads as an empty one, the same as an absent text.
    EXPECT_EQ(c->id, "");
    // The null entry becomes an empty id instead of being skipped, so the list keeps its length
    // and "a" its place.
    EXPECT_EQ(c->options, (std::vector<std::string>{"a", ""}));
    // 4.0 has a fraction part in the text but a whole value, so it is accepted for an int. 2.5 is
    // refused in the test below.
    EXPECT_EQ(StoryAs<ConditionElement>(s.storyElements[2].get())->checkValue, 4);
}

TEST(StoryJson, TheSampleStoryAndTheNeverRunKindsLoad) {
    std::string text, error;
    // The read is capped at kMaxStoryFileBytes, and a missing or unreadable sample stops the test
    // here with the reason in error.
    ASSERT_TRUE(ReadRegularFile(SamplePath(), kMaxStoryFileBytes, text, error)) << error;
    Story s;
    ASSERT_TRUE(ReadStoryJson(text, s, error)) << error;
    EXPECT_EQ(s.storyName, "The lost lantern");
    EXPECT_EQ(s.storyElements.size(), 9u);
    // An empty result means validation found nothing at all to report, which is stricter than the
    // StoryPlayable check further down.
    EXPECT_TRUE(ValidateStory(s).empty());

    // The story starts at "e", an end element with no way onward, so the cost, condition and
    // challenge elements are loaded without being reachable from the start.
    const std::string never =
        R"({"objectTypeJsonParser": "lairkeep.story.Story, lairkeep_story", "startID": "e",
      "storyElements": {"objectTypeJsonParser": "lairkeep.story.StoryElement[], lairkeep_story", "$values": [
        {"objectTypeJsonParser": "lairkeep.story.EndElement, lairkeep_story", "id": "e"},
        {"objectTypeJsonParser": "lairkeep.story.CostElement, lairkeep_story", "id": "c", "linkedID": "e", "cost": 50},
        {"objectTypeJsonParser": "lairkeep.story.ConditionElement, lairkeep_story", "id": "q", "variableID": "v",
         "condition": 3, "checkValue": 2, "variableDriven": false, "checkVarID": ""},
        {"objectTypeJsonParser": "lairkeep.story.ChallengeElement, lairkeep_story", "id": "f", "playerVar": "a",
         "enemyVar": "b", "playerUseVar": true, "enemyUseVar": false, "playerCount": 3, "enemyCount": 1,
         "successID": "e", "failID": "e", "retreatID": "e"}]}})";
    // Reads into the s that still holds the nine sample elements. The count of 4 below shows that
    // a read replaces the old contents; appending would give 13.
    ASSERT_TRUE(ReadStoryJson(never, s, error)) << error;
    ASSERT_EQ(s.storyElements.size(), 4u);
    EXPECT_EQ(s.storyElements[1]->Kind(), StoryKind::Cost);
    // Conditions are stored as numbers, and 3 must stay GreaterThan. Reordering the enum would
    // change the meaning of files already saved.
    EXPECT_EQ(StoryAs<ConditionElement>(s.storyElements[2].get())->condition,
              ConditionElement::VarCondition::GreaterThan);
    EXPECT_EQ(StoryAs<ChallengeElement>(s.storyElements[3].get())->playerCount, 3);
    // Asks only that whatever validation reports leaves the story playable, not that it reports
    // nothing.
    EXPECT_TRUE(StoryPlayable(ValidateStory(s)));
}

// A story of one weighted link whose element text is `element`, for faults in one field.
std::string OneElement(const std::string& element) {
    // The element text is pasted in unchecked, so it may be malformed, null, or several elements
    // joined by commas, as the case with too many elements uses it.
    return R"({"objectTypeJsonParser": "lairkeep.story.Story, lairkeep_story", "startID": "w",
      "storyElements": {"objectTypeJsonParser": "lairkeep.story.StoryElement[], lairkeep_story",
      "$values": [)" +
           element + "]}}";
}

// members must not be empty: it follows a comma, and `"id": "w", }` is not valid JSON, so the file
// would be refused for its syntax instead of the fault under test.
std::string Link(const std::string& members) {
    return OneElement(
        R"({"objectTypeJsonParser": "lairkeep.story.WeightedLink, lairkeep_story", "id": "w", )" + members +
        "}");
}

// The closing "]}}" ends the value list, the rewards object and the element; OneElement closes the
// rest. A reward may leave out its type name, and the cases below rely on that to get as far as
// its fields.
std::string RewardOf(const std::string& reward) {
    return OneElement(
        R"({"objectTypeJsonParser": "lairkeep.story.RewardElement, lairkeep_story", "id": "r",
            "rewards": {"objectTypeJsonParser": "lairkeep.story.Reward[], lairkeep_story", "$values": [)" +
        reward + "]}}");
}

// One refused file: fault labels the failure output, text is the file itself. says is a bare
// pointer, so a string built at run time has to outlive the table.
struct Broken {
    const char* fault;
    std::string text;
    const char* says;  // a part of the reason
};

// Each case has to fail for its own reason, not just fail, so a check that fires too early or
// hides another one is caught. Most reasons start with the path to the field, such as
// storyElements[0].rewards[0].magnitude.
TEST(StoryJson, RefusesEveryBrokenFileWithItsOwnReason) {
    std::string manyElements;
    // The <= makes one entry more than the limit: 2001 for a limit of 2000. At about 70 bytes each
    // they come to some 140 KB, well under the file size limit, so it is the count that gets
    // refused.
    for (size_t i = 0; i <= kMaxStoryElements; ++i)
        manyElements += std::string(i ? "," : "") +
                        R"({"objectTypeJsonParser": "lairkeep.story.EndElement, lairkeep_story"})";
    // 20000 bytes is small enough to pass the size limit, so the depth check has to answer. It is
    // used alone and as a link's title, where the nesting must be reported before the wrong type
    // of the title.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    std::string longName = "x";
    for (int i = 0; i < 200; ++i) longName += "\xc3\xa9";  // shown cut short, between characters
    // The leading "x" puts each two-byte character at an odd offset. 59 bytes are the "x" and 29
    // whole characters; 60 would keep half of the thirtieth. The string needs a name because the
    // table keeps only its c_str(), which would dangle on a temporary.
    const std::string shortened = "unknown kind \"" + longName.substr(0, 59) + "...\"";
    // Each text should hold a single fault, or another reason could answer first. The 10 MB file
    // is blanks before a small object, so its size is what gets it refused, and the truncated one
    // is cut at 150 bytes, in the middle of a type name. Numbers sit just past their limits where
    // possible: 2147483648 for an int, 5 for a condition, 2 for a reward type.
    const Broken cases[] = {
        {"unknown kind", OneElement(R"({"objectTypeJsonParser": "System.IO.File, mscorlib", "id": "x"})"),
         "storyElements[0].objectTypeJsonParser: unknown kind \"System.IO.File, mscorlib\""},
        {"long unknown kind", OneElement(R"({"objectTypeJsonParser": ")" + longName + "\"}"),
         shortened.c_str()},
        {"element where a reward belongs",
         RewardOf(R"({"objectTypeJsonParser": "lairkeep.story.TextElement, lairkeep_story"})"),
         "storyElements[0].rewards[0].objectTypeJsonParser: \"lairkeep.story.TextElement, lairkeep_story\" "
         "is "
         "an element, but a reward belongs here"},
        {"list where an element belongs",
         OneElement(R"({"objectTypeJsonParser": "string[], lairkeep_story"})"),
         "is a list of ids, but an element belongs here"},
        {"reward list where options belong",
         OneElement(R"({"objectTypeJsonParser": "lairkeep.story.ChoiceElement, lairkeep_story",
           "options": {"objectTypeJsonParser": "lairkeep.story.Reward[], lairkeep_story", "$values": []}})"),
         "storyElements[0].options.objectTypeJsonParser: \"lairkeep.story.Reward[], lairkeep_story\" is a "
         "list of rewards, but a list of ids belongs here"},
        {"element as the story", R"({"objectTypeJsonParser": "lairkeep.story.EndElement, lairkeep_story"})",
         "but a story belongs here"},
        {"element without a kind", OneElement(R"({"id": "x"})"),
         "storyElements[0]: the element names no kind"},
        {"kind that is no text", OneElement(R"({"objectTypeJsonParser": 7})"), "expected the name of a kind"},
        {"null element", OneElement("null"), "storyElements[0]: expected an element"},
        {"list without its values",
         R"({"storyElements": {"objectTypeJsonParser": "lairkeep.story.StoryElement[], lairkeep_story"}})",
         "storyElements: expected its entries under \"$values\""},
        {"10 MB file", std::string(10 << 20, ' ') + "{}", "larger than 1048576 bytes"},
        {"nesting 10000 deep", deep, "nested deeper than 16 levels"},
        {"nesting 10000 deep inside a story", Link("\"title\": " + deep), "nested deeper than 16 levels"},
        {"truncated", Link(R"("probability": 3)").substr(0, 150), "not valid JSON"},
        {"not an object", "[1, 2]", "holds no story"},
        {"nothing", "null", "holds no story"},
        {"too many elements", OneElement(manyElements), "more than the 2000 a story may hold"},
        {"int too big as a float", Link(R"("probability": 1e20)"),
         "storyElements[0].probability: 1e+20 is out of range"},
        {"int too big", Link(R"("probability": 2147483648)"),
         "storyElements[0].probability: 2147483648 is out of range"},
        {"negative weight", Link(R"("probability": -1)"), "storyElements[0].probability: -1 is out of range"},
        {"fractional int", Link(R"("probability": 2.5)"), "expected a whole number, not 2.5"},
        {"string for a number", Link(R"("probability": "3")"),
         "storyElements[0].probability: expected a whole number"},
        {"null for a number", Link(R"("probability": null)"), "expected a whole number"},
        {"number for a text", Link(R"("linkedID": 12)"), "storyElements[0].linkedID: expected a text"},
        {"number for an id",
         OneElement(R"({"objectTypeJsonParser": "lairkeep.story.DecisionElement, lairkeep_story",
           "options": {"objectTypeJsonParser": "string[], lairkeep_story", "$values": ["a", 4]}})"),
         "storyElements[0].options[1]: expected an id"},
        {"text for a flag",
         OneElement(R"({"objectTypeJsonParser": "lairkeep.story.ConditionElement, lairkeep_story",
           "variableDriven": "yes"})"),
         "storyElements[0].variableDriven: expected true or false"},
        {"unknown condition",
         OneElement(R"({"objectTypeJsonParser": "lairkeep.story.ConditionElement, lairkeep_story",
           "condition": 5})"),
         "storyElements[0].condition: 5 is out of range"},
        {"unknown reward type", RewardOf(R"({"rewardType": 2, "magnitude": 1})"),
         "storyElements[0].rewards[0].rewardType: 2 is out of range"},
        {"magnitude past a float", RewardOf(R"({"rewardType": 0, "magnitude": 1e39})"),
         "storyElements[0].rewards[0].magnitude: the number is out of range"},
        {"position that is a list", Link(R"("editorPos": [1, 2, 3])"),
         "storyElements[0].editorPos: expected a position"},
        {"position of texts", Link(R"("editorPos": {"x": "1"})"),
         "storyElements[0].editorPos.x: expected a number"},
        {"metadata of numbers", Link(R"("metadata": [1])"),
         "storyElements[0].metadata[0]: expected a metadata entry"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.fault);
        Story s;
        // Filled in beforehand so the checks below can tell a story that was cleared from one that
        // was simply not touched.
        s.startID = "left over";
        std::string error;
        // EXPECT rather than ASSERT, so one wrong case does not stop the remaining ones from
        // running.
        EXPECT_FALSE(ReadStoryJson(c.text, s, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // A refused read leaves an empty story, even when the fault lies deep inside an element
        // that was already partly read.
        EXPECT_TRUE(s.storyElements.empty());
        EXPECT_EQ(s.startID, "");
    }
}

TEST(StoryJson, NumbersAtTheEdgesOfTheirFieldsStillRead) {
    Story s;
    std::string error;
    // The other side of the refusals above: 2147483647 is one below the refused int, and
    // 3.4028235e38 is the largest finite float. -1e-45 is smaller than the smallest float step,
    // about 1.4e-45, and must be accepted rather than called out of range.
    ASSERT_TRUE(ReadStoryJson(
        Link(R"("probability": 2147483647, "editorPos": {"x": 3.4028235e38, "y": -1e-45})"), s, error))
        << error;
    auto* w = StoryAs<WeightedLink>(s.storyElements[0].get());
    EXPECT_EQ(w->probability, 2147483647);
    EXPECT_EQ(w->editorPos.x, 3.4028235e38f);
    // The input cannot be compared with the output, since the writer adds the members it left out.
    // The first written text is the reference instead, and a second pass must reproduce it; this
    // also covers y, which is not checked by itself.
    const std::string once = WriteStoryJson(s);
    Story back;
    ASSERT_TRUE(ReadStoryJson(once, back, error)) << error << "\n" << once;
    EXPECT_EQ(WriteStoryJson(back), once);
}

TEST(StoryJson, WritesWhatTheEditorCannotStoreAsTextThatStillReads) {
    Story s;
    s.startID = "t";
    auto t = std::make_shared<TextElement>("t", "bad \xff byte", "");
    // JSON has no way to write infinity or NaN as numbers, so the writer has to put something else
    // in their place or the file would not read back.
    t->editorPos = {std::numeric_limits<float>::infinity(), std::nanf(""), -0.0f};
    s.storyElements.push_back(t);
    s.storyElements.push_back(nullptr);  // a hole in the list is left out, not written as null
    const std::string text = WriteStoryJson(s);
    Story back;
    std::string error;
    ASSERT_TRUE(ReadStoryJson(text, back, error)) << error << "\n" << text;
    // One element, not two: the null pointer left no entry behind. A null entry would have made
    // the read fail, as the refusal test shows.
    ASSERT_EQ(back.storyElements.size(), 1u);
    // The byte 0xff cannot occur in UTF-8. It comes back as the three bytes of U+FFFD, the
    // replacement character, with the text around it unchanged.
    EXPECT_EQ(StoryAs<TextElement>(back.storyElements[0].get())->title, "bad \xef\xbf\xbd byte");
    // Both the infinite and the NaN coordinate come back as 0, so an element with a broken
    // position lands at the origin on those axes.
    EXPECT_EQ(back.storyElements[0]->editorPos.x, 0.0f);
    EXPECT_EQ(back.storyElements[0]->editorPos.y, 0.0f);
}

}  // namespace
}  // namespace lk
