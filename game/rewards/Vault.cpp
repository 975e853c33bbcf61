/*
 * Keeps the vault's gem count, pays gems out of it and drives the widgets that show it. Both Load
 * and LoadDefault end in Setup, which settles the day's counters, takes in waiting merge gems and
 * starts a once-a-second tick; until then AddGem only queues. Claims go through PayGems, which
 * measures what the balance really took, and the callers then subtract just that amount. The day's
 * limits and the take timer depend on the clock, so CheckTime runs before they are used to pay or
 * to set the buttons.
 */
#include "game/rewards/Vault.h"

#include "engine/core/Plural.h"
#include "engine/core/Format.h"
#include "engine/platform/Clock.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/AdButton.h"
#include "game/rewards/CurrencyBlast.h"
#include "game/rewards/RetentionStatics.h"
#include "presentation/UIScreen.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/notifications/NotificationDisplay.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace lk {

namespace {

// Save and Load share these keys. Renaming one makes existing saves fall back to that value's
// default, and a missing gem key even makes Load treat the save as older than the vault.
constexpr const char* kTimerKey = "tenClaimTime";
constexpr const char* kTodayKey = "today";
constexpr const char* kGemsKey = "vaultGems";
constexpr const char* kClaimsTodayKey = "claimsToday";
constexpr const char* kGemsTodayKey = "gemsToday";
constexpr const char* kClaimsKey = "vaultClaims";
constexpr const char* kRemindedKey = "hasReminded";

// A triangle wave between 0 and length, for t of 0 or more. With length 0.25, t = 0.3 is past the
// peak and gives 0.5 - 0.3 = 0.2.
float PingPong(float t, float length) {
    const float m = std::fmod(t, 2 * length);
    return m <= length ? m : 2 * length - m;
}

void Show(Node* n, bool shown) {
    if (n) n->SetActive(shown);
}

void SetScale(Node* n, float s) {
    if (n) n->scale = {s, s};
}

// A saved count that cannot be negative: a damaged file reads as none.
int NotNegative(int v) {
    return std::max(v, 0);
}

}  // namespace

Vault* Vault::Instance(GameContext& ctx) {
    return ctx.Instance<Vault>();
}

VaultShared& Vault::Shared(GameContext& ctx) {
    return ctx.Statics<VaultShared>();
}

void Vault::AddGem(GameContext& ctx, int count) {
    if (count <= 0) return;
    VaultShared& s = Shared(ctx);
    s.fromMerges += count;
    Vault* v = Instance(ctx);
    // The setup flag matters, not just the vault's existence: loading overwrites gemsInVault, so a
    // gem added to a vault that is awake but not yet loaded would vanish.
    if (v && v->setup)
        v->AddGemsToVault(count);
    else
        s.pending += count;
}

void Vault::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(Vault)), this);
}

DateTime Vault::Now() const {
    // The cast is needed to reach Ctx() from a const method; only the clock is read through it.
    // Without a clock the time is a default DateTime.
    GameContext& ctx = const_cast<Vault*>(this)->Ctx();
    return ctx.clock ? ctx.clock->Now() : DateTime{};
}

void Vault::AddGemsToVault(int count) {
    if (count <= 0) return;
    // A vault that has somehow filled to the brim stays there rather than wrapping round.
    gemsInVault = static_cast<int>(std::min<int64_t>(int64_t{gemsInVault} + count, INT32_MAX));
    ShowCount();
    SetupButtons();
    CheckReminder();
}

void Vault::AddGems(int count) {
    if (count <= 0) return;
    CheckTime();
    // With a limit of 30 and 25 earned today, a reward of 10 has room for 5 and the other 5 go to
    // the vault. If the balance takes only 3 of them, 3 count towards the day and 7 are saved.
    const int room = std::max(0, maxDailyGems - gemsEarnedToday);
    const int pay = std::min(count, room);
    const int paid = PayGems(pay, nullptr);
    gemsEarnedToday += paid;
    // What the day's limit (or the balance) did not take is saved up in the vault.
    if (count - paid > 0) AddGemsToVault(count - paid);
    ShowCount();
    SetupButtons();
}

