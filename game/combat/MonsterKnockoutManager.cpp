/*
 * Keeps a list of fallen monsters with a dial and a time stamp for each, wakes them when their
 * time has run out, and runs the card on which gems wake one early. The board reaches it through
 * the hooks set in Awake: a fall enters by RegisterKnockout, and Countdown then charges the
 * passing time against the monster. Expiry, a purchase and a revive asked for by the board all end
 * in GameManager's ReviveMonster. The three lists share one index, so an entry is added to or
 * taken from all of them together.
 */
#include "game/combat/MonsterKnockoutManager.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/KnockoutTimer.h"
#include "game/economy/CurrencyController.h"
#include "presentation/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace lk {

MonsterKnockoutManager* MonsterKnockoutManager::Instance(GameContext& ctx) {
    return ctx.Instance<MonsterKnockoutManager>();
}

// The price rises by five at each fifth level, since the integer division drops the remainder: 4
// gives 5, and 7 gives 7 / 5 * 5 + 5 = 10. A negative level counts as 0, so the price is at least
// 5.
int MonsterKnockoutManager::GetGemCostForLevel(int level) {
    return std::max(0, level) / 5 * 5 + 5;
}

// The hooks capture this, so OnDestroy has to clear them before the manager is gone. The knockout
// time is handed over as a function, which lets the board read the current value after
// SetMaxKnockoutTime has changed it.
void MonsterKnockoutManager::Awake() {
    GameContext& c = Ctx();
    c.RegisterInstance(std::type_index(typeid(MonsterKnockoutManager)), this);
    auto& hooks = BoardHooks::Of(c);
    hooks.maxKnockoutTime = [this] { return maxKnockoutTime; };
    hooks.registerKnockout = [this](MonsterObject* m) { RegisterKnockout(m); };
    hooks.openReviveMenu = [this](MergeSlot* s) { OpenMenu(s); };
    hooks.reviveKnockedOut = [this](MonsterObject* m) { ReviveSlot(m); };
    // For as long as the manager lives, not just while enabled: a pointer kept past its monster's
    // removal would later wake whichever monster reuses the entry.
    subs.Add(GameManager::Shared(c).OnMonsterRemoved, [this](MonsterObject* m) { Forget(m); });
}

void MonsterKnockoutManager::OnEnable() {
    StartRoutine(Countdown());
}

void MonsterKnockoutManager::OnDestroy() {
    auto& hooks = BoardHooks::Of(Ctx());
    hooks.maxKnockoutTime = nullptr;
    hooks.registerKnockout = nullptr;
    hooks.openReviveMenu = nullptr;
    hooks.reviveKnockedOut = nullptr;
}

// A NaN or infinite time becomes 0, which turns knockouts off. Changing one positive time to
// another leaves the running countdowns alone and only rescales their dials on the next tick: with
// 30 seconds left, going from 60 to 120 moves the fill from 0.5 to 0.25.
void MonsterKnockoutManager::SetMaxKnockoutTime(float t) {
    const bool was = KnockoutMonsters();
    maxKnockoutTime = std::isfinite(t) ? t : 0;
    auto* gm = GameManager::Instance(Ctx());
    // Monsters that fell under the old rule have no countdown: they get up now.
    if (!was && KnockoutMonsters() && gm) gm->ReviveAllSlots();
    // Without knockouts a tap wakes them for free, so nothing counts down any more.
    if (was && !KnockoutMonsters()) {
        // Only the entries and their dials go; the monsters themselves stay down.
        UnregisterAll();
        CloseMenu();
    }
}

// A monster without an entry in the GameManager counts as not down before its own fields are read.
// A true result also means that a GameManager exists, which WakeAt and ReviveSlot rely on when
// they call it without a check.
bool MonsterKnockoutManager::Down(const MonsterObject* monster) const {
    auto* gm = GameManager::Instance(Ctx());
    return monster && gm && gm->EntryOf(monster) >= 0 && monster->inUse && monster->Dead();
}

int MonsterKnockoutManager::IndexOf(const MonsterObject* monster) const {
    auto it = std::find(knockedOutMonsters.begin(), knockedOutMonsters.end(), monster);
    return it == knockedOutMonsters.end() ? -1 : static_cast<int>(it - knockedOutMonsters.begin());
}

KnockoutTimer* MonsterKnockoutManager::TimerOf(const MonsterObject* monster) const {
    const int i = IndexOf(monster);
    return i < 0 ? nullptr : timers[i];
}

