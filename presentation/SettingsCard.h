#pragma once
#include "presentation/UIScreen.h"

#include <functional>
#include <string>

namespace lk {

class Button;
class Node;
class PlayerSettings;
class Text;
namespace ui {
struct Toggle;
}

// The card of the player's own settings, opened from the options card: number notation,
// reduced motion, interface scale, large text and colour marks. Every press changes the
// setting at once and shows it.
class SettingsCard : public UIScreen {
  public:
    PlayerSettings* settings = nullptr;
    Text* notationValue = nullptr;   // "Scientific"
    Text* notationSample = nullptr;  // what an amount looks like in it
    Text* scaleValue = nullptr;      // "110 %"
    Button* notationButton = nullptr;
    Button* motionSwitch = nullptr;
    Button* scaleDown = nullptr;
    Button* scaleUp = nullptr;
    Button* largeTextSwitch = nullptr;
    Button* colourSwitch = nullptr;
    // The switches' looks, set by the builder.
    std::function<void(bool)> showMotion, showLargeText, showColour;
    // Writes an amount in a notation; the game points it at its own number formatting.
    std::function<std::string(int notation, double value)> formatSample;
    // The amount the notation row shows as its example.
    static constexpr double kSampleAmount = 2.5e37;

    static SettingsCard* Instance(GameContext& ctx);
    // Shows every row as the settings are now.
    void Refresh();
    std::string TypeName() const override { return "SettingsCard"; }

  protected:
    void Awake() override;
};

// The settings card under the screens layer, closed.
SettingsCard* BuildSettingsCard(GameContext& ctx, Node* screens, PlayerSettings* settings);

}  // namespace lk
