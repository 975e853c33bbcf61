#pragma once
#include "engine/core/Math.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"

#include <functional>
#include <vector>

namespace lk {

class Button;
class GameContext;
class KnockoutTimer;
class MergeSlot;
class MonsterAvatar;
class MonsterObject;
class Node;
class Text;
class UIScreen;

// Monsters that fall in the fight sleep it off for maxKnockoutTime seconds, with a countdown
// over each; the revive card wakes one at once for gems. With no knockout time a fallen
// monster simply waits for the player's tap.
class MonsterKnockoutManager : public Component {
  public:
    static MonsterKnockoutManager* Instance(GameContext& ctx);
    static constexpr float kTickSeconds = 0.5f;

    float maxKnockoutTime = 0;
    std::vector<MonsterObject*> knockedOutMonsters;  // in order of knockout
    std::vector<KnockoutTimer*> timers;              // one per entry above, same order
    MonsterAvatar* currentAvatar = nullptr;          // the figure on the revive card

    // The revive card.
    UIScreen* reviveScreen = nullptr;
    Node* avatarHolder = nullptr;
    Text* descriptionText = nullptr;
    Text* timeText = nullptr;
    Text* gemCostText = nullptr;
    Button* purchaseButton = nullptr;
    std::function<void(bool affordable)> showAffordable;  // greys the button out or lights it up
    // The countdown displays: how one is made, and where.
    std::function<KnockoutTimer*(Node* holder)> timerTemplate;
    Node* timerHolder = nullptr;

    bool KnockoutMonsters() const { return maxKnockoutTime > 0; }
    void SetMaxKnockoutTime(float t);
    void RegisterKnockout(MonsterObject* monster);
    // Wakes a fallen monster and drops its countdown; false when it was not down.
    bool ReviveSlot(MonsterObject* monster);
    // The same for the entry at index; false when there is no such entry.
    bool ReviveIndex(int index);
    void AutoReviveTarget(MonsterObject* monster);
    // The reviver gave up on it: its countdown shows again.
    void ReleaseAutoReviveTarget(MonsterObject* monster);
    void OpenMenu(MergeSlot* slot);
    // The card's purchase button: wakes the monster and charges for it, if both still make sense.
    bool PurchaseRevive();
    static int GetGemCostForLevel(int level);

    int IndexOf(const MonsterObject* monster) const;
    KnockoutTimer* TimerOf(const MonsterObject* monster) const;
    MonsterObject* MenuMonster() const { return menuMonster_; }
    int MenuCost() const { return menuCost_; }
    std::string TypeName() const override { return "MonsterKnockoutManager"; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    bool WakeAt(int index);
    void Unregister(int index);
    void UnregisterAll();
    void Forget(MonsterObject* monster);
    void CloseMenu();
    bool Affordable() const;
    void RefreshPurchase();
    bool Down(const MonsterObject* monster) const;
    Routine Countdown();
    Routine WatchMenu();
    std::vector<double> countedUntil_;  // game time each countdown has been charged up to
    MonsterObject* menuMonster_ = nullptr;
    int menuCost_ = 0;
    uint64_t menuRoutine_ = 0;
};

}  // namespace lk