int Vault::PayGems(int count, Node* from) {
    if (count <= 0) return 0;
    GameContext& ctx = Ctx();
    auto* cc = CurrencyController::Instance(ctx);
    if (!cc) return 0;  // nowhere to put them: they stay in the vault
    // Comparing the balance before and after shows what was really credited. This relies on
    // AddGems crediting the balance before it returns; a later credit would read as nothing paid.
    const double before = cc->GetCurrency(CurrencyType::Diamonds);
    if (from)
        CurrencyBlast::AddGems(ctx, count, from->WorldPosition());
    else
        CurrencyBlast::AddGems(ctx, count);
    const double took = cc->GetCurrency(CurrencyType::Diamonds) - before;
    // Rounding absorbs floating-point error, and the clamp keeps callers from subtracting more
    // than they asked for or a negative amount.
    const int paid = std::clamp(static_cast<int>(std::lround(took)), 0, count);
    ctx.Statics<RetentionStatics>().vaultGemsPaid += paid;
    return paid;
}

void Vault::PressClaimGems() {
    if (CanClaimAll()) {
        ClaimGems();
        return;
    }
    // A running pulse is left to finish, while the message is shown on every press.
    if (!pulsing) StartPulse();
    NotificationDisplay::Show(Ctx(), kTooFewText);
}

// Needs only a non-empty vault; the 100-gem threshold is checked in PressClaimGems. If 500 gems
// are claimed and the balance takes 460, 40 stay and the claim still counts.
void Vault::ClaimGems() {
    if (gemsInVault <= 0) return;
    const int paid = PayGems(gemsInVault, claimAllNode);
    if (paid <= 0) return;
    gemsInVault -= paid;
    // Dropping below the threshold arms the reminder again for the next time the vault fills up.
    if (gemsInVault < kRemindAt) hasReminded = false;
    ++timesClaimed;
    ++Ctx().Statics<RetentionStatics>().vaultClaims;
    ShowCount();
    SetupButtons();
    AnalyticsManager::NewEvent(Ctx(), "Vault:OpenVault:Claim_All");
}

bool Vault::CanTakeTen() const {
    return gemsInVault >= kTakeGems && claimedToday < kTakesPerDay && WaitSecondsLeft() <= 0;
}

int Vault::WaitSecondsLeft() const {
    // Positive while the timer is still ahead. Rounding up means 0.2 seconds left reads as 1, so 0
    // appears only once the wait is over.
    const double left = DateTime::SecondsBetween(Now(), tenGemClaimTimer);
    if (!(left > 0)) return 0;
    // No wait is ever longer than one: a clock set back would otherwise stretch it.
    return static_cast<int>(std::min<double>(std::ceil(left), kTakeWaitSeconds));
}

void Vault::FreeClaimTen() {
    CheckTime();
    // The button may be pressed again before it turned grey: every rule is checked here.
    if (!CanTakeTen()) {
        SetupButtons();
        return;
    }
    const int paid = PayGems(kTakeGems, takeNode);
    // A payment of nothing costs no take and starts no wait, whereas a partial one uses up a whole
    // take.
    if (paid <= 0) return;
    gemsInVault -= paid;
    tenGemClaimTimer = Now().AddSeconds(kTakeWaitSeconds);
    // Set together with the timer and before ShowTakes, so that the label switches to the
    // countdown at once.
    resettingTenTimer = true;
    ++claimedToday;
    ++Ctx().Statics<RetentionStatics>().vaultClaims;
    ShowCount();
    ShowTakes();
    SetupButtons();
}

