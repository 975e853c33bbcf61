#include "engine/platform/Clock.h"

#include <random>

#include <gtest/gtest.h>

#include "engine/platform/Prefs.h"

namespace lk {
namespace {

const DateTime kStart(2021, 3, 7, 14, 5, 9);

class TamperResistantClockTest : public ::testing::Test {
  protected:
    FakeClock wall{kStart};
    FakePrefs prefs;
};

TEST_F(TamperResistantClockTest, FollowsTheWallClockForward) {
    TamperResistantClock clock(wall, prefs);
    EXPECT_EQ(clock.Now(), kStart);
    wall.Advance(10);
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(10));
    wall.Set(kStart.AddDays(3));  // turned forward: followed
    EXPECT_EQ(clock.Now(), kStart.AddDays(3));
}

TEST_F(TamperResistantClockTest, TurningTheClockBackGainsNothing) {
    TamperResistantClock clock(wall, prefs);
    EXPECT_EQ(clock.Now(), kStart);

    wall.Set(kStart.AddHours(-1));
    EXPECT_EQ(clock.Now(), kStart);
    // Real time keeps passing while the wall clock is behind.
    wall.Advance(30);
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(30));
    // Putting the clock right again: no jump either way.
    wall.Set(kStart.AddSeconds(30));
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(30));
    wall.Advance(5);
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(35));
}

TEST_F(TamperResistantClockTest, FrameSizedStepsStillAddUp) {
    TamperResistantClock clock(wall, prefs);
    clock.Now();
    wall.Set(kStart.AddDays(-1));
    for (int i = 0; i < 600; ++i) {
        wall.Advance(1.0 / 60);
        clock.Now();
    }
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(10));
}

TEST_F(TamperResistantClockTest, NeverGoesBackUnderRandomClockChanges) {
    TamperResistantClock clock(wall, prefs);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> action(0, 3);
    std::uniform_real_distribution<double> step(0, 5);
    std::uniform_real_distribution<double> jump(-86400 * 3, 86400 * 3);
    DateTime last = clock.Now();
    int trusted = 0;
    for (int i = 0; i < 5000; ++i) {
        switch (action(rng)) {
            case 0:
                wall.Set(wall.now.AddSeconds(jump(rng)));
                break;
            case 1:
                wall.Advance(-step(rng));
                break;
            default:
                wall.Advance(step(rng));
                break;
        }
        const DateTime t = clock.Now();
        // Only a wall clock far behind what was given takes the game's time back, and then to the wall.
        if (t < last) {
            ASSERT_EQ(t, wall.now) << "step " << i;
            ASSERT_GT(DateTime::SecondsBetween(t, last), TamperResistantClock::kTrustWallAfter)
                << "step " << i;
            ++trusted;
        }
        last = t;
    }
    EXPECT_GT(trusted, 0);  // the walk does go far enough back
}

// Asking again before the source moves changes nothing: a clock asked several times a frame gives
// what a clock asked once does, and leaves the same mark.
TEST_F(TamperResistantClockTest, AskingAgainGivesTheSameTimeAndMark) {
    FakePrefs oncePrefs;
    FakeClock onceWall{kStart};
    TamperResistantClock once(onceWall, oncePrefs);
    TamperResistantClock often(wall, prefs);
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> jump(-86400 * 3, 86400 * 3);
    for (int i = 0; i < 3000; ++i) {
        if (rng() % 7 == 0) {
            const DateTime to = wall.now.AddSeconds(jump(rng));
            wall.Set(to);
            onceWall.Set(to);
        } else if (rng() % 5 != 0) {  // sometimes the source stands still between frames
            const double step = (rng() % 90) / 60.0;
            wall.Advance(step);
            onceWall.Advance(step);
        }
        const DateTime t = once.Now();
        for (unsigned k = rng() % 4; k > 0; --k) ASSERT_EQ(often.Now(), t) << "step " << i;
        ASSERT_EQ(often.Now(), t) << "step " << i;
        ASSERT_EQ(prefs.GetString(TamperResistantClock::kHighWaterKey),
                  oncePrefs.GetString(TamperResistantClock::kHighWaterKey))
            << "step " << i;
    }
}

