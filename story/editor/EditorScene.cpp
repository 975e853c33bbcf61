/*
 * Builds the story editor's whole screen in code and gives the buttons and fields their handlers.
 * BuildStoryEditor makes the canvas, toolbar, fault bar, windows and menu under one inactive root
 * and stores their pointers in the StoryEditor, which owns the behaviour; the root is switched on
 * only when it is all in place. MakeSlate later adds one page at a time under the slate holder,
 * with its wires in a separate layer. Edits flow one way: a field or button calls a slate or the
 * editor, and most fields report through Changed. ShowOpenList refills a fixed set of buttons from
 * the stories folder each time it is shown.
 */
#include "story/editor/EditorScene.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "presentation/UiKit.h"
#include "story/editor/CameraController.h"
#include "story/editor/ConnectorNode.h"
#include "story/editor/EditorFiles.h"
#include "story/editor/EditorLook.h"
#include "story/editor/MultiLineField.h"
#include "story/editor/StoryContextMenu.h"

#include <cmath>

namespace lk {

using namespace editorlook;

namespace editorlook {

// Works byte by byte: '<' and backslash are single bytes in UTF-8 and never part of a longer
// character. Each is replaced by three bytes, so "a<b" grows from 3 bytes to 5 and offsets into
// the typed text do not fit the result; cut the text first, then call this on the pieces. Real
// line breaks stay, which the multi-line field needs.
std::string Plain(const std::string& typed) {
    std::string out;
    out.reserve(typed.size());
    for (char c : typed) {
        if (c == '<')
            out += "\xE2\x80\xB9";  // a look-alike bracket: never read as a tag
        else if (c == '\\')
            out += "\xE2\x88\x96";  // never "\n"
        else if (c == '\n')
            out += '\n';
        else
            out += c;
    }
    return out;
}

std::string Shorten(const std::string& text, size_t chars) {
    size_t count = 0, i = 0;
    while (i < text.size() && count < chars) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++count;
    }
    if (i >= text.size()) return text;
    return text.substr(0, i) + "...";
}

}  // namespace editorlook

namespace {

// Faint lines every 200 canvas units, so that a pan or a zoom is seen.
class CanvasGrid : public Component, public IDrawable {
  public:
    // Takes the two screen corners back into canvas units, so only the lines in view are drawn,
    // however far the camera has moved.
    void Draw(DrawList& dl, const Affine& world) override {
        const Affine inv = world.Inverse();
        const Vec2 a = inv.Apply({0, 0});
        const Vec2 b = inv.Apply({Ctx().screen.canvasWidth, Ctx().screen.canvasHeight});
        const float step = 200;
        const float k = world.Scale().x;
        const Color c = kGrid;
        // Rounds down to a multiple of 200, also for negative values: a left edge at -350 starts
        // at -400. The lines therefore stay fixed to the canvas instead of sliding with the view.
        // Each is 2 canvas units thick and so scales with the zoom.
        for (float x = std::floor(a.x / step) * step; x <= b.x; x += step)
            dl.AddQuad(world.Apply({x - 1, a.y}), world.Apply({x + 1, a.y}), world.Apply({x + 1, b.y}),
                       world.Apply({x - 1, b.y}), c);
        for (float y = std::floor(a.y / step) * step; y <= b.y; y += step)
            dl.AddQuad(world.Apply({a.x, y - 1}), world.Apply({b.x, y - 1}), world.Apply({b.x, y + 1}),
                       world.Apply({a.x, y + 1}), c);
        (void)k;
    }
    std::string TypeName() const override { return "CanvasGrid"; }
};

// The Start marker moves where the author drags it; its wire follows.
class EntryMarker : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  public:
    StoryEditor* editor = nullptr;
    // A drag with another button is handed to the camera, so the canvas can be panned even when
    // the pointer starts on the marker. `panning_` remembers that choice until the drag ends, and
    // the later events follow it.
    void OnBeginDrag(PointerEvent& e) override {
        if (e.button != PointerButton::Primary) {
            if (editor && editor->camera) panning_ = true, editor->camera->OnBeginDrag(e);
            return;
        }
        // Keeps the distance between the marker's origin and the point that was pressed, so the
        // marker does not jump to centre itself on the pointer. It uses the press position, not
        // the current one, so movement made before the drag was recognised is not lost.
        offset_ = GetNode().position - editor->ScreenToWorld(e.pressPosition);
    }
    void OnDrag(PointerEvent& e) override {
        if (panning_) {
            editor->camera->OnDrag(e);
            return;
        }
        if (e.button != PointerButton::Primary) return;
        GetNode().position = editor->ScreenToWorld(e.position) + offset_;
        // The wire is in another layer and is no child of the marker, so it has to be told that
        // its end has moved.
        if (editor->entryNode) editor->entryNode->RefreshConnection();
    }
    void OnEndDrag(PointerEvent& e) override {
        if (panning_) {
            panning_ = false;
            editor->camera->OnEndDrag(e);
        }
    }
    std::string TypeName() const override { return "EntryMarker"; }

