/*
 * Edits text of several lines on top of the one-line editing state `edit_`, which holds the text,
 * caret and selection. Keys, typed text, pastes and SetText all change that state, with
 * InsertLines as the one way in for text that may hold line breaks. Refresh then rebuilds the
 * displayed string from it, so each change must be followed by a Refresh. Offsets are bytes into
 * the raw text, not into what is displayed.
 */
#include "story/editor/MultiLineField.h"

#include "engine/platform/Clipboard.h"
#include "engine/ui/InputField.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "story/editor/EditorLook.h"

#include <algorithm>

namespace lk {

namespace {
// The start of the line the offset is on, and its end.
size_t LineStart(const std::string& s, size_t at) {
    // The search starts one byte before the offset, so a caret standing on a break belongs to the
    // line it ends: in "ab\\ncd", offset 2 gives 0 and offset 3 gives 3. At 0 the subtraction
    // would wrap round, hence the test.
    const size_t p = at == 0 ? std::string::npos : s.rfind('\n', at - 1);
    return p == std::string::npos ? 0 : p + 1;
}
size_t LineEnd(const std::string& s, size_t at) {
    const size_t p = s.find('\n', at);
    return p == std::string::npos ? s.size() : p;
}
}  // namespace

MultiLineField* MultiLineField::Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size,
                                       float fontSize) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    auto* bg = n->AddComponent<Image>();
    bg->shape = Shape::RoundedRect;
    bg->cornerRadius = 18;
    bg->color = Color::RGB(0xfffaf0);
    bg->gradientBottom = {0.95f, 0.95f, 0.95f, 1};
    bg->outlineColor = Color::RGB(0x1a1020);
    bg->outlineWidth = 5;
    // Clips text that outgrows the box.
    n->AddComponent<Mask>();
    Node* t = n->AddChild("Text");
    t->size = {size.x - 36, size.y - 28};
    auto* text = t->AddComponent<Text>();
    text->fontSize = fontSize;
    text->minFontSize = fontSize * 0.7f;
    text->wrap = true;
    text->bold = false;
    text->hAlign = HAlign::Left;
    text->vAlign = VAlign::Top;
    text->color = Color::RGB(0x3b2a1a);
    auto* f = n->AddComponent<MultiLineField>();
    f->background = bg;
    f->textComponent = text;
    f->Refresh();
    return f;
}

// Replaces everything and puts the text through the same cleaning and limit as typing. It does not
// raise onChange, unlike the key and text handlers.
void MultiLineField::SetText(const std::string& s) {
    edit_.text.clear();
    edit_.caret = edit_.anchor = 0;
    InsertLines(s);
    Refresh();
}

