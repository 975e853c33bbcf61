/*
 * Feeds damaged saves to the game's managers and checks that each bad value comes out as one the
 * game can use. A save here is a small dictionary, wrapped and handed to a manager's Load, after
 * which the value is read back from the live game. The big table test also wants a warning in the
 * log that names the key. Its cases share one running game, so each starts from what the earlier
 * ones left. The last test needs no game: it checks that the text formatter leaves a placeholder
 * with an absurd width or precision as it was written.
 */
#include "tests/scene/BoardFixture.h"
#include "engine/core/Format.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/AchievementManager.h"
#include "game/economy/BoostManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "game/economy/UpgradeManager.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace lk {
namespace {

class DamagedSave : public BoardFixture {};

TEST_F(DamagedSave, BalancesTheGameCannotUseStartFromZero) {
    auto* cc = CurrencyController::Instance(d.Ctx());
    // NaN is false in every ordered comparison, so a plain "less than zero" check would let it
    // through, and infinity as well; only -5 would be caught.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -5};
    for (double v : bad) {
        SCOPED_TRACE(v);
        // Gold is sound among the bad values and must still load as 50: the repair is made value
        // by value, and the save is not thrown away.
        SaveDictionary saved{
            {"gold", 50.0}, {"diamonds", v}, {"totalGold", v}, {"prestige", v}, {"totalThisRound", v}};
        cc->Load(SaveDataWrapper(&saved, &d.Ctx().log));
        EXPECT_EQ(cc->CurrentDiamonds(), 0);
        EXPECT_EQ(cc->TotalGoldEver(), 0);
        EXPECT_EQ(cc->CurrentPrestige(), 0);
        EXPECT_EQ(cc->CurrentGold(), 50);
    }
    // Looked for once after the loop, so a warning from one of the three loads is enough here; the
    // table test below asks for one in every case.
    EXPECT_TRUE(sink->Contains("Saved \"diamonds\"", LogLevel::Warning));
}

TEST_F(DamagedSave, AZoneOutOfRangeIsClamped) {
    auto* zones = ZoneManager::Instance(d.Ctx());
    // Too high goes to the top zone, anything negative to zone 0, with the ends of the integer
    // range as the extremes.
    const std::pair<int32_t, int> cases[] = {
        {std::numeric_limits<int32_t>::max(), ZoneManager::kMaxZone},
        {std::numeric_limits<int32_t>::min(), 0},
        {-3, 0},
    };
    for (auto [saved, expected] : cases) {
        SCOPED_TRACE(saved);
        SaveDictionary data{{"zone", saved}, {"zoneKills", int32_t{-4}}};
        // No log is handed over here, so this test is about the values alone.
        zones->Load(SaveDataWrapper(&data));
        EXPECT_EQ(zones->currentLevel, expected);
        EXPECT_GE(zones->killedThisLevel, 0);
        EXPECT_GT(zones->required, 0);
    }
}

// A save edited by hand: every value is checked as it loads, brought to the nearest sound value
// and a warning names the key.
TEST_F(DamagedSave, EveryLoadedValueIsCheckedAgainstItsRange) {
    GameContext& c = d.Ctx();
    auto* cc = CurrencyController::Instance(c);
    auto* upgrades = UpgradeManager::Instance(c);
    auto* zones = ZoneManager::Instance(c);
    auto* enemies = EnemyManager::Instance(c);
    auto* stats = StatTracker::Instance(c);
    auto* achievements = AchievementManager::Instance(c);
    auto* boosts = BoostManager::Instance(c);
    auto* away = TimeSinceAwayHandler::Instance(c);
    // Checked together up front, because the cases below use these pointers without looking again.
    ASSERT_TRUE(cc && upgrades && zones && enemies && stats && achievements && boosts && away);
    const auto* merges = achievements->Find("merges");
    ASSERT_NE(merges, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Expected limits are read from the game's own data, so the table still holds when monsters or
    // levels are added.
    const std::string top = std::to_string(gm->MaxIndex());
    const std::string speedTop = std::to_string(upgrades->GetUpgrade(UpgradeType::SpawnSpeed).maxLevel);
    // The board cases spell out the first four slots, and this adds an empty one for each of the
    // rest: with 6 slots it is ",-1,-1".
    std::string emptyRest;
    for (int i = 4; i < gm->TotalSlots(); ++i) emptyRest += ",-1";
    // Numbers are compared as text, so that one column can hold amounts, levels and whole boards.
    auto num = [](double v) { return Format("{0}", v); };

    enum class Loads { Board, Currency, Upgrades, Zone, Enemies, Stats, Achievements, Boosts, Away };
    struct Case {
        Loads loads;
        std::string key;
        // The type of the literal picks the kind of value stored, hence the explicit int32_t and
        // std::string in the table.
        SaveValue saved;
        // Run after the load, so it sees the repaired state and not the one at the time the table
        // is built.
        std::function<std::string()> read;
        std::string repaired;
    };
    // In the first board, both 999s become the top index, while "abc" and -7 become empty slots
    // (-1); a list that is too short is filled up with empty ones. Not everything falls back to 0:
    // globalMult returns to 1, and boostsUnlocked is brought from 7 to 1. A tier of 99 becomes the
    // number of tiers, one past the last index. An unknown boostType leaves no boost running.
    const std::vector<Case> cases = {
        {Loads::Board, "w0_levelData", std::string("999,999,abc,-7"), [&] { return gm->SaveLevelData(); },
         top + "," + top + ",-1,-1" + emptyRest},
        {Loads::Board, "w0_levelData", std::string("0,1"), [&] { return gm->SaveLevelData(); },
         "0,1,-1,-1" + emptyRest},
        {Loads::Board, "w0_highestReached", int32_t{100000},
         [&] { return std::to_string(gm->highestReached); }, top},
        {Loads::Board, "w0_highestReached", int32_t{-3}, [&] { return std::to_string(gm->highestReached); },
         "0"},
        {Loads::Board, "globalMult", nan, [&] { return num(gm->globalMult); }, "1"},
        {Loads::Board, "globalMult", -4.0, [&] { return num(gm->globalMult); }, "1"},
        {Loads::Currency, "gold", nan, [&] { return num(cc->CurrentGold()); }, "0"},
        {Loads::Currency, "gold", inf, [&] { return num(cc->CurrentGold()); }, "0"},
        {Loads::Currency, "gold", -1e308, [&] { return num(cc->CurrentGold()); }, "0"},
        {Loads::Currency, "totalGold", -inf, [&] { return num(cc->TotalGoldEver()); }, "0"},
        {Loads::Currency, "totalThisRound", nan, [&] { return num(cc->totalGoldThisRound); }, "0"},
        {Loads::Currency, "prestige", -1.0, [&] { return num(cc->CurrentPrestige()); }, "0"},
        {Loads::Currency, "diamonds", -5.0, [&] { return num(cc->CurrentDiamonds()); }, "0"},
        {Loads::Currency, "timesReset", int32_t{-2}, [&] { return std::to_string(cc->timesReset); }, "0"},
        {Loads::Upgrades, "w0_spawnLevel", int32_t{-3},
         [&] { return std::to_string(upgrades->GetUpgrade(UpgradeType::SpawnLevel).currentLevel); }, "0"},
        {Loads::Upgrades, "w0_speedLevel", int32_t{100000},
         [&] { return std::to_string(upgrades->GetUpgrade(UpgradeType::SpawnSpeed).currentLevel); },
         speedTop},
        {Loads::Zone, "zone", int32_t{-3}, [&] { return std::to_string(zones->currentLevel); }, "0"},
        {Loads::Zone, "zoneKills", int32_t{-4}, [&] { return std::to_string(zones->killedThisLevel); }, "0"},
        {Loads::Enemies, "highestDefeated", int32_t{-1},
         [&] { return std::to_string(enemies->highestDefeated); }, "0"},
        {Loads::Stats, "stat_merges", nan, [&] { return num(stats->GetStat("merges")); }, "0"},
        {Loads::Stats, "stat_merges", -5.0, [&] { return num(stats->GetStat("merges")); }, "0"},
        {Loads::Achievements, "achmerges", int32_t{99}, [&] { return std::to_string(merges->currentTier); },
         std::to_string(merges->tierRequirements.size())},
        {Loads::Achievements, "achmerges", int32_t{-1}, [&] { return std::to_string(merges->currentTier); },
         "0"},
        {Loads::Boosts, "freeSupers", int32_t{-2}, [&] { return std::to_string(boosts->freeSupers); }, "0"},
        {Loads::Boosts, "superCooldown", int32_t{-1}, [&] { return std::to_string(boosts->superCooldown); },
         "0"},
        {Loads::Boosts, "boostsUnlocked", int32_t{7}, [&] { return std::to_string(boosts->boostsUnlocked); },
         "1"},
        {Loads::Boosts, "boostType", int32_t{99}, [&] { return std::to_string(boosts->IsRunning()); }, "0"},
        {Loads::Away, "awayPending", nan,
         [&] {
             // Measured as a difference, since the gold at this point is whatever the earlier
             // cases left.
             const double before = cc->CurrentGold();
             d.Step(2);  // what is owed is paid the frame after the load
             return num(cc->CurrentGold() - before);
         },
         "0"},
        {Loads::Away, "awayPending", -50.0,
         [&] {
             // A negative sum owed must not take gold from the player, so the expected change is
             // zero as well.
             const double before = cc->CurrentGold();
             d.Step(2);
             return num(cc->CurrentGold() - before);
         },
         "0"},
    };
    for (const auto& k : cases) {
        // Names the case in a failure, for example "zone = -3".
        SCOPED_TRACE(k.key + " = " + std::visit([&](const auto& v) { return Format("{0}", v); }, k.saved));
        // Holds only the key under test. It is declared before the wrapper, which is given its
        // address, and so outlives it.
        SaveDictionary saved{{k.key, k.saved}};
        SaveDataWrapper data(&saved, &c.log);
        // Several cases share a key: without this, the warning for a NaN "gold" would also satisfy
        // the infinite one after it.
        sink->lines.clear();
        switch (k.loads) {
            case Loads::Board:
                // The first case leaves monsters in slots 0 and 1; the board is emptied so that
                // the next result comes from its own save alone.
                for (auto* slot : gm->AllSlots()) slot->SetupEmpty(true);
                gm->Load(data);
                break;
            case Loads::Currency:
                cc->Load(data);
                break;
            case Loads::Upgrades:
                upgrades->Load(data);
                break;
            case Loads::Zone:
                zones->Load(data);
                break;
            case Loads::Enemies:
                enemies->Load(data);
                break;
            case Loads::Stats:
                stats->Load(data);
                break;
            case Loads::Achievements:
                achievements->Load(data);
                break;
            case Loads::Boosts:
                boosts->Load(data);
                break;
            case Loads::Away:
                away->Load(data);
                break;
        }
        EXPECT_EQ(k.read(), k.repaired);
        // The quotes belong to the search: a bare zone would also be found in a warning about
        // "zoneKills".
        EXPECT_TRUE(sink->Contains("\"" + k.key + "\"", LogLevel::Warning)) << "no warning names the key";
    }
    // A repair is worth a warning but never an error, over all the cases together.
    EXPECT_EQ(c.log.ErrorCount(), 0);
}

TEST(FormatWidths, AHugeFieldWidthCountsAsMalformed) {
    // Taken at its word, this width would ask for a string of two billion characters.
    EXPECT_EQ(Format("{0:>2000000000}", 5), "{0:>2000000000}");
    EXPECT_EQ(Format("{0:.5000}", 1.5), "{0:.5000}");
    // Ordinary widths still work: 5 gets five blanks in front to fill 6 places, and 7 is filled
    // with a zero to 2.
    EXPECT_EQ(Format("{0:>6}|{1:02}", 5, 7), "     5|07");
    // Only digits inside the braces count as a width; the long number in the plain text is left
    // alone.
    EXPECT_EQ(Format("Zone {0}: 12345678 kills", 3), "Zone 3: 12345678 kills");
}

}  // namespace
}  // namespace lk