void Vault::SetupButtons() {
    CheckTime();
    const bool usable = CanTakeTen();
    if (claimTen) claimTen->SetInteractable(usable);
    if (shopClaimTen) shopClaimTen->SetInteractable(usable);
    const bool tooFew = gemsInVault < kClaimAllAt;
    Show(needsFifty, tooFew);
    Show(shopRequirement, tooFew);
    Show(badge, !tooFew);
}

void Vault::CheckTime() {
    const DateTime now = Now();
    const DateTime date = now.Date();
    // A new calendar day only ever comes forwards: a clock set back keeps today's takes spent.
    if (date > today) {
        gemsEarnedToday = 0;
        claimedToday = 0;
        today = date;
        // During a countdown the label shows the time left, so the new day's count waits until
        // Tick ends the countdown.
        if (!resettingTenTimer) ShowTakes();
    }
    // A wait never runs past its own length, also when the clock went back since it started.
    const DateTime latest = now.AddSeconds(kTakeWaitSeconds);
    // If the timer stands at 10:15 and the clock is set back to 9:00, the timer is pulled in to
    // 9:15.
    if (tenGemClaimTimer > latest) tenGemClaimTimer = latest;
}

void Vault::CheckReminder() {
    if (gemsInVault < kRemindAt || hasReminded) return;
    // Marked before the screen opens and saved with the game, so the reminder comes once per
    // filling and not with every gem above the threshold.
    hasReminded = true;
    if (reminderText)
        reminderText->text = FormatCount(
            "Your vault holds {0} {0|gem|gems}!\nClaim them before it overflows with riches.", gemsInVault);
    if (reminderScreen) reminderScreen->Open();
}

void Vault::Refresh() {
    CheckTime();
    ShowCount();
    ShowTakes();
    SetupButtons();
}

void Vault::ShowCount() {
    const std::string text = std::to_string(gemsInVault);
    if (vaultGems) vaultGems->text = text;
    if (shopCount) shopCount->text = text;
}

void Vault::ShowTakes() {
    std::string text;
    if (resettingTenTimer && WaitSecondsLeft() > 0)
        text = FormatMMSS(WaitSecondsLeft());
    else
        text = Format("{0}/5 Today", claimedToday);
    if (claimTenCount) claimTenCount->text = text;
    if (shopClaimed) shopClaimed->text = text;
}

std::string Vault::FormatMMSS(int seconds) {
    seconds = std::max(seconds, 0);
    // 754 seconds give "12:34". Minutes do not roll over into hours, so 3600 gives "60:00".
    return Format("{0:02}:{1:02}", seconds / 60, seconds % 60);
}

void Vault::StartPulse() {
    pulsing = true;
    pulseTime_ = 0;
}

void Vault::Update(float dt) {
    if (!pulsing) return;
    // Time runs at double speed, so the pulse lasts half a second. In that time the scale swells
    // twice from 1 to 1 + 2 * 0.25 = 1.5 and back, and the end sets it to exactly 1.
    pulseTime_ += 2 * dt;
    if (pulseTime_ >= 1) {
        SetScale(needsFifty, 1);
        SetScale(shopRequirement, 1);
        pulsing = false;
        return;
    }
    const float s = 1 + 2 * PingPong(pulseTime_, 0.25f);
    SetScale(needsFifty, s);
    SetScale(shopRequirement, s);
}

// Must run after the loaded or default values are in place, since it adjusts the counters and adds
// the waiting gems on top of the count.
void Vault::Setup(const DateTime& lastDay) {
    const DateTime now = Now();
    today = now.Date();
    // Counters of an earlier day start again; a day still to come (the clock went back) keeps them.
    if (lastDay.Date() < today) {
        gemsEarnedToday = 0;
        claimedToday = 0;
    } else if (lastDay.Date() > today) {
        today = lastDay.Date();
    }
    // Gems merges dropped before the vault was ready go in now.
    VaultShared& s = Shared(Ctx());
    if (s.pending > 0) {
        gemsInVault = static_cast<int>(std::min<int64_t>(int64_t{gemsInVault} + s.pending, INT32_MAX));
        s.pending = 0;
    }
    setup = true;
    ShowCount();
    // This flag is not saved; it is worked out from the timer, so a wait begun in an earlier
    // session carries on.
    resettingTenTimer = WaitSecondsLeft() > 0;
    ShowTakes();
    SetupButtons();
    CheckReminder();
    // Loading again reuses the running ticker, which would otherwise tick twice a second.
    if (!ticker_) ticker_ = StartRoutine(EverySecond());
}

