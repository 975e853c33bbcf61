/*
 * Owns the run's spirits and the slots they are assigned to, and draws new cards, shows
 * notifications and saves progress. Slots hold spirit indices, with -1 for empty, and Assign keeps
 * slot, effect, figure and the onSlotChanged listener in step. While enabled, the manager answers
 * any spirit's change by updating the badge and sending the slotted effects again. Load restores
 * levels first, then works out and fills the slots, and places the figures last, since each step
 * reads the one before.
 */
#include "game/spirits/ForestSpiritManager.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "game/board/GameManager.h"
#include "game/economy/BoostTemplate.h"
#include "game/spirits/SpiritAvatar.h"
#include "persistence/SaveRange.h"
#include "presentation/DynamicValueManager.h"

#include <algorithm>

namespace lk {

namespace {
// These keys are the save format, and they go by position: spirit 3 is stored under "spirit3_lvl"
// and "spirit3_cards". Reordering the spirits would hand saved progress to the wrong ones.
std::string LevelKey(int i) {
    return Format("spirit{0}_lvl", i);
}
std::string CardsKey(int i) {
    return Format("spirit{0}_cards", i);
}
std::string SlotKey(int s) {
    return Format("spirit_slot{0}", s);
}
}  // namespace

ForestSpiritManager* ForestSpiritManager::Instance(GameContext& ctx) {
    return ctx.Instance<ForestSpiritManager>();
}

// Replaces the whole set, so pointers from GetSpirit and GetAvatar must not be kept across this
// call. Old figures are destroyed first, while the spirits still point to them. The slots are not
// touched here.
void ForestSpiritManager::SetSpirits(std::vector<ForestSpirit> spirits) {
    for (auto& s : allSpirits)
        if (s.avatar) s.avatar->GetNode().Destroy();
    allSpirits = std::move(spirits);
    for (auto& s : allSpirits) {
        s.ctx = &Ctx();
        s.avatar = nullptr;
        if (avatarHolder) {
            // Setup runs once the spirits are in the member list, so the figure is made from the
            // spirit at its lasting address.
            s.Setup(avatarHolder, homeAnchor);
            if (!s.avatar) continue;
            s.avatar->fullScale = avatarScale;
            s.avatar->GetNode().scale = {avatarScale, avatarScale};
            // Figures start switched off; SetupAvatars or Assign brings out the ones that should
            // be seen.
            s.avatar->GetNode().SetActive(false);
        }
    }
}

// An index out of range gives null, so the -1 of an empty slot can be passed straight in.
ForestSpirit* ForestSpiritManager::GetSpirit(int index) {
    return index >= 0 && index < TotalSpirits() ? &allSpirits[static_cast<size_t>(index)] : nullptr;
}

const ForestSpirit* ForestSpiritManager::GetSpirit(int index) const {
    return index >= 0 && index < TotalSpirits() ? &allSpirits[static_cast<size_t>(index)] : nullptr;
}

SpiritAvatar* ForestSpiritManager::GetAvatar(int index) {
    ForestSpirit* s = GetSpirit(index);
    return s ? s->avatar : nullptr;
}

int ForestSpiritManager::SlotOf(int spirit) const {
    for (size_t s = 0; s < slots.size(); ++s)
        if (slots[s] == spirit) return static_cast<int>(s);
    return -1;
}

// Derived from slots and level, not from the figure, so it does not tell whether a figure is
// moving or on the main view.
SpiritState ForestSpiritManager::GetState(int index) const {
    const ForestSpirit* s = GetSpirit(index);
    if (!s) return SpiritState::Locked;
    if (SlotOf(index) >= 0) return SpiritState::Equipped;
    if (!s->Unlocked()) return SpiritState::Locked;
    return SpiritState::Unequipped;
}

void ForestSpiritManager::Unequip(ForestSpirit& s) {
    s.SetEquipped(false);
    // On the main view an unequipped figure has nowhere to be: it leaves rather than cross the board.
    if (!screenOpen && s.avatar && s.avatar->GetNode().ActiveSelf()) s.avatar->SetHidden(true);
}

// A negative spirit empties the slot. This does not check that the spirit is collected or free of
// other slots, so the caller must; Load does so before it calls. The listener is told even if the
// slot ends up as it was.
void ForestSpiritManager::Assign(int slot, int spirit, bool withEffect) {
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || spirit >= TotalSpirits()) return;
    auto& held = slots[static_cast<size_t>(slot)];
    if (ForestSpirit* old = GetSpirit(held)) {
        if (held == spirit)
            old->SetEquipped(false);  // it stays, so its figure does too
        else
            Unequip(*old);
    }
    held = spirit < 0 ? -1 : spirit;
    if (ForestSpirit* s = GetSpirit(held)) {
        // A slot without an anchor of its own still works for the effect; its figure just gets a
        // null anchor.
        DynamicTrackingTarget* anchor =
            slot < static_cast<int>(slotAnchors.size()) ? slotAnchors[static_cast<size_t>(slot)] : nullptr;
        if (s->avatar) s->avatar->equippedAnchor = anchor;
        s->Equip(anchor);
        // Equipped with the screen closed, the figure appears at its place on the main view.
        if (!screenOpen && s->avatar) {
            SpiritAvatar& a = *s->avatar;
            // Only a figure that is off or hidden is snapped into place; one already in view is
            // left where it is and just changes state below.
            if (!a.GetNode().ActiveSelf() || a.Hidden()) {
                a.SnapToAnchor(SpiritState::Active);
                a.SetHidden(false);
            }
            s->UpdateScreenState(false);
        }
    }
    if (onSlotChanged) onSlotChanged(slot, held, withEffect);
}

