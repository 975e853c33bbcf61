/*
 * Works out which reward of a cycle is open from two saved facts, claimedIndex_ and the date in
 * lastClaimed, and drives the calendar, popup, badge and reminders from the result. LoadRewardData
 * turns those facts into currentDay and lastClaimedDay, so methods that decide on these two, such
 * as Claim and CheckNotification, call it first. A press goes through OpenPopup, which records
 * currentIndex, then ClaimSelected and Claim, which tests the day again before it grants anything.
 * Load or LoadDefault supplies the facts, and Save writes them back.
 */
#include "game/rewards/DailyReward.h"

#include "engine/core/Format.h"
#include "engine/platform/Clock.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/DailyRewardTile.h"
#include "game/rewards/RetentionStatics.h"
#include "presentation/UIScreen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeindex>

namespace lk {

namespace {

constexpr const char* kLastClaimKey = "lastClaim";
constexpr const char* kClaimTimeKey = "claimTime";

void Show(Node* n, bool shown) {
    if (n) n->SetActive(shown);
}

}  // namespace

DailyReward* DailyReward::Instance(GameContext& ctx) {
    return ctx.Instance<DailyReward>();
}

void DailyReward::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(DailyReward)), this);
    // Until a save is loaded, today's date together with claimedIndex_ at -1 puts the calendar at
    // its first day, open.
    lastClaimed = Now().Date();
}

void DailyReward::Start() {
    StartRoutine(BadgeClock());
}

DateTime DailyReward::Now() {
    GameContext& ctx = Ctx();
    return ctx.clock ? ctx.clock->Now() : DateTime{};
}

// The streak is worked out afresh from what was last claimed and when, never stored half-done:
// a day skipped on a clock set forward is taken back when the clock is put right.
void DailyReward::LoadRewardData() {
    const int count = static_cast<int>(allRewards.size());
    // A save from a longer cycle than the one shipped now ends at this cycle's last day.
    int last = std::min(claimedIndex_, count - 1);
    // With 7 rewards and index 2 claimed on Monday, days is 0 on Monday and index 2 stays claimed;
    // Tuesday and Wednesday give 1 and 2, so index 3 opens; Thursday gives 3 and the cycle returns
    // to index 0. claimedIndex_ is not changed here, which is what lets a corrected clock bring
    // the streak back.
    const int64_t days = DateTime::TotalDaysBetweenDates(lastClaimed, Now());
    if (days <= 0) {
        // Claimed today, or the clock went back: nothing opens until a later day.
        lastClaimedDay = last;
        // With nothing claimed yet, last is -1: the max puts currentDay at 0 while lastClaimedDay
        // stays -1, so a new game's first reward is open on the very first day.
        currentDay = std::max(last, 0);
    } else if (days <= 2) {
        if (last >= count - 1) last = -1;  // the cycle starts again
        lastClaimedDay = last;
        currentDay = last + 1;
    } else {
        currentDay = 0;
        lastClaimedDay = -1;  // the streak is lost
    }
    ShowClaimButton();
}

void DailyReward::ShowClaimButton() {
    // LoadRewardData leaves the two equal once the day is claimed, and otherwise currentDay
    // exactly one ahead.
    const bool open = lastClaimedDay < currentDay;
    if (claimButton) {
        claimButton->interactable = open;
        Show(&claimButton->GetNode(), open);
    }
    Show(waitText, !open);
    if (dayText) dayText->text = Format("Day {0}", currentDay + 1);
}

bool DailyReward::CanClaimToday() {
    LoadRewardData();
    return currentDay < static_cast<int>(allRewards.size()) && lastClaimedDay < currentDay;
}

std::string DailyReward::TileText(int index) const {
    if (index < 0 || index >= static_cast<int>(allRewards.size())) return {};
    const DailyRewardItem& item = allRewards[static_cast<size_t>(index)];
    return item.formatTitle ? Format(item.title, item.titleFormat) : item.title;
}

std::string DailyReward::Description(int index) const {
    if (index < 0 || index >= static_cast<int>(allRewards.size())) return {};
    const DailyRewardItem& item = allRewards[static_cast<size_t>(index)];
    if (!item.formatDescription) return item.description;
    return Format(item.description, item.formatGetter ? item.formatGetter() : item.format);
}

void DailyReward::OpenMenu() {
    LoadRewardData();
    if (!initialised && makeTile) {
        for (int i = 0; i < static_cast<int>(allRewards.size()); ++i)
            if (DailyRewardTile* tile = makeTile(*this, i)) allTiles.push_back(tile);
        initialised = true;
    }
    RefreshTiles();
    if (menu) menu->Open();
}

void DailyReward::Close() {
    if (popup && popup->IsOpen()) popup->Close();
    if (menu) menu->Close();
}

void DailyReward::RefreshTiles() {
    for (DailyRewardTile* tile : allTiles) tile->Refresh();
}

void DailyReward::ClaimToday() {
    LoadRewardData();
    OpenPopup(currentDay);
}

