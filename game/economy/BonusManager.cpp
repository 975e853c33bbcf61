/*
 * Runs two timed bonuses and keeps their texts, badges and buttons in step. Double income lasts
 * until doubleUpTime, and the game manager is told when it starts and stops. The auto-merger keeps
 * its own time; autoMerging only mirrors its state so that the end can be noticed. Load and
 * LoadDefault restore both and start a routine that wakes each second to count down and to close a
 * bonus that has run out. The reward and purchase handlers check their conditions first, then hand
 * over to the two activating methods.
 */
#include "game/economy/BonusManager.h"

#include "engine/anim/Particles.h"
#include "engine/core/Format.h"
#include "engine/platform/Clock.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/AutoMerger.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameManager.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/AdButton.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <cmath>
#include <typeindex>

namespace lk {

BonusManager* BonusManager::Instance(GameContext& ctx) {
    return ctx.Instance<BonusManager>();
}

// The switch lives in the board's hooks, not in this manager, so it can be read with nothing but
// the context.
bool BonusManager::AutoMergeAttackSlots(GameContext& ctx) {
    return BoardHooks::Of(ctx).autoMergeAttackSlots;
}

void BonusManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(BonusManager)), this);
}

DateTime BonusManager::Now() {
    return Ctx().clock ? Ctx().clock->Now() : DateTime{};
}

// 3725 seconds give "1:02:05" and 125.9 give "02:05", as fractions are cut off. Negative, infinite
// and undefined values become 0 before the cast, which has no defined result for the last two.
std::string BonusManager::RemainingText(double seconds) {
    const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    const long long h = s / 3600, m = s / 60 % 60, sec = s % 60;
    if (h > 0) return Format("{0}:{1:02}:{2:02}", h, m, sec);
    return Format("{0:02}:{1:02}", m, sec);
}

double BonusManager::DoubleSecondsLeft() {
    return std::max(0.0, DateTime::SecondsBetween(Now(), doubleUpTime));
}

namespace {
// Called each second with mostly the same content, so it writes only on a real change. Show does
// the same for visibility.
void SetText(Text* t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}
void Show(Node* n, bool on) {
    if (n && n->ActiveSelf() != on) n->SetActive(on);
}
}  // namespace

void BonusManager::Sparkle(bool on) {
    if (!bonusParticles) return;
    bonusParticles->SetLoop(on);
    if (on)
        bonusParticles->Play();
    else
        bonusParticles->Stop();
}

// Switching off empties both texts as well as hiding the badge, so no old time is left in the
// menu.
void BonusManager::ShowDouble(bool on) {
    const std::string left = on ? RemainingText(DoubleSecondsLeft()) : std::string();
    SetText(doubleTime, left);
    SetText(doubleNotText, left);
    Show(doubleNotification, on);
}

void BonusManager::RefreshMergeTexts() {
    if (!autoMerger) return;
    // While the toggle is on there is no countdown to show, so words take its place.
    if (autoMerger->autoOn) {
        SetText(mergeTime, "Active");
        SetText(mergeNotText, "Auto");
    } else {
        // The merger answers in minutes, the formatter takes seconds.
        const std::string left = RemainingText(autoMerger->GetMinutesRemaining() * 60);
        SetText(mergeTime, left);
        SetText(mergeNotText, left);
    }
}

void BonusManager::ShowMerge(bool on) {
    if (on) {
        RefreshMergeTexts();
    } else {
        SetText(mergeTime, "");
        SetText(mergeNotText, "");
    }
    Show(mergeNotification, on);
}

// Needs a merger that is idle and a balance of at least 20 diamonds. A missing wallet counts as
// not affordable.
bool BonusManager::CanBuyAutoMerge() {
    auto* cc = CurrencyController::Instance(Ctx());
    return autoMerger && !autoMerger->currentlyMerging && cc &&
           cc->GetCurrency(CurrencyType::Diamonds) >= kAutoMergeGems;
}

