#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/board/GameManager.h"

#include <functional>
#include <string>

namespace lk {

class Animator;
class Button;
class Image;
class Node;
class Text;

// The on-screen row of one upgrade: title, description, level, and the price on its buy button.
class UpgradeSlot : public Component {
  public:
    Button* button = nullptr;
    Image* buttonFace = nullptr;
    Text* costText = nullptr;
    Text* levelText = nullptr;
    Text* titleText = nullptr;
    Text* descriptionText = nullptr;
    Image* icon = nullptr;
    Node* costCoin = nullptr;  // the coin before the price; a finished upgrade shows "MAX" alone
    std::function<void()> purchaseCallback;
    UpgradeType upgradeType = UpgradeType::SpawnLevel;
    Animator* animator = nullptr;  // with an "Upgrade" state, played on a bought level

    static constexpr Color kAffordable = colors::Black;
    static constexpr Color kUnaffordable = Color::RGB(0xd0281e);
    static constexpr float kWidth = 860, kHeight = 232;

    // A row with the game's look under parent.
    static UpgradeSlot* Create(Node* parent, const std::string& name, const std::string& iconSprite);

    void Setup(const std::string& title, const std::string& description, const std::string& level,
               double cost, bool maximal, double gold, UpgradeType type, std::function<void()> purchase);
    // The price, its colour and whether the button can be used.
    void UpdateCost(double cost, bool maximal, double gold);
    // The buy button: runs the purchase action.
    void Select();
    void PlayUpgrade();
    bool Usable() const { return usable_; }
    std::string TypeName() const override { return "UpgradeSlot"; }

  private:
    bool usable_ = false;
    double shownCost_ = -1;  // what the cost text shows now
    bool shownMax_ = false;
};

}  // namespace lk