// The player's way to clear a slot, with a click sound, where Assign with -1 is silent. An empty
// slot makes no sound and tells no listener.
void ForestSpiritManager::Unassign(int slot) {
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return;
    auto& held = slots[static_cast<size_t>(slot)];
    ForestSpirit* s = GetSpirit(held);
    if (!s) return;
    held = -1;
    Unequip(*s);
    Ctx().PlaySound("Click", 0.5f);
    if (onSlotChanged) onSlotChanged(slot, -1, false);
}

bool ForestSpiritManager::Upgrade(int index) {
    ForestSpirit* s = GetSpirit(index);
    return s && s->Upgrade();
}

bool ForestSpiritManager::GemUpgrade(int index) {
    ForestSpirit* s = GetSpirit(index);
    return s && s->GemUpgrade();
}

namespace {
// Each weight is paired with the spirit's index, because finished spirits are skipped and
// positions in this list no longer match the spirits. With spirit 0 finished, position 0 stands
// for spirit 1.
std::vector<ProbabilityPair<int>> Candidates(const std::vector<ForestSpirit>& spirits) {
    std::vector<ProbabilityPair<int>> out;
    for (size_t i = 0; i < spirits.size(); ++i)
        if (!spirits[i].CheckIsAlreadyMax()) out.push_back({spirits[i].probability, static_cast<int>(i)});
    return out;
}
}  // namespace

float ForestSpiritManager::CandidateWeight() const {
    return ProbabilityPair<int>::Total(Candidates(allSpirits));
}

int ForestSpiritManager::PickCandidate(float remainder) const {
    const auto candidates = Candidates(allSpirits);
    if (candidates.empty()) return -1;
    const int picked = ProbabilityPair<int>::Choose(candidates, remainder);
    // A negative position means no candidate was chosen for the remainder; the last one is taken
    // then, so a non-empty list always gives a spirit.
    return candidates[picked < 0 ? candidates.size() - 1 : static_cast<size_t>(picked)].result;
}

int ForestSpiritManager::DrawIndex() {
    if (allSpirits.empty()) return -1;
    const float total = CandidateWeight();
    // Nothing left to collect anywhere: every spirit is as likely, and its cards keep counting.
    if (Candidates(allSpirits).empty()) return Ctx().random.Range(0, TotalSpirits());
    // The roll is scaled by the candidates' total weight, so the weights need not add up to 1.
    return PickCandidate(Ctx().random.Range(0.0f, 1.0f) * total);
}