  private:
    Vec2 offset_;
    bool panning_ = false;
};

// The wheel over a slate zooms the canvas as over the empty backdrop.
class WheelToCamera : public Component, public IScrollHandler {
  public:
    CameraConstroller* camera = nullptr;
    void OnScroll(PointerEvent& e, float amount) override {
        if (camera) camera->OnScroll(e, amount);
    }
    std::string TypeName() const override { return "WheelToCamera"; }
};

// A label without an outline, whose smallest font is 18 or the font asked for if that is less: 30
// gives 18, 16 stays 16. Callers that want an outline set it afterwards, as SmallButton does.
Text* MakeLabel(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                float font, Color colour, bool bold, HAlign align = HAlign::Left) {
    Text* t = ui::Label(parent, name, pos, size, text, font, colour, bold, align);
    t->outlineWidth = 0;
    t->minFontSize = std::min(font, 18.0f);
    return t;
}

// The label is always a child named "Label"; ShowOpenList finds it by that name. An empty
// `onClick` is allowed and adds no handler, for buttons that get theirs later.
Button* SmallButton(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& label,
                    Color face, std::function<void()> onClick, float font = 28) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    auto* img = n->AddComponent<Image>();
    img->shape = Shape::RoundedRect;
    // Half the shorter side rounds the ends fully: 220 by 46 gives a pill with radius 23, 44 by 44
    // a circle.
    img->cornerRadius = std::min(size.x, size.y) / 2;
    ui::Recolor(img, face.Shade(0.15f), face.Shade(-0.25f));
    img->outlineColor = kOutline;
    img->outlineWidth = 3;
    Text* t = MakeLabel(n, "Label", {0, -1}, {size.x - 8, size.y - 6}, label, font, colors::White, true,
                        HAlign::Center);
    t->outlineColor = kOutline.WithAlpha(0.8f);
    t->outlineWidth = 2;
    auto* b = n->AddComponent<Button>();
    b->pressScale = 0.94f;
    b->clickVolume = 0.3f;
    if (onClick) b->onClick.Subscribe(std::move(onClick));
    return b;
}

// Makes the round dot on a row or marker and its wire. The dot sits under `parent` and moves with
// it, while the wire goes into the shared wire layer, so `ed->wireLayer` must be set before the
// first call.
ConnectorNode* MakeConnector(StoryEditor* ed, Node* parent, Vec2 pos) {
    Node* n = parent->AddChild("Node");
    n->position = pos;
    n->size = {38, 38};
    auto* img = n->AddComponent<Image>();
    img->shape = Shape::Circle;
    img->color = Color::RGB(0xd8d0ff);
    img->outlineColor = kOutline;
    img->outlineWidth = 4;
    auto* c = n->AddComponent<ConnectorNode>();
    c->editor = ed;
    c->dot = img;
    Node* w = ed->wireLayer->AddChild("Wire");
    c->connectorWire = w->AddComponent<ConnectorWire>();
    return c;
}

// A one-line field that calls Changed when an edit ends, not at each key. The limit of 200 is a
// default that a caller may replace, as the story name does with 80.
InputField* MakeField(Node* parent, const std::string& name, Vec2 pos, Vec2 size, float font,
                      StoryEditor* ed) {
    InputField* f = InputField::Create(parent, name, pos, size, font);
    f->padding = 14;
    f->SetCharacterLimit(200);
    f->onEndEdit.Subscribe([ed](const std::string&) { ed->Changed(); });
    return f;
}

NumberField* MakeNumber(Node* parent, const std::string& name, Vec2 pos, StoryEditor* ed) {
    NumberField* f = NumberField::Create(parent, name, pos, {104, 48}, 26);
    f->onValue.Subscribe([ed](int) { ed->Changed(); });
    return f;
}

