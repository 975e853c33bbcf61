#pragma once
#include <compare>
#include <cstdint>
#include <ctime>
#include <string>

namespace lk {

// A local calendar date and time to the second, with no time zone. All arithmetic is plain civil-calendar
// arithmetic (proleptic Gregorian, no daylight saving), so the same inputs give the same results anywhere.
struct DateTime {
    int year = 1;
    int month = 1;  // 1..12
    int day = 1;    // 1..days in month
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;

    DateTime() = default;
    DateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
        : year(y), month(mo), day(d), hour(h), minute(mi), second(s) {}

    // Whole seconds since 1970-01-01 00:00:00 on the same wall clock (negative before it).
    int64_t ToSeconds() const;
    static DateTime FromSeconds(int64_t seconds);

    // Whole-second values: fractions are rounded to the nearest second.
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const { return AddSeconds(minutes * 60.0); }
    DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
    DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }

    // The same day at 00:00:00.
    DateTime Date() const { return DateTime(year, month, day); }
    // 0 = Sunday … 6 = Saturday.
    int DayOfWeek() const;
    bool IsValid() const;

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    // b − a in seconds.
    static double SecondsBetween(const DateTime& a, const DateTime& b);
    // Calendar days from a's date to b's date, times of day ignored (negative when b's date is earlier).
    static int64_t TotalDaysBetweenDates(const DateTime& a, const DateTime& b);

    // The save file's form, "2021:3:7:14:5:9".
    std::string ToText() const;
    // Reads exactly six ':'-separated unsigned decimal fields into a valid date-time; false (and `out`
    // untouched) on anything else.
    static bool FromText(const std::string& text, DateTime& out);
    // "2021-03-07 14:05:09", for logs and debug screens.
    std::string ToDisplayString() const;

    static DateTime FromSystemLocal(std::time_t t);

    // Field order is most to least significant, so member-wise order is time order for valid values.
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace lk
