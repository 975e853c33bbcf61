/*
 * Builds interface pieces as child nodes of a given parent, sets their look and returns the
 * component a caller will want to change later. Larger pieces are made of smaller ones: a pill
 * button is a Panel with a Label, and a Card joins panels, a label and a round button around a
 * UIScreen. Child positions are offsets from the parent's centre with y growing downwards. The
 * builders use the parent without checking it, so it must not be null.
 */
#include "presentation/UiKit.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"

namespace lk::ui {

void Recolor(Image* img, Color top, Color bottom) {
    if (!img) return;
    img->color = top;
    img->gradientBottom = Color{bottom.r / std::max(top.r, 0.001f), bottom.g / std::max(top.g, 0.001f),
                                bottom.b / std::max(top.b, 0.001f), 1};
}

void SetUsable(Button* button, bool usable, Color face) {
    if (!button) return;
    button->interactable = usable;
    // The same two shades as in PillButton, so passing the face it was built with brings back its
    // first look.
    const Color c = usable ? face : palette::Stone;
    Recolor(button->GetNode().GetComponent<Image>(), c.Shade(0.15f), c.Shade(-0.3f));
}

Image* Panel(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Color top, Color bottom,
             float radius, float shadow) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    auto* img = n->AddComponent<Image>();
    // A radius of zero means a plain rectangle, which also goes without an outline.
    img->shape = radius > 0 ? Shape::RoundedRect : Shape::Rect;
    img->cornerRadius = radius;
    Recolor(img, top, bottom);
    img->shadow = shadow;
    img->outlineColor = palette::Outline.WithAlpha(0.85f);
    img->outlineWidth = radius > 0 ? 5 : 0;
    return img;
}

Text* Label(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
            float fontSize, Color color, bool bold, HAlign align) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    auto* t = n->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    // The floor never exceeds the starting size: 44 may shrink to 28, while 20 stays at 20.
    t->minFontSize = std::min(fontSize, 28.0f);
    t->color = color;
    t->bold = bold;
    t->hAlign = align;
    t->outlineColor = palette::Outline.WithAlpha(0.9f);
    t->outlineWidth = bold ? 3 : 0;
    return t;
}

// Goes through Label, then takes off the outline that bold text gets there and raises the
// shrinking floor to 36.
Text* PlainLabel(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                 float fontSize, Color color, bool bold) {
    Text* t = Label(parent, name, pos, size, text, fontSize, color, bold);
    t->outlineWidth = 0;
    t->minFontSize = 36;
    return t;
}

Image* Icon(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& sprite,
            Color tint) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    auto* img = n->AddComponent<Image>();
    img->sprite = sprite;
    img->color = tint;
    // Lets a press through to the button the icon sits on.
    img->raycastTarget = false;
    return img;
}

Button* PillButton(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& label,
                   Color face, std::function<void()> onClick) {
    // Half the height as radius rounds the ends fully. The button goes on the panel's own node,
    // where SetUsable looks for the Image to recolour.
    Image* img = Panel(parent, name, pos, size, face.Shade(0.15f), face.Shade(-0.3f), size.y / 2, 8);
    Node* n = &img->GetNode();
    Label(n, "Label", {0, -2}, {size.x - 30, size.y - 16}, label, std::min(48.0f, size.y * 0.5f));
    auto* b = n->AddComponent<Button>();
    // An empty function is not subscribed, since calling one would throw.
    if (onClick) b->onClick.Subscribe(std::move(onClick));
    return b;
}

Button* RoundButton(Node* parent, const std::string& name, Vec2 pos, float diameter,
                    const std::string& sprite, Color face, const std::string& caption,
                    std::function<void()> onClick) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = {diameter, diameter};
    auto* img = n->AddComponent<Image>();
    img->shape = Shape::Circle;
    img->color = face.Shade(0.1f);
    // A multiplier, not a colour: the bottom is the face at 70 percent.
    img->gradientBottom = {0.7f, 0.7f, 0.7f, 1};
    img->outlineColor = palette::Outline;
    img->outlineWidth = 5;
    img->shadow = 8;
    // With a caption the icon moves up by 10 to make room; the caption's centre lies 6 below the
    // circle's edge.
    Icon(n, "Icon", {0, caption.empty() ? 0.0f : -10.0f}, {diameter * 0.62f, diameter * 0.62f}, sprite);
    if (!caption.empty()) Label(n, "Caption", {0, diameter * 0.5f + 6}, {diameter + 40, 44}, caption, 36);
    auto* b = n->AddComponent<Button>();
    if (onClick) b->onClick.Subscribe(std::move(onClick));
    return b;
}

Text* Counter(Node* parent, const std::string& name, Rect box, const std::string& sprite, Color accent) {
    // Equal top and bottom colours give a flat face.
    Image* bg = Panel(parent, name, box.Center(), {box.w, box.h}, palette::Night.WithAlpha(0.85f),
                      palette::Night.WithAlpha(0.85f), box.h / 2, 0);
    bg->outlineColor = accent.Shade(-0.4f);
    bg->outlineWidth = 5;
    Node* n = &bg->GetNode();
    Icon(n, "Icon", {-box.w / 2 + box.h * 0.5f, 0}, {box.h * 1.05f, box.h * 1.05f}, sprite);
    // For a box of 300 x 80 the icon spans -152 to -68 and the amount -62 to 134, so they stay
    // clear of each other. The "0" stands until the caller sets an amount.
    Text* t = Label(n, "Amount", {box.h * 0.45f, 0}, {box.w - box.h * 1.3f, box.h - 10}, "0", 52, accent,
                    true, HAlign::Center);
    return t;
}

