#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/DrawList.h"

#include <string>
#include <vector>

namespace lk {

class Node;

// How a highlight's target is placed: a scene object of the board, or a piece of interface.
enum class HighlightType { World = 0, Screen = 1 };

// A spot the fog can open on, authored by id.
struct Highlight {
    std::string highlightID;
    Node* highlightTarget = nullptr;
    HighlightType highlightType = HighlightType::Screen;
    float targetRadius = 0.15f;  // in the fog's units: the screen's height is 1
};

// The spotlight of the tutorial: a dark veil over the whole screen with a soft round hole that
// breathes over what the player should touch. The hole's centre and radius are kept in units
// where the screen's height is 1 and the width is centred on it, so a circle stays round on
// any portrait screen. A radius of 1.5 or more means no fog at all.
class UIFogTest : public Component, public IDrawable {
  public:
    static constexpr float kNoFog = 1.5f;

    std::vector<Highlight> highlights;
    float radius = kNoFog;         // where the hole's radius is heading
    float currentRadius = kNoFog;  // the hole's radius now
    float focusSpeed = 1;          // share of the way to `radius` per second
    float trackSpeed = 4;          // share of the way to the target per second
    float bounceMagnitude = 5, bounceSpeed = 5;
    Node* currentTarget = nullptr;
    HighlightType mode = HighlightType::Screen;
    Vec2 targetPoint{0.5f, 0.5f};
    Vec2 highlightPoint{0.5f, 0.5f};

    // The veil's look.
    Color fogColor = Color::RGB(0x0b0818, 0.74f);
    float edgeSoftness = 0.35f;  // the soft rim, as a share of the hole's radius
    int segments = 72;

    void ShowHighlight(const std::string& id);
    void ShowCustomHighlight(Node* target, float rad, HighlightType highlightType);
    void Hide();
    bool HasHighlight(const std::string& id) const;

    // A point of the screen (canvas pixels) in the fog's units.
    Vec2 GetPositionFromScreen(Vec2 point) const;
    // A point of the scene; the board is drawn straight onto the canvas, so its camera maps
    // world to screen one to one.
    Vec2 GetPositionFromWorld(Vec2 point) const;
    // And back: a point of the fog's units on the canvas.
    Vec2 ToScreen(Vec2 fogPoint) const;

    // Whether any fog is on screen, and the hole as drawn this frame (with the breathing).
    bool Showing() const { return currentRadius < kNoFog; }
    float RevealRadius() const;
    Vec2 RevealCentre() const { return ToScreen(highlightPoint); }
    float RevealRadiusPixels() const { return RevealRadius() * ScreenHeight(); }

    void Draw(DrawList& dl, const Affine& world) override;
    bool StampDraw(DrawStamp& stamp, const Affine& world, float pixelSize) const override;
    // Once the hole has settled on its target only its breathing moves it.
    bool MovesSlowly() const override;
    std::string TypeName() const override { return "UIFogTest"; }

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    float ScreenWidth() const;
    float ScreenHeight() const;
    Vec2 Converted(Node* target, HighlightType type) const;
    // The hole as drawn: its centre, its radius and the widest its breathing takes it, in whole
    // screen pixels, so that a hole settling or breathing changes the picture only as it crosses
    // a pixel.
    void DrawnHole(Vec2& centre, float& r, float& widest) const;
    std::vector<DrawVertex> verts_;
    std::vector<uint32_t> idx_;
    double shownTime_ = 0;  // the breathing drawn is the one at the last ambient tick
    int64_t tick_ = -1;
};

}  // namespace lk
