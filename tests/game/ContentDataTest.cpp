/*
 * Feeds the upgrade and achievement loaders shipped documents in which one text asks for an
 * enormous field width, and checks that the refusal names the file and the field.
 */
#include "engine/data/ContentReader.h"
#include "ShippedContent.h"
#include "game/economy/EconomyData.h"
#include "game/economy/UpgradeData.h"

#include <gtest/gtest.h>

#include <string>

namespace lk {
namespace {

using nlohmann::json;

// Formatting "{0:>2000000000}" allocated two gigabytes; the loaders refuse it.
TEST(ContentLoaders, RefuseATextOfHugeWidth) {
    json upgrades = ShippedContent("upgrades.json");
    upgrades["upgrades"][0]["description"] = "Spawns {0:>2000000000} faster";
    UpgradeContent u;
    std::string error;
    EXPECT_FALSE(ReadUpgradeContent(upgrades, u, error));
    EXPECT_EQ(error.rfind("upgrades.json: upgrades[0].description: needs {0}", 0), 0u) << error;

    json achievements = ShippedContent("achievements.json");
    // The same width without an alignment sign, the other way to write it.
    achievements["achievements"][0]["format"] = "Merge {0:2000000000} monsters";
    EconomyContent e;
    // Emptied so that the first loader's message cannot pass for the second's.
    error.clear();
    EXPECT_FALSE(ReadEconomyContent(ShippedContent("stats.json"), achievements, e, error));
    EXPECT_EQ(error.rfind("achievements.json: achievements[0].format: needs {0}", 0), 0u) << error;
}

}  // namespace
}  // namespace lk