// Derives the buttons from the current state alone, so it can be called at any time and as often
// as wanted. The state fields must be updated before the call.
void BonusManager::SetupButtons() {
    if (autoMergeButton) {
        Show(&autoMergeButton->GetNode(), true);
        autoMergeButton->SetInteractable(autoMerger && autoMerger->IsRoomForMore());
    }
    Show(mergeNoAd, false);
    if (doubleButton) {
        Show(&doubleButton->GetNode(), true);
        doubleButton->SetInteractable(!isDoubleActive);
    }
    Show(doubleNoAd, false);
    Show(autoMergeToggle, false);
    ui::SetUsable(autoMergeGems, CanBuyAutoMerge(), palette::Blue);
}

void BonusManager::OpenMenu() {
    if (bonusScreen) bonusScreen->Open();
    SetupButtons();
}

void BonusManager::HandleDoubleResult() {
    // The reward of the double-income button: only while no double income runs.
    if (isDoubleActive) {
        SetupButtons();
        return;
    }
    ActivateDoubleBoost(kDoubleMinutes);
}

// Unlike HandleDoubleResult it does not ask whether a bonus is running, so it lengthens one that
// is.
void BonusManager::FreeDouble() {
    ActivateDoubleBoost(kDoubleMinutes);
}

void BonusManager::HandleMergeResult() {
    // Room is asked for again when the reward arrives, because it may have gone since the button
    // was pressed.
    if (!autoMerger || !autoMerger->IsRoomForMore()) {
        SetupButtons();
        return;
    }
    ActivateAutoMerge(false);
}

void BonusManager::FreeAutoMerge() {
    ActivateAutoMerge(false);
}

void BonusManager::BuyAutoMerge() {
    // Gems buy time only when time is added: never while the auto-merger already runs.
    if (!CanBuyAutoMerge()) {
        SetupButtons();
        return;
    }
    // CanBuyAutoMerge has just found the wallet, so the pointer needs no test of its own. The
    // negative amount takes the price away.
    CurrencyController::Instance(Ctx())->AddCurrency(-kAutoMergeGems, CurrencyType::Diamonds);
    ActivateAutoMerge(true);
}

void BonusManager::ActivateDoubleBoost(int minutes) {
    GameContext& c = Ctx();
    c.PlaySound("Bonus", 0.75f);
    if (auto* gm = GameManager::Instance(c)) gm->ActivateX2Boost();
    isDoubleActive = true;
    const DateTime now = Now();
    // Time is added to whichever is later, now or the old end. With 15 minutes at 12:00, an end of
    // 12:10 moves to 12:25, while one that passed at 11:00 becomes 12:15.
    doubleUpTime = now > doubleUpTime ? now.AddMinutes(minutes) : doubleUpTime.AddMinutes(minutes);
    ShowDouble(true);
    Sparkle(true);
    SetupButtons();  // greys the double button out while it runs
}

void BonusManager::ActivateAutoMerge(bool fromGems) {
    if (!autoMerger) return;
    Ctx().PlaySound("Bonus", 0.75f);
    autoMerger->StartMerging(fromGems);
    // The state is read back from the merger instead of being assumed, so the badge shows only if
    // merging really started.
    autoMerging = autoMerger->currentlyMerging;
    ShowMerge(autoMerging);
    SetupButtons();
}

// Zero or negative minutes are dropped before the sound plays.
void BonusManager::AddMinutesToAutoMerge(int minutes) {
    if (!autoMerger || minutes <= 0) return;
    Ctx().PlaySound("Bonus", 0.75f);
    autoMerger->AddMinutesToAutoMerge(minutes);
    autoMerging = autoMerger->currentlyMerging;
    ShowMerge(autoMerging);
    if (autoMergeButton) autoMergeButton->SetInteractable(autoMerger->IsRoomForMore());
    ui::SetUsable(autoMergeGems, false, palette::Blue);
}

// Switching off clears the texts but leaves autoMerging as it was. The next tick then either shows
// the time that is left or, if the merger has stopped, hides the badge.
void BonusManager::ToggleAutoMerge() {
    if (!autoMerger) return;
    Ctx().PlaySound("Click", 0.25f);
    const bool on = autoMerger->Toggle();
    Show(autoMergeActive, on);
    Show(autoMergeInactive, !on);
    SetText(mergeTime, on ? "Active" : "");
    SetText(mergeNotText, on ? "Auto" : "");
    if (on) {
        autoMerging = true;
        Show(mergeNotification, true);
    }
}

