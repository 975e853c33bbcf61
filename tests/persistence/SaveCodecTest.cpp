/*
 * Checks the codec that turns a SaveDictionary into text and back. Most tests build entries, pass
 * them through SaveCodec::Encode and Decode, and compare the result by kind and value with
 * ExpectSame. The refusal tests damage a finished text, or use Sealed to put a correct checksum on
 * a handmade body, so that the checks behind the seal are reached as well. The random tests use
 * fixed seeds, so a failing round comes back on the next run.
 */
#include "persistence/SaveCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace lk {
namespace {

// Equal kinds and equal values, bit for bit for doubles (so NaN and -0 count too).
bool SameValue(const SaveValue& a, const SaveValue& b) {
    // The kinds must match first: std::get<double>(b) below throws if b holds another kind.
    if (a.index() != b.index()) return false;
    if (auto* x = std::get_if<double>(&a)) {
        double y = std::get<double>(b);
        // Comparing bytes tells -0.0 from 0.0, which == would call equal. Two NaNs match even if
        // their bits differ, so a NaN's payload may change on the way.
        return std::memcmp(x, &y, sizeof y) == 0 || (std::isnan(*x) && std::isnan(y));
    }
    return a == b;
}

// Equal sizes plus every wanted key found means that got has no extra keys either. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void ExpectSame(const SaveDictionary& want, const SaveDictionary& got) {
    ASSERT_EQ(want.size(), got.size());
    for (const auto& [k, v] : want) {
        auto it = got.find(k);
        ASSERT_NE(it, got.end()) << k;
        EXPECT_TRUE(SameValue(v, it->second)) << k;
    }
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// decode the caller still gets whatever is in out.
SaveDictionary Decoded(const std::string& text) {
    SaveDictionary out;
    std::string why;
    EXPECT_TRUE(SaveCodec::Decode(text, out, why)) << why;
    return out;
}

TEST(SaveCodec, EveryKindAndAwkwardValueReadsBackExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    SaveDictionary d;
    // The int32_t braces and the std::string wrappers below choose the stored kind outright,
    // leaving nothing to implicit conversion.
    d["i0"] = int32_t{0};
    d["iMin"] = std::numeric_limits<int32_t>::min();
    d["iMax"] = std::numeric_limits<int32_t>::max();
    d["bT"] = true;
    d["bF"] = false;
    d["dTenth"] = 0.1;
    d["dWhole"] = 100.0;  // must stay a double, not turn into an int
    d["dNegZero"] = -0.0;
    // The largest finite double, followed by the smallest one above zero: a writer that drops
    // digits or flushes tiny values to zero fails here.
    d["dBig"] = 1.7976931348623157e308;
    d["dTiny"] = 4.9406564584124654e-324;
    d["dThird"] = 1.0 / 3;
    d["dNaN"] = std::numeric_limits<double>::quiet_NaN();
    d["dInf"] = inf;
    d["dNegInf"] = -inf;
    d["sEmpty"] = std::string();
    d["sBoard"] = std::string("3,-1,0,12,-1");
    d["sQuotes"] = std::string("say \"hi\" \\ back\\slash");
    d["sControl"] = std::string("tab\tline\nnul\x01\x1f");
    d["sUnicode"] = std::string("Drache \xc3\xa4 \xe2\x9c\x93 \xf0\x9f\x90\x89");
    // The explicit length is the byte count: three stray bytes, " half " and a lone lead byte make
    // 10.
    d["sNotUtf8"] = std::string("\xff\xfe\x80 half \xc3", 10);
    // Without the length 3 the string would end at the NUL and hold only "a".
    d["sNul"] = std::string("a\0b", 3);
    d["k\xc3\xa4y \"quoted\""] = int32_t{1};
    d["2022:1:1:0:0:0"] = std::string("2022:1:1:0:0:0");

    SaveDictionary back = Decoded(SaveCodec::Encode(d));
    ExpectSame(d, back);
    // std::get throws if 100.0 came back as an int, so this checks the kind as well as the value.
    EXPECT_EQ(std::get<double>(back["dWhole"]), 100.0);
    EXPECT_TRUE(std::signbit(std::get<double>(back["dNegZero"])));
}

TEST(SaveCodec, TheSameEntriesGiveTheSameText) {
    // The same two pairs in opposite order: the text must not depend on how the dictionary was
    // filled.
    SaveDictionary a{{"b", int32_t{1}}, {"a", 2.0}}, b{{"a", 2.0}, {"b", int32_t{1}}};
    EXPECT_EQ(SaveCodec::Encode(a), SaveCodec::Encode(b));
    EXPECT_EQ(Decoded(SaveCodec::Encode(SaveDictionary{})).size(), 0u);
}

TEST(SaveCodec, KeysThatAreNotUtf8AreLeftOutAndNamed) {
    // Only keys have this limit: a value with such bytes must survive, as sNotUtf8 does above.
    SaveDictionary d{{"good", int32_t{1}}, {std::string("bad\xff"), int32_t{2}}};
    std::vector<std::string> skipped;
    SaveDictionary back = Decoded(SaveCodec::Encode(d, &skipped));
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0], "bad\xff");
    EXPECT_EQ(back.size(), 1u);
    EXPECT_TRUE(back.count("good"));
}

