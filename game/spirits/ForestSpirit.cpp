/*
 * Holds the rules of a single spirit: what its cards are worth, when and at what price it levels
 * up, and which magnitude it sends out. Changes to cards, level or the new mark end in Changed,
 * which raises one event shared by all spirits of the run. Equipping takes a separate path: it
 * moves the figure to another state and sends a magnitude to the named receiver, without raising
 * that event.
 */
#include "game/spirits/ForestSpirit.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "game/Bindings.h"
#include "game/economy/CurrencyController.h"
#include "game/spirits/SpiritAvatar.h"
#include "presentation/DynamicValueManager.h"

#include <algorithm>

namespace lk {

std::string GetHexForTier(Tier tier) {
    switch (tier) {
        case Tier::Uncommon:
            return "108AFF";
        case Tier::Rare:
            return "FF53FF";
        case Tier::Epic:
            return "FC3F51";
        case Tier::Legendary:
            return "FFB732";
        default:
            return "878787";
    }
}

std::string TierName(Tier tier) {
    switch (tier) {
        case Tier::Common:
            return "COMMON";
        case Tier::Uncommon:
            return "UNCOMMON";
        case Tier::Rare:
            return "RARE";
        case Tier::Epic:
            return "EPIC";
        case Tier::Legendary:
            return "LEGENDARY";
    }
    return "COMMON";
}

std::string TierLabel(Tier tier) {
    return Format("<color=#{1}>{0}</color>", TierName(tier), GetHexForTier(tier));
}

Event<>& ForestSpirit::OnAnySpiritChange(GameContext& ctx) {
    return ctx.Statics<ForestSpiritShared>().OnAnySpiritChange;
}

// Levels 0, 1, 2 and 3 take 1, 4, 8 and 16 cards. The result is at least 1, so callers can divide
// by it.
int ForestSpirit::GetCardsRequired(int forLevel) {
    if (forLevel <= 0) return 1;
    // Past 2^30 an int overflows; no authored table comes near, but a damaged one must not.
    return 1 << std::min(forLevel + 1, 30);
}

// Can pass 1, because cards keep adding up until an upgrade is made: 6 cards at level 0, where 4
// are needed, give 1.5.
float ForestSpirit::GetProgress() const {
    return static_cast<float>(currentCards) / static_cast<float>(GetCurrentRequirement());
}

bool ForestSpirit::GetUpgradeReady() const {
    if (IsMaxLevel()) return false;
    if (!Unlocked()) return currentCards > 0;
    return currentCards >= GetCurrentRequirement();
}

// The price per missing card grows with level and rarity. A Rare spirit (2) at level 1 with 3 of
// its 8 cards lacks 5, at 5 * (1 + 2) + 10 = 25 gems each, so 125.
double ForestSpirit::GetGemCost() const {
    const double missing = static_cast<double>(GetCurrentRequirement()) - currentCards;
    return missing * (5.0 * (currentLevel + static_cast<int>(tier)) + 10.0);
}

bool ForestSpirit::CheckIsAlreadyMax() const {
    if (IsMaxLevel()) return true;
    long long remaining = 0;
    // Adds up each step still ahead. At level 0 with three magnitudes that is 4 + 8 = 12 cards,
    // and holding 12 already takes the spirit out of the draw.
    for (int level = std::max(currentLevel, -1); level < MaxLevel(); ++level)
        remaining += GetCardsRequired(level + 1);
    return currentCards >= remaining;
}

// The sum of the requirements for level 1 up to the top: three magnitudes give 4 + 8 = 12. The
// unlocking card is not added, since it also counts towards level 1.
int ForestSpirit::GetTotalCardsForMax() const {
    long long sum = 0;
    for (size_t p = 2; p <= magnitudes.size() && p < 31; ++p) sum += 1LL << p;
    return static_cast<int>(std::min<long long>(sum, 0x7fffffff));
}

float ForestSpirit::GetMagnitudeAtLevel(int level) const {
    // Must come before the clamp, whose upper bound would be -1 for an empty table. Otherwise a
    // locked spirit reads level 0 and a level past the top reads the top one, so the next
    // description at the highest level repeats the current one.
    if (magnitudes.empty()) return defaultMagnitude;
    return magnitudes[static_cast<size_t>(std::clamp(level, 0, MaxLevel()))];
}

std::string ForestSpirit::GetDescription() const {
    return Format(descriptionFormat, GetMagnitudeAtLevel(currentLevel));
}

std::string ForestSpirit::GetNextDescription() const {
    return Format(descriptionFormat, GetMagnitudeAtLevel(currentLevel + 1));
}

std::string ForestSpirit::GetShortDescription() const {
    return Format(shortDescription, GetMagnitudeAtLevel(std::max(currentLevel, 0)));
}

void ForestSpirit::Changed() {
    if (ctx) OnAnySpiritChange(*ctx).Raise();
}

void ForestSpirit::SetIsNew(bool value) {
    isNew = value;
    Changed();
}

void ForestSpirit::IncrementCards(int by) {
    // A spirit's first card unlocks it, and still counts towards its next level.
    if (!Unlocked()) {
        // One card for a locked spirit leaves it at level 0 with 1 card, 3 short of level 1.
        // Levels beyond that are not taken here, only through the upgrade calls.
        currentLevel = 0;
        isNew = true;
    }
    currentCards += by;
    Changed();
}

bool ForestSpirit::Upgrade() {
    if (IsMaxLevel() || currentCards < GetCurrentRequirement()) return false;
    // The cards are paid before the level rises, because the requirement depends on the level.
    // From level 0 with 6 cards, 4 are spent and 2 stay for the next step.
    currentCards -= GetCurrentRequirement();
    ++currentLevel;
    Changed();
    return true;
}

bool ForestSpirit::GemUpgrade() {
    if (IsMaxLevel() || !ctx) return false;
    auto* cc = CurrencyController::Instance(*ctx);
    const double cost = GetGemCost();
    if (!cc || cc->GetCurrency(CurrencyType::Diamonds) < cost) return false;
    cc->AddCurrency(-cost, CurrencyType::Diamonds);
    ++currentLevel;
    // The gems paid only for the missing cards, so the ones held are used up with them.
    currentCards = 0;
    Changed();
    return true;
}

// An unequipped spirit gives the default rather than nothing, so that taking it off resets its
// receiver.
float ForestSpirit::CurrentEffect() const {
    return currentlyEquipped ? GetMagnitudeAtLevel(currentLevel) : defaultMagnitude;
}

void ForestSpirit::Apply(float magnitude) const {
    if (ctx && !receiver.empty()) Bindings::Game().Invoke(*ctx, receiver, magnitude);
}

void ForestSpirit::SetEquipped(bool equipped) {
    // The flag is set first because CurrentEffect reads it to choose the magnitude.
    currentlyEquipped = equipped;
    if (avatar) avatar->SetState(equipped ? SpiritState::Equipped : SpiritState::Unequipped);
    Apply(CurrentEffect());
}

void ForestSpirit::Equip(DynamicTrackingTarget* activeSlot) {
    if (avatar) avatar->activeAnchor = activeSlot;
    SetEquipped(true);
}

// Raises no change event. The manager calls this from its handler of that event, so raising it
// here would loop.
void ForestSpirit::RefreshActiveEffect() {
    Apply(CurrentEffect());
}

void ForestSpirit::UpdateScreenState(bool open) {
    if (!currentlyEquipped || !avatar) return;
    avatar->SetState(open ? SpiritState::Equipped : SpiritState::Active);
}

void ForestSpirit::AutoHideUnequipped(bool hide) {
    if (!Unlocked() || currentlyEquipped || !avatar) return;
    // The figure is put at its resting place before it is shown again.
    if (!hide) avatar->SnapToAnchor(SpiritState::Unequipped);
    avatar->SetHidden(hide);
}

SpiritAvatar* ForestSpirit::Setup(Node* parent, DynamicTrackingTarget* homeSlot) {
    if (!ctx || !parent) return nullptr;
    avatar = SpiritAvatar::Create(*ctx, parent, *this, 1, true);
    if (avatar) avatar->inactiveAnchor = homeSlot;
    return avatar;
}

}  // namespace lk
