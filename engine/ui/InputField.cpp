/*
 * Runs a one-line text box made of scene nodes for the background, highlight, placeholder, text
 * and caret. Typing, keys and the pointer change the editing state in edit_, and Refresh then
 * derives everything visible from it, including the scroll, so each change must be followed by a
 * Refresh. Text still being composed is kept apart until it is committed. The InputSystem decides
 * who has focus, focused_ remembers what this field was last told, and Update settles any
 * difference.
 */
#include "engine/ui/InputField.h"

#include "engine/platform/Clipboard.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "engine/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace lk {

// The context's own clipboard wins; without one, the in-memory one kept among the context's
// statics is used, so callers always get something to work with.
Clipboard& ClipboardOf(GameContext& ctx) {
    if (ctx.clipboard) return *ctx.clipboard;
    return ctx.Statics<MemoryClipboard>();
}

// Doesn't look at modifiers, so the caller must have checked for Ctrl. Pasted text is only handed
// back through paste, leaving the caller to insert it. Copy and cut without a selection leave the
// clipboard alone.
void EditByClipboardKey(GameContext& ctx, TextEditing& edit, int key, std::string& paste) {
    if (key == keys::A) {
        edit.SelectAll();
    } else if (key == keys::C || key == keys::X) {
        if (edit.HasSelection()) {
            ClipboardOf(ctx).SetText(edit.SelectedText());
            // Deleted only after the copy, because the selected text is gone afterwards.
            if (key == keys::X) edit.DeleteSelection();
        }
    } else if (key == keys::V) {
        paste = ClipboardOf(ctx).GetText();
    }
}

InputField* InputField::Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size, float fontSize) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    auto* bg = n->AddComponent<Image>();
    bg->shape = Shape::RoundedRect;
    bg->cornerRadius = std::min(24.0f, size.y / 2);
    bg->color = Color::RGB(0xfffaf0);
    bg->gradientBottom = {0.93f, 0.93f, 0.93f, 1};
    bg->outlineColor = Color::RGB(0x1a1020);
    bg->outlineWidth = 5;
    // Refresh makes the text node wider than the field when the text is long; the mask keeps the
    // overflow out of sight.
    n->AddComponent<Mask>();
    auto make = [&](const std::string& child, Color c) {
        Node* t = n->AddChild(child);
        t->size = size;
        auto* text = t->AddComponent<Text>();
        text->fontSize = fontSize;
        // Equal to fontSize so the text can't shrink to fit: caret and click positions are
        // measured at fontSize and would drift from the glyphs.
        text->minFontSize = fontSize;
        text->wrap = false;
        text->bold = false;
        text->hAlign = HAlign::Left;
        text->color = c;
        // Typed markup must show as typed, or the measured widths would no longer match.
        text->richText = false;
        return text;
    };
    Node* sel = n->AddChild("Selection");
    sel->size = {0, fontSize * 1.25f};
    auto* selImg = sel->AddComponent<Image>();
    selImg->shape = Shape::Rect;
    selImg->color = Color::RGB(0x4fd1ff).WithAlpha(0.45f);
    selImg->raycastTarget = false;
    sel->SetActive(false);
    Text* ph = make("Placeholder", Color::RGB(0x8a7f75));
    Text* tx = make("Text", Color::RGB(0x3b2a1a));
    Node* car = n->AddChild("Caret");
    car->size = {4, fontSize * 1.15f};
    auto* carImg = car->AddComponent<Image>();
    carImg->shape = Shape::Rect;
    carImg->color = Color::RGB(0x3b2a1a);
    carImg->raycastTarget = false;
    car->SetActive(false);
    // The parts must be assigned before Refresh, which returns at once without a text component.
    auto* f = n->AddComponent<InputField>();
    f->background = bg;
    f->textComponent = tx;
    f->placeholder = ph;
    f->caret = carImg;
    f->selection = selImg;
    f->Refresh();
    return f;
}

void InputField::SetText(const std::string& s, bool notify) {
    // Compared with what edit_ holds afterwards rather than with s, so onChange is raised only if
    // the stored text really differs.
    const std::string before = edit_.text;
    edit_.SetText(s);
    composition_.clear();
    Refresh();
    if (notify && before != edit_.text) onChange.Raise(edit_.text);
}

void InputField::SetPlaceholder(const std::string& s) {
    if (placeholder) placeholder->text = s;
    Refresh();
}

void InputField::SetCharacterLimit(int limit) {
    // Negative limits become 0, which leaves the current text alone. With a positive limit the
    // text is set again under it, and listeners hear of it only if that altered the text.
    edit_.characterLimit = std::max(0, limit);
    if (edit_.characterLimit > 0) SetText(edit_.text, true);
}

