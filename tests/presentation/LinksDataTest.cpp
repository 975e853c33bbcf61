/*
 * Checks the reading of the options screen's links and credits from JSON. Valid input is read
 * first, then documents that differ from it in one place, so a refusal can only come from that
 * place. Each error has to name the file and the field.
 */
#include "presentation/LinksData.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

using nlohmann::json;

// Social and store are fixed, valid addresses, so whether the whole object is accepted depends on
// the community address alone.
json Links(const std::string& community) {
    return {
        {"community", community}, {"social", "https://example.com/s"}, {"store", "https://example.com/t"}};
}

TEST(LinksData, TheShippedFilesRead) {
    OptionsContent content;
    std::string error;
    ASSERT_TRUE(LoadOptionsContent(LAIRKEEP_CONTENT_DIR, content, error)) << error;
    EXPECT_FALSE(content.links.community.empty());
    EXPECT_FALSE(content.credits.libraries.empty());
}

// The browser is handed only web pages: a settings file cannot make it run or open anything else.
TEST(LinksData, OnlyWebAddressesAreTaken) {
    struct Case {
        std::string url;
        bool ok;
    };
    // The scheme is matched without regard to case, and something must follow it. A space, a line
    // break or an excessive length is refused even when the scheme is right.
    const Case cases[] = {{"https://lairkeep.example.com/community", true},
                          {"HTTP://example.com", true},
                          {"", false},
                          {"https://", false},
                          {"javascript:alert(1)", false},
                          {"file:///etc/passwd", false},
                          {"ftp://example.com", false},
                          {"https://example.com/a b", false},
                          {"https://example.com/\n", false},
                          {"https://example.com/" + std::string(3000, 'a'), false}};
    for (const Case& c : cases) {
        LinkSettings links;
        std::string error;
        EXPECT_EQ(ReadLinks(Links(c.url), links, error), c.ok) << c.url;
        if (!c.ok) {
            // The message must start with this text, so the blame falls on the community field and
            // not on a later one.
            EXPECT_EQ(error.rfind("links.json: community", 0), 0u) << error;
        }
    }
    LinkSettings links;
    std::string error;
    // The community address is valid here, so reading gets past it and stops at the next field,
    // which is missing.
    EXPECT_FALSE(ReadLinks(json{{"community", "https://a.example"}}, links, error));
    EXPECT_NE(error.find("social"), std::string::npos) << error;
}

TEST(LinksData, BadCreditsNameTheField) {
    // In the libraries value the outer braces make the list, the next pair makes its one object,
    // and the inner pairs are that object's fields.
    const json good = {{"studio", "S"}, {"team", "T"}, {"libraries", {{{"name", "N"}, {"licence", "L"}}}}};
    CreditsData credits;
    std::string error;
    // Has to pass before the cases mean anything, as each of them is a copy of this document with
    // one change.
    EXPECT_TRUE(ReadCredits(good, credits, error)) << error;
    struct Case {
        json root;
        const char* field;
    };
    // Four independent copies, each broken once: an empty list, a name of 200 characters, a
    // removed licence and an empty studio.
    json noLibs = good, longName = good, noLicence = good, emptyStudio = good;
    noLibs["libraries"] = json::array();
    longName["libraries"][0]["name"] = std::string(200, 'x');
    noLicence["libraries"][0].erase("licence");
    emptyStudio["studio"] = "";
    const Case cases[] = {{noLibs, "libraries"},
                          {longName, "libraries[0].name"},
                          {noLicence, "libraries[0].licence"},
                          {emptyStudio, "studio"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(ReadCredits(c.root, credits, error)) << c.field;
        EXPECT_NE(error.find("credits.json"), std::string::npos) << error;
        // For an entry of the list the path includes its index, so a long list of libraries still
        // leads to the right line.
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace lk