void DailyReward::OpenPopup(int index) {
    if (index < 0 || index >= static_cast<int>(allRewards.size())) return;
    LoadRewardData();
    const DailyRewardItem& item = allRewards[static_cast<size_t>(index)];
    if (popupDay) popupDay->text = Format("Day {0}", index + 1);
    // Both tests are needed: after index 2 is claimed today, currentDay is still 2 but
    // lastClaimedDay + 1 is 3, so neither day 2 nor day 3 can be claimed.
    const bool claimable = index == currentDay && index == lastClaimedDay + 1;
    Show(popupClaim, claimable);
    Show(popupLocked, !claimable);
    if (popupDescription) popupDescription->text = Description(index);
    if (popupIcon) {
        popupIcon->sprite = item.sprite;
        const float size = 220 * item.scaleFactor;
        popupIcon->GetNode().size = {size, size};
    }
    currentIndex = index;
    if (popup) popup->Open();
}

void DailyReward::ClosePopup() {
    if (popup) popup->Close();
}

void DailyReward::ClaimSelected() {
    if (Claim(currentIndex)) ClosePopup();
}

bool DailyReward::Claim(int index) {
    LoadRewardData();
    if (index < 0 || index >= static_cast<int>(allRewards.size())) return false;
    if (index != lastClaimedDay + 1 || index != currentDay) return false;
    GameContext& ctx = Ctx();
    claimedIndex_ = index;
    lastClaimedDay = index;
    // Only the date is kept, so a claim made at 23:50 already counts as one day old at 00:10.
    lastClaimed = Now().Date();
    ++ctx.Statics<RetentionStatics>().dailyClaims;
    // Marked claimed before the grants run: a grant that opens a screen finds the day settled.
    if (runClaim) runClaim(allRewards[static_cast<size_t>(index)]);
    ctx.PlaySound("Bonus", 0.33f);
    ShowClaimButton();
    RefreshTiles();
    SetNotification();
    return true;
}

bool DailyReward::CheckNotification() {
    LoadRewardData();
    return lastClaimedDay < currentDay;
}

void DailyReward::SetNotification() {
    auto* cc = CurrencyController::Instance(Ctx());
    // The gold total must be strictly above kBadgeGold. At or below it the && skips
    // CheckNotification, and with it LoadRewardData, so this call cannot be relied on to refresh
    // the calendar.
    const bool rich = cc && cc->TotalGoldEver() > kBadgeGold;
    Show(notification, rich && CheckNotification());
}

Routine DailyReward::BadgeClock() {
    co_await NextFrame();
    // Polling lets the badge appear when the date changes or the gold passes its threshold without
    // any press, up to about kBadgeSeconds late.
    for (;;) {
        SetNotification();
        co_await WaitRealtime(kBadgeSeconds);
    }
}

bool DailyReward::GetNextReminderTime(DateTime& out) {
    const DateTime now = Now();
    // 19:00 of the day after the last claim.
    const DateTime candidate = lastClaimed.Date().AddHours(43);
    if (candidate >= now) {
        out = candidate;
        return true;
    }
    // Up to 18:59 the reminder falls today at 19:00; later it is 24 + 19 = 43 hours after today's
    // midnight. For a claim on Monday, Tuesday 20:00 gives Wednesday 19:00 and false, because the
    // reminder for the day after the claim has passed.
    out = now.Date().AddHours(now.hour <= 18 ? 19 : 43);
    return false;
}

void DailyReward::CompileNotifications(std::vector<Notification>& list) {
    LoadRewardData();
    DateTime at;
    const bool streak = GetNextReminderTime(at);
    const double away = std::floor(DateTime::SecondsBetween(Now(), at));
    // A claim dated far ahead (a clock set forward) still gives delays that fit.
    const int s = static_cast<int>(std::clamp(away, 0.0, static_cast<double>(INT_MAX - 86400)));
    if (streak && lastClaimedDay >= 0) {
        list.emplace_back("Reward Ready!", "Keep your streak going! Don't miss your daily reward!", s);
        // One day after the first reminder: for a claim on Monday this is Wednesday 19:00, the
        // last date on which the streak still holds. The clamp above leaves 86400 to spare, so the
        // sum cannot overflow.
        list.emplace_back("Last Chance!", "Come back to claim your reward before you lose your streak!",
                          s + 86400);
    } else {
        list.emplace_back("Reward Ready!", "Don't forget to claim your reward for the day!", s);
    }
}

void DailyReward::Save(SaveDictionary& saveData) {
    saveData[kLastClaimKey] = static_cast<int32_t>(claimedIndex_);
    saveData[kClaimTimeKey] = SaveDateTime(lastClaimed);
}

void DailyReward::Load(const SaveDataWrapper& loadedData) {
    GameContext& ctx = Ctx();
    claimedIndex_ = std::max(loadedData.LoadData(kLastClaimKey, -1), -1);
    lastClaimed = GetDateTime(loadedData.LoadData(kClaimTimeKey, ""), Now(), &ctx.log).Date();
    // Called on its own because SetNotification does not reach it when the gold is too low for a
    // badge.
    LoadRewardData();
    SetNotification();
}

void DailyReward::LoadDefault() {
    claimedIndex_ = -1;
    lastClaimedDay = -1;
    lastClaimed = Now().Date();
    LoadRewardData();
    SetNotification();
}

}  // namespace lk
