#pragma once
#include <string>

#include "engine/platform/DateTime.h"

namespace lk {

class Prefs;

// The local wall clock.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime Now() = 0;
    // Seconds on a clock the player cannot set (only differences mean anything). A clock without one
    // returns a constant, and the tamper-resistant clock then simply holds its mark when time goes back.
    virtual double SteadySeconds() { return 0; }
};

// The device's local time, and its monotonic clock.
class SystemClock : public Clock {
  public:
    DateTime Now() override;
    double SteadySeconds() override;
};

// Wraps the wall clock so that the game's time never runs backwards, also across restarts: turning the
// device clock back cannot replay timers, bonuses or daily rewards. Turning it forward is followed.
//
// While the wall clock is behind the latest time given, time keeps flowing from that mark at the rate of
// the source's steady clock, instead of freezing until the wall clock catches up (a clock that was once
// set a year ahead by mistake would otherwise stop every timer in the game for a year).
//
// A mark more than kTrustWallAfter ahead of the wall clock is a clock that was set forward and then put
// right (or a mark nobody's clock could give): the wall clock is trusted again from there, and the mark
// comes down to it. Nothing is paid twice for the gap: the game's saved dates lie in it, so every span
// measured from them is negative until the real clock has passed them. No time after Latest() is ever
// handed out or kept: later dates leave no room for the game's own date arithmetic.
class TamperResistantClock : public Clock {
  public:
    static constexpr const char* kHighWaterKey = "clockHighWater";
    static constexpr double kTrustWallAfter = 2 * 86400.0;
    // The latest date the game accepts, a thousand years short of where date arithmetic stops.
    static DateTime Latest() { return DateTime(9000, 1, 1); }

    // Reads the mark kept by earlier runs from `prefs`. Both references must outlive this clock.
    TamperResistantClock(Clock& source, Prefs& prefs);

    DateTime Now() override;
    double SteadySeconds() override { return source_.SteadySeconds(); }

    // Writes the mark into the preferences and saves them; call on save and when going to the background.
    bool Persist();

    const DateTime& HighWater() const { return given_; }

  private:
    void Record();

    Clock& source_;
    Prefs& prefs_;
    DateTime given_;  // the latest time handed out (or the mark read at start)
    bool hasGiven_ = false;
    DateTime written_;  // what the preferences hold
    bool hasWritten_ = false;
    DateTime anchorTime_;  // flowing time = anchorTime_ + whole steady seconds since anchorSteady_
    double anchorSteady_ = 0;
    bool hasAnchor_ = false;
    // The last reading left everything as it was (no new time given, no new anchor), at this wall
    // time and these whole seconds flowed: until one of them changes, it gives the same answer.
    bool settled_ = false;
    DateTime settledWall_;
    double settledElapsed_ = 0;
};

// A settable clock for tests. Advance() moves both the wall and the steady clock, like real time passing;
// Set() and negative advances move only the wall clock, like the player changing the device time.
class FakeClock : public Clock {
  public:
    FakeClock() = default;
    explicit FakeClock(DateTime start) : now(start) {}

    DateTime Now() override { return now; }
    double SteadySeconds() override { return steady; }

    // Fractions of a second accumulate, so frame-sized steps add up to whole seconds.
    void Advance(double seconds);
    void Set(DateTime t) { now = t; }

    DateTime now{2021, 3, 7, 14, 5, 9};
    double steady = 0;

  private:
    double carry_ = 0;
};

}  // namespace lk
