/*
 * Checks typed reads from a save dictionary and the text form of dates. The fixture stores one
 * entry of each kind and hands its dictionary, log and report to a SaveDataWrapper, so a test can
 * see the value returned and also what was logged and reported. The date tests need no dictionary:
 * they write a DateTime as text and read texts back with a default to fall back on.
 */
#include "engine/core/Log.h"
#include "persistence/SaveData.h"

#include <gtest/gtest.h>

#include <memory>

namespace lk {
namespace {

class SaveReads : public ::testing::Test {
  protected:
    void SetUp() override {
        log.AddSink(sink);
        data["count"] = int32_t{7};
        data["flag"] = true;
        data["gold"] = 2.5;
        data["name"] = std::string("w0");
    }
    // The wrapper gets pointers to the fixture's members, so each wrapper made in a test works on
    // the same data and report.
    SaveDataWrapper Wrapper() { return SaveDataWrapper(&data, &log, &report); }

    SaveDictionary data;
    Log log;
    SaveReadReport report;
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
};

TEST_F(SaveReads, EachKindReadsBackAsStored) {
    auto w = Wrapper();
    // Each default differs from the stored value, so returning the default by mistake would show.
    EXPECT_EQ(w.LoadData("count", int32_t{0}), 7);
    EXPECT_TRUE(w.LoadData("flag", false));
    EXPECT_EQ(w.LoadData("gold", 0.0), 2.5);
    EXPECT_EQ(w.LoadData("name", ""), "w0");
    EXPECT_TRUE(w.HasTag("count"));
    EXPECT_FALSE(w.HasTag("Count"));  // keys are case-sensitive
    EXPECT_EQ(sink->Count(LogLevel::Warning), 0u);
    EXPECT_TRUE(report.mismatchedKeys.empty());
}

TEST_F(SaveReads, AMissingKeyGivesTheDefaultQuietly) {
    auto w = Wrapper();
    EXPECT_EQ(w.LoadData("none", int32_t{3}), 3);
    EXPECT_EQ(w.LoadData("none", std::string("x")), "x");
    EXPECT_EQ(sink->Count(LogLevel::Warning), 0u);
    EXPECT_TRUE(report.mismatchedKeys.empty());
}

TEST_F(SaveReads, AnotherKindGivesTheDefaultAWarningAndAReport) {
    struct Case {
        const char* key;
        SaveValue def;
    };
    // No row asks for count as a double, because that read is allowed, as the next test shows. The
    // reverse is not: gold holds 2.5 and read as an int gives the default.
    const Case cases[] = {
        {"count", false},     {"count", std::string("d")},
        {"flag", int32_t{5}}, {"gold", int32_t{5}},
        {"name", 1.5},        {"name", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto w = Wrapper();
        // SetUp runs once per test, not per row, so the last row's warning and key must be cleared
        // for the count of one to hold.
        sink->lines.clear();
        report.mismatchedKeys.clear();
        // The visit unpacks the default to its own type, so LoadData is called for that kind. The
        // result goes back into a SaveValue, and the comparison then covers kind and value.
        SaveValue got = std::visit([&](auto def) -> SaveValue { return w.LoadData(c.key, def); }, c.def);
        EXPECT_EQ(got, c.def);
        EXPECT_TRUE(sink->Contains(c.key, LogLevel::Warning));
        ASSERT_EQ(report.mismatchedKeys.size(), 1u);
        EXPECT_EQ(report.mismatchedKeys[0], c.key);
    }
}

TEST_F(SaveReads, AWholeNumberReadsAsADoubleExactly) {
    auto w = Wrapper();
    // A double holds every int32_t exactly, so this widening loses nothing and counts as no
    // mismatch.
    EXPECT_EQ(w.LoadData("count", 0.0), 7.0);
    EXPECT_TRUE(report.mismatchedKeys.empty());
}

TEST(SaveDateTime, WritesSixPlainNumbers) {
    // Fields are not padded with zeros: March is 3, not 03.
    EXPECT_EQ(SaveDateTime({2021, 3, 7, 14, 5, 9}), "2021:3:7:14:5:9");
    EXPECT_EQ(SaveDateTime({2022, 1, 1, 0, 0, 0}), "2022:1:1:0:0:0");
}

TEST(SaveDateTime, ReadsBackOrGivesTheDefault) {
    // Matches none of the dates in the table, so a fallback cannot pass for a successful read.
    const DateTime def(2000, 6, 15, 12, 0, 0);
    struct Case {
        const char* text;
        DateTime want;
        bool logs;
    };
    const Case cases[] = {
        {"2021:3:7:14:5:9", {2021, 3, 7, 14, 5, 9}, false},
        {"2022:1:1:0:0:0", {2022, 1, 1, 0, 0, 0}, false},
        {"", def, false},                 // no text: the default, nothing to report
        {"2022:1:1:0:0", def, true},      // five fields
        {"2022:1:1:0:0:0:0", def, true},  // seven
        {"2022:1:1:0:0:x", def, true},    // not a number
        {"2022:1:1:0:0:1.5", def, true},  // not whole
        {"2021:2:30:0:0:0", def, true},   // no such day
        {"2022:13:1:0:0:0", def, true},   // no such month
        {"-2022:1:1:0:0:0", def, true},   // signs are not ours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new log and sink for each row, so a warning from an earlier text cannot count for this
        // one.
        Log log;
        auto sink = std::make_shared<CapturingSink>();
        log.AddSink(sink);
        EXPECT_EQ(GetDateTime(c.text, def, &log), c.want);
        // Checks both ways: bad texts must warn, while good ones and the empty one must stay
        // quiet.
        EXPECT_EQ(sink->Contains("Failed to load time!", LogLevel::Warning), c.logs);
    }
}

}  // namespace
}  // namespace lk