// The y values are centres measured down from the slate's top edge, because MakeSlate puts the
// pivot there: the title is at 48 + 23 = 71 and the body at 96 + 46 = 142.
void MakeTextParts(StoryTextSlate* s) {
    Node* n = &s->GetNode();
    s->titleText = MakeLabel(n, "Title", {0, kTitleTop + kTitleHeight / 2}, {kSlateWidth - 36, kTitleHeight},
                             "", 30, kInk, true);
    s->bodyText = MakeLabel(n, "Body", {0, kBodyTop + kBodyHeight / 2}, {kSlateWidth - 36, kBodyHeight}, "",
                            22, kInkSoft, false);
    s->bodyText->vAlign = VAlign::Top;
    s->bodyText->minFontSize = 18;
    s->SetTitle("New page");
    s->body = "";
    // The prompt goes only into the label, while `body` stays empty, so it never becomes part of
    // the page's text. It is set directly, not through Plain, because its colour tag must work.
    s->bodyText->text = "<color=#9a8a75>(click to write this page)</color>";
}

}  // namespace

// Builds a complete slate of one kind and returns it active. Its place on the canvas is not set
// here. The kind's number indexes both tables below, so their order must match the enum; a new
// kind needs an entry in each and a case in the switch, or `s` stays null.
StorySlate* StoryEditor::MakeSlate(SlateKind kind) {
    static const char* kKindNames[] = {"CHOICE", "RANDOMISER", "REWARD", "EXIT"};
    const Color kindColour[] = {kChoice, kRand, kReward, kExit};
    const int k = static_cast<int>(kind);
    Node* n = slateHolder->AddChild(std::string("Slate") + kKindNames[k]);
    n->SetActive(false);  // set up first, then it listens, as a copy of a template would
    // The pivot is the middle of the top edge, so children are placed downwards from the top and x
    // runs from -220 to 220.
    n->pivot = {0.5f, 0.0f};
    n->size = {kSlateWidth, 300};
    StorySlate* s = nullptr;
    switch (kind) {
        case SlateKind::Choice:
            s = n->AddComponent<StoryChoiceSlate>();
            break;
        case SlateKind::Randomiser:
            s = n->AddComponent<StoryRandSlate>();
            break;
        case SlateKind::Reward:
            s = n->AddComponent<StoryRewardSlate>();
            break;
        case SlateKind::Exit:
            s = n->AddComponent<StoryExitSlate>();
            break;
    }
    s->editor = this;
    auto* bg = n->AddComponent<Image>();
    bg->shape = Shape::RoundedRect;
    bg->cornerRadius = 22;
    ui::Recolor(bg, kCard, kCardBottom);
    bg->outlineColor = kOutline;
    bg->outlineWidth = 5;
    bg->shadow = 10;
    s->background = bg;
    s->group = n->AddComponent<Group>();
    // The header: the kind, in its colour.
    Node* header = n->AddChild("Header");
    header->position = {0, kHeader / 2 + 4};
    header->size = {kSlateWidth - 12, kHeader - 4};
    auto* himg = header->AddComponent<Image>();
    himg->shape = Shape::RoundedRect;
    himg->cornerRadius = 16;
    ui::Recolor(himg, kindColour[k].Shade(0.1f), kindColour[k].Shade(-0.25f));
    himg->raycastTarget = false;
    MakeLabel(header, "Kind", {-40, 0}, {kSlateWidth - 130, kHeader - 8}, kKindNames[k], 22, colors::White,
              true);
    // The port sits on the left edge, level with the header's centre at 44 / 2 + 4 = 26. It is
    // only drawn: with raycastTarget off, a pointer there reaches what lies behind it.
    s->inputNode = n->AddChild("In");
    s->inputNode->position = {-kSlateWidth / 2, kHeader / 2 + 4};
    s->inputNode->size = {26, 26};
    auto* port = s->inputNode->AddComponent<Image>();
    port->shape = Shape::Circle;
    port->color = kindColour[k].Shade(0.3f);
    port->outlineColor = kOutline;
    port->outlineWidth = 4;
    port->raycastTarget = false;

    // The blocks from here on test the class, not the kind, so a slate gets the parts of each
    // class it derives from, and parts shared by several kinds are built in one place.
    if (auto* t = dynamic_cast<StoryTextSlate*>(s)) MakeTextParts(t);

    if (auto* c = dynamic_cast<StoryChoiceSlate*>(s)) {
        // All the rows are made at once, up to the limit, and are not placed here, unlike the
        // reward rows below.
        for (int i = 0; i < kChoiceRows; ++i) {
            Node* row = n->AddChild("Row" + std::to_string(i));
            row->size = {kSlateWidth - 20, kRowHeight - 6};
            auto* r = row->AddComponent<ButtonOption>();
            r->editor = this;
            r->buttonText = MakeField(row, "Caption", {-46, 0}, {318, 50}, 26, this);
            // The handler holds the row's index, not its pointer, so the entries of `allOptions`
            // must stay in the order they are pushed: entry i is "Row" i.
            SmallButton(row, "Remove", {150, 0}, {44, 44}, "x", kFault, [c, i] { c->RemoveOption(i); });
            // Half the slate's width puts the dot on the right edge, opposite the input port, so
            // wires leave on the right and arrive on the left.
            r->node = MakeConnector(this, row, {kSlateWidth / 2, 0});
            c->allOptions.push_back(r);
        }
        c->rows.addButton = SmallButton(
            n, "AddOption", {0, 0}, {220, 46}, "+ Option", kChoice, [c] { c->AddOption(); }, 24);
    }
    if (auto* d = dynamic_cast<StoryRandSlate*>(s)) {
        for (int i = 0; i < kRandRows; ++i) {
            Node* row = n->AddChild("Row" + std::to_string(i));
            row->size = {kSlateWidth - 20, kRowHeight - 6};
            auto* r = row->AddComponent<WeightedOption>();
            r->editor = this;
            MakeLabel(row, "Caption", {-150, 0}, {100, 44}, "weight", 22, kInk, true);
            // The handlers take `r` by value, since they run long after this loop has ended. They
            // may use `valueText`, which is set one line later, because no click can come before
            // the slate is finished.
            SmallButton(row, "Minus", {-78, 0}, {44, 44}, "-", kRand, [r] { r->DecrementWeight(); });
            r->valueText = MakeNumber(row, "Weight", {0, 0}, this);
            SmallButton(row, "Plus", {78, 0}, {44, 44}, "+", kRand, [r] { r->IncrementWeight(); });
            SmallButton(row, "Remove", {150, 0}, {44, 44}, "x", kFault, [d, i] { d->RemoveOption(i); });
            r->node = MakeConnector(this, row, {kSlateWidth / 2, 0});
            d->allOptions.push_back(r);
        }
        d->rows.addButton = SmallButton(
            n, "AddOption", {0, 0}, {220, 46}, "+ Branch", kRand, [d] { d->AddOption(); }, 24);
    }
    if (auto* w = dynamic_cast<StoryRewardSlate*>(s)) {
        // Builds one amount row. The slot's helper captures by reference and is used only within
        // this block, but the click handlers inside copy `sl`, as they outlive it.
        auto slot = [&](const std::string& name, const std::string& caption, float y, Color accent) {
            Node* row = n->AddChild(name);
            row->position = {0, y};
            row->size = {kSlateWidth - 20, kRowHeight - 6};
            auto* sl = row->AddComponent<StoryRewardSlot>();
            MakeLabel(row, "Caption", {-112, 0}, {180, 44}, caption, 22, kInk, true);
            SmallButton(row, "Minus", {20, 0}, {44, 44}, "-", accent, [sl] { sl->DecrementValue(); });
            sl->valueText = MakeNumber(row, "Amount", {98, 0}, this);
            SmallButton(row, "Plus", {176, 0}, {44, 44}, "+", accent, [sl] { sl->IncrementValue(); });
            return sl;
        };
        // The row centres follow from the top of the rows, 196, and the row height, 62: gold at
        // 227, gems at 289 and the unique reward at 351.
        w->goldSlot = slot("Gold", "gold (minutes)", kRowsTopText + kRowHeight * 0.5f, kReward);
        w->gemSlot = slot("Gems", "gems", kRowsTopText + kRowHeight * 1.5f, Color::RGB(0x1f7fb3));
        Node* row = n->AddChild("Unique");
        row->position = {0, kRowsTopText + kRowHeight * 2.5f};
        row->size = {kSlateWidth - 20, kRowHeight - 6};
        MakeLabel(row, "Caption", {-136, 0}, {140, 44}, "unique", 22, kInk, true);
        w->uniqueReward = MakeField(row, "UniqueReward", {70, 0}, {266, 48}, 24, this);
        w->uniqueReward->SetPlaceholder("none");
    }
    // The fault badge, over the top right corner.
    Node* badge = n->AddChild("Badge");
    badge->position = {kSlateWidth / 2 - 8, 0};
    badge->size = {46, 46};
    auto* bimg = badge->AddComponent<Image>();
    bimg->shape = Shape::Circle;
    bimg->color = kFault;
    bimg->outlineColor = colors::White;
    bimg->outlineWidth = 4;
    bimg->raycastTarget = false;
    MakeLabel(badge, "Mark", {0, -1}, {40, 40}, "!", 30, colors::White, true, HAlign::Center);
    badge->SetActive(false);
    s->badge = bimg;
    // Layout comes after every row, button and label exists, and before the slate is switched on,
    // so that it is never active half arranged.
    s->Layout();
    n->SetActive(true);
    return s;
}

