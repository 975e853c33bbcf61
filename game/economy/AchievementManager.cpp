/*
 * Matches a tier counter per achievement against the live statistic of the same id. Loading or a
 * new game sets the tiers, builds or reuses the rows and then settles the list and the badge.
 * After that a statistic change redraws its own row and recounts the badge. A claim starts at a
 * row's button, reaches Claim through the callback given in Setup, and ends by setting the same
 * row up for the next tier. Find knows an achievement only once loading has entered it in the
 * dictionary.
 */
#include "game/economy/AchievementManager.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/AchievementSlot.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/ChestManager.h"
#include "game/rewards/CurrencyBlast.h"
#include "persistence/SaveRange.h"
#include "presentation/ScrollView.h"
#include "presentation/UIScreen.h"
#include "services/analytics/AnalyticsManager.h"

#include <algorithm>
#include <typeindex>

namespace lk {

AchievementManager* AchievementManager::Instance(GameContext& ctx) {
    return ctx.Instance<AchievementManager>();
}

void AchievementManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(AchievementManager)), this);
}

void AchievementManager::OnEnable() {
    // A second subscription would run the handler twice per change, and there is only one token to
    // undo it with.
    if (statToken_) return;
    statToken_ = StatTracker::OnStatChange(Ctx()).Subscribe(
        [this](const std::string& id, double value) { HandleStatChange(id, value); });
}

void AchievementManager::OnDisable() {
    if (statToken_) StatTracker::OnStatChange(Ctx()).Unsubscribe(statToken_);
}

void AchievementManager::OnDestroy() {
    Ctx().ForgetInstance(this);
}

// Without a tracker a statistic reads as 0, so rows show no progress instead of failing.
double AchievementManager::StatValue(const std::string& id) const {
    auto* stats = StatTracker::Instance(Ctx());
    return stats ? stats->GetStat(id) : 0;
}

// The pointer leads into the achievements vector, so it holds only while that vector does not grow
// or shrink.
Achievement* AchievementManager::Find(const std::string& id) {
    auto it = achievementDictionary.find(id);
    return it == achievementDictionary.end() || it->second >= achievements.size() ? nullptr
                                                                                  : &achievements[it->second];
}

AchievementSlot* AchievementManager::SlotFor(const std::string& id) const {
    auto it = achievementSlotDictionary.find(id);
    return it == achievementSlotDictionary.end() ? nullptr : it->second;
}

// Statistics that share no id with an achievement are ignored. Rows are left stale while the
// screen is closed; OpenScreen brings them up to date. The badge is recounted either way.
void AchievementManager::HandleStatChange(const std::string& id, double value) {
    Achievement* a = Find(id);
    if (!a) return;
    if (achievementScreen && achievementScreen->IsOpen())
        if (AchievementSlot* slot = SlotFor(id)) slot->Refresh(*a, value);
    UpdateNotification();
}

// Counts achievements, not tiers: one whose value already covers two tiers adds 1, and stays
// counted after the first claim.
int AchievementManager::ReadyCount() const {
    int n = 0;
    for (const auto& [id, index] : achievementDictionary)
        if (index < achievements.size() && achievements[index].GetHasEnoughForNext(StatValue(id))) ++n;
    return n;
}

bool AchievementManager::GetAchievementReady() const {
    return ReadyCount() > 0;
}

void AchievementManager::UpdateNotification() {
    int ready = ReadyCount();
    if (notification) notification->SetActive(ready > 0);
    if (notificationCount) notificationCount->text = std::to_string(ready);
}

void AchievementManager::OpenScreen() {
    if (achievementScreen) achievementScreen->Open();
    Refresh();
}

void AchievementManager::Refresh() {
    for (const auto& [id, index] : achievementDictionary)
        if (AchievementSlot* slot = SlotFor(id)) slot->Refresh(achievements[index], StatValue(id));
    if (rowList) rowList->Rebuild();
}

