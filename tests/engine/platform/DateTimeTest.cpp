/*
 * Pins down the calendar type: its two text forms, its conversion to and from seconds since 1970,
 * its arithmetic and its ordering. Most cases are tables of literal dates, while the long calendar
 * walk compares the conversions with a date stepped field by field. Only the last test depends on
 * the process's time zone, which it changes and then puts back.
 */
#include "engine/platform/DateTime.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace lk {
namespace {

struct TextCase {
    std::string text;
    DateTime value;
};

TEST(DateTimeText, WritesAndReadsBackTheSaveForm) {
    const TextCase cases[] = {
        {"2021:3:7:14:5:9", {2021, 3, 7, 14, 5, 9}},         {"2022:1:1:0:0:0", {2022, 1, 1, 0, 0, 0}},
        {"2024:2:29:23:59:59", {2024, 2, 29, 23, 59, 59}},   {"1:1:1:0:0:0", {1, 1, 1, 0, 0, 0}},
        {"9999:12:31:23:59:59", {9999, 12, 31, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.ToText(), c.text);
        DateTime parsed;
        ASSERT_TRUE(DateTime::FromText(c.text, parsed));
        EXPECT_EQ(parsed, c.value);
    }
}

TEST(DateTimeText, ReadsLeadingZerosButNeverWritesThem) {
    DateTime t;
    ASSERT_TRUE(DateTime::FromText("2021:03:07:14:05:09", t));
    EXPECT_EQ(t, DateTime(2021, 3, 7, 14, 5, 9));
    EXPECT_EQ(t.ToText(), "2021:3:7:14:5:9");
}

// Each entry breaks the form in one way or names a date or time that does not exist. A reader
// built on a lenient number parser would let some through, such as the leading space, the plus
// sign or the -0.
TEST(DateTimeText, RejectsMalformedTextAndLeavesTheOutputAlone) {
    const char* bad[] = {
        "",
        "2022:1:1:0:0",      // five fields
        "2022:1:1:0:0:0:0",  // seven fields
        "2022:1:1:0:0:",     // empty last field
        "2022::1:0:0:0",     // empty field
        ":2022:1:1:0:0",
        "2022:1:1:0:0:0 ",  // trailing junk
        "2022:1:1:0:0:0x",
        " 2022:1:1:0:0:0",  // leading space
        "2022:1:1: 0:0:0",
        "a:b:c:d:e:f",
        "2022.1.1.0.0.0",
        "-2022:1:1:0:0:0",  // negative fields
        "2022:-1:1:0:0:0",
        "2022:1:1:0:-0:0",
        "+2022:1:1:0:0:0",
        "99999999999:1:1:0:0:0",  // does not fit an int
        "0:1:1:0:0:0",            // year out of range
        "10000:1:1:0:0:0",
        "2022:0:1:0:0:0",  // month
        "2022:13:1:0:0:0",
        "2022:1:0:0:0:0",  // day
        "2022:1:32:0:0:0",
        "2022:4:31:0:0:0",
        "2021:2:29:0:0:0",  // not a leap year
        "1900:2:29:0:0:0",
        "2022:1:1:24:0:0",  // hour, minute, second
        "2022:1:1:0:60:0",
        "2022:1:1:0:0:60",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The output starts as a valid date that no entry contains, so a parser that fills in
        // fields before it finds the error is caught by the second check.
        DateTime out(2000, 6, 15, 1, 2, 3);
        EXPECT_FALSE(DateTime::FromText(text, out));
        EXPECT_EQ(out, DateTime(2000, 6, 15, 1, 2, 3));
    }
    // Divisible by 400, so 2000 is a leap year, while 1900 in the list above is not.
    DateTime leap;
    EXPECT_TRUE(DateTime::FromText("2000:2:29:0:0:0", leap));
}

TEST(DateTimeText, DisplayFormPadsFields) {
    EXPECT_EQ(DateTime(2021, 3, 7, 14, 5, 9).ToDisplayString(), "2021-03-07 14:05:09");
    EXPECT_EQ(DateTime(1, 1, 1).ToDisplayString(), "0001-01-01 00:00:00");
}

TEST(DateTimeArithmetic, SecondsSinceEpochMatchUnixTimeOnAZoneFreeClock) {
    EXPECT_EQ(DateTime(1970, 1, 1).ToSeconds(), 0);
    // 18693 whole days make 1615075200 seconds, and 14:05:09 adds 50709.
    EXPECT_EQ(DateTime(2021, 3, 7, 14, 5, 9).ToSeconds(), 1615125909);
    EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59).ToSeconds(), -1);
    EXPECT_EQ(DateTime::FromSeconds(1615125909), DateTime(2021, 3, 7, 14, 5, 9));
    // Times before 1970 need division that rounds down: -1 is the last second of day -1, not a
    // time within day 0.
    EXPECT_EQ(DateTime::FromSeconds(-1), DateTime(1969, 12, 31, 23, 59, 59));
}