// Both must agree: the InputSystem may have moved on while focused_ is still set, and such a field
// must not take keys.
bool InputField::IsFocused() const {
    return focused_ && Ctx().Input().Focused() == this;
}

void InputField::Focus() {
    if (!interactable || !IsActiveAndEnabled()) return;
    Ctx().Input().SetFocus(this);
}

void InputField::Blur() {
    Ctx().Input().ClearFocus(this);
}

// Losing focus drops the selection by pulling the anchor to the caret. onEndEdit is raised last,
// when the field is settled, and only on a real change from focused to not, so a repeated loss
// stays silent.
void InputField::OnFocusChanged(bool focused) {
    const bool was = focused_;
    focused_ = focused;
    blink_ = 0;
    composition_.clear();
    if (!focused) edit_.anchor = edit_.caret;
    Refresh();
    if (was && !focused) onEndEdit.Raise(edit_.text);
}

// With a rate of 0.5 the caret shows for half a second and hides for the next. Setting blink_ to 0
// therefore makes it visible at once, which the input handlers do so it doesn't vanish while in
// use.
bool InputField::CaretVisible() const {
    return IsFocused() && !edit_.HasSelection() && std::fmod(blink_, 2 * caretBlinkRate) < caretBlinkRate;
}

// bytes must fall on a character boundary. The font settings come from the text component so that
// the width matches what is drawn.
float InputField::PrefixWidth(size_t bytes) const {
    if (!textComponent) return 0;
    return TextWidth(edit_.text.substr(0, bytes), textComponent->fontSize, textComponent->bold);
}

size_t InputField::IndexAt(Vec2 canvasPoint) const {
    const Vec2 local = GetNode().WorldToLocal(canvasPoint);
    // Turns the point into a distance from the start of the text. In a field 300 wide with padding
    // 20 and scroll 50, a local x of -100 becomes -100 + 130 + 50 = 80.
    const float x = local.x - (-GetNode().size.x / 2 + padding) + scroll_;
    size_t best = 0;
    float bestDist = std::abs(x);
    // Tries every character boundary and keeps the nearest, so a click on the right half of a
    // letter lands after it. Points beyond either end give the first or last position.
    for (size_t at = 0; at < edit_.text.size();) {
        at = TextEditing::NextBoundary(edit_.text, at);
        const float d = std::abs(PrefixWidth(at) - x);
        if (d < bestDist) best = at, bestDist = d;
    }
    return best;
}

void InputField::OnPointerDown(PointerEvent& e) {
    if (!interactable || !InputAllowed(GetNode())) return;
    const double now = Ctx().time.unscaledTime;
    // Unscaled time keeps double clicks working when game time is slowed or stopped. The distance
    // check stops two quick presses at different places from counting as one.
    const bool twice = now - lastPress_ < doubleClickTime && Vec2::Distance(e.position, lastPressAt_) < 30;
    lastPress_ = now;
    lastPressAt_ = e.position;
    if (!IsFocused()) {
        Ctx().PlaySound("Click", 0.5f);
        Focus();
    }
    if (twice)
        edit_.SelectAll();
    else
        edit_.PlaceCaret(IndexAt(e.position), false);
    blink_ = 0;
    Refresh();
}

void InputField::OnBeginDrag(PointerEvent& e) {
    // The first drag event already carries a position, so it extends the selection like the later
    // ones.
    OnDrag(e);
}

void InputField::OnDrag(PointerEvent& e) {
    if (!IsFocused()) return;
    // Passing true keeps the anchor where the press put it, so the selection runs from there to
    // the pointer.
    edit_.PlaceCaret(IndexAt(e.position), true);
    blink_ = 0;
    Refresh();
}

void InputField::OnKeyDown(int key, int mods) {
    if (!IsFocused()) return;
    const bool shift = mods & keymods::Shift, ctrl = mods & keymods::Ctrl;
    // Kept to tell edits from mere caret moves: onChange is raised at the end only if the text
    // differs.
    const std::string before = edit_.text;
    switch (key) {
        case keys::Left:
            if (ctrl)
                edit_.Home(shift);
            else
                edit_.Left(shift);
            break;
        case keys::Right:
            if (ctrl)
                edit_.End(shift);
            else
                edit_.Right(shift);
            break;
        case keys::Home:
        case keys::Up:
            edit_.Home(shift);
            break;
        case keys::End:
        case keys::Down:
            edit_.End(shift);
            break;
        case keys::Backspace:
            edit_.Backspace();
            break;
        case keys::Delete:
            edit_.Delete();
            break;
        case keys::Return:
        case keys::KeypadEnter: {
            // Copied before Blur, so handlers reacting to the lost focus can't alter what gets
            // submitted.
            const std::string submitted = edit_.text;
            Blur();
            onSubmit.Raise(submitted);
            return;
        }
        // Only leaves the field; edits made so far stay.
        case keys::Escape:
            Blur();
            return;
        default:
            // Plain letters arrive through OnTextInput, so a key without Ctrl does nothing here.
            if (ctrl) {
                std::string paste;
                EditByClipboardKey(Ctx(), edit_, key, paste);
                if (!paste.empty()) edit_.Insert(paste);
            }
            break;
    }
    blink_ = 0;
    Refresh();
    if (edit_.text != before) Changed();
}