// Does nothing while knockouts are off, for a monster that is not down, or for one already listed,
// so a repeated call cannot give it a second dial. The monster's knockoutTime is read here, not
// set, so it must hold the full time before the call.
void MonsterKnockoutManager::RegisterKnockout(MonsterObject* monster) {
    if (!KnockoutMonsters() || !Down(monster) || IndexOf(monster) >= 0) return;
    Node* holder = timerHolder ? timerHolder : &GetNode();
    KnockoutTimer* timer = timerTemplate ? timerTemplate(holder) : nullptr;
    if (!timer) timer = Ctx().GetScene().CreateNode("KnockoutTimer", holder)->AddComponent<KnockoutTimer>();
    // Without an avatar the dial follows nothing: it stays where it was made and is still drawn.
    timer->Follow(monster->avatar ? &monster->avatar->GetNode() : nullptr);
    timer->SetValue(monster->knockoutTime / maxKnockoutTime);
    knockedOutMonsters.push_back(monster);
    timers.push_back(timer);
    // The moment of the fall, from which Countdown charges its first tick.
    countedUntil_.push_back(Ctx().time.time);
}

// An index out of range is ignored, which lets Forget pass on the -1 that IndexOf gives for an
// unlisted monster. Later entries move down by one, so an index held across this call points at
// another monster.
void MonsterKnockoutManager::Unregister(int index) {
    if (index < 0 || index >= static_cast<int>(knockedOutMonsters.size())) return;
    if (KnockoutTimer* t = timers[index]) t->GetNode().Destroy();
    knockedOutMonsters.erase(knockedOutMonsters.begin() + index);
    timers.erase(timers.begin() + index);
    countedUntil_.erase(countedUntil_.begin() + index);
}

void MonsterKnockoutManager::UnregisterAll() {
    while (!knockedOutMonsters.empty()) Unregister(static_cast<int>(knockedOutMonsters.size()) - 1);
}

void MonsterKnockoutManager::Forget(MonsterObject* monster) {
    Unregister(IndexOf(monster));
    if (monster == menuMonster_) CloseMenu();
}

// The index must be valid. The monster is read first because the index means something else after
// Unregister, and the entry goes before the wake-up so that whatever the revival sets off finds no
// countdown for it.
bool MonsterKnockoutManager::WakeAt(int index) {
    MonsterObject* m = knockedOutMonsters[index];
    Unregister(index);
    if (!Down(m)) return false;
    GameManager::Instance(Ctx())->ReviveMonster(m);
    return true;
}

// True means that the entry existed and is gone, even if its monster turned out not to be down any
// more; ReviveSlot is the one that reports a real wake-up.
bool MonsterKnockoutManager::ReviveIndex(int index) {
    if (index < 0 || index >= static_cast<int>(knockedOutMonsters.size())) return false;
    WakeAt(index);
    return true;
}

bool MonsterKnockoutManager::ReviveSlot(MonsterObject* monster) {
    const int i = IndexOf(monster);
    if (i >= 0) return WakeAt(i);
    // Down without a countdown (it fell before knockouts were on): it still gets up.
    if (!Down(monster)) return false;
    GameManager::Instance(Ctx())->ReviveMonster(monster);
    return true;
}

// Hides the dial only. Countdown goes on charging the monster, so it may still wake by itself
// while the reviver is at work.
void MonsterKnockoutManager::AutoReviveTarget(MonsterObject* monster) {
    const int i = IndexOf(monster);
    if (i < 0) return;
    timers[i]->SetHidden(true);
    Ctx().log.Info(Format("Setting index {0} to inactive", i));
}

void MonsterKnockoutManager::ReleaseAutoReviveTarget(MonsterObject* monster) {
    if (KnockoutTimer* t = TimerOf(monster)) t->SetHidden(false);
}

Routine MonsterKnockoutManager::Countdown() {
    for (;;) {
        co_await WaitSeconds(kTickSeconds);
        const double now = Ctx().time.time;
        // No step forward after a removal: the next entry has moved into place i, and advancing
        // would skip it for this tick.
        for (size_t i = 0; i < knockedOutMonsters.size();) {
            MonsterObject* m = knockedOutMonsters[i];
            if (!Down(m)) {  // got up some other way
                Unregister(static_cast<int>(i));
                continue;
            }
            // Each countdown is charged from its own fall, not from the last tick before it.
            m->knockoutTime -= static_cast<float>(now - countedUntil_[i]);
            // Moving the stamp on keeps time from being charged twice. A monster that falls at
            // 10.3 pays 0.2 seconds at a tick at 10.5, then 0.5 at a tick at 11.0.
            countedUntil_[i] = now;
            if (m->knockoutTime <= 0) {
                ReviveIndex(static_cast<int>(i));  // the list shifts: look at this place again
                continue;
            }
            timers[i]->SetValue(maxKnockoutTime > 0 ? m->knockoutTime / maxKnockoutTime : 0);
            ++i;
        }
    }
}