// Walks the calendar one day at a time with plain field increments and checks that the day numbers agree,
// across four centuries on both sides of the epoch (every leap rule is crossed).
TEST(DateTimeArithmetic, DayNumbersAgreeWithAStepByStepCalendar) {
    DateTime d(1600, 1, 1);
    // Held in 64 bits because 1600 lies more than 11 billion seconds before the epoch.
    const int64_t start = d.ToSeconds();
    // The 800 years from 1600 hold 194 leap days, so step 292194 is 2400-01-01 and the last step,
    // 292199, is 2400-01-06.
    for (int64_t i = 0; i < 365 * 800 + 200; ++i) {
        const DateTime fromSeconds = DateTime::FromSeconds(start + i * 86400);
        ASSERT_EQ(fromSeconds, d) << "day " << i << ": " << fromSeconds.ToDisplayString() << " vs "
                                  << d.ToDisplayString();
        ASSERT_EQ(d.ToSeconds(), start + i * 86400);
        // The walk takes its month lengths from DaysInMonth, so a mistake there that the
        // conversions share would not show up here.
        if (++d.day > DateTime::DaysInMonth(d.year, d.month)) {
            d.day = 1;
            if (++d.month > 12) {
                d.month = 1;
                ++d.year;
            }
        }
    }
}

// The offset is a double, because AddSeconds takes fractions and rounds them to whole seconds:
// -0.6 moves the time back by one second, 0.4 leaves it as it was.
struct AddCase {
    DateTime start;
    double seconds;
    DateTime expected;
};

