#include "engine/data/ContentReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace lk {
namespace {

using nlohmann::json;

// A file that is not JSON says where: its line and column, counted from 1.
TEST(ContentReader, NamesTheLineAndColumnOfBadJson) {
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"{\"a\": 1,\n \"b\": 2\n  \"c\": 3}", ":3:5: not valid JSON"},  // a missing comma before "c"
        {"[1, 2,]", ":1:7: not valid JSON"},
        {"{\n\n", ":3:1: not valid JSON"},                      // cut short
        {"", ":1:1: not valid JSON"},                           // empty
        {"{\"k\": \"caf\u00e9\"}\n}", ":2:1: not valid JSON"},  // text after the value
    };
    const std::string path = ::testing::TempDir() + "lairkeep-bad-content.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        {
            std::ofstream out(path, std::ios::binary);
            out << c.text;
        }
        json doc;
        std::string error;
        EXPECT_FALSE(ContentReader::LoadFile(path, doc, error));
        EXPECT_EQ(error.rfind(path + c.where, 0), 0u) << error;
        EXPECT_NE(error.find("("), std::string::npos) << error;  // and why
    }
    std::remove(path.c_str());
}

// A number that does not fit would become an infinity or wrap round to some other, valid value
// (4294967301 read as an int is 5).
TEST(ContentReader, RefusesNumbersPastTheirType) {
    struct Case {
        const char* value;
        bool whole;  // read with Int, else with Number
        bool ok;
        double expected;
    };
    const Case cases[] = {
        {"2.5", false, true, 2.5},
        {"3.0e38", false, true, 3.0e38},
        {"1e39", false, false, 0},
        {"-1e39", false, false, 0},
        {"2147483647", true, true, 2147483647},
        {"-2147483648", true, true, -2147483648.0},
        {"4294967301", true, false, 0},
        {"-2147483649", true, false, 0},
        {"18446744073709551615", true, false, 0},
    };
    for (const Case& c : cases) {
        const json doc = json::parse(std::string("{\"n\":") + c.value + "}");
        ContentReader r("test.json", doc);
        const double got = c.whole ? r.Int(doc, "n", "root") : r.Number(doc, "n", "root");
        EXPECT_EQ(r.Ok(), c.ok) << c.value;
        if (c.ok)
            EXPECT_FLOAT_EQ(static_cast<float>(got), static_cast<float>(c.expected)) << c.value;
        else
            EXPECT_EQ(r.Error(), "test.json: root.n: the number is out of range") << c.value;
    }
}

TEST(ContentReader, FormatTextMustShowItsArgumentAtASaneWidth) {
    const std::pair<const char*, bool> cases[] = {
        {"Merge {0} monsters", true},
        {"{0:>10}", true},
        {"{0:>1000}", true},
        {"{0:>1001}", false},
        {"{0:>2000000000}", false},
        {"{0:.99999999999999999999}", false},
        {"{0:0<5000}", false},
        {"{{0:5000}} {0}", true},  // escaped braces are plain text
        {"{{0}}", false},
        {"no argument", false},
        {"{1}", false},
        {"{0", false},
    };
    for (const auto& [pattern, ok] : cases) EXPECT_EQ(ShowsFormatArgument(pattern), ok) << pattern;
}

}  // namespace
}  // namespace lk
