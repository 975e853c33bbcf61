#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace lk {

struct Achievement;
class Button;
class Image;
class Node;
class Slider;
class Text;

// One row of the achievements screen: what to do, three tier stars, progress, the reward and
// the claim button.
class AchievementSlot : public Component {
  public:
    // A tier star: the lit picture once the tier is collected, the dim one before.
    struct Star {
        Node* active = nullptr;
        Node* inactive = nullptr;
    };

    Text* description = nullptr;
    Text* current = nullptr;  // progress text
    Text* reward = nullptr;
    std::vector<Star> stars;
    Node* rewardObject = nullptr;  // the shine on the reward, where its gems fly from
    Button* claimButton = nullptr;
    Image* claimFace = nullptr;  // greyed while the button can't be used
    Text* claimLabel = nullptr;
    Color activeColor = colors::White;
    Color missingColor = Color::RGB(0xe2493f);  // the reward's colour until it is reached
    Slider* valueSlider = nullptr;
    Image* icon = nullptr;
    Image* chestIcon = nullptr;  // the chest a tier also gives, beside its gems
    std::string id;
    std::function<void(const std::string&)> onClaim;

    static constexpr float kWidth = 860, kHeight = 240;
    // A row with the game's look under parent: the row template of the achievements screen.
    static AchievementSlot* Create(Node* parent, const std::string& name);

    void Setup(const Achievement& achievement, double value, std::function<void(const std::string&)> claim);
    void Refresh(const Achievement& achievement, double value);
    // The row's button: runs the claim action with the row's id.
    void Claim();
    bool ClaimUsable() const { return usable_; }
    std::string TypeName() const override { return "AchievementSlot"; }

  private:
    bool usable_ = false;
};

}  // namespace lk
