#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"

#include <string>

namespace lk {

// Anything drawn that can also catch the pointer.
class Graphic : public Component {
  public:
    Color color = colors::White;
    bool raycastTarget = true;
    std::string TypeName() const override { return "Graphic"; }
    uint32_t Roles() const override { return kRoleGraphic; }
};

enum class Shape { Rect, RoundedRect, Circle, Capsule, Diamond, Triangle, Star, Heart };
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// A sprite or a drawn shape filling the node's rectangle.
class Image : public Graphic {
  public:
    std::string sprite;  // a named sprite; empty draws the shape
    Shape shape = Shape::RoundedRect;
    float cornerRadius = 24;
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::None;
    bool fillFromEnd = false;  // fill from the right / top / counter-clockwise
    Color outlineColor = colors::Clear;
    float outlineWidth = 0;
    // A soft drop shadow below and to the right, the game's one light direction.
    float shadow = 0;
    // Top-to-bottom gradient: the colour is multiplied towards this at the bottom.
    Color gradientBottom = colors::White;
    std::string TypeName() const override { return "Image"; }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Rich text: <color=#rrggbb>, <size=N>, <sprite index=N>, <b>. Shrinks to fit its box.
class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 40;
    float minFontSize = 20;
    bool bold = false;
    bool wrap = true;
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    Color outlineColor = colors::Clear;  // a dark rim keeps numbers readable over art
    float outlineWidth = 0;
    int maxVisibleCharacters = -1;  // the typewriter shows this many; -1 all
    bool richText = true;           // false shows the text exactly as typed: no tags, no "\n"
    std::string TypeName() const override { return "Text"; }
};

// Opacity and input for a whole subtree.
class Group : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    std::string TypeName() const override { return "Group"; }
    uint32_t Roles() const override { return kRoleGroup; }
};

// A pressable thing: pops, sounds and raises onClick.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
  public:
    Event<> onClick;
    bool interactable = true;
    std::string clickSound = "Click";
    float clickVolume = 0.5f;
    // Sounded when the button is pressed while it may not be; empty stays silent.
    std::string deniedSound;
    float pressScale = 0.92f;
    bool pressed = false;
    int clickCount = 0;

    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;
    void OnPointerClick(PointerEvent& e) override;
    std::string TypeName() const override { return "Button"; }

  protected:
    void OnDisable() override;

  private:
    Vec2 restScale{1, 1};
};

// A bar with a value between min and max; fill is an Image with horizontal fill.
class Slider : public Component {
  public:
    float minValue = 0, maxValue = 1;
    Image* fill = nullptr;
    void SetValue(float v);
    float Value() const { return value_; }
    float Normalized() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0; }
    std::string TypeName() const override { return "Slider"; }

  private:
    float value_ = 0;
};

// Clips the node's children to its rectangle (scroll views, bars).
class Mask : public Component {
  public:
    std::string TypeName() const override { return "Mask"; }
    uint32_t Roles() const override { return kRoleMask; }
};

// Opacity of a node with groups above it taken in; 0 means not drawn and not hit.
float EffectiveAlpha(const Node& n);
// Whether input may reach the node: no group above it blocks raycasts or is disabled.
bool InputAllowed(const Node& n);

}  // namespace lk