Image* Medallion(Node* parent, Vec2 pos, float diameter, const std::string& sprite) {
    Node* medal = parent->AddChild("Medal");
    medal->position = pos;
    medal->size = {diameter, diameter};
    auto* disc = medal->AddComponent<Image>();
    disc->shape = Shape::Circle;
    disc->color = palette::ForestLight.Shade(0.1f);
    disc->gradientBottom = {0.6f, 0.6f, 0.6f, 1};
    disc->outlineColor = palette::Outline;
    disc->outlineWidth = 5;
    disc->shadow = 4;
    disc->raycastTarget = false;
    // Returns the icon rather than the disc, so a caller can change the sprite later.
    return Icon(medal, "Icon", {0, 0}, {diameter * 0.67f, diameter * 0.67f}, sprite);
}

// Returns the text, but the hidden node is the dot above it: to show the badge, activate the
// parent of the text's node.
Text* Badge(Node* parent, Vec2 pos) {
    Node* n = parent->AddChild("Badge");
    n->position = pos;
    n->size = {52, 52};
    auto* img = n->AddComponent<Image>();
    img->shape = Shape::Circle;
    img->color = palette::Red;
    img->outlineColor = colors::White;
    img->outlineWidth = 4;
    img->raycastTarget = false;
    Text* t = Label(n, "Count", {0, -1}, {48, 44}, "!", 36);
    n->SetActive(false);
    return t;
}

// Builds a closed screen whose root covers the canvas and whose visible card is a child. attach
// must put its screen on the root it is given, because opening and closing switch the screen's own
// node, and must not return null.
CardScreen Card(Node* screensRoot, const std::string& name, const std::string& title, Vec2 size,
                const std::function<UIScreen*(Node*)>& attach) {
    CardScreen c;
    Node* root = screensRoot->AddChild(name);
    root->position = {540, 960};
    root->size = {1080, 1920};
    // A clear full-canvas catcher so presses beside the card don't reach the board.
    auto* catcher = root->AddComponent<Image>();
    catcher->shape = Shape::Rect;
    catcher->color = colors::Clear;
    // UIScreen blocks and admits presses through this group, and the motes behind the card fade
    // with it.
    root->AddComponent<Group>();
    // UIParticles finds this child by the name "Card" to size its motes, so the name must stay.
    Image* card = Panel(root, "Card", {0, 0}, size, palette::Parchment, palette::ParchmentDark, 44, 18);
    card->outlineWidth = 8;
    c.card = &card->GetNode();
    // The header straddles the top edge: 40 of its 120 stand above the card and 80 lie on it.
    Image* header = Panel(c.card, "Header", {0, -size.y / 2 + 20}, {size.x * 0.78f, 120}, palette::DuskLight,
                          palette::Dusk, 40, 8);
    c.title = Label(&header->GetNode(), "Title", {0, -2}, {size.x * 0.7f, 96}, title, 60, palette::Cream);
    Button* close =
        RoundButton(c.card, "Close", {size.x / 2 - 30, -size.y / 2 + 30}, 100, "close", palette::Red);
    UIScreen* screen = attach ? attach(root) : root->AddComponent<UIScreen>();
    close->clickSound.clear();  // the screen's close makes the sound
    // While the screen is forced open, Close returns early and the press has no effect.
    close->onClick.Subscribe([screen] { screen->Close(); });
    c.body = c.card->AddChild("Body");
    // For a card 1300 tall the body runs from -490 to 610, leaving 80 below the header and 40
    // above the bottom edge.
    c.body->position = {0, 60};
    c.body->size = {size.x - 80, size.y - 200};
    c.screen = screen;
    root->SetActive(false);
    return c;
}

// Paints the state without storing it, so the caller keeps the value and calls this after each
// change. At 42 the knob, 76 wide, stops 10 short of the end of the 180 wide track.
void Toggle::Show(bool on) const {
    if (knob) knob->GetNode().position.x = on ? 42 : -42;
    if (track) {
        track->color = on ? palette::Green : Color::RGB(0x8a7f75);
        track->gradientBottom = {0.75f, 0.75f, 0.75f, 1};
    }
}

Toggle MakeToggle(Node* parent, const std::string& name, Vec2 pos, const std::string& caption, float width) {
    Toggle t;
    Node* row = parent->AddChild(name);
    row->position = pos;
    row->size = {width, 120};
    // The caption starts 10 from the row's left edge and the switch ends 20 from its right, so
    // they overlap in a row narrower than 630.
    Label(row, "Caption", {-width / 2 + 220, 0}, {420, 90}, caption, 48, palette::Ink, true, HAlign::Left)
        ->outlineWidth = 0;
    Node* sw = row->AddChild("Switch");
    sw->position = {width / 2 - 110, 0};
    sw->size = {180, 92};
    t.track = sw->AddComponent<Image>();
    t.track->shape = Shape::Capsule;
    t.track->outlineColor = palette::Outline;
    t.track->outlineWidth = 5;
    t.track->shadow = 4;
    Node* k = sw->AddChild("Knob");
    k->size = {76, 76};
    t.knob = k->AddComponent<Image>();
    t.knob->shape = Shape::Circle;
    t.knob->color = palette::Cream;
    t.knob->outlineColor = palette::Outline;
    t.knob->outlineWidth = 4;
    // A press on the knob passes to the switch beneath, which carries the button.
    t.knob->raycastTarget = false;
    t.button = sw->AddComponent<Button>();
    // Starts out looking on; the caller shows the real state and subscribes to the button.
    t.Show(true);
    return t;
}

}  // namespace lk::ui