void MultiLineField::InsertLines(const std::string& s) {
    // Each line is cleaned as the one-line field cleans its text; the breaks between them stay.
    edit_.characterLimit = characterLimit;
    size_t start = 0;
    while (true) {
        const size_t nl = s.find('\n', start);
        edit_.Insert(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        // A break counts as a character, so at the limit it is left out; a limit of 0 or less
        // means none. It is put in by hand, as Insert takes one line's text, and the selection is
        // removed first because a lone "\\n" has only empty pieces around it.
        if (characterLimit <= 0 || edit_.CharacterCount() < characterLimit) {
            edit_.DeleteSelection();
            edit_.text.insert(edit_.caret, "\n");
            edit_.caret = edit_.anchor = edit_.caret + 1;
        }
        start = nl + 1;
    }
}

void MultiLineField::Focus() {
    Ctx().Input().SetFocus(this);
}

// The caret goes to the end of the text wherever the click lands. Resetting `blink_` shows it at
// once.
void MultiLineField::OnPointerDown(PointerEvent&) {
    Focus();
    edit_.End(false);
    blink_ = 0;
    Refresh();
}

void MultiLineField::OnKeyDown(int key, int mods) {
    if (!focused_) return;
    const bool shift = mods & keymods::Shift, ctrl = mods & keymods::Ctrl;
    // Compared at the end, so that onChange is raised for changed text only, not for caret moves.
    const std::string before = edit_.text;
    switch (key) {
        case keys::Left:
            edit_.Left(shift);
            break;
        case keys::Right:
            edit_.Right(shift);
            break;
        case keys::Home:
            edit_.PlaceCaret(LineStart(edit_.text, edit_.caret), shift);
            break;
        case keys::End:
            edit_.PlaceCaret(LineEnd(edit_.text, edit_.caret), shift);
            break;
        case keys::Up: {
            const size_t ls = LineStart(edit_.text, edit_.caret);
            if (ls == 0) {
                edit_.PlaceCaret(0, shift);
            } else {
                // Keeps the column but stops at the end of the line above, whose break is at ls -
                // 1. In "abcd\\nef\\nghij" from offset 11, the column is 3 and min(5 + 3, 7) gives
                // 7, just after "ef". Lines are those between breaks, not wrapped rows.
                const size_t col = edit_.caret - ls, prev = LineStart(edit_.text, ls - 1);
                edit_.PlaceCaret(std::min(prev + col, ls - 1), shift);
            }
            break;
        }
        case keys::Down: {
            const size_t le = LineEnd(edit_.text, edit_.caret);
            if (le >= edit_.text.size()) {
                edit_.PlaceCaret(edit_.text.size(), shift);
            } else {
                const size_t col = edit_.caret - LineStart(edit_.text, edit_.caret);
                // The same going down: from offset 3 in that text, min(5 + 3, 7) is again 7.
                edit_.PlaceCaret(std::min(le + 1 + col, LineEnd(edit_.text, le + 1)), shift);
            }
            break;
        }
        case keys::Backspace:
            edit_.Backspace();
            break;
        case keys::Delete:
            edit_.Delete();
            break;
        case keys::Return:
        case keys::KeypadEnter:
            InsertLines("\n");
            break;
        case keys::Escape:
            Ctx().Input().ClearFocus(this);
            return;
        default:
            if (ctrl) {
                std::string paste;
                // Pasted text comes back in `paste` and is inserted here, so that its line breaks
                // survive.
                EditByClipboardKey(Ctx(), edit_, key, paste);
                if (!paste.empty()) InsertLines(paste);
            }
            break;
    }
    blink_ = 0;
    Refresh();
    if (edit_.text != before) onChange.Raise(edit_.text);
}

void MultiLineField::OnTextInput(const std::string& text) {
    if (!focused_) return;
    const std::string before = edit_.text;
    InsertLines(text);
    blink_ = 0;
    Refresh();
    if (edit_.text != before) onChange.Raise(edit_.text);
}

void MultiLineField::OnFocusChanged(bool focused) {
    focused_ = focused;
    if (background) background->outlineColor = focused ? Color::RGB(0x4fd1ff) : Color::RGB(0x1a1020);
    Refresh();
}

void MultiLineField::Update(float dt) {
    if (!focused_) return;
    // Rebuilds the text only when the caret turns on or off, every 0.53 seconds, not at each
    // frame.
    const bool shownBefore = static_cast<int>(blink_ / 0.53f) % 2 == 0;
    blink_ += dt;
    if ((static_cast<int>(blink_ / 0.53f) % 2 == 0) != shownBefore) Refresh();
}

void MultiLineField::OnDestroy() {
    // The input system must not keep this field as its focus once it is gone.
    Ctx().Input().ClearFocus(this);
}

void MultiLineField::Refresh() {
    if (!textComponent) return;
    using editorlook::Plain;
    const std::string& s = edit_.text;
    const bool caretShown = focused_ && static_cast<int>(blink_ / 0.53f) % 2 == 0;
    std::string shown;
    if (edit_.HasSelection()) {
        const size_t a = edit_.SelectionStart(), b = edit_.SelectionEnd();
        // The raw text is cut before Plain is applied, since Plain changes the byte offsets.
        shown = Plain(s.substr(0, a)) + "<color=#1f7fb3><b>" + Plain(s.substr(a, b - a)) + "</b></color>" +
                Plain(s.substr(b));
    } else {
        // In the dark half of the blink the bar is drawn in the background's colour instead of
        // being left out, so the text after it does not shift.
        const std::string bar =
            caretShown ? "<color=#1f7fb3>|</color>" : (focused_ ? "<color=#fffaf0>|</color>" : "");
        shown = Plain(s.substr(0, edit_.caret)) + bar + Plain(s.substr(edit_.caret));
    }
    textComponent->text = shown;
}

}  // namespace lk
