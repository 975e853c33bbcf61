/*
 * Switches the store between the special offer and its standard panel. The deadline is kept as a
 * point in time, offerEnd, and saved that way, so the offer goes on running out while the game is
 * closed. Load and LoadDefault set the claim flag and the deadline and then call Setup, which
 * picks the panel and starts Countdown when the offer is live. That routine rewrites both texts
 * until the offer is claimed or over.
 */
#include "game/rewards/LimitedTimeOffer.h"

#include "engine/core/Format.h"
#include "engine/platform/Clock.h"
#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"

#include <cmath>

namespace lk {

namespace {
constexpr const char* kClaimKey = "offerClaim";
constexpr const char* kEndKey = "offerEnd";

// The whole seconds of a span, and its parts the way a clock shows them.
struct Span {
    int64_t total;
    int64_t Days() const { return total / 86400; }
    // Wraps at a day, as the other parts wrap at 60: 90061 seconds give 1 day, 1 hour, 1 minute
    // and 1 second.
    int64_t Hours() const { return (total / 3600) % 24; }
    int64_t Minutes() const { return (total / 60) % 60; }
    int64_t Seconds() const { return total % 60; }
};
Span SpanOf(double seconds) {
    // The negated test sends NaN to zero along with negative spans, so a passed deadline never
    // shows negative parts.
    if (!(seconds > 0)) return {0};
    // Capped before the cast, because converting a double beyond the range of int64_t is
    // undefined.
    if (seconds > 1e12) return {static_cast<int64_t>(1e12)};
    return {static_cast<int64_t>(std::floor(seconds))};
}
}  // namespace

LimitedTimeOffer* LimitedTimeOffer::Instance(GameContext& ctx) {
    return ctx.Instance<LimitedTimeOffer>();
}

DateTime LimitedTimeOffer::Now() {
    return Ctx().clock ? Ctx().clock->Now() : DateTime{};
}

std::string LimitedTimeOffer::FormatCountdown(double seconds) {
    const Span t = SpanOf(seconds);
    if (t.Days() >= 1) return "24h 0m";
    // 3599 seconds show as "59m 59s", while 3600 already has an hour and shows as "1h 0m".
    if (t.Hours() == 0) return Format("{0}m {1}s", t.Minutes(), t.Seconds());
    return Format("{0}h {1}m", t.Hours(), t.Minutes());
}

std::string LimitedTimeOffer::FormatWithColons(double seconds) {
    const Span t = SpanOf(seconds);
    return Format("{0:02}:{1:02}:{2:02}", t.Hours(), t.Minutes(), t.Seconds());
}

double LimitedTimeOffer::SecondsLeft() {
    return DateTime::SecondsBetween(Now(), offerEnd);
}

bool LimitedTimeOffer::OfferLive() {
    return !offerClaimed && SecondsLeft() > 0;
}

void LimitedTimeOffer::ShowStandard() {
    if (standardObject) standardObject->SetActive(true);
    if (offerObject) offerObject->SetActive(false);
    if (notificationObject) notificationObject->SetActive(false);
}

void LimitedTimeOffer::WriteTimes() {
    const double left = SecondsLeft();
    if (countdown) countdown->text = FormatWithColons(left);
    if (notificationCountdown) notificationCountdown->text = FormatCountdown(left);
}

void LimitedTimeOffer::Setup() {
    // Setup may run again, for instance on another Load; stopping the earlier routine keeps two
    // from writing the same texts.
    if (countdown_) StopRoutine(countdown_);
    countdown_ = 0;
    if (!OfferLive()) {
        ShowStandard();
        return;
    }
    if (offerObject) offerObject->SetActive(true);
    if (notificationObject) notificationObject->SetActive(true);
    if (standardObject) standardObject->SetActive(false);
    // Countdown waits before its first write, so without this the old texts would stand for half a
    // second.
    WriteTimes();
    countdown_ = StartRoutine(Countdown());
}

Routine LimitedTimeOffer::Countdown() {
    while (true) {
        co_await WaitRealtime(0.5f);
        // Claiming only sets a flag, so this poll is what notices it, as well as the deadline
        // passing.
        if (!OfferLive()) {
            ShowStandard();
            // Cleared so that a later Setup does not try to stop a routine that has ended.
            countdown_ = 0;
            co_return;
        }
        WriteTimes();
    }
}

void LimitedTimeOffer::Save(SaveDictionary& saveData) {
    saveData[kClaimKey] = offerClaimed;
    saveData[kEndKey] = SaveDateTime(offerEnd);
}

void LimitedTimeOffer::Load(const SaveDataWrapper& loadedData) {
    offerClaimed = loadedData.LoadData(kClaimKey, false);
    // A save from before the offer existed gets the full day from now.
    offerEnd =
        GetDateTime(loadedData.LoadData(kEndKey, std::string()), Now().AddSeconds(kOfferSeconds), &Ctx().log);
    Setup();
}

void LimitedTimeOffer::LoadDefault() {
    offerClaimed = false;
    offerEnd = Now().AddSeconds(kOfferSeconds);
    Setup();
}

}  // namespace lk