TEST(SaveCodec, RejectsWhatIsNotAWholeSaveOfOurs) {
    const std::string good = SaveCodec::Encode({{"gold", 150.5}, {"zone", int32_t{3}}});
    std::string flipped = good;
    // Turns 150.5 into 160.5, which relies on the writer spelling the number that way.
    flipped[good.find("150.5") + 1] = '6';  // still valid JSON, still a save: only the seal tells
    std::string newer = good;
    // 11 is the length of "version":1 with its quotes. The checksum stays that of the old body, so
    // the text no longer matches its seal.
    newer.replace(newer.find("\"version\":1"), 11, "\"version\":9");

    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"plain JSON", R"({"gold":{"d":1.0}})"},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"one digit changed", flipped},
        {"seal of a changed body", newer},
        {"trailing newline", good + "\n"},
        {"not JSON at all", std::string(200, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with an entry in place, so the check for an empty out proves that a refused text
        // also clears what the caller had.
        SaveDictionary out{{"left", int32_t{1}}};
        std::string why;
        EXPECT_FALSE(SaveCodec::Decode(c.text, out, why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(out.empty());  // nothing half read
    }
}

// A body sealed the way the writer seals it, for texts the writer would never make.
std::string Sealed(const std::string& body) {
    // Eight hex digits and the closing NUL. The %08x pads with zeros, so a sum of 0x1a becomes
    // 0000001a.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", SaveCodec::Crc32(body.data(), body.size()));
    // The body comes without its last closing brace, which is added here after the seal. The
    // checksum covers the body alone, not the crc32 member.
    return body + ",\"crc32\":\"" + hex + "\"}";
}

TEST(SaveCodec, ASealedFileOfANewerVersionOrAnotherFormatIsRefused) {
    SaveDictionary out;
    std::string why;
    EXPECT_FALSE(
        SaveCodec::Decode(Sealed(R"({"format":"lairkeep-save","version":2,"entries":{})"), out, why));
    // The seal is correct here, so the refusal has to come from the version, and the reason must
    // say so.
    EXPECT_NE(why.find("newer"), std::string::npos);
    EXPECT_FALSE(SaveCodec::Decode(Sealed(R"({"format":"other","version":1,"entries":{})"), out, why));
    EXPECT_FALSE(
        SaveCodec::Decode(Sealed(R"({"format":"lairkeep-save","version":1,"entries":[]})"), out, why));
}

TEST(SaveCodec, EntriesOfUnknownKindsAreSkippedAndTheRestLoads) {
    // Only gold is usable. The other five are an unknown kind, two kinds in one entry, 4294967296
    // (2^32, too big for int32_t), a word where a number belongs, and "zz" under h.
    const std::string text = Sealed(
        R"({"format":"lairkeep-save","version":1,"entries":{"gold":{"d":5.0},"later":{"q":1},)"
        R"("twoKinds":{"i":1,"b":true},"tooBig":{"i":4294967296},"word":{"d":"lots"},"hex":{"h":"zz"}})");
    SaveDictionary out;
    std::string why;
    std::vector<std::string> skipped;
    ASSERT_TRUE(SaveCodec::Decode(text, out, why, &skipped)) << why;
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(std::get<double>(out["gold"]), 5.0);
    EXPECT_EQ(skipped.size(), 5u);
}

TEST(SaveCodec, RandomEntriesRoundTrip) {
    std::mt19937_64 rng(1234);
    for (int round = 0; round < 200; ++round) {
        SaveDictionary d;
        // Up to 39 entries. Keys can repeat, and a later value then replaces the earlier one, so d
        // may hold fewer than n.
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            std::string key = "k" + std::to_string(rng() % 1000);
            switch (rng() % 4) {
                case 0:
                    d[key] = static_cast<int32_t>(rng());
                    break;
                case 1:
                    d[key] = (rng() & 1) == 1;
                    break;
                case 2: {
                    uint64_t bits = rng();
                    double v;
                    std::memcpy(&v, &bits, sizeof v);  // any bit pattern at all
                    d[key] = v;
                    break;
                }
                default: {
                    // From 0 to 23 bytes of any value, so quotes, NULs and broken UTF-8 all turn
                    // up.
                    std::string s(rng() % 24, ' ');
                    for (auto& ch : s) ch = static_cast<char>(rng() % 256);
                    d[key] = s;
                }
            }
        }
        SCOPED_TRACE(round);
        ExpectSame(d, Decoded(SaveCodec::Encode(d)));
    }
}

TEST(SaveCodec, DamagedTextsNeverCrashTheReader) {
    std::mt19937_64 rng(99);
    const std::string good =
        SaveCodec::Encode({{"gold", 1e12}, {"w0_levelData", std::string("1,2,3,-1")}, {"flag", true}});
    for (int round = 0; round < 3000; ++round) {
        std::string t = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The modulo needs a text that is not empty, which the refill at the end of each edit
            // guarantees.
            size_t at = rng() % t.size();
            switch (rng() % 3) {
                case 0:
                    t[at] = static_cast<char>(rng() % 256);
                    break;
                case 1:
                    // Near the end erase takes only what is left, so the count may run past the
                    // text.
                    t.erase(at, 1 + rng() % 8);
                    break;
                default:
                    t.insert(at, 1, static_cast<char>(rng() % 256));
            }
            if (t.empty()) t = "{";
        }
        SaveDictionary out;
        std::string why;
        // A changed text fails its seal: it never loads as something else.
        if (t != good) {
            // Edits can cancel out, for example when a byte is replaced by itself. Such a text is
            // still the good one and is not decoded.
            EXPECT_FALSE(SaveCodec::Decode(t, out, why)) << round;
        }
    }
}

TEST(SaveCodec, Crc32MatchesTheStandardCheckValue) {
    // Sealed uses the same Crc32 as the codec, so a changed algorithm could pass the other tests.
    // This fixed value would catch it.
    EXPECT_EQ(SaveCodec::Crc32("123456789", 9), 0xCBF43926u);
}

}  // namespace
}  // namespace lk
