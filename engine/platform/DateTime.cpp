/*
 * Converts between calendar fields and a linear count of seconds or days since 1970-01-01, and
 * does date arithmetic on that count. AddSeconds goes through ToSeconds and FromSeconds, which
 * rest on the two civil-date helpers; those are inverses of each other. Results of the arithmetic
 * are clamped to years 1 to 9999. The text functions write and read six fields separated by
 * colons, and parsed values must pass IsValid before they are handed out.
 */
#include "engine/platform/DateTime.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lk {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date. Years are counted from March so that the leap
// day falls at the end of each year and months have a regular 153-days-per-5 pattern.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as months 10 and 11 of the previous March-based year. For
    // 1970-01-01, y becomes 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 4 *
    // 146097 + 135080 - 719468 gives 0.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted by 399 first to land in the
    // era below.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the final term it would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Undoes the month formula: dayOfYear 31 gives mp 1, which is April, and the next line gives
    // day 1.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

int64_t FloorDiv(int64_t a, int64_t b) {
    // Rounds toward negative infinity, so one second before 1970 is day -1 with 86399 seconds left
    // over, not day 0 with a negative time.
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// Arithmetic stays inside years 1..9999, so every result can be written and read back as text.
const int64_t kMinSeconds = DaysFromCivil(1, 1, 1) * kSecondsPerDay;
const int64_t kMaxSeconds = DaysFromCivil(9999, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;

bool ParseField(const char*& p, const char* end, int& value) {
    if (p == end || *p < '0' || *p > '9') return false;  // no signs, no spaces
    auto [next, ec] = std::from_chars(p, end, value);
    // A number too large for int fails here, and the caller's position stays where it was. Leading
    // zeros are accepted.
    if (ec != std::errc()) return false;
    p = next;
    return true;
}

}  // namespace

bool DateTime::IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DateTime::DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An impossible month has no days, and the check also keeps the table index in range.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

bool DateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59;
}

int64_t DateTime::ToSeconds() const {
    return DaysFromCivil(year, month, day) * kSecondsPerDay + int64_t{hour} * 3600 + int64_t{minute} * 60 +
           second;
}

DateTime DateTime::FromSeconds(int64_t seconds) {
    // Out-of-range counts stick to the first or last representable second.
    if (seconds < kMinSeconds) seconds = kMinSeconds;
    if (seconds > kMaxSeconds) seconds = kMaxSeconds;
    const int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const int64_t rest = seconds - days * kSecondsPerDay;
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

DateTime DateTime::AddSeconds(double seconds) const {
    // NaN compares false with both limits, so the clamps below would let it through to llround.
    if (std::isnan(seconds)) return *this;
    const double base = static_cast<double>(ToSeconds());
    // Clamp in double first: a huge or infinite offset must not overflow the integer conversion.
    double target = base + seconds;
    if (target < static_cast<double>(kMinSeconds)) target = static_cast<double>(kMinSeconds);
    if (target > static_cast<double>(kMaxSeconds)) target = static_cast<double>(kMaxSeconds);
    // Halves round away from zero: adding 0.5 moves one second forward, adding -0.5 one second
    // back.
    return FromSeconds(ToSeconds() + std::llround(target - base));
}

int DateTime::DayOfWeek() const {
    const int64_t days = DaysFromCivil(year, month, day);
    // The second modulo keeps dates before 1970 in 0..6: day -5 gives -1, then 6, a Saturday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}

double DateTime::SecondsBetween(const DateTime& a, const DateTime& b) {
    return static_cast<double>(b.ToSeconds() - a.ToSeconds());
}

int64_t DateTime::TotalDaysBetweenDates(const DateTime& a, const DateTime& b) {
    // From 23:59 to 00:01 the next morning counts as one day.
    return DaysFromCivil(b.year, b.month, b.day) - DaysFromCivil(a.year, a.month, a.day);
}

std::string DateTime::ToText() const {
    std::string s;
    s.reserve(20);
    const int fields[] = {year, month, day, hour, minute, second};
    for (int i = 0; i < 6; ++i) {
        if (i) s += ':';
        s += std::to_string(fields[i]);
    }
    return s;
}

bool DateTime::FromText(const std::string& text, DateTime& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    int fields[6];
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (p == end || *p != ':') return false;
            ++p;
        }
        if (!ParseField(p, end, fields[i])) return false;
    }
    // Text left over after the sixth field rejects the whole input.
    if (p != end) return false;
    DateTime t(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    // Well-formed numbers can still name no real date, such as 2021:2:30:0:0:0.
    if (!t.IsValid()) return false;
    out = t;
    return true;
}

std::string DateTime::ToDisplayString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

DateTime DateTime::FromSystemLocal(std::time_t t) {
    std::tm tm{};
    // tm counts years from 1900 and months from 0, hence the offsets below. A failed conversion
    // yields the start of 1970.
    if (!localtime_r(&t, &tm)) return DateTime(1970, 1, 1);
    // A leap second (tm_sec 60) is folded into the second before it.
    return DateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                    tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

}  // namespace lk
