/*
 * Tests the daily calendar against a clock that the tests set by hand. LoadRewardData compares the
 * clock with the last claim and works out the day on offer and the day marked as claimed; Claim
 * then hands the reward to runClaim, which here just records its title. The same state is followed
 * through saving and loading, the badge and the reminders. The component counts days from 0, with
 * -1 for no claim, while the story tables count from 1.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/DailyReward.h"
#include "game/rewards/DailyScene.h"
#include "game/rewards/RetentionStatics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lk {
namespace {

// A seven-day calendar on an empty scene; its clock at 10:00 on a Monday.
class DailyRules : public ::testing::Test {
  protected:
    void SetUp() override {
        d.Clock().Set(kMonday);
        Node* n = d.Ctx().GetScene().CreateNode("Managers");
        cc = n->AddChild("Currency")->AddComponent<CurrencyController>();
        Node* dn = n->AddChild("Daily");
        // The node stays inactive until the rewards, the claim hook and the badge are in place, so
        // the component does not wake up with an empty calendar.
        dn->SetActive(false);
        daily = dn->AddComponent<DailyReward>();
        for (int i = 0; i < 7; ++i) {
            DailyRewardItem item;
            item.title = "Reward " + std::to_string(i + 1);
            daily->allRewards.push_back(item);
        }
        daily->runClaim = [this](const DailyRewardItem& item) { granted.push_back(item.title); };
        badge = n->AddChild("Badge");
        daily->notification = badge;
        dn->SetActive(true);
        daily->LoadDefault();
        d.Step(1);
    }
    void At(const DateTime& t) { d.Clock().Set(t); }
    void Days(int n) { At(d.Clock().Now().AddDays(n)); }
    // LoadRewardData comes first because currentDay may still belong to the time before the clock
    // was moved.
    bool ClaimToday() {
        daily->LoadRewardData();
        return daily->Claim(daily->currentDay);
    }
    // Stands in for closing and opening the game: what Save writes must be enough for Load to
    // rebuild the calendar.
    void Restart() {
        SaveDictionary saved;
        daily->Save(saved);
        daily->Load(SaveDataWrapper(&saved));
    }

    static inline const DateTime kMonday{2021, 3, 8, 10, 0, 0};
    TestDriver d{5};
    CurrencyController* cc = nullptr;
    DailyReward* daily = nullptr;
    Node* badge = nullptr;
    std::vector<std::string> granted;
};

// Each step moves the clock, then claims what the calendar offers (or only looks), and checks
// which day the calendar offers and which it shows claimed.
struct Step {
    const char* what;
    // Negative hours set the clock back, and fractions reach the seconds around midnight.
    double hours;  // the clock moves by this much first
    bool claim;
    bool claimed;        // the claim went through
    int currentDay;      // from 1
    int lastClaimedDay;  // from 1; 0 for none
};

struct Story {
    const char* name;
    std::vector<Step> steps;
};

TEST_F(DailyRules, TheStreakFollowsTheCalendar) {
    // Dates count, not hours since the claim. A gap of one or two dates leads to the next day,
    // three or more to day 1 with no marks: with day 3 claimed, 48 hours on offers day 4 and 72
    // hours on offers day 1. On the date of the last claim, or before it, nothing can be claimed.
    // From 10:00, 14.5 hours lead to half past midnight and 23.5 more to the next midnight, so
    // less than 24 hours can open a new day.
    const std::vector<Story> stories = {
        {"day after day",
         {{"a new game offers day 1", 0, true, true, 1, 1},
          {"the same day gives nothing more", 6, true, false, 1, 1},
          {"the next day offers day 2", 24, true, true, 2, 2}}},
        {"one day skipped keeps the streak, two lose it",
         {{"day 1", 0, true, true, 1, 1},
          {"day 2", 24, true, true, 2, 2},
          {"day 3", 24, true, true, 3, 3},
          {"a day skipped: day 4 waits", 48, false, false, 4, 3},
          {"two days skipped: day 1 and no marks", 24, false, false, 1, 0},
          {"and it can be claimed", 0, true, true, 1, 1}}},
        {"the cycle wraps after day 7",
         {{"1", 0, true, true, 1, 1},
          {"2", 24, true, true, 2, 2},
          {"3", 24, true, true, 3, 3},
          {"4", 24, true, true, 4, 4},
          {"5", 24, true, true, 5, 5},
          {"6", 24, true, true, 6, 6},
          {"7", 24, true, true, 7, 7},
          {"then day 1 again, nothing marked", 24, false, false, 1, 0},
          {"claimed", 0, true, true, 1, 1}}},
        {"midnight is the line",
         {{"claimed a second before midnight", 13 + 59.0 / 60 + 59.0 / 3600, true, true, 1, 1},
          {"two seconds later it is the next day", 2.0 / 3600, true, true, 2, 2}}},
        {"summer time: a night of 23 hours, then one of 25",
         {{"claimed at half past midnight", 14.5, true, true, 1, 1},
          {"a short night: 23 and a half hours on it is a new day", 23.5, true, true, 2, 2},
          {"the clock goes an hour back over midnight: yesterday gives nothing", -1, true, false, 2, 2},
          {"an hour later it is the day already claimed", 1, true, false, 2, 2},
          {"the next day has its reward", 24, true, true, 3, 3}}},
        {"a clock set back a day opens nothing and keeps the streak",
         {{"day 1", 0, true, true, 1, 1},
          {"day 2", 24, true, true, 2, 2},
          {"set back a day", -24, true, false, 2, 2},
          {"set back a week", -24 * 6, true, false, 2, 2},
          {"put right, the same day is still claimed", 24 * 7, true, false, 2, 2},
          {"the next day offers day 3", 24, true, true, 3, 3}}},
        {"a clock set forward and back again",
         {{"day 1", 0, true, true, 1, 1},
          {"day 2", 24, true, true, 2, 2},
          {"five days ahead the streak looks lost", 24 * 5, false, false, 1, 0},
          {"put right, the day stays claimed", -24 * 5, true, false, 2, 2},
          {"the streak is still there the next day", 24, true, true, 3, 3}}},
        {"a clock set years ahead pays one day",
         {{"day 1", 0, true, true, 1, 1},
          {"three years on: one claim", 24 * 365 * 3, true, true, 1, 1},
          {"and only one", 1, true, false, 1, 1},
          {"put right: nothing", -24 * 365 * 3 + 24, true, false, 1, 1},
          {"nor the day after", 24, true, false, 1, 1}}},
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        // Each story starts from a new game, but granted is kept from one to the next, which is
        // why the steps compare its growth and not its size.
        At(kMonday);
        daily->LoadDefault();
        for (const Step& s : story.steps) {
            SCOPED_TRACE(s.what);
            At(d.Clock().Now().AddHours(s.hours));
            const int before = static_cast<int>(granted.size());
            if (s.claim) {
                EXPECT_EQ(ClaimToday(), s.claimed);
            }
            // Needed for the steps that only look, where no claim has brought currentDay up to the
            // moved clock.
            daily->LoadRewardData();
            EXPECT_EQ(static_cast<int>(granted.size()) - before, s.claimed ? 1 : 0);
            EXPECT_EQ(daily->currentDay + 1, s.currentDay);
            EXPECT_EQ(daily->lastClaimedDay + 1, s.lastClaimedDay);
            // And a restart on the same clock sees the calendar the same way.
            Restart();
            // The next step starts from reloaded data. In the story of the clock set forward, the
            // file written while the streak looks lost must therefore still hold the real claim,
            // or day 2 could not be marked again later.
            EXPECT_EQ(daily->currentDay + 1, s.currentDay);
            EXPECT_EQ(daily->lastClaimedDay + 1, s.lastClaimedDay);
        }
    }
}

TEST_F(DailyRules, OnlyTodaysTileCanBeClaimed) {
    // Below the list, tomorrow, the last day and one past the end; today is index 0.
    for (int index : {-1, 1, 6, 7}) EXPECT_FALSE(daily->Claim(index)) << index;
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(daily->lastClaimedDay, -1);
    EXPECT_TRUE(daily->Claim(0));
    EXPECT_EQ(granted, std::vector<std::string>{"Reward 1"});
    EXPECT_EQ(daily->lastClaimed, kMonday.Date());
    EXPECT_EQ(d.Ctx().Statics<RetentionStatics>().dailyClaims, 1);
    EXPECT_FALSE(daily->CanClaimToday());
    Days(1);
    // The test does not call LoadRewardData here, so these calls have to notice the new day by
    // themselves: index 0 was yesterday's and 2 is a day too far.
    EXPECT_TRUE(daily->CanClaimToday());
    EXPECT_FALSE(daily->Claim(0));
    EXPECT_FALSE(daily->Claim(2));
}

TEST_F(DailyRules, TheBadgeWaitsForTenThousandGoldEver) {
    // The limit itself is not enough; it takes more than 10000. The field is set directly, so
    // SetNotification is called by hand.
    cc->totalGoldEver = 10000;
    daily->SetNotification();
    EXPECT_FALSE(badge->ActiveSelf());
    cc->totalGoldEver = 10001;
    daily->SetNotification();
    EXPECT_TRUE(badge->ActiveSelf());
    ASSERT_TRUE(daily->Claim(0));
    EXPECT_FALSE(badge->ActiveSelf());
    // The next day the badge's clock finds the new reward within a minute.
    Days(1);
    d.Advance(61);
    EXPECT_TRUE(badge->ActiveSelf());
}

TEST_F(DailyRules, RemindersFollowTheLastClaim) {
    const std::string streak = "Keep your streak going! Don't miss your daily reward!";
    const std::string plain = "Don't forget to claim your reward for the day!";
    struct Case {
        const char* what;
        const char* lastClaim;  // the saved day of the last claim, or null for a new game
        bool claimMonday;
        DateTime leaving;
        std::vector<std::pair<std::string, DateTime>> expected;  // title and when it fires
        std::string message;
    };
    // Reminders fall at 19:00. A claim on Monday leaves Tuesday and, since one date may be
    // skipped, Wednesday as the last chance. After a claim on Saturday, Monday is already that
    // last date, so a single reminder is left; once 19:00 has gone by, it moves to the next
    // evening.
    const Case cases[] = {
        {"claimed Monday at 10, left the same afternoon",
         nullptr,
         true,
         {2021, 3, 8, 15, 0, 0},
         {{"Reward Ready!", {2021, 3, 9, 19, 0, 0}}, {"Last Chance!", {2021, 3, 10, 19, 0, 0}}},
         streak},
        {"claimed Saturday, left Monday at noon: this evening",
         "2021:3:6:9:0:0",
         false,
         {2021, 3, 8, 12, 0, 0},
         {{"Reward Ready!", {2021, 3, 8, 19, 0, 0}}},
         plain},
        {"claimed Saturday, left Monday at eight in the evening: tomorrow evening",
         "2021:3:6:9:0:0",
         false,
         {2021, 3, 8, 20, 0, 0},
         {{"Reward Ready!", {2021, 3, 9, 19, 0, 0}}},
         plain},
        {"a new game never claimed: the evening after it began",
         nullptr,
         false,
         {2021, 3, 8, 12, 0, 0},
         {{"Reward Ready!", {2021, 3, 9, 19, 0, 0}}},
         plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        At(kMonday);
        if (c.lastClaim) {
            // The saved time is year, month, day, hour, minute and second, split by colons.
            SaveDictionary file{{"lastClaim", 0}, {"claimTime", std::string(c.lastClaim)}};
            daily->Load(SaveDataWrapper(&file));
        } else {
            daily->LoadDefault();
        }
        if (c.claimMonday) {
            ASSERT_TRUE(daily->Claim(0));
        }
        At(c.leaving);
        std::vector<Notification> list;
        daily->CompileNotifications(list);
        ASSERT_EQ(list.size(), c.expected.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].title, c.expected[i].first);
            // The delay counts from the moment of leaving: Monday 15:00 to Tuesday 19:00 is 28
            // hours, or 100800 seconds.
            EXPECT_EQ(list[i].seconds, DateTime::SecondsBetween(c.leaving, c.expected[i].second));
            ASSERT_EQ(list[i].allMessages.size(), 1u);
        }
        EXPECT_EQ(list[0].allMessages[0], c.message);
    }
}

TEST_F(DailyRules, LoadingFallsBackToANewCalendar) {
    struct Case {
        const char* what;
        SaveDictionary file;
        int currentDay;
        int lastClaimedDay;
    };
    // All are read on Monday the 8th. Index 2 claimed on the 7th offers index 3; a time with three
    // parts instead of six is taken as today, so index 2 counts as claimed already.
    const Case cases[] = {
        {"nothing saved: day 1 today", {}, 0, -1},
        {"claimed day 3 yesterday", {{"lastClaim", 2}, {"claimTime", std::string("2021:3:7:9:0:0")}}, 3, 2},
        {"an unreadable day counts as today",
         {{"lastClaim", 2}, {"claimTime", std::string("2021:3:7")}},
         2,
         2},
        {"a day past this cycle's end wraps",
         {{"lastClaim", 40}, {"claimTime", std::string("2021:3:7:9:0:0")}},
         0,
         -1},
        {"a damaged index is none", {{"lastClaim", -9}, {"claimTime", std::string("2021:3:7:9:0:0")}}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        daily->Load(SaveDataWrapper(&c.file));
        EXPECT_EQ(daily->currentDay, c.currentDay);
        EXPECT_EQ(daily->lastClaimedDay, c.lastClaimedDay);
    }
    SaveDictionary saved;
    daily->Save(saved);
    EXPECT_EQ(saved.count("lastClaim"), 1u);
    EXPECT_EQ(saved.count("claimTime"), 1u);
}

TEST_F(DailyRules, TheInvariantsSeeABrokenCalendar) {
    EXPECT_EQ(CheckDaily(d.Ctx()), "");
    // Seven rewards end at index 6, so this is one past the last.
    daily->currentDay = 7;
    EXPECT_NE(CheckDaily(d.Ctx()), "");
    daily->currentDay = 1;
    // A claim on index 3 cannot go with index 1 on offer: a marked day is today's or the one
    // before it.
    daily->lastClaimedDay = 3;
    EXPECT_NE(CheckDaily(d.Ctx()), "");
    // A claim dated after the clock is what a clock set back leaves: no fault.
    daily->LoadRewardData();
    // LoadRewardData has just worked out both days anew, which undoes the values forced above and
    // leaves the date as the only oddity.
    daily->lastClaimed = kMonday.AddDays(2).Date();
    EXPECT_EQ(CheckDaily(d.Ctx()), "");
}

}  // namespace
}  // namespace lk
