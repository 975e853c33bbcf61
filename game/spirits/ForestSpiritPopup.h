#pragma once
#include "engine/scene/Component.h"

#include <string>

namespace lk {

class Button;
class Image;
class Node;
class SpiritAvatar;
class Text;
class UIScreen;

// A spirit's details: what it does now and at the next level, its cards, and the two ways up.
class ForestSpiritPopup : public Component {
  public:
    int spiritIndex = -1;
    UIScreen* screen = nullptr;
    SpiritAvatar* avatar = nullptr;  // a display copy of the figure
    Node* demoHolder = nullptr;
    Image* icon = nullptr;
    Image* currentFill = nullptr;
    Text* description = nullptr;
    Text* nextDescription = nullptr;
    Node* nextLevelBlock = nullptr;
    Text* levelText = nullptr;
    Text* tierText = nullptr;
    Text* nameText = nullptr;
    Text* cardText = nullptr;
    Text* levelUpText = nullptr;
    Text* gemCostText = nullptr;
    Button* upgradeButton = nullptr;
    Button* gemUpgradeButton = nullptr;
    Node* upgradeEffect = nullptr;

    // The popup, as a card under screens.
    static ForestSpiritPopup* Create(Node* screens);

    void Open(int index);
    void Close();
    bool Upgrade();
    bool GemUpgrade();
    std::string TypeName() const override { return "ForestSpiritPopup"; }

  private:
    void Fill();
    void Upgraded(bool ok);
};

}  // namespace lk
