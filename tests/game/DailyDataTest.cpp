/*
 * Checks the content of the daily rewards from two sides. The shipped content must load, with a
 * last day that beats the others, and copies of daily.json with one thing spoiled must be refused
 * with a message that starts with the file and the field. The reader gets its knowledge of the
 * game from its caller: which receivers exist and how many chests there are.
 */
#include "game/Bindings.h"
#include "game/rewards/DailyData.h"
#include "game/rewards/DailyScene.h"
#include "tests/game/ShippedContent.h"

#include <gtest/gtest.h>

#include <functional>

namespace lk {
namespace {

using nlohmann::json;

bool GameReceiver(const std::string& name) {
    return Bindings::Game().Has(name);
}

// Adds gems alone, since the value of another action may be hours or an index; a day without gems
// counts as 0.
double GemsOf(const DailyRewardItem& item) {
    double gems = 0;
    for (const DailyGrant& g : item.onClaimAction)
        if (g.action == "CurrencyBlast.AddGems") gems += g.value;
    return gems;
}

TEST(DailyContent, ShipsAWeekWithTheJackpotLast) {
    DailyContent c;
    std::string error;
    ASSERT_TRUE(LoadDailyContent(LAIRKEEP_CONTENT_DIR, 3, c, error)) << error;
    // Must stop the test when it fails, because back() on an empty list is undefined.
    ASSERT_GE(c.rewards.size(), static_cast<size_t>(kMinDailyDays));
    const DailyRewardItem& last = c.rewards.back();
    bool gold = false, chest = false, boost = false;
    for (size_t i = 0; i < c.rewards.size(); ++i) {
        SCOPED_TRACE(i);
        const DailyRewardItem& item = c.rewards[i];
        // The last day is not compared with itself, as the strict comparison of gems would then
        // fail.
        if (i + 1 < c.rewards.size()) {
            EXPECT_GT(GemsOf(last), GemsOf(item));
            EXPECT_GE(last.onClaimAction.size(), item.onClaimAction.size());
        }
        for (const DailyGrant& g : item.onClaimAction) {
            gold = gold || g.action == "GameManager.AddHoursOfIncome";
            chest = chest || g.action == "ChestManager.OpenChest";
            boost = boost || g.action == "BoostManager.ActivateFreeBoost";
        }
    }
    EXPECT_TRUE(gold && chest && boost);
    EXPECT_TRUE(c.rewards[0].formatTitle);
    EXPECT_EQ(c.rewards[0].titleFormat, "10");
}

TEST(DailyContent, BadFilesNameTheFileAndTheField) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* error;
    };
    // The shipped cycle has seven days, so removing one leaves six, below the minimum. What a
    // value may be depends on its action: an index for a chest, 1 to 100000 for gems, and at most
    // 168 hours, which is a week, for gold.
    const Case cases[] = {
        {"no days", [](json& j) { j.erase("days"); }, "daily.json: days:"},
        {"too short a cycle", [](json& j) { j["days"].erase(0); }, "daily.json: days: expected 7 to 14 days"},
        {"no title", [](json& j) { j["days"][1]["title"] = ""; },
         "daily.json: days[1].title: must not be empty"},
        {"a title that hides its argument", [](json& j) { j["days"][0]["title"] = "Gems"; },
         "daily.json: days[0].title: must show titleFormat as {0}"},
        {"a description of huge width", [](json& j) { j["days"][1]["description"] = "{0:>2000000000}"; },
         "daily.json: days[1].description:"},
        {"a format that is not a text", [](json& j) { j["days"][1]["format"] = 3; },
         "daily.json: days[1].format: expected a text"},
        {"an unknown icon", [](json& j) { j["days"][2]["sprite"] = "pony"; },
         "daily.json: days[2].sprite: no icon named \"pony\""},
        {"a tiny icon", [](json& j) { j["days"][2]["scaleFactor"] = 0.01; },
         "daily.json: days[2].scaleFactor: expected 0.25 to 2"},
        {"nothing granted", [](json& j) { j["days"][3]["onClaim"] = json::array(); },
         "daily.json: days[3].onClaim: needs at least one grant"},
        {"an unknown receiver", [](json& j) { j["days"][3]["onClaim"][0]["action"] = "Nobody.Home"; },
         "daily.json: days[3].onClaim[0].action: no receiver named \"Nobody.Home\""},
        {"a chest past the table", [](json& j) { j["days"][2]["onClaim"][0]["value"] = 3; },
         "daily.json: days[2].onClaim[0].value: expected a chest's index, 0 to 2"},
        {"a boost past the list", [](json& j) { j["days"][4]["onClaim"][0]["value"] = 9; },
         "daily.json: days[4].onClaim[0].value: expected a boost type's number"},
        {"no gems", [](json& j) { j["days"][0]["onClaim"][0]["value"] = 0; },
         "daily.json: days[0].onClaim[0].value: expected 1 to 100000 gems"},
        {"a year of gold", [](json& j) { j["days"][1]["onClaim"][0]["value"] = 8760; },
         "daily.json: days[1].onClaim[0].value: expected more than 0 and at most 168 hours"},
        {"no value", [](json& j) { j["days"][1]["onClaim"][0].erase("value"); },
         "daily.json: days[1].onClaim[0].value: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, as spoil changes the document in place and an earlier fault
        // could be reported instead.
        json doc = ShippedContent("daily.json");
        c.spoil(doc);
        DailyContent out;
        std::string error;
        EXPECT_FALSE(ReadDailyContent(doc, out, error, GameReceiver, 3));
        // rfind with position 0 finds a match at the very start or none, so the rest of the
        // message is free to change.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace lk
