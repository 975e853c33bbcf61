/*
 * Checks the rules by which the vault stores gems and pays them out, with a clock the tests move
 * by hand. Gems leave the vault through the claim of everything, which needs a hundred, or through
 * takes of ten, limited by a quarter-hour wait and five a day. Earned gems go to the balance up to
 * a daily limit and into the vault beyond it. The day counters hang on a stored day that moves
 * only forward, so much of the code turns the clock back, ahead or past midnight and then looks at
 * the counters, often after a save and reload.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/RetentionStatics.h"
#include "game/rewards/Vault.h"
#include "game/rewards/VaultScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace lk {
namespace {

// A vault and a gem balance on an empty scene, its clock at noon on a Monday.
class VaultRules : public ::testing::Test {
  protected:
    // The clock is set before the vault exists, so it never sees another date. The balance is
    // zeroed after the step, so the tests count from nothing whatever start-up put there.
    void SetUp() override {
        d.Clock().Set(kMonday);
        Node* n = d.Ctx().GetScene().CreateNode("Managers");
        cc = n->AddChild("Currency")->AddComponent<CurrencyController>();
        vault = n->AddChild("Vault")->AddComponent<Vault>();
        d.Step(1);
        cc->totalDiamonds = 0;
        vault->LoadDefault();
    }
    double Gems() const { return cc->GetCurrency(CurrencyType::Diamonds); }
    // Moves the clock and runs the day and wait check directly, without advancing frames.
    void At(const DateTime& t) {
        d.Clock().Set(t);
        vault->CheckTime();
    }
    // The vault through a save and a new start on the same clock.
    void Restart() {
        // Clearing setup makes the same object take the load as a fresh start, since a vault not
        // yet set up holds merge gems back until it loads.
        SaveDictionary saved;
        vault->Save(saved);
        vault->setup = false;
        vault->Load(SaveDataWrapper(&saved));
    }

    static inline const DateTime kMonday{2021, 3, 8, 12, 0, 0};
    TestDriver d{3};
    CurrencyController* cc = nullptr;
    Vault* vault = nullptr;
};

TEST_F(VaultRules, ANewGameHoldsAHundredAndClaimAllPaysThemAll) {
    EXPECT_EQ(vault->gemsInVault, 100);
    EXPECT_TRUE(vault->CanClaimAll());
    // The flag is raised by hand to show that a claim lowers it, which lets a refilled vault
    // remind again.
    vault->hasReminded = true;
    vault->PressClaimGems();
    EXPECT_EQ(Gems(), 100);
    EXPECT_EQ(vault->gemsInVault, 0);
    EXPECT_EQ(vault->timesClaimed, 1);
    EXPECT_FALSE(vault->hasReminded);
    EXPECT_EQ(d.Ctx().Statics<RetentionStatics>().vaultClaims, 1);
}

TEST_F(VaultRules, BelowAHundredClaimAllPaysNothingAndPulsesOnce) {
    vault->gemsInVault = 99;
    Node* label = d.Ctx().GetScene().CreateNode("Needs");
    vault->needsFifty = label;
    vault->PressClaimGems();
    EXPECT_EQ(Gems(), 0);
    EXPECT_EQ(vault->gemsInVault, 99);
    EXPECT_TRUE(vault->pulsing);
    d.Advance(0.1f);
    // The label is caught mid-pulse, a tenth of a second in, when it is visibly larger than its
    // normal scale of 1.
    EXPECT_GT(label->scale.x, 1.2f);
    // A second press while it pulses does not start it again: it still ends half a second after the first.
    vault->PressClaimGems();
    // 0.55 seconds have now passed since the first press. A pulse restarted by the second press
    // would run until 0.6 and still be on.
    d.Advance(0.45f);
    EXPECT_FALSE(vault->pulsing);
    EXPECT_EQ(label->scale.x, 1);
}

// The ten-gem take pays exactly ten and takes exactly ten from the vault, or nothing at all.
TEST_F(VaultRules, TheTenGemTakeKeepsEveryRule) {
    struct Case {
        const char* what;
        int inVault;
        int takenToday;
        double minutesSinceLastTake;  // negative: no take yet
        bool pays;
        int leftInVault;
    };
    // The cases sit on both sides of each limit: 9 and 10 gems, 4 and 5 takes, 14.9 and 15
    // minutes. The end of the wait is inclusive, so at exactly 15 minutes the take pays.
    const Case cases[] = {
        {"nine gems are too few", 9, 0, -1, false, 9},
        {"ten gems empty it", 10, 0, -1, true, 0},
        {"thirty leave twenty", 30, 0, -1, true, 20},
        {"twelve leave two", 12, 0, -1, true, 2},
        {"the fifth take of the day is the last", 50, 4, -1, true, 40},
        {"no sixth take", 50, 5, -1, false, 50},
        {"within the quarter hour", 50, 1, 14.9, false, 50},
        {"after the quarter hour", 50, 1, 15, true, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock goes back to noon first, because an earlier case may have moved it and the
        // defaults should be loaded at the same time in each case.
        d.Clock().Set(kMonday);
        vault->LoadDefault();
        cc->totalDiamonds = 0;
        vault->gemsInVault = c.inVault;
        vault->claimedToday = c.takenToday;
        if (c.minutesSinceLastTake >= 0) {
            // The timer holds the moment the wait ends, not the moment of the take. Only the clock
            // is then moved, so at 14.9 minutes six seconds are still left.
            vault->tenGemClaimTimer = kMonday.AddMinutes(15);
            vault->resettingTenTimer = true;
            d.Clock().Set(kMonday.AddMinutes(c.minutesSinceLastTake));
        }
        vault->FreeClaimTen();
        EXPECT_EQ(Gems(), c.pays ? 10 : 0);
        EXPECT_EQ(vault->gemsInVault, c.leftInVault);
        EXPECT_EQ(vault->claimedToday, c.takenToday + (c.pays ? 1 : 0));
    }
}

TEST_F(VaultRules, ATakeStartsAQuarterHourWaitShownOnTheButton) {
    Text* count = d.Ctx().GetScene().CreateNode("Count")->AddComponent<Text>();
    vault->claimTenCount = count;
    vault->gemsInVault = 40;
    vault->FreeClaimTen();
    EXPECT_EQ(count->text, "15:00");
    EXPECT_TRUE(vault->resettingTenTimer);
    EXPECT_FALSE(vault->CanTakeTen());
    d.Advance(61.5f);
    // 900 - 61.5 leaves 838.5 seconds, or 13:58 and a half. The last digit is left out, so neither
    // rounding nor the length of a frame matters.
    EXPECT_EQ(count->text.substr(0, 4), "13:5") << count->text;
    // Another 840 seconds make 901.5 in all, just past the wait, and the button goes back to
    // showing the day's count.
    d.Advance(14 * 60);
    EXPECT_FALSE(vault->resettingTenTimer);
    EXPECT_EQ(count->text, "1/5 Today");
    EXPECT_TRUE(vault->CanTakeTen());
}

TEST_F(VaultRules, FiveTakesADayAlsoAcrossARestartAndTheNextDayStartsAfresh) {
    vault->gemsInVault = 200;
    for (int i = 0; i < 6; ++i) {
        vault->FreeClaimTen();
        // Sixteen minutes clear the wait before the next try, so the sixth take can be refused
        // only by the daily limit. The six tries end at 13:36, still on Monday.
        d.Clock().Set(d.Clock().Now().AddMinutes(16));
    }
    EXPECT_EQ(vault->claimedToday, 5);
    EXPECT_EQ(vault->gemsInVault, 150);
    Restart();
    EXPECT_EQ(vault->claimedToday, 5);
    EXPECT_FALSE(vault->CanTakeTen());
    // A second before midnight it is still Monday; a second after, Tuesday's five are there.
    At(DateTime(2021, 3, 8, 23, 59, 59));
    EXPECT_EQ(vault->claimedToday, 5);
    // The calendar day decides, not 24 hours since the last take: two seconds over midnight are
    // enough.
    At(DateTime(2021, 3, 9, 0, 0, 1));
    EXPECT_EQ(vault->claimedToday, 0);
    EXPECT_TRUE(vault->CanTakeTen());
}

TEST_F(VaultRules, AClockSetBackNeitherReopensTheDayNorStretchesTheWait) {
    vault->gemsInVault = 200;
    vault->claimedToday = 4;
    vault->FreeClaimTen();
    ASSERT_EQ(vault->claimedToday, 5);
    // A day back: Sunday is not a new day, the five takes stay spent.
    At(kMonday.AddDays(-1));
    EXPECT_EQ(vault->claimedToday, 5);
    EXPECT_FALSE(vault->CanTakeTen());
    // The wait never runs longer than its quarter hour from the clock's now.
    EXPECT_LE(vault->WaitSecondsLeft(), Vault::kTakeWaitSeconds);
    // The wait was to end on Monday at 12:15, over 24 hours from the new time. It is pulled in to
    // end a quarter hour from the clock's now, on Sunday at 12:15.
    EXPECT_EQ(vault->tenGemClaimTimer, kMonday.AddDays(-1).AddMinutes(15));
    Restart();
    EXPECT_EQ(vault->claimedToday, 5);
    // Only a day after the one the takes were spent on brings new ones.
    At(DateTime(2021, 3, 9, 8, 0, 0));
    EXPECT_EQ(vault->claimedToday, 0);
}

TEST_F(VaultRules, AClockSetForwardByYearsGivesOneDayOfTakesAtMost) {
    vault->gemsInVault = 500;
    for (int i = 0; i < 5; ++i) {
        vault->FreeClaimTen();
        d.Clock().Set(d.Clock().Now().AddMinutes(16));
    }
    // The jump counts as one new day however many days it skips, so five more takes are allowed,
    // not five for each day passed.
    At(kMonday.AddDays(3 * 365));
    EXPECT_EQ(vault->claimedToday, 0);
    for (int i = 0; i < 6; ++i) {
        vault->FreeClaimTen();
        d.Clock().Set(d.Clock().Now().AddMinutes(16));
    }
    EXPECT_EQ(vault->claimedToday, 5);
    // Put right again, the years-ahead day's takes stay spent: nothing more today or tomorrow.
    At(kMonday.AddHours(2));
    vault->FreeClaimTen();
    At(kMonday.AddDays(1));
    vault->FreeClaimTen();
    // Ten takes were paid in all, five on Monday and five on the far day: 500 - 100 = 400. The
    // stored day stays years ahead, so neither of the two later tries counts as a new day.
    EXPECT_EQ(vault->gemsInVault, 400);
    EXPECT_EQ(Gems(), 100);
}

TEST_F(VaultRules, AddGemsPaysWithinTheDailyLimitAndSavesTheRest) {
    struct Case {
        int paidBefore;
        int add;
        int paid;
        int intoVault;
    };
    // The daily limit is 30. With 25 already paid, adding 10 pays 5 and puts the other 5 in the
    // vault; with 30 paid, all 4 go to the vault.
    const Case cases[] = {{0, 10, 10, 0}, {25, 10, 5, 5}, {30, 4, 0, 4}, {0, 45, 30, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paidBefore << " paid, " << c.add << " added");
        vault->LoadDefault();
        cc->totalDiamonds = 0;
        vault->gemsEarnedToday = c.paidBefore;
        vault->AddGems(c.add);
        EXPECT_EQ(Gems(), c.paid);
        EXPECT_EQ(vault->gemsInVault, 100 + c.intoVault);
        EXPECT_EQ(vault->gemsEarnedToday, c.paidBefore + c.paid);
    }
    // The next day the limit starts again.
    vault->gemsEarnedToday = 30;
    // The check inside At clears the 30, so the 10 added next are paid in full and counted from
    // zero.
    At(kMonday.AddDays(1));
    vault->AddGems(10);
    EXPECT_EQ(vault->gemsEarnedToday, 10);
}

TEST_F(VaultRules, GemsTheBalanceCannotTakeStayInTheVault) {
    // Adding a hundred to the largest double doesn't change it, so the balance can't take the
    // payment. The vault holds enough for both kinds of claim, which leaves the balance as the one
    // reason to refuse, and neither the gems nor the counters may move.
    cc->totalDiamonds = std::numeric_limits<double>::max();
    vault->PressClaimGems();
    vault->FreeClaimTen();
    EXPECT_EQ(vault->gemsInVault, 100);
    EXPECT_EQ(vault->timesClaimed, 0);
    EXPECT_EQ(vault->claimedToday, 0);
}

TEST_F(VaultRules, MergeGemsBeforeTheVaultLoadsAreKept) {
    // Until the vault is set up, merge gems wait in the shared pending count, since loading sets
    // gemsInVault and would wipe out gems added to it directly. Loading then adds them: 100 + 2 =
    // 102. The merge total counts both the waiting gems and the later direct one.
    vault->setup = false;
    Vault::AddGem(d.Ctx(), 1);
    Vault::AddGem(d.Ctx(), 1);
    EXPECT_EQ(vault->gemsInVault, 100);
    EXPECT_EQ(Vault::Shared(d.Ctx()).pending, 2);
    vault->LoadDefault();
    EXPECT_EQ(vault->gemsInVault, 102);
    EXPECT_EQ(Vault::Shared(d.Ctx()).pending, 0);
    Vault::AddGem(d.Ctx(), 1);
    EXPECT_EQ(vault->gemsInVault, 103);
    EXPECT_EQ(Vault::Shared(d.Ctx()).fromMerges, 3);
}

TEST_F(VaultRules, LoadingReadsEveryKeyAndFallsBackForOldSaves) {
    struct Case {
        const char* what;
        std::function<void(SaveDictionary&)> file;
        int gems;
        int takes;
    };
    // Numbers out of range are pulled to the nearest allowed value, -5 to 0 and 99 to 5, while a
    // value of the wrong type counts as absent and gives the default of 100.
    const Case cases[] = {
        {"as saved", [](SaveDictionary& f) { f["vaultGems"] = 42, f["claimsToday"] = 3; }, 42, 3},
        {"a save from before the vault: its merges' gems on top of a hundred",
         [](SaveDictionary& f) { f[StatTracker::SaveKey("merges")] = 47.0; }, 103, 0},
        {"damaged counts read as none", [](SaveDictionary& f) { f["vaultGems"] = -5, f["claimsToday"] = 99; },
         0, 5},
        {"a count of another kind", [](SaveDictionary& f) { f["vaultGems"] = std::string("lots"); }, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The saved day matches the clock's, so the counters are kept. Without it, the 3 takes of
        // the first case would be cleared as a past day's.
        SaveDictionary file{{"today", SaveDateTime(kMonday.Date())}};
        c.file(file);
        vault->setup = false;
        vault->Load(SaveDataWrapper(&file));
        EXPECT_EQ(vault->gemsInVault, c.gems);
        EXPECT_EQ(vault->claimedToday, c.takes);
        EXPECT_TRUE(vault->setup);
    }
    // Without a saved day the counters belong to yesterday and start again.
    SaveDictionary noDay{{"claimsToday", 4}, {"gemsToday", 20}};
    vault->Load(SaveDataWrapper(&noDay));
    EXPECT_EQ(vault->claimedToday, 0);
    EXPECT_EQ(vault->gemsEarnedToday, 0);

    SaveDictionary saved;
    vault->gemsInVault = 77;
    vault->timesClaimed = 2;
    vault->hasReminded = true;
    vault->Save(saved);
    for (const char* key :
         {"tenClaimTime", "today", "vaultGems", "claimsToday", "gemsToday", "vaultClaims", "hasReminded"})
        EXPECT_EQ(saved.count(key), 1u) << key;
    Restart();
    EXPECT_EQ(vault->gemsInVault, 77);
    EXPECT_EQ(vault->timesClaimed, 2);
    EXPECT_TRUE(vault->hasReminded);
}

TEST_F(VaultRules, AFullVaultRemindsOnceUntilItIsClaimed) {
    vault->gemsInVault = 449;
    // Adding zero runs the reminder check without changing the count, which shows that 449 is one
    // short of the limit of 450.
    vault->AddGemsToVault(0);
    EXPECT_FALSE(vault->hasReminded);
    vault->AddGemsToVault(1);
    EXPECT_TRUE(vault->hasReminded);
    // Lowered by hand so the check runs a second time, now with a text to write to.
    vault->hasReminded = false;
    Text* text = d.Ctx().GetScene().CreateNode("Reminder")->AddComponent<Text>();
    vault->reminderText = text;
    vault->CheckReminder();
    EXPECT_NE(text->text.find("450 gems"), std::string::npos) << text->text;
    // An emptied text shows whether the next gem writes the message again; the raised flag must
    // prevent it.
    text->text.clear();
    vault->AddGemsToVault(1);
    EXPECT_EQ(text->text, "");  // once
    vault->ClaimGems();
    EXPECT_FALSE(vault->hasReminded);
}

TEST_F(VaultRules, TheInvariantsSeeABrokenVault) {
    // CheckVault returns a description of the fault, and an empty string when there is none. Each
    // broken value is put right before the next is set, so a reported fault has one cause.
    EXPECT_EQ(CheckVault(d.Ctx()), "");
    vault->gemsInVault = -1;
    EXPECT_NE(CheckVault(d.Ctx()), "");
    vault->gemsInVault = 5;
    vault->claimedToday = 6;
    EXPECT_NE(CheckVault(d.Ctx()), "");
    vault->claimedToday = 0;
    // A day after the clock's is what a clock set back leaves: no fault. A wait past one wait is.
    vault->today = kMonday.AddDays(2).Date();
    EXPECT_EQ(CheckVault(d.Ctx()), "");
    // The end of the wait lies a minute further off than a single wait can reach.
    vault->tenGemClaimTimer = d.Ctx().clock->Now().AddSeconds(Vault::kTakeWaitSeconds + 60);
    EXPECT_NE(CheckVault(d.Ctx()), "");
}

TEST(VaultText, MinutesAndSeconds) {
    EXPECT_EQ(Vault::FormatMMSS(900), "15:00");
    EXPECT_EQ(Vault::FormatMMSS(59), "00:59");
    // A time already past shows as zero rather than with a minus sign.
    EXPECT_EQ(Vault::FormatMMSS(-3), "00:00");
}

}  // namespace
}  // namespace lk
