/*
 * Checks how RichText::Parse cuts marked-up text into runs, each holding text, a sprite or a line
 * break, along with the colour, size and boldness in force there. Further tests cover the helpers
 * that strip tags, count visible characters and cut at character boundaries. Valid tags vanish
 * into the runs' style, while anything unrecognised must survive as plain text. The last test
 * feeds in random strings to check limits that hold for every input.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <random>

namespace lk {
namespace {

// The tolerance is smaller than one step of an 8-bit channel (1/255, about 0.0039), so a channel
// that is off by one fails. The ASSERT leaves this helper before an empty optional is read.
void ExpectColor(const std::optional<Color>& c, Color want) {
    ASSERT_TRUE(c.has_value());
    EXPECT_NEAR(c->r, want.r, 0.003f);
    EXPECT_NEAR(c->g, want.g, 0.003f);
    EXPECT_NEAR(c->b, want.b, 0.003f);
    EXPECT_NEAR(c->a, want.a, 0.003f);
}

TEST(RichText, PlainTextIsOneUnstyledRun) {
    auto runs = RichText::Parse("Gold per second: 12", 40);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "Gold per second: 12");
    EXPECT_FALSE(runs[0].color.has_value());
    // The size of 40 passed in is only the base for percentages; a run without a size tag reports
    // none.
    EXPECT_FALSE(runs[0].size.has_value());
    EXPECT_FALSE(runs[0].bold);
    EXPECT_FALSE(runs[0].IsSprite());
}

TEST(RichText, ColoursNestAndCloseInOrder) {
    // Hex 80 is 128, so the inner alpha is 128/255, while six digits mean full alpha. Closing the
    // inner tag brings back the red around it.
    auto runs = RichText::Parse("<color=#ff0000>a<color=#00ff0080>b</color>c</color>d");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "a");
    ExpectColor(runs[0].color, {1, 0, 0, 1});
    EXPECT_EQ(runs[1].text, "b");
    ExpectColor(runs[1].color, {0, 1, 0, 128 / 255.0f});
    EXPECT_EQ(runs[2].text, "c");
    ExpectColor(runs[2].color, {1, 0, 0, 1});
    EXPECT_EQ(runs[3].text, "d");
    EXPECT_FALSE(runs[3].color.has_value());
}

TEST(RichText, SizesAreCanvasPixelsOrPercentOfTheEnclosingSize) {
    auto runs =
        RichText::Parse("<size=60>big</size><size=50%>half<size=80><size=50%>x</size></size></size>", 40);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "big");
    EXPECT_FLOAT_EQ(*runs[0].size, 60);
    EXPECT_EQ(runs[1].text, "half");
    EXPECT_FLOAT_EQ(*runs[1].size, 20);  // half of the text's own 40
    EXPECT_EQ(runs[2].text, "x");
    EXPECT_FLOAT_EQ(*runs[2].size, 40);  // half of the enclosing 80
}

TEST(RichText, BoldCountsItsOpeningTags) {
    // The depth goes 1, 2, 1, 0, so the inner closing tag does not end the bold. Neighbouring text
    // of equal style is joined, which makes "abc" one run.
    auto runs = RichText::Parse("<b>a<b>b</b>c</b>d");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "abc");
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[1].text, "d");
    EXPECT_FALSE(runs[1].bold);
}

TEST(RichText, SpritesByIndexOrName) {
    struct Case {
        const char* text;
        int index;
        const char* name;
    };
    // An index finds its name and a name its index. An unknown name keeps index -1, and an unknown
    // index keeps an empty name.
    const Case cases[] = {
        {"<sprite index=0>", 0, "coin"},    {"<sprite index=1>", 1, "gift"},
        {"<sprite=9>", 9, "chest"},         {"<sprite name=\"coin\">", 0, "coin"},
        {"<sprite name=lock>", -1, "lock"}, {"<SPRITE INDEX=3>", 3, "heart"},
        {"<sprite index=42>", 42, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto runs = RichText::Parse(std::string("x") + c.text + "y");
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_TRUE(runs[1].IsSprite());
        EXPECT_EQ(runs[1].spriteIndex, c.index);
        EXPECT_EQ(runs[1].spriteName, c.name);
        EXPECT_TRUE(runs[1].text.empty());
    }
}

TEST(RichText, LineBreaksFromNewlinesAndTypedBackslashN) {
    // The second text holds a backslash and an n as two characters. The third shows that a
    // carriage return and newline make one break, not two.
    for (const char* text : {"one\ntwo", "one\\ntwo", "one\r\ntwo"}) {
        auto runs = RichText::Parse(text);
        ASSERT_EQ(runs.size(), 3u) << text;
        EXPECT_EQ(runs[0].text, "one");
        EXPECT_TRUE(runs[1].IsLineBreak());
        EXPECT_EQ(runs[2].text, "two");
    }
}

TEST(RichText, StyleCarriesAcrossLineBreaks) {
    auto runs = RichText::Parse("<color=#00ff00>a\nb</color>");
    ASSERT_EQ(runs.size(), 3u);
    ExpectColor(runs[2].color, {0, 1, 0, 1});
}

// Anything that is not one of our tags is shown exactly as typed.
TEST(RichText, UnknownAndMalformedTagsStayAsText) {
    const char* cases[] = {
        "<foo>",
        "<color=#zzzzzz>x",
        "<color=#ff00f>x",
        "<color=>x",
        "<size=abc>x",
        "<size=-5>x",
        "<size=0>x",
        "<size=nan>x",
        "<sprite index=x>",
        "<sprite index=-1>",
        "<sprite>",
        "<sprite name=\"\">",
        "a < b > c",
        "<b",
        "trailing <",
        "<colour=#ff0000>",
        "<i>x</i>",
        "<>",
    };
    // The result equals the input only if no part of it was taken for a tag.
    for (const char* text : cases) EXPECT_EQ(RichText::StripTags(text), text) << text;
}

TEST(RichText, StrayClosingTagsAreDropped) {
    // A known closing tag with nothing open disappears, unlike the unknown tags above.
    EXPECT_EQ(RichText::StripTags("a</color>b</size>c</b>d"), "abcd");
}

TEST(RichText, AnOpenBracketBeforeATagIsText) {
    auto runs = RichText::Parse("<<b>x");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "<");
    EXPECT_EQ(runs[1].text, "x");
    EXPECT_TRUE(runs[1].bold);
}

TEST(RichText, StripTagsKeepsWhatThePlayerReads) {
    // Both spaces around the removed sprite stay, hence the two in a row; the newline stays as
    // well.
    EXPECT_EQ(RichText::StripTags("Earn <sprite index=0> <color=#f5c542>1.5k</color>\n<b>now</b>"),
              "Earn  1.5k\nnow");
    EXPECT_EQ(RichText::StripTags(""), "");
}

TEST(RichText, VisibleCharactersCountIconsOnceAndBreaksNotAtAll) {
    // Counted are a, b, the icon, c, the space and d.
    EXPECT_EQ(RichText::VisibleCharacterCount("ab<sprite index=0>\nc d"), 6);
    EXPECT_EQ(RichText::VisibleCharacterCount("h\xc3\xa9llo"), 5);  // é is one character
    EXPECT_EQ(RichText::VisibleCharacterCount("<color=#ffffff></color>"), 0);
}

TEST(RichText, CodePointPrefixNeverSplitsACharacter) {
    // The accented letter fills bytes 1 and 2, so two characters end at byte 3. A count beyond the
    // end gives the full length.
    const std::string s = "h\xc3\xa9llo";
    EXPECT_EQ(RichText::CodePointPrefix(s, 0), 0u);
    EXPECT_EQ(RichText::CodePointPrefix(s, 1), 1u);
    EXPECT_EQ(RichText::CodePointPrefix(s, 2), 3u);
    EXPECT_EQ(RichText::CodePointPrefix(s, 99), s.size());
}

// Player-typed names and story texts reach the parser: no input may crash it, and text with no
// markup in it must come back whole.
TEST(RichText, RandomInputNeverBreaksIt) {
    // The fixed seed produces the same strings on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const std::string alphabet = "<>/=#%\"' \\nabcsizecolorprite0123456789fF\xc3\xa9\n";
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        int len = static_cast<int>(rng() % 40);
        // About one character in eight is an arbitrary byte, zero and broken UTF-8 included; the
        // rest come from letters and signs that often form tags.
        for (int k = 0; k < len; ++k)
            s += (rng() % 8 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        auto runs = RichText::Parse(s, 40);
        for (auto& r : runs) {
            if (r.size) {
                EXPECT_TRUE(*r.size > 0 && *r.size <= 1000) << s;
            }
        }
        // Stripping may only remove bytes, even from malformed input.
        EXPECT_LE(RichText::StripTags(s).size(), s.size());
    }
    EXPECT_EQ(RichText::StripTags("no markup at all, 100% plain"), "no markup at all, 100% plain");
}

}  // namespace
}  // namespace lk
