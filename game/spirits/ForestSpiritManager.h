#pragma once
#include "engine/scene/Component.h"
#include "game/spirits/ForestSpirit.h"
#include "persistence/SaveData.h"

#include <functional>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;
class DynamicTrackingTarget;
class SpiritAvatar;
enum class GameState;

// Figures for the summary of a headless run.
struct ForestSpiritSummary {
    int unlocked = 0;
    int levels = 0;  // the displayed levels of the unlocked spirits, summed
    int equipped = 0;
};

// Owns every spirit and the three assignment slots. A spirit's index in allSpirits is its
// identity everywhere: save keys, slots and screens.
class ForestSpiritManager : public Component, public ISaveLoad {
  public:
    static constexpr int kSlotCount = 3;

    static ForestSpiritManager* Instance(GameContext& ctx);

    std::vector<ForestSpirit> allSpirits;
    std::vector<int> slots = std::vector<int>(kSlotCount, -1);  // spirit index by slot; -1 empty
    // Where equipped figures rest, one per slot (the assignment slot widgets' anchors).
    std::vector<DynamicTrackingTarget*> slotAnchors;
    // Where unequipped figures rest until the spirit screen gives them their list entries.
    DynamicTrackingTarget* homeAnchor = nullptr;
    Node* avatarHolder = nullptr;
    float avatarScale = 0.5f;          // the live figures' size on the main view
    bool screenOpen = false;           // the spirit screen shows the unequipped figures on its entries
    Node* notificationIcon = nullptr;  // the bottom bar's badge
    // The slot widgets' hooks, for the screens to fill in: shown with a spirit (or -1: emptied).
    std::function<void(int slot, int spirit, bool withEffect)> onSlotChanged;

    // Takes the authored spirits and makes their figures (hidden) under avatarHolder.
    void SetSpirits(std::vector<ForestSpirit> spirits);

    ForestSpirit* GetSpirit(int index);
    const ForestSpirit* GetSpirit(int index) const;
    SpiritAvatar* GetAvatar(int index);
    Node* GetAvatarHolder() { return avatarHolder; }
    int TotalSpirits() const { return static_cast<int>(allSpirits.size()); }
    SpiritState GetState(int index) const;
    // The slot holding the spirit, or -1.
    int SlotOf(int spirit) const;

    void Assign(int slot, int spirit, bool withEffect);
    void Unassign(int slot);
    bool Upgrade(int index);
    bool GemUpgrade(int index);

    // Draws a spirit by weight among those with more to collect and gives it one card.
    ForestSpirit* UnlockSpirit();
    // The spirit the draw lands on: by weight among those with more to collect, or any one alike
    // when none has; -1 when there are no spirits.
    int DrawIndex();
    // The spirit a remainder in [0, total weight of the candidates] lands on; the last candidate
    // when rounding carries it past the end, -1 when there is no candidate.
    int PickCandidate(float remainder) const;
    float CandidateWeight() const;
    bool GetAnyUnlocked() const;
    bool AnyNotification() const;
    void SetNotification();
    void ClearAllNewNotifications();
    void UpdateAllScreenOpen(bool open);
    void SetInactiveHidden(bool hidden);
    ForestSpiritSummary Summary() const;

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "ForestSpiritManager"; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void RefreshAssignedSlots();
    void OnGameState(GameState state);
    void SetupAvatars();
    void Unequip(ForestSpirit& s);
};

}  // namespace lk
