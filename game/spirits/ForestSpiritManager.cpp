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

void ForestSpiritManager::SetSpirits(std::vector<ForestSpirit> spirits) {
    for (auto& s : allSpirits)
        if (s.avatar) s.avatar->GetNode().Destroy();
    allSpirits = std::move(spirits);
    for (auto& s : allSpirits) {
        s.ctx = &Ctx();
        s.avatar = nullptr;
        if (avatarHolder) {
            s.Setup(avatarHolder, homeAnchor);
            if (!s.avatar) continue;
            s.avatar->fullScale = avatarScale;
            s.avatar->GetNode().scale = {avatarScale, avatarScale};
            s.avatar->GetNode().SetActive(false);
        }
    }
}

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

SpiritState ForestSpiritManager::GetState(int index) const {
    const ForestSpirit* s = GetSpirit(index);
    if (!s) return SpiritState::Locked;
    if (SlotOf(index) >= 0) return SpiritState::Equipped;
    if (!s->Unlocked()) return SpiritState::Locked;
    return SpiritState::Unequipped;
}

void ForestSpiritManager::Assign(int slot, int spirit, bool withEffect) {
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || spirit >= TotalSpirits()) return;
    auto& held = slots[static_cast<size_t>(slot)];
    if (ForestSpirit* old = GetSpirit(held)) old->SetEquipped(false);
    held = spirit < 0 ? -1 : spirit;
    if (ForestSpirit* s = GetSpirit(held)) {
        DynamicTrackingTarget* anchor =
            slot < static_cast<int>(slotAnchors.size()) ? slotAnchors[static_cast<size_t>(slot)] : nullptr;
        if (s->avatar) s->avatar->equippedAnchor = anchor;
        s->Equip(anchor);
    }
    if (onSlotChanged) onSlotChanged(slot, held, withEffect);
}

void ForestSpiritManager::Unassign(int slot) {
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return;
    auto& held = slots[static_cast<size_t>(slot)];
    ForestSpirit* s = GetSpirit(held);
    if (!s) return;
    s->Unequip();
    held = -1;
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

int ForestSpiritManager::DrawIndex() {
    if (allSpirits.empty()) return -1;
    std::vector<ProbabilityPair<int>> candidates;
    for (int i = 0; i < TotalSpirits(); ++i)
        if (!allSpirits[static_cast<size_t>(i)].CheckIsAlreadyMax())
            candidates.push_back({allSpirits[static_cast<size_t>(i)].probability, i});
    // Nothing left to collect anywhere: every spirit is as likely, cards keep counting.
    if (candidates.empty()) return Ctx().random.Range(0, TotalSpirits());
    const float remainder = Ctx().random.Range(0.0f, 1.0f) * ProbabilityPair<int>::Total(candidates);
    const int picked = ProbabilityPair<int>::Choose(candidates, remainder);
    return candidates[picked < 0 ? candidates.size() - 1 : static_cast<size_t>(picked)].result;
}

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

void ForestSpiritManager::ClearAllNewNotifications() {
    for (auto& s : allSpirits)
        if (s.isNew) s.SetIsNew(false);
    SetNotification();
}

void ForestSpiritManager::UpdateAllScreenOpen(bool open) {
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
            out.levels += s.DisplayedLevel();
        }
    for (int held : slots)
        if (GetSpirit(held)) ++out.equipped;
    return out;
}

void ForestSpiritManager::RefreshAssignedSlots() {
    for (size_t s = 0; s < slots.size(); ++s)
        if (ForestSpirit* spirit = GetSpirit(slots[s])) {
            spirit->RefreshActiveEffect();
            if (onSlotChanged) onSlotChanged(static_cast<int>(s), slots[s], false);
        }
}

void ForestSpiritManager::OnGameState(GameState state) {
    if (state == GameState::Infection) return;
    for (int held : slots)
        if (SpiritAvatar* a = GetAvatar(held)) a->SetHidden(state != GameState::MainGame);
}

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
        s.currentLevel = range.Int(LevelKey(i), -1, -1, std::max(s.MaxLevel(), -1));
        s.currentCards = range.Count(CardsKey(i), 0);
        s.isNew = false;
    }
    for (int s = 0; s < static_cast<int>(slots.size()); ++s) {
        const int spirit = loadedData.LoadData(SlotKey(s), -1);
        // A slot takes only a spirit the player has and no other slot holds: a hand-edited or
        // damaged file must not equip a locked spirit or the same one twice.
        const ForestSpirit* held = GetSpirit(spirit);
        const bool taken = held && SlotOf(spirit) >= 0 && SlotOf(spirit) != s;
        if (held && (!held->Unlocked() || taken)) {
            Ctx().log.Warning(Format("Saved \"{0}\" names spirit {1}, which is {2}; the slot loads empty",
                                     SlotKey(s), spirit, taken ? "in another slot" : "not collected"));
            Assign(s, -1, false);
            continue;
        }
        Assign(s, spirit, false);
    }
    SetupAvatars();
    SetNotification();
}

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