Routine Vault::EverySecond() {
    for (;;) {
        co_await WaitRealtime(1.0f);
        Tick();
    }
}

void Vault::Tick() {
    // Runs even when no wait is on, so a change of day is noticed while the game stays open.
    CheckTime();
    if (!resettingTenTimer) return;
    if (WaitSecondsLeft() <= 0) {
        resettingTenTimer = false;
        ShowTakes();
        SetupButtons();
    } else {
        ShowTakes();
    }
}

void Vault::Save(SaveDictionary& saveData) {
    saveData[kTimerKey] = SaveDateTime(tenGemClaimTimer);
    saveData[kGemsKey] = static_cast<int32_t>(gemsInVault);
    saveData[kTodayKey] = SaveDateTime(today);
    saveData[kClaimsTodayKey] = static_cast<int32_t>(claimedToday);
    saveData[kGemsTodayKey] = static_cast<int32_t>(gemsEarnedToday);
    saveData[kClaimsKey] = static_cast<int32_t>(timesClaimed);
    saveData[kRemindedKey] = hasReminded;
}

void Vault::Load(const SaveDataWrapper& loadedData) {
    GameContext& ctx = Ctx();
    const DateTime now = Now();
    // A missing timer is set an hour back, longer than any wait, so the first take is not held up.
    tenGemClaimTimer = GetDateTime(loadedData.LoadData(kTimerKey, ""), now.AddHours(-1), &ctx.log);
    if (loadedData.HasTag(kGemsKey)) {
        gemsInVault = NotNegative(loadedData.LoadData(kGemsKey, kNewGameGems));
    } else {
        // A save from before the vault: the gems its merges would have dropped, on top of the start.
        const double merges = loadedData.LoadData(StatTracker::SaveKey("merges"), 0.0);
        // 1000 merges give floor(1000 / 15) = 66 gems, so with the starting 100 the vault opens
        // with 166. A negative or non-finite count gives none.
        const double earned = std::isfinite(merges) && merges > 0 ? std::floor(merges / kMergesPerGem) : 0;
        gemsInVault = static_cast<int>(std::min<double>(earned + kNewGameGems, INT32_MAX));
    }
    // A missing day reads as yesterday, which makes Setup start the daily counters afresh.
    const DateTime lastDay = GetDateTime(loadedData.LoadData(kTodayKey, ""), now.AddDays(-1), &ctx.log);
    timesClaimed = NotNegative(loadedData.LoadData(kClaimsKey, 0));
    // The clamps keep damaged counters within the day's limits.
    gemsEarnedToday = std::clamp(loadedData.LoadData(kGemsTodayKey, 0), 0, maxDailyGems);
    claimedToday = std::clamp(loadedData.LoadData(kClaimsTodayKey, 0), 0, kTakesPerDay);
    hasReminded = loadedData.LoadData(kRemindedKey, false);
    Setup(lastDay);
}

void Vault::LoadDefault() {
    const DateTime now = Now();
    tenGemClaimTimer = now.AddHours(-1);
    gemsInVault = kNewGameGems;
    claimedToday = 0;
    gemsEarnedToday = 0;
    timesClaimed = 0;
    hasReminded = false;
    // Passing yesterday takes the same path as a new day; merge gems already waiting are added to
    // the starting 100.
    Setup(now.AddDays(-1));
}

}  // namespace lk
