#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

#include <string>

namespace lk {

class GameContext;

struct PlayerSettingsShared {
    bool colourMarks = false;
};

// The player's own way of playing: how numbers are written, a calmer screen, the size of the
// interface and its texts, and marks beside colours. Each choice is a preferences int, written to
// disk the moment it changes, so it holds after a restart or a kill.
class PlayerSettings : public Component {
  public:
    static constexpr const char* kNotationPref = "numberNotation";  // 0 letters, 1 scientific, 2 engineering
    static constexpr const char* kReducedMotionPref = "reducedMotion";
    static constexpr const char* kInterfaceScalePref = "interfaceScale";  // percent
    static constexpr const char* kLargeTextPref = "largeText";
    static constexpr const char* kColourAidsPref = "colourAids";
    static constexpr int kNotationCount = 3;
    static constexpr int kMinScale = 90, kMaxScale = 130, kScaleStep = 10;
    // How much larger every text is drawn with large text on.
    static constexpr float kLargeTextFactor = 1.2f;

    int notation = 0;
    bool reducedMotion = false;
    int interfaceScale = 100;
    bool largeText = false;
    bool colourAids = false;

    // Raised after any setting changed (and once the saved ones are read).
    Event<> onChanged;

    static PlayerSettings* Instance(GameContext& ctx);
    // Whether symbols stand beside the colours that mean something (read every frame by them).
    static bool ColourMarks(GameContext& ctx);

    void SetNotation(int value);
    void NextNotation() { SetNotation((notation + 1) % kNotationCount); }
    void SetReducedMotion(bool on);
    void SetInterfaceScale(int percent);
    void StepInterfaceScale(int steps) { SetInterfaceScale(interfaceScale + steps * kScaleStep); }
    void SetLargeText(bool on);
    void SetColourAids(bool on);
    // The interface's scale as a factor (1.3 at 130 %).
    float InterfaceFactor() const { return static_cast<float>(interfaceScale) / 100.0f; }
    // What text sizes are multiplied by.
    float TextFactor() const { return largeText ? kLargeTextFactor : 1.0f; }
    static const char* NotationName(int notation);

    // Reads the saved choices (a value out of range falls back to its default) and applies them.
    void LoadFromPrefs();
    std::string TypeName() const override { return "PlayerSettings"; }

  protected:
    void Awake() override;

  private:
    void Store(const char* key, int value);
    void Apply();
};

}  // namespace lk