void BonusManager::ToggleAutoMergeAttackSlots() {
    Ctx().PlaySound("Click", 0.5f);
    SetAutoMergeAttackSlots(!AutoMergeAttackSlots(Ctx()));
}

// Makes no sound, since loading uses it too; the click belongs to the toggle above.
void BonusManager::SetAutoMergeAttackSlots(bool on) {
    BoardHooks::Of(Ctx()).autoMergeAttackSlots = on;
    Show(mergeAttackOn, on);
    Show(mergeAttackOff, !on);
}

void BonusManager::EndDouble() {
    if (auto* gm = GameManager::Instance(Ctx())) gm->DeactivateX2Boost();
    Sparkle(false);
    // Cleared before SetupButtons, which reads it to light the double button up again.
    isDoubleActive = false;
    if (bonusScreen && bonusScreen->IsOpen()) SetupButtons();
    ShowDouble(false);
}

// Runs until HandleLoaded stops it. As it looks once a second, a bonus can outlast its end by
// about that long.
Routine BonusManager::EverySecond() {
    for (;;) {
        if (isDoubleActive) {
            if (Now() < doubleUpTime)
                ShowDouble(true);
            else
                EndDouble();
        }
        if (autoMerging) {
            if (autoMerger && autoMerger->currentlyMerging) {
                RefreshMergeTexts();
            } else {
                // Dropping the mirror first makes this branch run once per ending rather than on
                // each tick.
                autoMerging = false;
                if (bonusScreen && bonusScreen->IsOpen()) SetupButtons();
                ShowMerge(false);
            }
        }
        // The open menu's buttons grey out or light up as the time runs down and the balance changes.
        if (bonusScreen && bonusScreen->IsOpen()) SetupButtons();
        co_await WaitSeconds(1);
    }
}

// Both loading paths end here once the times are set. The boost is switched off explicitly when it
// has expired, because a game played before this load may have left it on.
void BonusManager::HandleLoaded() {
    if (Now() < doubleUpTime) {
        isDoubleActive = true;
        if (auto* gm = GameManager::Instance(Ctx())) gm->ActivateX2Boost();
        ShowDouble(true);
        Sparkle(true);
    } else {
        isDoubleActive = false;
        if (auto* gm = GameManager::Instance(Ctx())) gm->DeactivateX2Boost();
        ShowDouble(false);
    }
    if (autoMerger && autoMerger->currentlyMerging) {
        autoMerging = true;
        ShowMerge(true);
    } else {
        autoMerging = false;
        ShowMerge(false);
    }
    if (autoMerger) {
        Show(autoMergeActive, autoMerger->autoOn);
        Show(autoMergeInactive, !autoMerger->autoOn);
    }
    SetupButtons();
    // Loading a second time would otherwise leave two routines ticking side by side.
    if (ticker_) StopRoutine(ticker_);
    ticker_ = StartRoutine(EverySecond());
}

void BonusManager::Save(SaveDictionary& saveData) {
    // The end is stored as a point in time, not as time left, so the bonus also runs down while
    // the game is closed.
    saveData["doubleTime"] = SaveDateTime(doubleUpTime);
    saveData["autoTime"] = autoMerger ? autoMerger->Save() : SaveDateTime(Now().AddHours(-1));
    saveData["autoToggle"] = autoMerger && autoMerger->autoOn;
    saveData["mergeAttack"] = AutoMergeAttackSlots(Ctx());
}

void BonusManager::Load(const SaveDataWrapper& data) {
    const DateTime now = Now();
    doubleUpTime = GetDateTime(data.LoadData("doubleTime", std::string()), now.AddHours(-1), &Ctx().log);
    if (autoMerger) {
        autoMerger->Load(data.LoadData("autoTime", std::string()), data.LoadData("autoToggle", false));
        autoMerging = autoMerger->currentlyMerging;
    }
    SetAutoMergeAttackSlots(data.LoadData("mergeAttack", false));
    HandleLoaded();
}

void BonusManager::LoadDefault() {
    // An end one hour ago counts as over, so HandleLoaded takes the branch without a bonus.
    doubleUpTime = Now().AddHours(-1);
    SetAutoMergeAttackSlots(false);
    if (autoMerger) autoMerger->LoadDefault();
    HandleLoaded();
}

}  // namespace lk