void InputField::OnTextInput(const std::string& text) {
    if (!IsFocused()) return;
    // The committed text replaces the composition; keeping both would show it twice.
    composition_.clear();
    const bool changed = edit_.Insert(text);
    blink_ = 0;
    Refresh();
    if (changed) Changed();
}

void InputField::OnTextEditing(const std::string& composition) {
    if (!IsFocused()) return;
    // Stored outside edit_, so onChange stays quiet until the text is committed.
    composition_ = TextEditing::Clean(composition);
    Refresh();
}

void InputField::Changed() {
    onChange.Raise(edit_.text);
}

void InputField::Update(float) {
    if (!IsFocused()) {
        if (focused_) OnFocusChanged(false);  // lost without a word (the field was hidden)
        if (caret && caret->GetNode().ActiveSelf()) caret->GetNode().SetActive(false);
        return;
    }
    blink_ += Ctx().time.unscaledDeltaTime;
    if (caret) caret->GetNode().SetActive(CaretVisible());
}

void InputField::OnDisable() {
    Ctx().Input().ClearFocus(this);
    // Cleared here as well, so a field that is enabled again starts unfocused.
    focused_ = false;
}

void InputField::OnDestroy() {
    // The InputSystem must not go on naming a field that no longer exists.
    Ctx().Input().ClearFocus(this);
}

void InputField::Refresh() {
    if (!textComponent) return;
    const Vec2 size = GetNode().size;
    const float left = -size.x / 2 + padding;
    // At least 1, so a field narrower than its padding still has a usable view.
    const float view = std::max(1.0f, size.x - 2 * padding);
    // What an input method is composing shows at the caret, before it is typed.
    std::string shown = edit_.text;
    if (!composition_.empty()) shown.insert(edit_.caret, composition_);
    const float caretX =
        PrefixWidth(edit_.caret) + TextWidth(composition_, textComponent->fontSize, textComponent->bold);
    const float full = TextWidth(shown, textComponent->fontSize, textComponent->bold);
    // Scroll just enough to keep the caret in view; a short text sits at the left.
    if (full <= view) scroll_ = 0;
    // With a view of 200 and the caret at 300, an unscrolled text moves by 100.
    if (caretX - scroll_ > view) scroll_ = caretX - view;
    if (caretX - scroll_ < 0) scroll_ = caretX;
    // After a deletion this pulls the text back so no wide gap opens on the right: with 250 of
    // text in a view of 200, scroll is at most 54. The extra 4 leaves room for the caret.
    scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, full - view + 4));

    textComponent->text = shown;
    Node& tn = textComponent->GetNode();
    tn.size = {std::max(view, full + textComponent->fontSize), size.y};
    // Positions refer to a node's centre, hence the half width: the node's left edge lands at left
    // - scroll_.
    tn.position = {left - scroll_ + tn.size.x / 2, 0};
    if (placeholder) {
        placeholder->GetNode().size = {view, size.y};
        placeholder->GetNode().position = {left + view / 2, 0};
        placeholder->GetNode().SetActive(edit_.text.empty() && composition_.empty());
    }
    if (caret) {
        caret->GetNode().position = {left - scroll_ + caretX, 0};
        caret->GetNode().SetActive(CaretVisible());
    }
    if (selection) {
        const bool any = focused_ && edit_.HasSelection();
        selection->GetNode().SetActive(any);
        if (any) {
            // Only the width and x follow the selection; the height stays as Create set it.
            const float a = PrefixWidth(edit_.SelectionStart()), b = PrefixWidth(edit_.SelectionEnd());
            selection->GetNode().size = {b - a, selection->GetNode().size.y};
            selection->GetNode().position = {left - scroll_ + (a + b) / 2, 0};
        }
    }
    if (background) {
        background->outlineColor = focused_ ? focusedOutline : idleOutline;
        background->outlineWidth = focused_ ? 7 : 5;
    }
}

}  // namespace lk