void AchievementManager::Claim(const std::string& id) {
    Achievement* a = Find(id);
    // A tier pays once, and only once its requirement is met.
    if (!a || a->IsMax()) return;
    // One reading decides the claim and later redraws the row.
    const double value = StatValue(id);
    if (!a->GetHasEnoughForNext(value)) return;
    Ctx().PlaySound("Click", 1);
    AchievementSlot* slot = SlotFor(id);
    // Without a row the gems start from this fixed point.
    Vec2 from{540, 960};
    if (slot) from = (slot->rewardObject ? slot->rewardObject : slot->NodePtr())->WorldPosition();
    // Reward and chest are read before the tier goes up: currentTier 0 pays the entry of tier 0,
    // and reading later would pay the next one.
    const int gems = a->GetRewardAtTier(a->currentTier);
    const int chest = a->GetChestAtTier(a->currentTier);
    // Raised before anything is paid, so a call that came back here meanwhile would meet the next
    // tier, not this one again.
    a->currentTier += 1;
    CurrencyBlast::AddGems(Ctx(), gems, from);
    // A negative chest index means the tier gives gems only.
    if (chest >= 0)
        if (auto* chests = ChestManager::Instance(Ctx())) chests->OpenChest(chest);
    // Setup rather than Refresh, because only Setup rewrites the sentence and the stars.
    if (slot) slot->Setup(*a, value, [this](const std::string& claimed) { Claim(claimed); });
    UpdateNotification();
    // The tier is logged after the increase, so the first claim reports Level_1.
    AnalyticsManager::NewEvent(Ctx(), Format("Achievement:{0}:Level_{1}", id, a->currentTier));
}

void AchievementManager::SetAchievementShown(const std::string& id, bool shown) {
    for (AchievementSlot* slot : achievementSlots)
        if (slot->id == id) slot->GetNode().SetActive(shown);
    if (rowList) rowList->Rebuild();
}

void AchievementManager::Establish(size_t index, int tier) {
    Achievement& a = achievements[index];
    // The upper bound is the count itself, not the last index: with three requirements the tier
    // runs from 0 to 3, and 3 means all are collected.
    a.currentTier = std::clamp(tier, 0, static_cast<int>(a.tierRequirements.size()));
    // An existing entry is kept, so loading again changes nothing here, and of two achievements
    // with one id the first stays reachable.
    achievementDictionary.emplace(a.id, index);
    AchievementSlot* slot = SlotFor(a.id);
    // Loading again (a new game after a load) sets the row up afresh rather than adding another.
    if (!slot && rowTemplate && rowParent) {
        slot = rowTemplate(rowParent);
        if (slot) {
            slot->GetNode().name = a.id;  // rows are found by their achievement
            achievementSlots.push_back(slot);
            achievementSlotDictionary[a.id] = slot;
        }
    }
    if (slot) slot->Setup(a, StatValue(a.id), [this](const std::string& claimed) { Claim(claimed); });
}

void AchievementManager::Established() {
    if (rowList) rowList->Rebuild();
    UpdateNotification();
}

// Covers the achievements in the dictionary, so nothing is written before a load has filled it.
void AchievementManager::Save(SaveDictionary& saveData) {
    for (const auto& [id, index] : achievementDictionary)
        saveData[SaveKey(id)] = static_cast<int32_t>(achievements[index].currentTier);
}

void AchievementManager::Load(const SaveDataWrapper& loadedData) {
    const SaveRange checked(loadedData, Ctx().log);
    for (size_t i = 0; i < achievements.size(); ++i) {
        const int tiers = static_cast<int>(achievements[i].tierRequirements.size());
        Establish(i, checked.Int(SaveKey(achievements[i].id), 0, 0, tiers));
    }
    Established();
}

// Takes the same path as a load with tier 0, so rows of an earlier game are reset in place.
void AchievementManager::LoadDefault() {
    for (size_t i = 0; i < achievements.size(); ++i) Establish(i, 0);
    Established();
}

}  // namespace lk