void MonsterKnockoutManager::OpenMenu(MergeSlot* slot) {
    auto* gm = GameManager::Instance(Ctx());
    if (!slot || !gm || !slot->IsActive() || !KnockoutMonsters()) return;
    MonsterObject* m = gm->GetMonster(slot->AvatarIndex());
    if (!Down(m) || !reviveScreen) return;
    // The watcher of an earlier card is stopped first, since on its way out it would clear the
    // menuMonster_ set below for the new one.
    if (menuRoutine_) StopRoutine(menuRoutine_);
    menuRoutine_ = 0;
    reviveScreen->Open();
    if (!reviveScreen->IsOpen()) return;  // screens are locked
    menuMonster_ = m;
    // The price is fixed for as long as the card is open; only the balance is read again.
    menuCost_ = GetGemCostForLevel(m->monsterIndex);
    const Monster& kind = gm->GetWorldMonster(m->monsterIndex);
    if (currentAvatar) currentAvatar->GetNode().Destroy();
    currentAvatar = nullptr;
    if (avatarHolder) {
        currentAvatar = MonsterAvatar::Create(Ctx(), avatarHolder, kind.avatar, 1.0f, false);
        currentAvatar->PlayDeadInstant();
    }
    if (descriptionText)
        descriptionText->text = Format("{0} is unconscious and needs to recover!", kind.name);
    if (gemCostText)
        gemCostText->text = Format("<sprite index={0}> {1}", InlineSpriteIndex("gem"), menuCost_);
    RefreshPurchase();
    menuRoutine_ = StartRoutine(WatchMenu());
}

bool MonsterKnockoutManager::Affordable() const {
    auto* cc = CurrencyController::Instance(Ctx());
    return cc && menuMonster_ && cc->GetCurrency(CurrencyType::Diamonds) >= menuCost_;
}

void MonsterKnockoutManager::RefreshPurchase() {
    const bool affordable = Affordable();
    if (purchaseButton) purchaseButton->interactable = affordable;
    if (showAffordable) showAffordable(affordable);
}

// Runs once a frame while the card is up and closes it when the monster wakes, leaves or runs out
// of time. It also ends when the screen is closed from elsewhere, and then clears the menu's state
// itself.
Routine MonsterKnockoutManager::WatchMenu() {
    while (menuMonster_ && reviveScreen && reviveScreen->IsOpen()) {
        MonsterObject* m = menuMonster_;
        if (!Down(m) || m->knockoutTime <= 0) {
            CloseMenu();
            break;
        }
        if (timeText) {
            const double left = std::max(0.0f, m->knockoutTime);
            // Both parts round down, so 75.8 seconds left reads 01:15. The value moves in steps,
            // as knockoutTime changes only on Countdown's ticks.
            const int minutes = static_cast<int>(std::floor(left / 60));
            const int seconds = static_cast<int>(std::floor(left)) % 60;
            timeText->text = Format("{0:02}:{1:02}", minutes, seconds);
        }
        // Gems may come or go while the card is up (a reward landing, a purchase elsewhere).
        RefreshPurchase();
        co_await NextFrame();
    }
    menuRoutine_ = 0;
    menuMonster_ = nullptr;
}

void MonsterKnockoutManager::CloseMenu() {
    menuMonster_ = nullptr;
    if (reviveScreen && reviveScreen->IsOpen()) reviveScreen->Close();
}

// The monster is kept in a local because CloseMenu clears menuMonster_. A purchase refused for
// lack of gems leaves the card open; one refused because the monster is up closes it.
bool MonsterKnockoutManager::PurchaseRevive() {
    MonsterObject* m = menuMonster_;
    auto* cc = CurrencyController::Instance(Ctx());
    // The balance and the knockout are read now, not when the card opened.
    if (!KnockoutMonsters() || !Down(m) || !cc || !Affordable()) {
        if (!Down(m)) CloseMenu();
        return false;
    }
    const int cost = menuCost_;
    CloseMenu();  // first, so the wake-up is heard over a clear board
    if (!ReviveSlot(m)) return false;
    // Charged only after the wake-up has succeeded, so a failed one costs nothing.
    cc->AddCurrency(-cost, CurrencyType::Diamonds);
    return true;
}

}  // namespace lk
