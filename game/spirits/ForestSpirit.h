#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;
class SpiritAvatar;
class DynamicTrackingTarget;

// Rarity; the number enters the gem cost.
enum class Tier { Common = 0, Uncommon = 1, Rare = 2, Epic = 3, Legendary = 4 };

// Where a spirit's figure is and how it behaves.
enum class SpiritState {
    Equipped = 0,
    Unequipped = 1,
    Moving = 2,
    Active = 3,
    Locked = 4,
    Chest = 5,
    Demo = 6
};

// Six hex digits for rich-text colour tags ("108AFF"); Common's grey for anything else.
std::string GetHexForTier(Tier tier);
// The tier's name in capitals ("LEGENDARY").
std::string TierName(Tier tier);
// The tier's name in capitals in its colour, as rich text, for the spirit list and the popup.
std::string TierLabel(Tier tier);

// Per-run home of the spirits' shared event.
struct ForestSpiritShared {
    Event<> OnAnySpiritChange;
};

// One forest spirit: authored fields from content/spirits.json and the player's progress with it.
// A spirit is collected as cards; its first card unlocks it at level 0, more cards (or gems)
// level it up, and while it sits in an assignment slot it sends its magnitude to its receiver.
class ForestSpirit {
  public:
    std::string spiritName;  // shown as "Spirit of {0}"
    float defaultMagnitude = 0;
    std::vector<float> magnitudes;  // by level; its length is the highest level + 1
    bool isNew = false;
    bool currentlyEquipped = false;
    Tier tier = Tier::Common;
    float probability = 1;  // weight in the card draw
    std::string descriptionFormat;
    std::string shortDescription;
    std::string spiritIcon;  // a name of the game's icons
    Color spiritColour = Color::RGB(0x00ff00);
    std::string look;      // its figure in content/looks/spirits.json
    std::string receiver;  // the binding its magnitude goes to ("GameManager.SetSpiritMult")
    // A flag it follows while active on the main view ("reviving"): it flies to the marker of
    // that name while the flag is up. Empty: it keeps to its place.
    std::string homeFlag;
    SpiritAvatar* avatar = nullptr;
    int currentLevel = -1;  // -1: not collected yet
    int currentCards = 0;   // towards the next level

    // The run the spirit belongs to: its change event, the gems it spends, its receiver. Set by the
    // manager; a spirit without one raises nothing and spends nothing.
    GameContext* ctx = nullptr;

    static Event<>& OnAnySpiritChange(GameContext& ctx);

    // Cards needed to reach a level: 1 for the first, then 2^(level + 1).
    static int GetCardsRequired(int forLevel);
    // Cards needed to leave the current level.
    int GetCurrentRequirement() const { return GetCardsRequired(currentLevel + 1); }
    int MaxLevel() const { return static_cast<int>(magnitudes.size()) - 1; }
    bool IsMaxLevel() const { return currentLevel >= MaxLevel(); }
    bool Unlocked() const { return currentLevel >= 0; }
    int DisplayedLevel() const { return currentLevel + 1; }
    float GetProgress() const;
    bool GetUpgradeReady() const;
    double GetGemCost() const;
    // Nothing more to collect: at the top, or holding the cards of every level still to come.
    bool CheckIsAlreadyMax() const;
    int GetTotalCardsForMax() const;
    float GetMagnitudeAtLevel(int level) const;
    std::string GetDescription() const;
    std::string GetNextDescription() const;
    std::string GetShortDescription() const;

    bool IsNew() const { return isNew; }
    // Raises the change event even when the value stays.
    void SetIsNew(bool value);
    void IncrementCards(int by);
    bool Upgrade();
    bool GemUpgrade();

    void SetEquipped(bool equipped);
    void Equip(DynamicTrackingTarget* activeSlot);
    void Unequip() { SetEquipped(false); }
    // Sends again what SetEquipped sent for the current flag.
    void RefreshActiveEffect();
    // The magnitude the receiver has from this spirit now.
    float CurrentEffect() const;
    void UpdateScreenState(bool open);
    void AutoHideUnequipped(bool hide);
    // The live figure under parent, resting on homeSlot while unequipped.
    SpiritAvatar* Setup(Node* parent, DynamicTrackingTarget* homeSlot);

  private:
    void Changed();
    void Apply(float magnitude) const;
};

}  // namespace lk
