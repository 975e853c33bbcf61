/*
 * Pins down the rules by which a save key is recognised and its value judged. The first test tries
 * the pattern matching alone, the second walks the index and looks keys up in it, and the third
 * asks whether a value fits a kind. Nothing here touches a file, so a failure points at the key
 * rules themselves.
 */
#include "persistence/SaveKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace lk {
namespace {

TEST(SaveKeys, PatternsMatchWorldsIndexesAndIds) {
    struct Case {
        const char* pattern;
        const char* key;
        bool match;
    };
    // A # stands for one or more digits, so w12_levelData fits and w_levelData does not. A * needs
    // at least one character, so ach alone fails. The match must reach the end of the key: golden
    // is not gold.
    const Case cases[] = {
        {"w#_levelData", "w0_levelData", true},
        {"w#_levelData", "w12_levelData", true},
        {"w#_levelData", "w_levelData", false},
        {"w#_levelData", "wx_levelData", false},
        {"w#_levelData", "w0_levelData2", false},
        {"spirit#_lvl", "spirit3_lvl", true},
        {"spirit_slot#", "spirit_slot2", true},
        {"spirit_slot#", "spirit_slot", false},
        {"ach*", "achmerges", true},
        {"ach*", "ach", false},
        {"stat_*", "stat_goldEarned", true},
        {"gold", "gold", true},
        {"gold", "golden", false},
        {"gold", "gol", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveKeyMatches(c.pattern, c.key), c.match) << c.pattern << " " << c.key;
}

TEST(SaveKeys, TheIndexNamesEachKeyOnceWithItsKindAndOwner) {
    std::set<std::string> seen;
    // This has to be a reference, because the address of info is compared with the entry the
    // lookup returns.
    for (const auto& info : SaveKeyIndex()) {
        EXPECT_TRUE(seen.insert(info.pattern).second) << info.pattern;
        // A plain key finds its own entry: no pattern before it swallows it.
        if (std::string(info.pattern).find_first_of("#*") == std::string::npos) {
            EXPECT_EQ(FindSaveKey(info.pattern), &info) << info.pattern;
        }
    }
    struct Case {
        const char* key;
        SaveKind kind;
        const char* owner;
    };
    const Case cases[] = {
        {"timeLeft", SaveKind::Date, "SaveManager"},
        {"w0_boostLevel", SaveKind::Int, "UpgradeManager"},
        {"w0_levelData", SaveKind::String, "GameManager"},
        {"achzones", SaveKind::Int, "AchievementManager"},
        {"stat_merges", SaveKind::Double, "StatTracker"},
        {"spirit2_cards", SaveKind::Int, "ForestSpiritManager"},
        {"zoneKills", SaveKind::Int, "ZoneManager"},
        {"awayPending", SaveKind::Double, "TimeSinceAwayHandler"},
    };
    for (const auto& c : cases) {
        const SaveKeyInfo* info = FindSaveKey(c.key);
        ASSERT_NE(info, nullptr) << c.key;
        EXPECT_EQ(info->kind, c.kind) << c.key;
        EXPECT_STREQ(info->owner, c.owner);
    }
    EXPECT_EQ(FindSaveKey("nobodysKey"), nullptr);
    EXPECT_FALSE(FindSaveKey("starterEnd")->written);
}

TEST(SaveKeys, ADateIsAStringThatReadsAsADate) {
    // A date needs all six numbers; with three the text is still a valid String.
    EXPECT_TRUE(IsOfKind(std::string("2021:3:7:14:5:9"), SaveKind::Date));
    EXPECT_FALSE(IsOfKind(std::string("2021:3:7"), SaveKind::Date));
    EXPECT_TRUE(IsOfKind(std::string("2021:3:7"), SaveKind::String));
    // An integer is not accepted as a Double, even though it would convert.
    EXPECT_FALSE(IsOfKind(int32_t{1}, SaveKind::Double));
}

}  // namespace
}  // namespace lk
