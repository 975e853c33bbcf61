#include "engine/platform/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/platform/Prefs.h"

namespace lk {

namespace {
// Sums of frame-sized steps drift below whole numbers (60 × 1/60 can be 0.99999…); don't lose that second.
double WholeSeconds(double s) {
    return std::floor(s + 1e-6);
}
}  // namespace

DateTime SystemClock::Now() {
    return DateTime::FromSystemLocal(std::time(nullptr));
}

double SystemClock::SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TamperResistantClock::TamperResistantClock(Clock& source, Prefs& prefs) : source_(source), prefs_(prefs) {
    DateTime mark;
    // A missing or damaged mark just means no protection from earlier runs.
    if (DateTime::FromText(prefs_.GetString(kHighWaterKey), mark) && mark <= Latest()) {
        given_ = mark;
        written_ = mark;
        hasWritten_ = true;
        hasGiven_ = true;
    }
}

DateTime TamperResistantClock::Now() {
    DateTime wall = source_.Now();
    if (wall > Latest()) wall = Latest();
    const double steady = source_.SteadySeconds();
    const double elapsed = hasAnchor_ ? WholeSeconds(steady - anchorSteady_) : 0;
    // The same wall time and the same whole seconds flowed as a reading that changed nothing give
    // that reading's answer again: the game asks every frame, and the answer moves once a second.
    if (settled_ && wall == settledWall_ && elapsed == settledElapsed_) return given_;
    const DateTime before = given_;
    const bool hadGiven = hasGiven_;
    bool anchored = false;

    DateTime held = given_;
    if (hasAnchor_ && elapsed >= 1) {
        const DateTime flowed = anchorTime_.AddSeconds(elapsed);
        if (flowed > held) held = flowed;
    }

    DateTime t;
    if (!hasGiven_ || wall > held || DateTime::SecondsBetween(wall, held) > kTrustWallAfter) {
        // The wall clock is ahead, or so far behind that it was the mark that was wrong: follow it,
        // and flow from here if it is later turned back.
        t = wall;
        anchorTime_ = wall;
        anchorSteady_ = steady;
        hasAnchor_ = true;
        anchored = true;
    } else {
        t = held;
        if (!hasAnchor_) {
            // First reading of this run is behind the mark kept by an earlier run.
            anchorTime_ = held;
            anchorSteady_ = steady;
            hasAnchor_ = true;
            anchored = true;
        }
    }
    if (t > Latest()) t = Latest();
    given_ = t;
    hasGiven_ = true;
    Record();
    settled_ = hadGiven && !anchored && t == before;
    settledWall_ = wall;
    settledElapsed_ = elapsed;
    return t;
}

void TamperResistantClock::Record() {
    if (!hasGiven_) return;
    // Small steps forward wait for a whole second; a mark that came down is written at once.
    if (hasWritten_ && given_ >= written_ && DateTime::SecondsBetween(written_, given_) < 1) return;
    prefs_.SetString(kHighWaterKey, given_.ToText());
    written_ = given_;
    hasWritten_ = true;
}

bool TamperResistantClock::Persist() {
    Record();
    return prefs_.Save();
}

void FakeClock::Advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    if (seconds < 0) {
        now = now.AddSeconds(seconds);
        return;
    }
    steady += seconds;
    carry_ += seconds;
    const double whole = WholeSeconds(carry_);
    carry_ -= whole;
    now = now.AddSeconds(whole);
}

}  // namespace lk
