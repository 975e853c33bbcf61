/*
 * Pins down how amounts are written as short texts and how the controller moves gold, gems and
 * prestige points. The notation tests call static functions whose result depends on the amount and
 * on a culture, passed in or taken from the current scope. The controller tests share a fixture
 * that loads the defaults and only then starts recording events, so a change can be followed from
 * the balance to the totals, the stats, the counter's text and the listeners.
 */
#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/CurrencyBlast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace lk {
namespace {

// --- The letter notation -------------------------------------------------------------------

struct NotationCase {
    double value;
    const char* expected;
    char separator = '.';
};

// The amount is divided by 1000 until it is below 1000, and the number of divisions picks the
// suffix. The result is cut to four characters: 12345 gives 12.345, then 12.3, then 12.3k. After
// 82 divisions the suffixes run out, so 2.5e250 would still stand at 25000 and is written with an
// exponent.
TEST(Notation, MatchesTheTableOfEdgeCases) {
    const std::vector<NotationCase> cases = {
        {0, "0"},
        {999, "999"},
        {1000, "1k"},
        {1001, "1.00k"},  // 1.001 cut to four characters
        {1500, "1.5k"},
        {12345, "12.3k"},
        {123456, "123k"},  // "123." loses its point
        {999999, "999k"},
        {999999.9, "1000k"},  // rounds up to 1000 after the loop has stopped
        {1e6, "1m"},
        {1e9, "1b"},
        {2.5e12, "2.5t"},
        {1e15, "1A"},
        {1e90, "1Z"},
        {1e93, "1AA"},
        {1e246, "1BZ"},
        {1e249, "1000BZ"},  // 82 divisions leave 999.9999999999997
        {2.5e250, "2.50e+250"},
        {1e300, "1.00e+300"},
        // Whole numbers below 1000 round half away from zero, after the value is read at 15
        // significant digits.
        {0.5, "1"},
        {2.5, "3"},
        {999.4, "999"},
        {999.5, "1000"},
        {2.4999999999999996, "3"},
        // Negative values are never divided.
        {-5000, "-5000"},
        {-1e6, "-1000000"},
        {-0.4, "0"},
        // The culture's separator replaces the point after the cut.
        {1500, "1,5k", ','},
        {1001, "1,00k", ','},
        {12345, "12,3k", ','},
        {123456, "123k", ','},
        {999, "999", ','},
    };
    for (const auto& c : cases) {
        NumberCulture culture;
        culture.decimalSeparator = c.separator;
        EXPECT_EQ(CurrencyController::CurrencyToString(c.value, culture), c.expected)
            << "value " << c.value << " separator " << c.separator;
    }
}

TEST(Notation, NotNumbersShowAsTheirNames) {
    EXPECT_EQ(CurrencyController::CurrencyToString(std::nan("")), "NaN");
    EXPECT_EQ(CurrencyController::CurrencyToString(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(CurrencyController::CurrencyToString(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(Notation, FormatToStringFollowsTheCurrentCulture) {
    EXPECT_EQ(CurrencyController::FormatToString(1500), "1.5k");
    {
        NumberCulture comma;
        comma.decimalSeparator = ',';
        // The comma culture is current for as long as this object lives. Leaving the block must
        // bring the former culture back, which the last check proves.
        NumberCultureScope scope(comma);
        EXPECT_EQ(CurrencyController::FormatToString(1500), "1,5k");
    }
    EXPECT_EQ(CurrencyController::FormatToString(1500), "1.5k");
}

// The same amounts in each of the three notations the player can choose.
TEST(Notation, EachNotationWritesTheSameAmountsItsOwnWay) {
    struct Case {
        double value;
        const char* letters;
        const char* scientific;
        const char* engineering;
        char separator = '.';
    };
    // Letters cut, while the two power notations round to three digits: 9996 is 9.99k, but 9.996
    // rounds to 10.0 and carries into 1e4. Engineering keeps the exponent a multiple of three, so
    // 2.5e37 becomes 25e36. Its letter is H because twelve divisions by 1000 take out 1e36.
    const Case cases[] = {
        // Below 1000 every notation shows the whole number, negatives included.
        {0, "0", "0", "0"},
        {999, "999", "999", "999"},
        {-5000, "-5000", "-5000", "-5000"},
        {1000, "1k", "1e3", "1e3"},
        {1500, "1.5k", "1.5e3", "1.5e3"},
        {12345, "12.3k", "1.23e4", "12.3e3"},
        {123456, "123k", "1.23e5", "123e3"},
        // Rounding to three digits may carry into the next power.
        {999999, "999k", "1e6", "1e6"},
        {9996, "9.99k", "1e4", "10e3"},
        {1e6, "1m", "1e6", "1e6"},
        {1.5e36, "1.5H", "1.5e36", "1.5e36"},
        {2.5e37, "25H", "2.5e37", "25e36"},
        {1e93, "1AA", "1e93", "1e93"},
        // Past the letters' table they give up; the powers keep going.
        {2.5e250, "2.50e+250", "2.5e250", "25e249"},
        {1.7e308, "1.70e+308", "1.7e308", "170e306"},
        {1500, "1,5k", "1,5e3", "1,5e3", ','},
        {12345, "12,3k", "1,23e4", "12,3e3", ','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        NumberCulture culture;
        culture.decimalSeparator = c.separator;
        EXPECT_EQ(CurrencyController::FormatToString(c.value, culture), c.letters);
        culture.notation = NumberNotation::Scientific;
        EXPECT_EQ(CurrencyController::FormatToString(c.value, culture), c.scientific);
        culture.notation = NumberNotation::Engineering;
        EXPECT_EQ(CurrencyController::FormatToString(c.value, culture), c.engineering);
    }
    NumberCulture sci;
    sci.notation = NumberNotation::Scientific;
    EXPECT_EQ(CurrencyController::FormatToString(std::nan(""), sci), "NaN");
    EXPECT_EQ(CurrencyController::FormatToString(std::numeric_limits<double>::infinity(), sci), "Infinity");
}

TEST(Notation, GemCountsAndAmountsFollowTheChosenNotation) {
    NumberCulture sci;
    sci.notation = NumberNotation::Scientific;
    NumberCultureScope scope(sci);
    EXPECT_EQ(CurrencyController::FormatToString(1.5e36), "1.5e36");
    EXPECT_EQ(CurrencyController::CurrencyToString(12345), "1.23e4");
}

// The index into this table is the number of divisions by 1000: 1e15 takes five and ends on A. An
// entry added in the middle would shift the suffix of larger amounts.
TEST(Notation, SuffixTableHasItsEightyThreeEntries) {
    const auto& s = CurrencyController::Suffix();
    ASSERT_EQ(s.size(), 83u);
    EXPECT_EQ(s[0], "");
    EXPECT_EQ(s[4], "t");
    EXPECT_EQ(s[5], "A");
    EXPECT_EQ(s[30], "Z");
    EXPECT_EQ(s[31], "AA");
    EXPECT_EQ(s[56], "AZ");
    EXPECT_EQ(s[57], "BA");
    EXPECT_EQ(s[82], "BZ");
}

// Two switches decide what replaces {0}: with format off the text stays as it is, with it on the
// fallback goes in, and with formatWithCallback on as well the getter's result does.
TEST(Notation, CustomFormatUsesCallbackFallbackOrNothing) {
    CustomFormat f;
    EXPECT_EQ(f.Format("Gift of {0}"), "Gift of {0}");  // formatting off
    f.format = true;
    f.fallbackFormat = "5 gems";
    EXPECT_EQ(f.Format("Gift of {0}"), "Gift of 5 gems");
    // The fallback is still set to 5 gems here, yet callback mode does not go back to it.
    f.formatWithCallback = true;
    EXPECT_EQ(f.Format("Gift of {0}"), "Gift of ");  // no callback: no argument value
    f.formatGetter = [] { return std::string("1.5k gold"); };
    EXPECT_EQ(f.Format("Gift of {0}"), "Gift of 1.5k gold");

    Description d;
    d.body = "Worth {0}";
    d.longDescription = "Opens for {0}";
    d.format = f;
    EXPECT_EQ(d.GetBody(), "Worth {0}");
    EXPECT_EQ(d.GetDescription(), "Worth 1.5k gold");
    EXPECT_EQ(d.GetLongDesc(), "Opens for 1.5k gold");
}

// --- The controller ------------------------------------------------------------------------

class Currency : public ::testing::Test {
  protected:
    // The order matters. The counters are attached before LoadDefault, which writes the opening
    // amounts into them. The listeners come after it, because it announces gold and gems and those
    // events would otherwise head the list.
    void SetUp() override {
        Node* managers = ctx.GetScene().CreateNode("Managers");
        stats = managers->AddChild("StatTracker")->AddComponent<StatTracker>();
        stats->ids = {"goldEarned", "goldSpent"};
        stats->LoadDefault();
        cc = managers->AddChild("CurrencyController")->AddComponent<CurrencyController>();
        Node* bar = ctx.GetScene().CreateNode("TopBar");
        cc->currencyIndicator = bar->AddChild("Gold")->AddComponent<Text>();
        cc->diamondIndicator = bar->AddChild("Gems")->AddComponent<Text>();
        cc->LoadDefault();
        CurrencyController::OnCurrencyChange(ctx).Subscribe(
            [this](CurrencyType t, double v) { changes.emplace_back(t, v); });
        StatTracker::OnStatChange(ctx).Subscribe(
            [this](const std::string& id, double) { statChanges.push_back(id); });
    }
    // Moves the tweens alone, in frames of a sixtieth of a second, so that an animation passes
    // through its middle states instead of jumping to its end.
    void RunTweens(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) ctx.Tweens().Tick(1.0f / 60, 1.0f / 60);
    }

    GameContext ctx{3};
    StatTracker* stats = nullptr;
    CurrencyController* cc = nullptr;
    std::vector<std::pair<CurrencyType, double>> changes;
    std::vector<std::string> statChanges;
};

// A context of its own is needed because the fixture subscribes too late to hear the opening
// events. LoadDefault also has to work here without counters or a stat tracker.
TEST_F(Currency, NewGameStartsWithItsBalancesAndAnnouncesThem) {
    GameContext fresh;
    auto* c = fresh.GetScene().CreateNode("C")->AddComponent<CurrencyController>();
    std::vector<std::pair<CurrencyType, double>> seen;
    CurrencyController::OnCurrencyChange(fresh).Subscribe(
        [&](CurrencyType t, double v) { seen.emplace_back(t, v); });
    c->LoadDefault();
    EXPECT_EQ(c->CurrentGold(), 100);
    EXPECT_EQ(c->TotalGoldEver(), 100);
    EXPECT_EQ(c->totalGoldThisRound, 100);
    EXPECT_EQ(c->CurrentDiamonds(), 10);
    EXPECT_EQ(c->CurrentPrestige(), 0);
    EXPECT_EQ(c->PrestigeMultiplier(), 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(CurrencyType::Gold, 100.0));
    EXPECT_EQ(seen[1], std::make_pair(CurrencyType::Diamonds, 10.0));
    EXPECT_EQ(cc->currencyIndicator->text, "100");
    EXPECT_EQ(cc->diamondIndicator->text, "10");
}

// The check for zero has to come before the currency is looked at, because a Vault amount other
// than zero is announced even though no balance changes.
TEST_F(Currency, ZeroOfAnyCurrencyDoesNothingAtAll) {
    for (CurrencyType t : {CurrencyType::Gold, CurrencyType::Diamonds, CurrencyType::Vault})
        cc->AddCurrency(0, t);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(statChanges.empty());
}

// The stat goldEarned is set to the total, not raised by the gain: it stood at 0, and adding 1400
// would leave 1400 rather than 1500.
TEST_F(Currency, GainsGrowTheTotalsAndSetGoldEarned) {
    cc->AddCurrency(1400, CurrencyType::Gold);
    EXPECT_EQ(cc->CurrentGold(), 1500);
    EXPECT_EQ(cc->TotalGoldEver(), 1500);
    EXPECT_EQ(cc->totalGoldThisRound, 1500);
    EXPECT_EQ(stats->GetStat("goldEarned"), 1500);
    EXPECT_EQ(stats->GetStat("goldSpent"), 0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(CurrencyType::Gold, 1500.0));
    EXPECT_EQ(cc->currencyIndicator->text, "1.5k");
}

// A spend is a negative amount: 100 - 40 leaves 60, and goldSpent grows by 40, without the sign.
// The event carries the new balance, not the change.
TEST_F(Currency, SpendsCountGoldSpentAndLeaveTheTotalsAlone) {
    cc->AddCurrency(-40, CurrencyType::Gold);
    EXPECT_EQ(cc->CurrentGold(), 60);
    EXPECT_EQ(cc->TotalGoldEver(), 100);
    EXPECT_EQ(cc->totalGoldThisRound, 100);
    EXPECT_EQ(stats->GetStat("goldSpent"), 40);
    EXPECT_EQ(stats->GetStat("goldEarned"), 0);  // never set by a spend
    EXPECT_EQ(statChanges, std::vector<std::string>{"goldSpent"});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(CurrencyType::Gold, 60.0));
}

TEST_F(Currency, GoldThatWouldStopBeingANumberIsDroppedSilently) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {inf, -inf, std::nan(""), std::numeric_limits<double>::max()}) {
        // The balance goes back to the largest double in each round, so that adding the same value
        // again overflows to infinity. A finite amount is refused too when the sum is not finite.
        cc->totalGold = std::numeric_limits<double>::max();
        cc->AddCurrency(bad, CurrencyType::Gold);
        EXPECT_EQ(cc->CurrentGold(), std::numeric_limits<double>::max()) << bad;
    }
    EXPECT_EQ(cc->TotalGoldEver(), 100);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(statChanges.empty());
    cc->AddCurrency(std::nan(""), CurrencyType::Diamonds);
    EXPECT_EQ(cc->CurrentDiamonds(), 10);
}

TEST_F(Currency, GemsAndVault) {
    // 10 + 1495 is 1505, which is 1.505 after one division and shows as 1.50k once cut.
    cc->AddGems(1495);
    EXPECT_EQ(cc->CurrentDiamonds(), 1505);
    EXPECT_EQ(cc->diamondIndicator->text, "1.50k");
    cc->AddCurrency(-5, CurrencyType::Diamonds);
    EXPECT_EQ(cc->GetCurrency(CurrencyType::Diamonds), 1500);
    // The vault keeps its own balance: nothing changes here, but listeners still hear of it.
    cc->AddCurrency(7, CurrencyType::Vault);
    EXPECT_EQ(cc->GetCurrency(CurrencyType::Vault), 0);
    EXPECT_EQ(cc->CurrentGold(), 100);
    // Two gem changes and the vault's one, which carries the 0 that GetCurrency returns and not
    // the 7 passed in.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], std::make_pair(CurrencyType::Diamonds, 1505.0));
    EXPECT_EQ(changes[2], std::make_pair(CurrencyType::Vault, 0.0));
    EXPECT_TRUE(statChanges.empty());
}

// Only the shortfall is added: 50 is already covered by 100 and raises no event, while 250 adds
// 150 as a normal gain, so the lifetime total and goldEarned reach 250 as well.
TEST_F(Currency, EnsureGoldTopsUpAsAGain) {
    cc->EnsureGold(50);
    EXPECT_EQ(cc->CurrentGold(), 100);
    EXPECT_TRUE(changes.empty());
    cc->EnsureAtLeast(250);
    EXPECT_EQ(cc->CurrentGold(), 250);
    EXPECT_EQ(cc->TotalGoldEver(), 250);
    EXPECT_EQ(stats->GetStat("goldEarned"), 250);
}

TEST_F(Currency, BlastLandingsCreditOnceWithTheCoinSound) {
    std::vector<std::pair<std::string, float>> sounds;
    ctx.playSound = [&](const std::string& k, float v) { sounds.emplace_back(k, v); };
    // Switched off and on again, the controller must still credit each landing once.
    cc->SetEnabled(false);
    cc->SetEnabled(true);
    // A subscription left behind by the switching would be heard twice here, giving 150 gold and
    // two sounds.
    CurrencyBlast::AddGold(ctx, 25);
    EXPECT_EQ(cc->CurrentGold(), 125);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].first, "CoinCollect");
    EXPECT_FLOAT_EQ(sounds[0].second, 0.125f);
    CurrencyBlast::AddGems(ctx, 3);
    EXPECT_EQ(cc->CurrentDiamonds(), 13);
    EXPECT_EQ(sounds.size(), 1u);  // gems land quietly here
}

TEST_F(Currency, DestroyedControllerNoLongerListens) {
    // The node is fetched first because cc dangles once it is destroyed. From there on the test
    // goes through the context.
    Node* n = &cc->GetNode();
    ctx.GetScene().DestroyImmediate(n);
    CurrencyBlast::AddGold(ctx, 25);  // must not reach a dead controller
    EXPECT_EQ(CurrencyController::Instance(ctx), nullptr);
}

// Each gain starts a bounce while the last one is still running. If a bounce took the scale it
// happened to find as the one to return to, the counter would end at a wrong size.
TEST_F(Currency, CounterPopsSettleBackToRestScale) {
    Node& gold = cc->currencyIndicator->GetNode();
    for (int i = 0; i < 6; ++i) {
        cc->AddGold(10);
        RunTweens(0.05f);  // the next gain lands mid-bounce
    }
    // Proves that a bounce is still under way; without this the final checks would pass even if
    // the counter had not moved.
    EXPECT_NE(gold.scale.x, 1.0f);
    RunTweens(0.5f);
    EXPECT_FLOAT_EQ(gold.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(gold.scale.y, 1.0f);
}

struct PrestigeCase {
    double gold;
    double points;
};

// The award is the whole part of the root. 160e6 / 5e6 is 32, which is 2 to the fifth, so it gives
// 2, and one gold less gives 1. The exact powers 32, 243 and 1024 are there because a computed
// root can land just below the whole number, and cutting that would lose a point.
TEST_F(Currency, PrestigeAwardIsTheFifthRootOfRoundGoldOverFiveMillion) {
    const std::vector<PrestigeCase> cases = {{0, 0},         {-5, 0},    {4999999, 0}, {5e6, 1},
                                             {159999999, 1}, {160e6, 2}, {1215e6, 3},  {5e6 * 1024, 4}};
    for (const auto& c : cases) EXPECT_EQ(CurrencyController::GetPrestigeToAdd(c.gold), c.points) << c.gold;
    cc->totalGoldThisRound = 160e6;
    EXPECT_EQ(cc->GetPrestigeToAdd(), 2);
}

// Each unspent point is worth one hundredth: 50 points give 1.5, and the 30 left after spending 20
// give 1.3. Spending more than there is stops at 0 points.
TEST_F(Currency, PrestigePointsDriveTheMultiplier) {
    cc->AddPrestige(50);
    EXPECT_DOUBLE_EQ(cc->PrestigeMultiplier(), 1.5);
    cc->SpendPrestige(20);
    EXPECT_DOUBLE_EQ(cc->PrestigeMultiplier(), 1.3);
    cc->SpendPrestige(30);
    EXPECT_EQ(cc->CurrentPrestige(), 0);
    EXPECT_EQ(cc->PrestigeMultiplier(), 1);
    cc->AddPrestige(10);
    cc->SpendPrestige(80);  // more than there is
    EXPECT_EQ(cc->CurrentPrestige(), 0);
    EXPECT_EQ(cc->prestigeMult, 1);
    cc->prestigeMult = 0.5;  // never below 1, whatever the field says
    EXPECT_EQ(cc->PrestigeMultiplier(), 1);
}

// Up to ten points the multiplier is 1 + p / 10, from there on 2 * sqrt(p / 10): 40 points give 2
// * sqrt(4) = 4. Negative points and NaN give 1. This is a separate rule from PrestigeMultiplier,
// which gives 1.5 for 50 points where this one gives about 4.47.
TEST(PrestigeDamage, OnePlusATenthAPointUpToTenThenTheSquareRootCurveThatMeetsIt) {
    struct Case {
        double points, mult;
    };
    const std::vector<Case> cases = {{0, 1},           {-3, 1},   {1, 1.1},
                                     {5, 1.5},         {10, 2},   {40, 4},
                                     {1000, 20},       {250, 10}, {1e300, 2 * std::sqrt(1e299)},
                                     {std::nan(""), 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CurrencyController::PrestigeDamageMultiplier(c.points), c.mult) << c.points;
    // No step and no kink where the two rules meet.
    const double below = CurrencyController::PrestigeDamageMultiplier(10 - 1e-6);
    const double above = CurrencyController::PrestigeDamageMultiplier(10 + 1e-6);
    // Both rules have a slope of 0.1 at ten points. Dividing by 2e-6 makes a step visible: a jump
    // of one millionth would add 0.5 to the result.
    EXPECT_NEAR((above - below) / 2e-6, 0.1, 1e-6);
}

// Gold and the round total go to 50, not to the new game's 100, and the 50 is not counted as
// earned: the lifetime total stays at 100 + 10000.
TEST_F(Currency, ResetCurrencyStartsANewRoundQuietly) {
    cc->AddCurrency(10000, CurrencyType::Gold);
    cc->AddPrestige(20);
    changes.clear();
    cc->ResetCurrency();
    EXPECT_EQ(cc->CurrentGold(), 50);
    EXPECT_EQ(cc->totalGoldThisRound, 50);
    EXPECT_EQ(cc->TotalGoldEver(), 10100);
    EXPECT_EQ(cc->CurrentDiamonds(), 10);
    EXPECT_EQ(cc->CurrentPrestige(), 20);
    EXPECT_DOUBLE_EQ(cc->PrestigeMultiplier(), 1.2);
    EXPECT_EQ(cc->timesReset, 1);
    EXPECT_EQ(cc->currencyIndicator->text, "50");
    EXPECT_TRUE(changes.empty());
}

// Unlike ResetCurrency, this also wipes the lifetime total, leaves no starting gold and raises an
// event.
TEST_F(Currency, ResetMoneyEmptiesTheGoldAndSaysSo) {
    cc->ResetMoney();
    EXPECT_EQ(cc->CurrentGold(), 0);
    EXPECT_EQ(cc->TotalGoldEver(), 0);
    EXPECT_EQ(cc->totalGoldThisRound, 0);
    EXPECT_EQ(cc->currencyIndicator->text, "0");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(CurrencyType::Gold, 0.0));
}

// The totals can be followed by hand: 100 + 123456 is 123556, the reset leaves that alone and sets
// gold to 50, and the last 25 make 75 gold and 123581 in all.
TEST_F(Currency, SaveAndLoadRoundTrip) {
    cc->AddCurrency(123456, CurrencyType::Gold);
    cc->AddGems(40);
    cc->AddPrestige(7);
    cc->ResetCurrency();
    cc->AddCurrency(25, CurrencyType::Gold);
    SaveDictionary saved;
    cc->Save(saved);
    // The multiplier is not among the six keys; it is worked out again on loading, 7 points giving
    // 1.07. std::get throws on another stored type, so the checks below also pin the types in the
    // file.
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(std::get<double>(saved.at("gold")), 75);
    EXPECT_EQ(std::get<double>(saved.at("totalGold")), 123581);
    EXPECT_EQ(std::get<double>(saved.at("prestige")), 7);
    EXPECT_EQ(std::get<double>(saved.at("totalThisRound")), 75);
    EXPECT_EQ(std::get<double>(saved.at("diamonds")), 50);
    EXPECT_EQ(std::get<int32_t>(saved.at("timesReset")), 1);

    GameContext other;
    auto* loaded = other.GetScene().CreateNode("C")->AddComponent<CurrencyController>();
    loaded->currencyIndicator = other.GetScene().CreateNode("G")->AddComponent<Text>();
    int events = 0;
    CurrencyController::OnCurrencyChange(other).Subscribe([&](CurrencyType, double) { ++events; });
    loaded->Load(SaveDataWrapper(&saved));
    EXPECT_TRUE(loaded->wasLoaded);
    EXPECT_EQ(loaded->CurrentGold(), 75);
    EXPECT_EQ(loaded->TotalGoldEver(), 123581);
    EXPECT_EQ(loaded->totalGoldThisRound, 75);
    EXPECT_EQ(loaded->CurrentDiamonds(), 50);
    EXPECT_EQ(loaded->timesReset, 1);
    EXPECT_DOUBLE_EQ(loaded->PrestigeMultiplier(), 1.07);
    EXPECT_EQ(loaded->currencyIndicator->text, "75");
    EXPECT_EQ(events, 0);
}

// An empty file is not a new game: gold falls back to 0 instead of 100. The controller held 100
// before, so a missing key has to overwrite the old value.
TEST_F(Currency, LoadOfAnEmptyFileTakesTheKeyDefaults) {
    SaveDictionary empty;
    cc->Load(SaveDataWrapper(&empty));
    EXPECT_EQ(cc->CurrentGold(), 0);
    EXPECT_EQ(cc->TotalGoldEver(), 0);
    EXPECT_EQ(cc->CurrentDiamonds(), 10);
    EXPECT_EQ(cc->timesReset, 0);
}

TEST_F(Currency, BrokenSavedGoldIsRepairedAsItLoads) {
    SaveDictionary saved{{"gold", std::nan("")}, {"totalGold", 900.0}, {"diamonds", 30.0}};
    cc->Load(SaveDataWrapper(&saved));
    // Never in play, not even for a moment: the counter and every check see a sound balance.
    EXPECT_EQ(cc->CurrentGold(), 0);
    EXPECT_EQ(cc->currencyIndicator->text, "0");
    EXPECT_EQ(cc->TotalGoldEver(), 900);
    EXPECT_EQ(cc->CurrentDiamonds(), 30);
    // Six seconds of tweens must not bring the NaN back or change the balance.
    RunTweens(6);
    EXPECT_EQ(cc->CurrentGold(), 0);
    EXPECT_TRUE(changes.empty());  // a load raises no event
}

}  // namespace
}  // namespace lk
