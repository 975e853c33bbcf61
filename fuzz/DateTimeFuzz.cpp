// The save file's date-time text, fed any bytes. A text that reads is a real moment that writes
// back to a text reading the same; any other gives the caller's default, with "Failed to load
// time!" logged unless the text was empty; and every moment that reads can be counted from.
#include "engine/core/Log.h"
#include "engine/platform/DateTime.h"
#include "persistence/SaveData.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace lk;

void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "date-time: %s \"%s\"\n", what, text.c_str());
    std::abort();
}

const DateTime kLast(9999, 12, 31, 23, 59, 59);

// Counting from a moment stays inside the calendar whatever the offset.
void CheckArithmetic(const DateTime& t, const std::string& text) {
    const double huge = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    for (double seconds : {-huge, -inf, -1e18, -86400.5, -1.0, 0.0, 0.49, 1.0, 86400.5, 1e18, inf, huge,
                           std::numeric_limits<double>::quiet_NaN()}) {
        const DateTime u = t.AddSeconds(seconds);
        if (!u.IsValid()) Fail("a moment counted from it is not a real one:", text);
        const int dow = u.DayOfWeek();
        if (dow < 0 || dow > 6) Fail("a day of the week out of 0 to 6:", text);
        if (seconds == 1.0 && !(t == kLast) && DateTime::SecondsBetween(t, u) != 1.0)
            Fail("one second later is not one second later:", text);
    }
    const DateTime day = t.Date();
    if (DateTime::TotalDaysBetweenDates(day, t) != 0 || DateTime::SecondsBetween(day, t) < 0 ||
        DateTime::SecondsBetween(day, t) >= 86400)
        Fail("its date is not the start of its own day:", text);
    if (t.ToDisplayString().size() < 19) Fail("the display text is short:", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const DateTime sentinel(1999, 12, 31, 23, 59, 58);

    DateTime t = sentinel;
    const bool read = DateTime::FromText(text, t);
    if (read) {
        if (!t.IsValid()) Fail("read as a moment that is not real:", text);
        DateTime back;
        if (!DateTime::FromText(t.ToText(), back) || !(back == t))
            Fail("does not write back the same:", text);
        CheckArithmetic(t, text);
    } else if (!(t == sentinel)) {
        Fail("a text that does not read changed the moment:", text);
    }

    Log log;
    auto sink = std::make_shared<CapturingSink>();
    log.AddSink(sink);
    const DateTime got = GetDateTime(text, sentinel, &log);
    if (read) {
        if (!(got == t) || log.WarningCount() != 0) Fail("a readable text was not loaded as read:", text);
    } else {
        if (!(got == sentinel)) Fail("an unreadable text did not give the default:", text);
        const bool logged = sink->Contains("Failed to load time!", LogLevel::Warning);
        if (text.empty() ? log.WarningCount() != 0 : (!logged || log.WarningCount() != 1))
            Fail(text.empty() ? "an empty text was logged:" : "an unreadable text was not logged once:",
                 text);
    }
    return 0;
}
