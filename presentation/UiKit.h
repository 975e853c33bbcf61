#pragma once
#include "engine/core/Math.h"
#include "engine/ui/Widgets.h"

#include <functional>
#include <string>

namespace lk {

class Node;
class UIScreen;

// Builders for the game's interface pieces, so every screen shares one look.
namespace ui {

Image* Panel(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Color top, Color bottom,
             float radius = 28, float shadow = 10);
Text* Label(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
            float fontSize = 44, Color color = colors::White, bool bold = true,
            HAlign align = HAlign::Center);
// A card's body text: no outline, and shrinking no smaller than a readable size.
Text* PlainLabel(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                 float fontSize, Color color, bool bold = true);
Image* Icon(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& sprite,
            Color tint = colors::White);
// A face shaded from top to bottom.
void Recolor(Image* img, Color top, Color bottom);
// A pill button that may or may not be pressed now: greyed out while it may not.
void SetUsable(Button* button, bool usable, Color face);
// A raised pill button with a label; the face colour darkens towards the bottom.
Button* PillButton(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& label,
                   Color face, std::function<void()> onClick = {});
// A round button with an icon and an optional caption under it.
Button* RoundButton(Node* parent, const std::string& name, Vec2 pos, float diameter,
                    const std::string& sprite, Color face, const std::string& caption = "",
                    std::function<void()> onClick = {});
// A counter: a dark capsule, the currency's icon and its amount.
Text* Counter(Node* parent, const std::string& name, Rect box, const std::string& sprite, Color accent);
// A round green medallion carrying an icon (rows of the upgrade and achievement lists).
Image* Medallion(Node* parent, Vec2 pos, float diameter, const std::string& sprite);
// A little red dot with a number, hidden until there is something to see.
Text* Badge(Node* parent, Vec2 pos);

// A card over the dimmed board: title, close button, a body to fill. Starts closed.
struct CardScreen {
    UIScreen* screen = nullptr;
    Node* card = nullptr;
    Node* body = nullptr;
    Text* title = nullptr;
};
// `attach` puts a screen of the caller's own kind on the card's root; by default a plain one.
CardScreen Card(Node* screensRoot, const std::string& name, const std::string& title, Vec2 size,
                const std::function<UIScreen*(Node*)>& attach = {});

// An on/off switch with a caption; returns the button, whose label shows the state.
struct Toggle {
    Button* button = nullptr;
    Image* knob = nullptr;
    Image* track = nullptr;
    void Show(bool on) const;
};
Toggle MakeToggle(Node* parent, const std::string& name, Vec2 pos, const std::string& caption, float width);

}  // namespace ui
}  // namespace lk