// A mark kept by an earlier run, against a wall clock at kStart: close marks hold, far ones give way.
TEST_F(TamperResistantClockTest, AMarkFarAheadOfTheWallClockGivesWayToIt) {
    struct Case {
        const char* name;
        std::string mark;
        DateTime expected;
    };
    const Case cases[] = {
        {"an hour ahead: held", kStart.AddHours(1).ToText(), kStart.AddHours(1)},
        {"two days ahead: held", kStart.AddDays(2).ToText(), kStart.AddDays(2)},
        {"two days and a minute ahead: the wall", kStart.AddDays(2).AddMinutes(1).ToText(), kStart},
        {"a year ahead: the wall", kStart.AddDays(365).ToText(), kStart},
        {"the last second arithmetic can reach", "9999:12:31:23:59:59", kStart},
        {"past the latest date the game accepts", TamperResistantClock::Latest().AddSeconds(1).ToText(),
         kStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wall.Set(kStart);
        prefs.values.clear();
        prefs.SetString(TamperResistantClock::kHighWaterKey, c.mark);
        TamperResistantClock clock(wall, prefs);
        EXPECT_EQ(clock.Now(), c.expected);
        // What the next start finds is what was given, so a far mark is gone for good.
        EXPECT_EQ(prefs.GetString(TamperResistantClock::kHighWaterKey), c.expected.ToText());
        wall.Advance(300);
        EXPECT_EQ(clock.Now(), c.expected.AddSeconds(300));
    }
}

TEST_F(TamperResistantClockTest, SetForwardThenPutRightTrustsTheWallAgain) {
    TamperResistantClock clock(wall, prefs);
    clock.Now();
    wall.Set(kStart.AddDays(30));  // forward: followed, as always
    EXPECT_EQ(clock.Now(), kStart.AddDays(30));
    wall.Set(kStart.AddSeconds(5));  // put right
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(5));
    EXPECT_EQ(prefs.GetString(TamperResistantClock::kHighWaterKey), kStart.AddSeconds(5).ToText());
    // From there it is the ordinary guard again: a small step back is held.
    wall.Set(kStart.AddHours(-3));
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(5));
}

TEST_F(TamperResistantClockTest, NeverGivesOrKeepsADatePastTheLatestAccepted) {
    const DateTime latest = TamperResistantClock::Latest();
    wall.Set(DateTime(9999, 12, 31, 23, 59, 59));
    {
        TamperResistantClock clock(wall, prefs);
        EXPECT_EQ(clock.Now(), latest);
        wall.Advance(600);  // time flowing on from the latest date stops there too
        EXPECT_EQ(clock.Now(), latest);
        EXPECT_TRUE(clock.Persist());
    }
    EXPECT_EQ(prefs.GetString(TamperResistantClock::kHighWaterKey), latest.ToText());
    // The next session, at a real date, runs on the real clock.
    wall.Set(kStart);
    TamperResistantClock clock(wall, prefs);
    EXPECT_EQ(clock.Now(), kStart);
    wall.Advance(60);
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(60));
}

TEST_F(TamperResistantClockTest, KeepsItsMarkAcrossARestart) {
    {
        TamperResistantClock clock(wall, prefs);
        wall.Advance(100);
        clock.Now();
        EXPECT_TRUE(clock.Persist());
    }
    EXPECT_EQ(prefs.saveCount, 1);
    EXPECT_EQ(prefs.GetString(TamperResistantClock::kHighWaterKey), kStart.AddSeconds(100).ToText());

    // Closed, clock turned back, started again.
    wall.Set(kStart);
    TamperResistantClock clock(wall, prefs);
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(100));
    wall.Advance(20);
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(120));
}

TEST_F(TamperResistantClockTest, AMissingOrDamagedMarkIsIgnored) {
    for (const char* stored : {"", "garbage", "2099:13:1:0:0:0"}) {
        SCOPED_TRACE(stored);
        prefs.SetString(TamperResistantClock::kHighWaterKey, stored);
        TamperResistantClock clock(wall, prefs);
        EXPECT_EQ(clock.Now(), kStart);
    }
}

TEST_F(TamperResistantClockTest, WritesPreferencesOnlyWhenTheMarkMovesAndNeverSavesByItself) {
    TamperResistantClock clock(wall, prefs);
    for (int i = 0; i < 100; ++i) clock.Now();
    EXPECT_EQ(prefs.setCount, 1);
    for (int i = 0; i < 4; ++i) {
        wall.Advance(0.25);
        clock.Now();
    }
    EXPECT_EQ(prefs.setCount, 2);
    wall.Set(kStart);  // behind the mark: nothing new to write
    clock.Now();
    EXPECT_EQ(prefs.setCount, 2);
    EXPECT_EQ(prefs.saveCount, 0);

    prefs.failSave = true;
    EXPECT_FALSE(clock.Persist());
}

// A source with no steady clock: time that went back is simply held at the mark.
class WallOnlyClock : public Clock {
  public:
    DateTime Now() override { return now; }
    DateTime now = kStart;
};

TEST(TamperResistantClockWithoutSteadyTime, HoldsTheMarkUntilTheWallCatchesUp) {
    WallOnlyClock wall;
    FakePrefs prefs;
    TamperResistantClock clock(wall, prefs);
    clock.Now();
    wall.now = kStart.AddHours(-1);
    EXPECT_EQ(clock.Now(), kStart);
    wall.now = kStart.AddSeconds(-1);
    EXPECT_EQ(clock.Now(), kStart);
    wall.now = kStart.AddSeconds(1);
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(1));
}

TEST(FakeClockTest, AdvanceAccumulatesFractionsAndSetMovesOnlyTheWall) {
    FakeClock clock(kStart);
    for (int i = 0; i < 60; ++i) clock.Advance(1.0 / 60);
    EXPECT_EQ(clock.Now(), kStart.AddSeconds(1));
    EXPECT_NEAR(clock.SteadySeconds(), 1.0, 1e-9);
    clock.Set(kStart.AddDays(-1));
    clock.Advance(-5);
    EXPECT_EQ(clock.Now(), kStart.AddDays(-1).AddSeconds(-5));
    EXPECT_NEAR(clock.SteadySeconds(), 1.0, 1e-9);
}

}  // namespace
}  // namespace lk