// Despite the name, the spirit drawn may already be unlocked, and the card then just counts
// towards its next level. Null only when there are no spirits.
ForestSpirit* ForestSpiritManager::UnlockSpirit() {
    ForestSpirit* s = GetSpirit(DrawIndex());
    if (s) s->IncrementCards(1);
    return s;
}

bool ForestSpiritManager::GetAnyUnlocked() const {
    return std::any_of(allSpirits.begin(), allSpirits.end(),
                       [](const ForestSpirit& s) { return s.Unlocked(); });
}

bool ForestSpiritManager::AnyNotification() const {
    return std::any_of(allSpirits.begin(), allSpirits.end(),
                       [](const ForestSpirit& s) { return s.isNew || s.GetUpgradeReady(); });
}

void ForestSpiritManager::SetNotification() {
    if (notificationIcon) notificationIcon->SetActive(AnyNotification());
}

// Only marked spirits are touched, since SetIsNew raises the change event each time. The call at
// the end updates the badge even when no event was raised or the manager is not listening.
void ForestSpiritManager::ClearAllNewNotifications() {
    for (auto& s : allSpirits)
        if (s.isNew) s.SetIsNew(false);
    SetNotification();
}

// The flag is kept as well as passed on, because Assign and Unequip read it later to decide
// whether a figure belongs on the main view.
void ForestSpiritManager::UpdateAllScreenOpen(bool open) {
    screenOpen = open;
    for (auto& s : allSpirits) s.UpdateScreenState(open);
}

void ForestSpiritManager::SetInactiveHidden(bool hidden) {
    for (auto& s : allSpirits) s.AutoHideUnequipped(hidden);
}

ForestSpiritSummary ForestSpiritManager::Summary() const {
    ForestSpiritSummary out;
    for (const auto& s : allSpirits)
        if (s.Unlocked()) {
            ++out.unlocked;
            // Levels are counted as shown to the player, from 1, so a spirit just unlocked adds 1.
            out.levels += s.DisplayedLevel();
        }
    for (int held : slots)
        if (GetSpirit(held)) ++out.equipped;
    return out;
}

// A level gained while equipped changes the magnitude, so receivers need it again. Listeners get
// false for the effect flag, as nothing was newly assigned.
void ForestSpiritManager::RefreshAssignedSlots() {
    for (size_t s = 0; s < slots.size(); ++s)
        if (ForestSpirit* spirit = GetSpirit(slots[s])) {
            spirit->RefreshActiveEffect();
            if (onSlotChanged) onSlotChanged(static_cast<int>(s), slots[s], false);
        }
}

void ForestSpiritManager::OnGameState(GameState state) {
    // This state leaves the figures as they are. Any other state but MainGame hides the slotted
    // ones.
    if (state == GameState::Infection) return;
    for (int held : slots)
        if (SpiritAvatar* a = GetAvatar(held)) a->SetHidden(state != GameState::MainGame);
}

// Places figures without animation to match slots and levels. Locked ones are off, and unequipped
// ones are put at their resting place and then switched off.
void ForestSpiritManager::SetupAvatars() {
    for (int i = 0; i < TotalSpirits(); ++i) {
        SpiritAvatar* a = GetAvatar(i);
        const SpiritState state = GetState(i);
        if (!a) continue;
        if (state == SpiritState::Locked) {
            a->GetNode().SetActive(false);
            continue;
        }
        a->SnapToAnchor(state);
        a->SetState(state);
        if (state == SpiritState::Unequipped) a->GetNode().SetActive(false);
    }
    // Marks the screen as closed and moves the equipped figures on from Equipped to Active.
    UpdateAllScreenOpen(false);
}

