/*
 * Checks how screen transitions are read from JSON: a default entry, and named screens that state
 * only what differs from it. Looking up a screen gives its own settings or else the default. The
 * tests go from the shipped file through merging and curve keys to refused input, where the
 * message must give the path to the bad field and the target must stay untouched.
 */
#include "presentation/transitions/ScreenTransitionData.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

using nlohmann::json;

// Parsing throws on malformed JSON, so the texts below must be well formed. Only their content is
// under test.
bool Read(const std::string& text, ScreenTransitionContent& out, std::string& error) {
    return ReadScreenTransitionContent(json::parse(text), out, error);
}

TEST(ScreenTransitionData, TheShippedFileReads) {
    ScreenTransitionContent c;
    std::string error;
    ASSERT_TRUE(LoadScreenTransitionContent(LAIRKEEP_CONTENT_DIR, c, error)) << error;
    EXPECT_EQ(c.For("Options").kind, ScreenTransitionKind::Fade);
    EXPECT_FLOAT_EQ(c.For("Options").speed, 3);
    // The addresses are compared: an unknown name gives the default entry itself, not an equal
    // copy.
    EXPECT_EQ(&c.For("NoSuchScreen"), &c.fallback);
}

TEST(ScreenTransitionData, AScreenNamesWhatDiffersFromTheDefault) {
    ScreenTransitionContent c;
    std::string error;
    ASSERT_TRUE(Read(R"({"default": {"kind": "slide", "speed": 2, "curve": "outCubic"},
                         "screens": {"A": {"speed": 5}, "B": {"curve": [[0, 0], [0.5, 1.2, "outQuad"], [1, 1]]}}})",
                     c, error))
        << error;
    EXPECT_EQ(c.For("A").kind, ScreenTransitionKind::Slide);
    EXPECT_FLOAT_EQ(c.For("A").speed, 5);
    // A gives no curve, so it must follow the default's. Half way is a point where curves of
    // different shape usually differ, which the two ends would not show.
    EXPECT_FLOAT_EQ(c.For("A").curve.Evaluate(0.5f), c.fallback.curve.Evaluate(0.5f));
    EXPECT_FLOAT_EQ(c.For("B").speed, 2);
    EXPECT_FLOAT_EQ(c.For("B").curve.Evaluate(0.5f), 1.2f);
    // An easing named on a key shapes the stretch that leads up to it. Time 0.25 is half of the
    // stretch from 0 to 0.5, outQuad gives 1 - 0.5 * 0.5 = 0.75 there, and 1.2 times that is 0.9.
    EXPECT_FLOAT_EQ(c.For("B").curve.Evaluate(0.25f), 1.2f * 0.75f);  // outQuad at half way
    EXPECT_FLOAT_EQ(c.For("B").curve.EndTime(), 1);
    // An empty file is all defaults: every screen pops in.
    ScreenTransitionContent empty;
    ASSERT_TRUE(Read("{}", empty, error));
    EXPECT_EQ(empty.For("Any").kind, ScreenTransitionKind::Pop);
}

TEST(ScreenTransitionData, BadFieldsAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Unknown names are refused at both levels, so a misspelt speed cannot quietly fall back to
    // the default. Key times must rise strictly, as two keys at time 0 are already refused.
    // Numbers that are valid JSON but far too large, such as 1e300, are refused as well.
    const Case cases[] = {
        {"[]", "screens.json: (file): expected an object"},
        {R"({"default": {"kind": "spin"}})", "screens.json: default.kind: expected"},
        {R"({"default": {"kind": 3}})", "screens.json: default.kind: expected"},
        {R"({"screens": {"A": {"speed": 0}}})", "screens.json: screens.A.speed: expected a speed above 0"},
        {R"({"screens": {"A": {"speed": -1}}})", "screens.A.speed"},
        {R"({"screens": {"A": {"speed": 1e300}}})", "screens.A.speed"},
        {R"({"screens": {"A": {"speed": "fast"}}})", "screens.A.speed"},
        {R"({"screens": {"A": {"curve": "wobbly"}}})", "screens.A.curve: no easing of that name"},
        {R"({"screens": {"A": {"curve": [[0, 0]]}}})", "screens.A.curve: expected 2 to 16 keys"},
        {R"({"screens": {"A": {"curve": [[0, 0], [0, 1]]}}})", "screens.A.curve[1]: times must rise"},
        {R"({"screens": {"A": {"curve": [[0, 0], [1, 99]]}}})", "screens.A.curve[1]: expected a value"},
        {R"({"screens": {"A": {"curve": [[0, 0], [1, 1, "nope"]]}}})", "screens.A.curve[1]: no easing"},
        {R"({"screens": {"A": {"curve": [[0, 0], [1e9, 1]]}}})", "screens.A.curve[1]: expected a time"},
        {R"({"screens": {"A": {"curve": [0, 1]}}})", "screens.A.curve[0]: expected [time, value]"},
        {R"({"screens": {"A": {"sped": 2}}})", "screens.A.sped: not a field"},
        {R"({"screens": {"": {}}})", "screens: a screen's name may not be empty"},
        {R"({"screens": []})", "screens: expected an object"},
        {R"({"screen": {}})", "screen: not a field of screens.json"},
    };
    for (const Case& c : cases) {
        ScreenTransitionContent out;
        out.fallback.speed = 7;  // a refused file leaves what was there
        std::string error;
        EXPECT_FALSE(Read(c.text, out, error)) << c.text;
        // A substring match, so a case may give only the path when the exact reason does not
        // matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        EXPECT_FLOAT_EQ(out.fallback.speed, 7) << c.text;
    }
}

TEST(ScreenTransitionData, TooManyKeysAreRefused) {
    json keys = json::array();
    // The loop includes the limit itself, which gives 17 keys where 16 are allowed. Times rise by
    // 0.1 and the values are plain, so the number of keys is what gets refused.
    for (int i = 0; i <= static_cast<int>(kMaxCurveKeys); ++i) keys.push_back({i * 0.1, 0.5});
    json root = {{"default", {{"curve", keys}}}};
    ScreenTransitionContent out;
    std::string error;
    EXPECT_FALSE(ReadScreenTransitionContent(root, out, error));
    EXPECT_NE(error.find("default.curve: expected 2 to 16 keys"), std::string::npos) << error;
}

}  // namespace
}  // namespace lk
