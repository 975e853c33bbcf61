/*
 * Checks the loaders for chests, gifts and achievement tiers from two sides: the shipped JSON must
 * load with the expected content, and a copy damaged in one place must be refused. The tables of
 * bad files work alike: a row's function spoils a freshly read document, the loader runs on it,
 * and its message must begin with the file name and field path. The rows point into the shipped
 * lists by index, so reordering or shortening those lists can break a row although no loader
 * changed.
 */
#include "engine/data/ContentReader.h"
#include "ShippedContent.h"
#include "game/economy/EconomyData.h"
#include "game/rewards/ChestData.h"
#include "game/rewards/GiftData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lk {
namespace {

using nlohmann::json;

// Stands in for the real table of receivers by accepting a name that has a dot.
// "BoostManager.ActivateFreeBoost" passes, while "Nobody" has no dot and gives the bad-file test
// its unknown receiver.
bool AnyReceiver(const std::string& name) {
    return name.find('.') != std::string::npos;
}

TEST(ChestContent, ShipsThreeKindsOfDifferentSizesAndPictures) {
    ChestContent c;
    std::string error;
    ASSERT_TRUE(ReadChestContent(ShippedContent("chests.json"), c, error)) << error;
    ASSERT_GE(c.chests.size(), 3u);
    // The inner loop starts at i + 1, so a pair is compared once and a chest is never held against
    // itself.
    for (size_t i = 0; i < c.chests.size(); ++i)
        for (size_t j = i + 1; j < c.chests.size(); ++j) {
            EXPECT_NE(c.chests[i].spiritCount, c.chests[j].spiritCount);
            EXPECT_NE(c.chests[i].closedSprite, c.chests[j].closedSprite);
            EXPECT_NE(c.chests[i].openSprite, c.chests[j].openSprite);
        }
    EXPECT_EQ(c.chests[0].spiritCount, 3);
}

// A bad chest file fails naming the file and the field.
TEST(ChestContent, BadFilesNameTheFileAndTheField) {
    struct Case {
        const char* what;
        // Edits the document in place before the loader sees it.
        std::function<void(json&)> spoil;
        // Only the start of the message. Rows that end at a colon leave the rest of the wording
        // free.
        const char* error;
    };
    // A count of 0 and a count of 101 are both refused. The 2.5 must be refused as a fraction
    // rather than cut down to 2.
    const Case cases[] = {
        {"no list", [](json& j) { j.erase("chests"); }, "chests.json: chests: expected a list"},
        {"empty", [](json& j) { j["chests"] = json::array(); }, "chests.json: chests: needs at least one"},
        {"no cards", [](json& j) { j["chests"][1]["spiritCount"] = 0; },
         "chests.json: chests[1].spiritCount:"},
        {"too many", [](json& j) { j["chests"][0]["spiritCount"] = 101; },
         "chests.json: chests[0].spiritCount:"},
        {"half a card", [](json& j) { j["chests"][0]["spiritCount"] = 2.5; },
         "chests.json: chests[0].spiritCount: expected a whole number"},
        {"unknown picture", [](json& j) { j["chests"][2]["openSprite"] = "barrel"; },
         "chests.json: chests[2].openSprite: no icon named \"barrel\""},
        {"missing picture", [](json& j) { j["chests"][0].erase("closedSprite"); },
         "chests.json: chests[0].closedSprite: expected a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = ShippedContent("chests.json");
        c.spoil(doc);
        ChestContent out;
        std::string error;
        EXPECT_FALSE(ReadChestContent(doc, out, error));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "begins with" test. The result is 0 on a match and npos otherwise.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(GiftContent, ShipsBoostsAndChests) {
    GiftContent g;
    std::string error;
    // The 3 is the number of chests a gift may point at, so its valid indexes are 0 to 2.
    ASSERT_TRUE(ReadGiftContent(ShippedContent("gifts.json"), g, error, AnyReceiver, 3)) << error;
    EXPECT_EQ(g.minTime, 600);
    EXPECT_EQ(g.maxTime, 1200);
    int boosts = 0, chests = 0;
    for (const Gift& gift : g.gifts) {
        // The comparison counts as 1 or 0, so a gift with some other action adds to neither total.
        boosts += gift.boostTrigger.action == "BoostManager.ActivateFreeBoost";
        chests += gift.boostTrigger.action == kOpenChestAction;
    }
    EXPECT_GE(boosts, 1);
    EXPECT_GE(chests, 1);  // spirits come from play alone
}

TEST(GiftContent, BadFilesNameTheFileAndTheField) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* error;
    };
    // The rows rely on what the shipped gifts are: 0 and 1 must be boosts, 4 and 5 chests. The
    // maxTime of 100 is refused because the shipped minTime stays at 600, and the chest value 3 is
    // one past the last index.
    const Case cases[] = {
        {"no gifts", [](json& j) { j["gifts"] = json::array(); },
         "gifts.json: gifts: needs at least one gift"},
        {"times crossed", [](json& j) { j["maxTime"] = 100; },
         "gifts.json: maxTime: must not be below minTime"},
        {"no time", [](json& j) { j["minTime"] = 0; }, "gifts.json: minTime: expected 1 to 86400 seconds"},
        {"unknown receiver", [](json& j) { j["gifts"][0]["boostTrigger"]["action"] = "Nobody"; },
         "gifts.json: gifts[0].boostTrigger.action: no receiver named \"Nobody\""},
        {"chest past the table", [](json& j) { j["gifts"][4]["boostTrigger"]["value"] = 3; },
         "gifts.json: gifts[4].boostTrigger.value: expected a chest's index, 0 to 2"},
        {"boost type past the list", [](json& j) { j["gifts"][0]["boostTrigger"]["value"] = 5; },
         "gifts.json: gifts[0].boostTrigger.value: expected a boost type's number"},
        {"boost text without the boost",
         [](json& j) { j["gifts"][0]["boostDescription"]["longDescription"] = "x"; },
         "gifts.json: gifts[0].boostDescription.longDescription: must show the boost as {0}"},
        {"huge width",
         [](json& j) { j["gifts"][1]["boostDescription"]["longDescription"] = "{0:>2000000000}"; },
         "gifts.json: gifts[1].boostDescription.longDescription:"},
        {"chest text too wide",
         [](json& j) { j["gifts"][5]["boostDescription"]["longDescription"] = "{0:>2000000000}"; },
         "gifts.json: gifts[5].boostDescription.longDescription:"},
        {"unknown icon", [](json& j) { j["gifts"][2]["boostSprite"] = "pony"; },
         "gifts.json: gifts[2].boostSprite: no icon named \"pony\""},
        {"empty title", [](json& j) { j["gifts"][3]["boostDescription"]["body"] = ""; },
         "gifts.json: gifts[3].boostDescription.body: must not be empty"},
        {"no value", [](json& j) { j["gifts"][3]["boostTrigger"].erase("value"); },
         "gifts.json: gifts[3].boostTrigger.value: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = ShippedContent("gifts.json");
        c.spoil(doc);
        GiftContent out;
        std::string error;
        // The receiver test and the chest count are those the undamaged file loads with, so a
        // refusal here comes from the damage.
        EXPECT_FALSE(ReadGiftContent(doc, out, error, AnyReceiver, 3));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// The higher tiers of some achievements give a chest beside their gems.
TEST(AchievementChests, TiersMayNameAChest) {
    EconomyContent e;
    std::string error;
    ASSERT_TRUE(
        ReadEconomyContent(ShippedContent("stats.json"), ShippedContent("achievements.json"), e, error))
        << error;
    int withChest = 0;
    for (const Achievement& a : e.achievements) {
        // An empty list means that no tier gives a chest, and asking for one must then answer -1
        // instead of reading past the list.
        if (a.tierChests.empty()) {
            EXPECT_EQ(a.GetChestAtTier(2), -1) << a.id;
            continue;
        }
        ++withChest;
        // Index 0 is a real chest, so the check is for 0 or more. Tiers count from 0, which makes
        // 2 the third and top one.
        EXPECT_GE(a.GetChestAtTier(2), 0) << a.id << ": the top tier gives a chest";
    }
    EXPECT_GE(withChest, 1);

    // In turn: a list of two entries, an entry below the -1 that stands for no chest, a fraction,
    // and a text in place of a list. The last is the string "0", as json's constructor does not
    // parse its argument.
    for (const json& bad :
         {json::array({0, 1}), json::array({0, -2, 1}), json::array({0, 1.5, 2}), json("0")}) {
        SCOPED_TRACE(bad.dump());
        json doc = ShippedContent("achievements.json");
        doc["achievements"][0]["tierChests"] = bad;
        // The content loaded above is passed in again, so only the return value and the message
        // are checked, not what is left in it.
        EXPECT_FALSE(ReadEconomyContent(ShippedContent("stats.json"), doc, e, error));
        EXPECT_EQ(error.rfind("achievements.json: achievements[0].tierChests", 0), 0u) << error;
    }
}

}  // namespace
}  // namespace lk