void ForestSpiritManager::OnEnable() {
    subs.Add(ForestSpirit::OnAnySpiritChange(Ctx()), [this] {
        SetNotification();
        RefreshAssignedSlots();
    });
    subs.Add(GameManager::Shared(Ctx()).OnGameStateChange, [this](GameState s) { OnGameState(s); });
}

void ForestSpiritManager::OnDisable() {
    subs.Clear();
}

// The new marks are not saved, so they are gone after a load.
void ForestSpiritManager::Save(SaveDictionary& saveData) {
    for (int i = 0; i < TotalSpirits(); ++i) {
        saveData[LevelKey(i)] = static_cast<int32_t>(allSpirits[static_cast<size_t>(i)].currentLevel);
        saveData[CardsKey(i)] = static_cast<int32_t>(allSpirits[static_cast<size_t>(i)].currentCards);
    }
    for (size_t s = 0; s < slots.size(); ++s)
        saveData[SlotKey(static_cast<int>(s))] = static_cast<int32_t>(slots[s]);
}

void ForestSpiritManager::Load(const SaveDataWrapper& loadedData) {
    const SaveRange range(loadedData, Ctx().log);
    for (int i = 0; i < TotalSpirits(); ++i) {
        ForestSpirit& s = allSpirits[static_cast<size_t>(i)];
        // Held between -1 and the top level, so a file written with a longer magnitude table
        // cannot leave a spirit above its maximum. This must precede the slots, which accept only
        // unlocked spirits.
        s.currentLevel = range.Int(LevelKey(i), -1, -1, std::max(s.MaxLevel(), -1));
        s.currentCards = range.Count(CardsKey(i), 0);
        s.isNew = false;
    }
    // What each slot will hold. A slot takes only a spirit the player has and no earlier slot
    // holds: a hand-edited or damaged file must not equip a locked spirit, or one spirit twice.
    // A spirit that no longer exists leaves its slot as it was.
    std::vector<int> next(slots.size(), -1);
    for (size_t s = 0; s < slots.size(); ++s) {
        int spirit = loadedData.LoadData(SlotKey(static_cast<int>(s)), -1);
        // The spirit kept in this way passes the same checks below, so it can still lose the slot
        // if it is now locked or taken.
        if (spirit >= TotalSpirits()) spirit = slots[s];
        const ForestSpirit* held = GetSpirit(spirit);
        // Looks only at the slots already decided. If the file names spirit 2 in slots 0 and 1,
        // slot 0 keeps it and slot 1 loads empty.
        const bool taken = held && std::find(next.begin(), next.begin() + static_cast<long>(s), spirit) !=
                                       next.begin() + static_cast<long>(s);
        if (held && (!held->Unlocked() || taken)) {
            Ctx().log.Warning(Format("Saved \"{0}\" names spirit {1}, which is {2}; the slot loads empty",
                                     SlotKey(static_cast<int>(s)), spirit,
                                     taken ? "in another slot" : "not collected"));
            spirit = -1;
        }
        next[s] = held ? spirit : -1;
    }
    // Slots that change are emptied first, so that no spirit is in two slots on the way.
    for (size_t s = 0; s < slots.size(); ++s)
        if (slots[s] != next[s] && slots[s] >= 0) Assign(static_cast<int>(s), -1, false);
    // Take slots {1, 2} becoming {2, 1}: without the emptying, filling slot 1 would unequip spirit
    // 2 just after slot 0 had equipped it. Unchanged slots are assigned again too, so that their
    // effects go out at the loaded levels.
    for (size_t s = 0; s < slots.size(); ++s) Assign(static_cast<int>(s), next[s], false);
    SetupAvatars();
    SetNotification();
}

// Emptying the slots sends each equipped spirit's default magnitude, so no effect from an earlier
// game stays with a receiver.
void ForestSpiritManager::LoadDefault() {
    for (auto& s : allSpirits) {
        s.currentLevel = -1;
        s.currentCards = 0;
        s.isNew = false;
    }
    for (int s = 0; s < static_cast<int>(slots.size()); ++s) Assign(s, -1, false);
    SetupAvatars();
    SetNotification();
}

}  // namespace lk