// Sets the canvas size first, as positions below are worked out from it. The root stays inactive
// while components are added and pointers filled in, so nothing starts with a missing part. The
// returned editor belongs to the scene's root node.
StoryEditor* BuildStoryEditor(GameContext& ctx, const StoryEditorOptions& options) {
    ctx.screen.canvasWidth = kCanvasWidth;
    ctx.screen.canvasHeight = kCanvasHeight;
    // EntryMarker tells the primary button from the others and pans with those, so the input
    // system has to report them too.
    ctx.Input().otherButtons = true;
    const float W = kCanvasWidth, H = kCanvasHeight;
    Node* root = ctx.GetScene().CreateNode("StoryEditor");
    root->SetActive(false);
    auto* ed = root->AddComponent<StoryEditor>();
    ed->options = options;

    Node* backdrop = root->AddChild("Backdrop");
    backdrop->position = {W / 2, H / 2};
    backdrop->size = {W, H};
    auto* bimg = backdrop->AddComponent<Image>();
    bimg->shape = Shape::Rect;
    bimg->color = kBackdrop;
    auto* cam = backdrop->AddComponent<CameraConstroller>();
    cam->editor = ed;
    ed->camera = cam;

    // The camera moves this one node, and the grid, wires, slates and Start marker hang under it,
    // so they pan and zoom together. The toolbar, fault bar and windows are children of the root
    // and stay where they are. The order of the children puts the wires before the slates.
    Node* world = root->AddChild("World");
    cam->world = world;
    world->AddComponent<WheelToCamera>()->camera = cam;
    world->AddChild("Grid")->AddComponent<CanvasGrid>();
    ed->wireLayer = world->AddChild("Wires");
    ed->slateHolder = world->AddChild("Slates");

    // The Start marker, wired to the first page.
    Node* marker = world->AddChild("StartMarker");
    marker->SetActive(false);
    marker->position = {-300, 120};
    marker->size = {190, 64};
    auto* mimg = marker->AddComponent<Image>();
    mimg->shape = Shape::RoundedRect;
    mimg->cornerRadius = 32;
    ui::Recolor(mimg, kExit.Shade(0.2f), kExit.Shade(-0.2f));
    mimg->outlineColor = kOutline;
    mimg->outlineWidth = 5;
    mimg->shadow = 8;
    MakeLabel(marker, "Label", {-14, -1}, {140, 50}, "Start", 30, colors::White, true, HAlign::Center);
    marker->AddComponent<EntryMarker>()->editor = ed;
    ed->entryMarker = marker;
    // Half the marker's width of 190 puts the dot on its right edge. The wire layer already exists
    // here, as MakeConnector requires.
    ed->entryNode = MakeConnector(ed, marker, {95, 0});
    marker->SetActive(true);

    // The toolbar.
    Node* bar = &ui::Panel(root, "Toolbar", {W / 2, 44}, {W, 88}, kBar, kBar, 0, 6)->GetNode();
    bar->GetComponent<Image>()->outlineWidth = 0;
    const float top = 0;
    // `x` is the button's centre counted from the left of the canvas, turned into the bar's own
    // units, which start at its middle: 80 becomes 80 - 960 = -880. With a width of 130, "New"
    // covers 15 to 145.
    auto tool = [&](const std::string& name, float x, float w, const std::string& label, Color c,
                    std::function<void()> f) {
        return SmallButton(bar, name, {x - W / 2, top}, {w, 60}, label, c, std::move(f), 28);
    };
    // Settle comes before the story is replaced and Changed after it. The status is set last, so
    // that nothing these calls write there hides it.
    tool("New", 80, 130, "New", kChoice, [ed] {
        ed->Settle();
        ed->New();
        ed->Changed();
        ed->SetStatus("A new story");
    });
    tool("Open", 220, 130, "Open", kChoice, [ed] { ed->ShowOpenList(); });
    tool("Save", 360, 130, "Save", kExit, [ed] { ed->Save(); });
    MakeLabel(bar, "NameCaption", {490 - W / 2, 0}, {100, 50}, "Name", 26, Color::RGB(0xc9c0e0), true);
    ed->nameInput = MakeField(bar, "Name", {780 - W / 2, 0}, {480, 60}, 28, ed);
    ed->nameInput->SetCharacterLimit(80);
    ed->nameInput->SetText("Untitled", false);
    tool("Undo", 1110, 130, "Undo", kRand, [ed] { ed->Undo(); });
    tool("Redo", 1250, 130, "Redo", kRand, [ed] { ed->Redo(); });
    ed->status = MakeLabel(bar, "Status", {1640 - W / 2, 0}, {540, 60}, "", 24, Color::RGB(0xc9f0c0), false);

    // The fault bar along the bottom.
    const int kLines = 4;
    const float fbH = 48 + kLines * 38;
    Node* fb = &ui::Panel(root, "FaultBar", {W / 2, H - fbH / 2}, {W, fbH}, kBar.WithAlpha(0.94f),
                          kBar.WithAlpha(0.94f), 0, 0)
                    ->GetNode();
    fb->GetComponent<Image>()->outlineWidth = 0;
    ed->faultBar = fb;
    ed->faultHeader = MakeLabel(fb, "Header", {0, -fbH / 2 + 24}, {W - 60, 40}, "", 26, colors::White, true);
    for (int i = 0; i < kLines; ++i) {
        Node* line = fb->AddChild("Fault" + std::to_string(i));
        line->position = {0, -fbH / 2 + 48 + 38 * (i + 0.5f)};
        line->size = {W - 40, 34};
        auto* img = line->AddComponent<Image>();
        img->shape = Shape::RoundedRect;
        img->cornerRadius = 8;
        img->color = Color::RGB(0x241c3a);
        MakeLabel(line, "Label", {0, 0}, {W - 80, 32}, "", 24, Color::RGB(0xf0e8ff), false);
        auto* b = line->AddComponent<Button>();
        b->pressScale = 0.99f;
        // Passes the line's place on the bar, not a fault, so line i must show the fault that
        // FocusFault finds under i.
        b->onClick.Subscribe([ed, i] { ed->FocusFault(static_cast<size_t>(i)); });
        line->SetActive(false);
        ed->faultLines.push_back(b);
    }

    // Makes a hidden window: a dimming sheet over the full canvas with a card in the middle. It
    // returns the card, to which the parts are added; the node to show or hide is the card's
    // parent, which is why callers store Parent().
    auto modal = [&](const std::string& name, Vec2 size, const std::string& title) {
        Node* m = root->AddChild(name);
        m->position = {W / 2, H / 2};
        m->size = {W, H};
        auto* dim = m->AddComponent<Image>();
        dim->shape = Shape::Rect;
        dim->color = Color::RGB(0x000000, 0.55f);
        Node* card = &ui::Panel(m, "Card", {0, 0}, size, kCard, kCardBottom, 28, 12)->GetNode();
        MakeLabel(card, "Title", {0, -size.y / 2 + 44}, {size.x - 60, 56}, title, 36, kInk, true,
                  HAlign::Center);
        m->SetActive(false);
        return card;
    };

    // The text window of a page.
    Node* edit = modal("EditWindow", {1160, 800}, "Edit page");
    ed->editWindow = edit->Parent();
    MakeLabel(edit, "TitleCaption", {0, -290}, {1060, 40}, "Title", 26, kInkSoft, true);
    // Created directly and not with MakeField, so typing here does not call Changed. The title and
    // the text reach the page through the Apply button, and Cancel can drop them.
    ed->titleInput = InputField::Create(edit, "TitleInput", {0, -240}, {1060, 66}, 32);
    ed->titleInput->SetCharacterLimit(120);
    MakeLabel(edit, "BodyCaption", {0, -180}, {1060, 40}, "Text (Enter starts a new line)", 26, kInkSoft,
              true);
    ed->bodyInput = MultiLineField::Create(edit, "BodyInput", {0, 60}, {1060, 420}, 30);
    SmallButton(
        edit, "Apply", {150, 330}, {240, 70}, "Apply", kExit, [ed] { ed->ApplyTextSlate(); }, 32);
    SmallButton(
        edit, "Cancel", {-150, 330}, {240, 70}, "Cancel", Color::RGB(0x8a8296),
        [ed] { ed->CancelTextSlate(); }, 32);

    // The list of stories to open.
    Node* list = modal("OpenList", {1000, 860}, "Open a story");
    ed->openList = list->Parent();
    // Twelve reusable buttons, 52 apart, from -300 to 272, which ends above Cancel at 370. They
    // have no text or handler until ShowOpenList gives them one.
    for (int i = 0; i < 12; ++i) {
        Button* b = SmallButton(list, "File" + std::to_string(i), {0, -300 + 52.0f * i}, {880, 46}, "",
                                kChoice, {}, 24);
        b->GetNode().SetActive(false);
        ed->openEntries.push_back(b);
    }
    SmallButton(
        list, "Cancel", {0, 370}, {240, 64}, "Cancel", Color::RGB(0x8a8296),
        [ed] { ed->openList->SetActive(false); }, 30);

    // A question before something is replaced or saved with faults.
    Node* ask = modal("Dialog", {1100, 460}, "Are you sure?");
    ed->dialog = ask->Parent();
    ed->dialogText = MakeLabel(ask, "Question", {0, -30}, {1000, 220}, "", 28, kInk, false, HAlign::Center);
    // Tags work in the question, so a story or file name put into it has to go through Plain
    // first.
    ed->dialogText->richText = true;
    ed->dialogYes = SmallButton(ask, "Yes", {170, 160}, {300, 70}, "Yes", kExit, {}, 30);
    ed->dialogNo = SmallButton(
        ask, "No", {-170, 160}, {300, 70}, "Cancel", Color::RGB(0x8a8296), [ed] { ed->CloseDialog(); }, 30);
    ed->dialogYes->onClick.Subscribe([ed] { ed->AnswerYes(); });

    // The pop-up menu, above everything.
    Node* menu = root->AddChild("ContextMenu");
    auto* mbg = menu->AddComponent<Image>();
    mbg->shape = Shape::RoundedRect;
    mbg->cornerRadius = 16;
    mbg->color = Color::RGB(0x241c3a);
    mbg->outlineColor = Color::RGB(0x8a7fc0);
    mbg->outlineWidth = 4;
    mbg->shadow = 12;
    ed->contextMenu = menu->AddComponent<StoryContextMenu>();
    menu->SetActive(false);

    // Switched on only now, with every pointer above set; the camera's view is then applied to the
    // world node.
    root->SetActive(true);
    cam->Apply();
    return ed;
}