TEST(DateTimeArithmetic, AddingCrossesMonthsYearsAndLeapDays) {
    const AddCase cases[] = {
        {{2021, 1, 31, 23, 59, 59}, 1, {2021, 2, 1, 0, 0, 0}},
        {{2021, 12, 31, 23, 59, 59}, 1, {2022, 1, 1, 0, 0, 0}},
        {{2022, 1, 1, 0, 0, 0}, -1, {2021, 12, 31, 23, 59, 59}},
        {{2024, 2, 28, 12, 0, 0}, 86400, {2024, 2, 29, 12, 0, 0}},
        {{2023, 2, 28, 12, 0, 0}, 86400, {2023, 3, 1, 12, 0, 0}},
        {{2000, 2, 28, 0, 0, 0}, 86400, {2000, 2, 29, 0, 0, 0}},
        {{1900, 2, 28, 0, 0, 0}, 86400, {1900, 3, 1, 0, 0, 0}},
        {{2024, 3, 1, 0, 0, 0}, -1, {2024, 2, 29, 23, 59, 59}},
        {{2024, 1, 1, 0, 0, 0}, 366.0 * 86400, {2025, 1, 1, 0, 0, 0}},
        {{2021, 3, 7, 14, 5, 9}, 0.4, {2021, 3, 7, 14, 5, 9}},  // whole seconds, rounded
        {{2021, 3, 7, 14, 5, 9}, 0.6, {2021, 3, 7, 14, 5, 10}},
        {{2021, 3, 7, 14, 5, 9}, -0.6, {2021, 3, 7, 14, 5, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.ToDisplayString() + " + " + std::to_string(c.seconds));
        EXPECT_EQ(c.start.AddSeconds(c.seconds), c.expected);
    }
    const DateTime t(2021, 3, 7, 14, 5, 9);
    EXPECT_EQ(t.AddHours(-24), DateTime(2021, 3, 6, 14, 5, 9));
    // March has 31 days, so 30 days after the 7th is the 6th of April.
    EXPECT_EQ(t.AddDays(30), DateTime(2021, 4, 6, 14, 5, 9));
    EXPECT_EQ(t.AddMinutes(55), DateTime(2021, 3, 7, 15, 0, 9));
}

// Results are held between the first second of year 1 and the last second of year 9999, the span
// that the text form can write and read back. NaN has no direction to clamp in, so it leaves the
// time unchanged.
TEST(DateTimeArithmetic, ExtremeOffsetsStayWritable) {
    const DateTime t(2021, 3, 7);
    EXPECT_EQ(t.AddSeconds(1e300), DateTime(9999, 12, 31, 23, 59, 59));
    EXPECT_EQ(t.AddDays(-1e9), DateTime(1, 1, 1));
    EXPECT_EQ(t.AddSeconds(std::numeric_limits<double>::infinity()), DateTime(9999, 12, 31, 23, 59, 59));
    EXPECT_EQ(t.AddSeconds(std::numeric_limits<double>::quiet_NaN()), t);
}

TEST(DateTimeArithmetic, DifferencesAndCalendarDays) {
    // The result is the second argument minus the first, so swapping them changes the sign.
    EXPECT_DOUBLE_EQ(DateTime::SecondsBetween({2021, 12, 31, 23, 0, 0}, {2022, 1, 1, 1, 0, 0}), 7200);
    EXPECT_DOUBLE_EQ(DateTime::SecondsBetween({2022, 1, 1, 1, 0, 0}, {2021, 12, 31, 23, 0, 0}), -7200);

    // Calendar days count midnights, not 24-hour spans.
    EXPECT_EQ(DateTime::TotalDaysBetweenDates({2021, 3, 7, 23, 59, 59}, {2021, 3, 8, 0, 0, 1}), 1);
    EXPECT_EQ(DateTime::TotalDaysBetweenDates({2021, 3, 7, 0, 0, 0}, {2021, 3, 7, 23, 59, 59}), 0);
    // Only 37 hours apart, but two midnights are crossed because 2024 has a 29 February.
    EXPECT_EQ(DateTime::TotalDaysBetweenDates({2024, 2, 28, 12, 0, 0}, {2024, 3, 1, 1, 0, 0}), 2);
    // The two dates are days 365 and 1 of the same year, and going backwards gives a negative
    // count.
    EXPECT_EQ(DateTime::TotalDaysBetweenDates({2021, 12, 31}, {2021, 1, 1}), -364);
    EXPECT_EQ(DateTime(2021, 3, 7, 14, 5, 9).Date(), DateTime(2021, 3, 7));
}

TEST(DateTimeArithmetic, DayOfWeekCountsFromSunday) {
    EXPECT_EQ(DateTime(2021, 3, 7, 14, 5, 9).DayOfWeek(), 0);
    EXPECT_EQ(DateTime(1970, 1, 1).DayOfWeek(), 4);
    EXPECT_EQ(DateTime(1969, 12, 31).DayOfWeek(), 3);
    EXPECT_EQ(DateTime(2000, 1, 1).DayOfWeek(), 6);
    // This date is day -719162 from the epoch. Day 0 is a Thursday, number 4, and (-719162 + 4) %
    // 7 is -6 in C++, so the remainder has to be brought back into 0 to 6, which gives 1, a
    // Monday.
    EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), 1);
}

// The pairs are chosen so that a lower field often points the other way: 1 April has the smaller
// day than 31 March and is still later.
TEST(DateTimeArithmetic, OrderFollowsTime) {
    EXPECT_LT(DateTime(2021, 12, 31, 23, 59, 59), DateTime(2022, 1, 1));
    EXPECT_LT(DateTime(2021, 3, 7, 14, 5, 9), DateTime(2021, 3, 7, 14, 5, 10));
    EXPECT_GT(DateTime(2021, 4, 1), DateTime(2021, 3, 31, 23, 59, 59));
    EXPECT_NE(DateTime(2021, 3, 7), DateTime(2021, 3, 7, 0, 0, 1));
}

TEST(DateTimeSystem, ConvertsThroughTheLocalZone) {
    const char* old = std::getenv("TZ");
    // Copied at once, since the text getenv points to may change when setenv runs. Afterwards the
    // old pointer is only tested for null, which tells a variable that was unset from one that was
    // set.
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    // The C library takes up a changed TZ here, so this call has to follow each change, the final
    // restore included.
    tzset();
    EXPECT_EQ(DateTime::FromSystemLocal(1615125909), DateTime(2021, 3, 7, 14, 5, 9));
    // In this notation the number is the hours behind UTC, and no daylight saving rule is given,
    // so 14:05:09 becomes 09:05:09 on any date.
    setenv("TZ", "EST5", 1);
    tzset();
    EXPECT_EQ(DateTime::FromSystemLocal(1615125909), DateTime(2021, 3, 7, 9, 5, 9));
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace lk
