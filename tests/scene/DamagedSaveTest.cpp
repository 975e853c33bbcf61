#include "tests/scene/BoardFixture.h"
#include "engine/core/Format.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"

#include <cmath>
#include <limits>

namespace lk {
namespace {

class DamagedSave : public BoardFixture {};

TEST_F(DamagedSave, BalancesTheGameCannotUseStartFromZero) {
    auto* cc = CurrencyController::Instance(d.Ctx());
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -5};
    for (double v : bad) {
        SCOPED_TRACE(v);
        SaveDictionary saved{
            {"gold", 50.0}, {"diamonds", v}, {"totalGold", v}, {"prestige", v}, {"totalThisRound", v}};
        cc->Load(SaveDataWrapper(&saved, &d.Ctx().log));
        EXPECT_EQ(cc->CurrentDiamonds(), 0);
        EXPECT_EQ(cc->TotalGoldEver(), 0);
        EXPECT_EQ(cc->CurrentPrestige(), 0);
        EXPECT_EQ(cc->CurrentGold(), 50);
    }
    EXPECT_TRUE(sink->Contains("\"diamonds\" is not a usable amount"));
}

TEST_F(DamagedSave, AZoneOutOfRangeIsClamped) {
    auto* zones = ZoneManager::Instance(d.Ctx());
    const std::pair<int32_t, int> cases[] = {
        {std::numeric_limits<int32_t>::max(), ZoneManager::kMaxZone},
        {std::numeric_limits<int32_t>::min(), 0},
        {-3, 0},
    };
    for (auto [saved, expected] : cases) {
        SCOPED_TRACE(saved);
        SaveDictionary data{{"zone", saved}, {"zoneKills", int32_t{-4}}};
        zones->Load(SaveDataWrapper(&data));
        EXPECT_EQ(zones->currentLevel, expected);
        EXPECT_GE(zones->killedThisLevel, 0);
        EXPECT_GT(zones->required, 0);
    }
}

TEST(FormatWidths, AHugeFieldWidthCountsAsMalformed) {
    EXPECT_EQ(Format("{0:>2000000000}", 5), "{0:>2000000000}");
    EXPECT_EQ(Format("{0:.5000}", 1.5), "{0:.5000}");
    EXPECT_EQ(Format("{0:>6}|{1:02}", 5, 7), "     5|07");
    EXPECT_EQ(Format("Zone {0}: 12345678 kills", 3), "Zone 3: 12345678 kills");
}

}  // namespace
}  // namespace lk