// Reads the folder again at each call, so files saved since the last time appear. With 3 files,
// buttons 3 to 11 are hidden; with 20, the first 12 are shown and the status says so. An empty
// folder still opens the window, with only Cancel to press.
void StoryEditor::ShowOpenList() {
    if (!openList) return;
    const std::vector<std::string> files = ListStoryFiles(options.storiesDir);
    for (size_t i = 0; i < openEntries.size(); ++i) {
        Button* b = openEntries[i];
        b->GetNode().SetActive(i < files.size());
        if (i >= files.size()) continue;
        // Only the label gets the Plain form; the handler below keeps the real file name, which
        // Open needs.
        if (auto* t = b->GetNode().FindChild("Label")->GetComponent<Text>()) t->text = Plain(files[i]);
        // The buttons are reused, so the old handler must go first. Without this, a second showing
        // would leave two handlers, and one click would open two files.
        b->onClick.Clear();
        // A copy for the handler, because `files` is gone by the time of the click.
        const std::string file = files[i];
        b->onClick.Subscribe([this, file] {
            openList->SetActive(false);
            Open(file);
        });
    }
    if (files.empty()) SetStatus("No stories in " + options.storiesDir + " yet", true);
    if (files.size() > openEntries.size())
        SetStatus("The first " + std::to_string(openEntries.size()) + " of " + std::to_string(files.size()) +
                  " stories, by name");
    openList->SetActive(true);
    // Moved behind its siblings in the list, so that it comes after windows that were created
    // later.
    openList->SetAsLastSibling();
}

}  // namespace lk
