/*
 * Checks the small core helpers: random numbers, events, the log, text formatting, number parsing
 * and plural forms. Most tests are tables of inputs and expected results, with malformed text
 * among them, since these helpers report or pass through bad input instead of throwing. The random
 * tests use fixed seeds, so a run repeats exactly. The event tests change the list of listeners
 * while a raise is under way, where the order of subscription decides the outcome.
 */
#include "engine/core/Event.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <memory>

namespace lk {
namespace {

// The mappings are ours, so a seed must give this exact game on every standard library.
TEST(Random, KnownSequenceForSeed) {
    // Values from an independent reference of xoshiro256** seeded through splitmix64.
    Random r(42);
    EXPECT_EQ(r.NextU64(), 0x15780b2e0c2ec716ULL);
    EXPECT_EQ(r.NextU64(), 0x6104d9866d113a7eULL);
    EXPECT_EQ(r.NextU64(), 0xae17533239e499a1ULL);
    // These continue from the state left by the three draws above, so adding or removing a draw
    // before them changes all six.
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(r.Range(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{93, 76, 84, 54, 7, 58}));
}

TEST(Random, MappingsStayInRange) {
    Random r(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        // The whole-number range leaves out its upper end, giving 3, 4 or 5, while the float range
        // may return its upper end, hence the LE below.
        int v = r.Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        double u = r.Value01();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sawLow |= v == 3;
        sawHigh |= v == 5;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_FALSE(r.Chance(0.0));
    EXPECT_TRUE(r.Chance(1.0));
}

TEST(Random, FloatRangeReachesBothEnds) {
    Random r(1);
    EXPECT_FLOAT_EQ(r.Range(2.0f, 2.0f), 2.0f);
    // 24-bit steps: over many draws, values within one step of each end appear.
    float lo = 1, hi = 0;
    // About 20 of the 200000 draws should fall within 1e-4 of each end.
    for (int i = 0; i < 200000; ++i) {
        float f = r.Range(0.0f, 1.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
}

TEST(Event, UnsubscribeDuringRaiseSkipsLaterAndKeepsOthers) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Declared before the first listener because that listener captures it by reference; it gets
    // its value below, before the raise reads it.
    EventToken b;
    EventToken a = ev.Subscribe([&](int) {
        calls.push_back("a");
        ev.Unsubscribe(b);  // b comes later in this raise: it must not run
    });
    b = ev.Subscribe([&](int) { calls.push_back("b"); });
    EventToken c = ev.Subscribe([&](int) { calls.push_back("c"); });
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    // The raise skipped b and the event also dropped it, so a and c remain.
    EXPECT_EQ(ev.ListenerCount(), 2u);
    (void)a;
    (void)c;
}

TEST(Event, SelfUnsubscribeAndAddDuringRaise) {
    Event<> ev;
    int once = 0, added = 0;
    EventToken t;
    t = ev.Subscribe([&] {
        ++once;
        ev.Unsubscribe(t);
        // The returned token is thrown away and the listener still runs in the next raise, so
        // letting go of a token does not unsubscribe.
        ev.Subscribe([&] { ++added; });
    });
    ev.Raise();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(added, 0);  // joined during the raise: waits for the next one
    ev.Raise();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(added, 1);
}

TEST(Event, SubscriptionsOutlivingTheEventAreHarmless) {
    // Held by pointer so that it can be destroyed at a chosen moment, after the scope below has
    // ended the event.
    auto subs = std::make_unique<Subscriptions>();
    {
        Event<> ev;
        int n = 0;
        subs->Add(ev, [&] { ++n; });
        ev.Raise();
        EXPECT_EQ(n, 1);
    }
    subs.reset();  // the event is gone; unsubscribing must not touch it
}

TEST(Log, CountsAndCaptures) {
    Log log;
    auto sink = std::make_shared<CapturingSink>();
    log.AddSink(sink);
    log.Info("hello");
    log.Warning("careful");
    log.Error("broken thing");
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_TRUE(sink->Contains("broken", LogLevel::Error));
    // The text was logged, but at Info: the level has to match as well as the words.
    EXPECT_FALSE(sink->Contains("hello", LogLevel::Error));
    EXPECT_EQ(sink->Count(LogLevel::Warning), 1u);
}

TEST(Format, CompositeAndMalformed) {
    EXPECT_EQ(Format("Zone {0}", 12), "Zone 12");
    EXPECT_EQ(Format("{1} of {0}", "ten", 3), "3 of ten");
    // An unclosed brace or an index with no argument leaves the text as written, so a bad pattern
    // shows up on screen instead of failing.
    EXPECT_EQ(Format("broken {0", 1), "broken {0");
    EXPECT_EQ(Format("{3}", 1), "{3}");
}

}  // namespace
}  // namespace lk

#include "engine/core/Parse.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace lk {
namespace {

// The whole text must be a number: a space at either end, a decimal comma or trailing letters
// refuse it, and so does a value too large for the type.
TEST(Parse, NumbersAndEverythingElse) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"12", true, 12},   {"-0.5", true, -0.5}, {"1e3", true, 1000}, {"3.", true, 3},
                 {"", false, 0},     {" 1", false, 0},     {"1 ", false, 0},    {"1,5", false, 0},
                 {"0x10", false, 0}, {"inf", false, 0},    {"nan", false, 0},   {"1e999", false, 0},
                 {"--1", false, 0},  {"12abc", false, 0}};
    for (auto& c : cases) {
        double v = -7;
        EXPECT_EQ(ParseDouble(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    float f = 0;
    // 1e39 fits a double but is past the largest float, about 3.4e38.
    EXPECT_FALSE(ParseFloat("1e39", f));
    int i = 0;
    EXPECT_TRUE(ParseInt("-42", i));
    EXPECT_EQ(i, -42);
    EXPECT_FALSE(ParseInt("4.2", i));
}

// The web build reads and writes numbers with our own forms; they must agree with the library's
// on what is a number, where it ends, and write text that reads back to the very same value.
TEST(Parse, ThePortableNumberFormsMatchTheLibrarys) {
    const char* texts[] = {"0",   "-0.5",  "1e3",      "2.5e-7", "123456789012345678",
                           "0.1", "1e308", "4.9e-324", "12abc",  "3.5 ",
                           "1e",  "2e+",   "1e5x",     ".5",     "-",
                           "+1",  " 1",    "",         "1e999"};
    for (const char* t : texts) {
        const char* end = t + std::char_traits<char>::length(t);
        double a = -7, b = -7;
        auto ra = std::from_chars(t, end, a);
        auto rb = PortableFloatFromChars(t, end, b);
        const bool okA = ra.ec == std::errc(), okB = rb.ec == std::errc();
        // Both must agree on success or failure, but which error they give is not compared. On
        // success the end pointer counts too: "12abc" reads as 12 and stops at the a.
        EXPECT_EQ(okA, okB) << t;
        if (okA && okB) {
            EXPECT_EQ(a, b) << t;
            EXPECT_EQ(ra.ptr, rb.ptr) << t;
        }
    }
    Random rng(5);
    std::vector<double> values = {0.0, -0.0, 0.1,    1.0 / 3, 150,
                                  2.5, 1e15, 1e-300, 5e-324,  1.7976931348623157e308};
    // The power of two spreads the values over sizes from about 2^-60 to 2^60, and the term
    // growing with i varies their digits.
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::ldexp(rng.Range(-1.0f, 1.0f) + 1e-3 * i, rng.Range(-60, 60)));
    for (double v : values) {
        char buf[64];
        auto w = PortableFloatToChars(buf, buf + sizeof buf, v);
        ASSERT_EQ(w.ec, std::errc());
        double back = 0;
        // The writer adds no closing zero, so the text ends at w.ptr and must be read with that
        // bound.
        auto r = std::from_chars(buf, w.ptr, back);
        ASSERT_EQ(r.ec, std::errc()) << std::string(buf, w.ptr);
        EXPECT_EQ(back, v) << std::string(buf, w.ptr);
        char lib[64];
        auto l = std::to_chars(lib, lib + sizeof lib, v);
        // Comparing texts also catches a lost sign on -0.0, which the check of values above would
        // miss because -0.0 == 0.0.
        EXPECT_EQ(std::string(buf, w.ptr), std::string(lib, l.ptr));
    }
    char tiny[2];
    // "0.125" needs five characters; a buffer too small must give an error, not a shortened
    // number.
    EXPECT_EQ(PortableFloatToChars(tiny, tiny + sizeof tiny, 0.125).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace lk

#include "engine/core/Plural.h"

namespace lk {
namespace {

// The first form is chosen for exactly 1 and the second for anything else, 0 and 1.5 included.
TEST(FormatCount, TheWordAfterACountAgreesWithIt) {
    struct Case {
        const char* pattern;
        double n;
        const char* out;
    };
    const Case cases[] = {
        {"{0} {0|level|levels} higher", 1, "1 level higher"},
        {"{0} {0|level|levels} higher", 2, "2 levels higher"},
        {"{0} {0|level|levels} higher", 0, "0 levels higher"},
        {"{0} {0|level|levels} higher", 1.5, "1.5 levels higher"},
        {"{0} {0|gem|gems}, {{0|a|b}} stays", 1, "1 gem, {0|a|b} stays"},  // escaped braces are text
        {"{1|x|y} {0}", 1, "y 1"},                                         // no such argument: the other form
        {"{0|half", 1, "{0|half"},                                         // malformed: left as it stands
        {"plain {0}", 1, "plain 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCount(c.pattern, c.n), c.out) << c.pattern << " with " << c.n;
    // Each choice looks at the argument its own index names, so 1 and 3 give one singular and one
    // plural in the same text.
    EXPECT_EQ(FormatCount("{0} {0|monster|monsters} and {1} {1|gem|gems}", 1, 3), "1 monster and 3 gems");
    EXPECT_EQ(FormatCount("{0} {0|item|items}", std::string("1")), "1 items") << "only numbers count";
}

}  // namespace
}  // namespace lk
