/*
 * Edits a one-line UTF-8 string through two byte offsets, caret and anchor, that bound the
 * selection. SetText and Insert pass incoming text through Clean, so the other methods can find
 * code point boundaries by looking only for continuation bytes. A successful edit leaves caret and
 * anchor equal, while a move with select leaves the anchor behind. The fields are public, so code
 * that writes text directly must keep both offsets inside it and on boundaries.
 */
#include "engine/ui/TextEditing.h"

#include "engine/ui/RichText.h"

namespace lk {

namespace {
bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
// The byte length of a well-formed UTF-8 sequence at s[i], or 0 when it is broken.
size_t SequenceAt(const std::string& s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so none of
    // them counts as a lead byte.
    if (c >= 0xC2 && c <= 0xDF)
        len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4, cp = c & 0x07;
    else
        return 0;
    // Tested before the loop, so a sequence cut off by the end of the string is refused and s[i +
    // k] stays in range.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!Continuation(b)) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}
}  // namespace

std::string TextEditing::Clean(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t len = SequenceAt(s, i);
        // Skipping one byte, not the length the lead promised, keeps a valid character that
        // follows a broken lead.
        if (len == 0) {
            ++i;  // a stray byte is dropped
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        // One line: tabs and line breaks become nothing, as do other control characters.
        const bool control = len == 1 && (c < 0x20 || c == 0x7F);
        // U+0080 to U+009F are control characters too, encoded as C2 80 to C2 9F; C2 A0, the
        // no-break space, stays.
        const bool c1 = len == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
        if (!control && !c1) out.append(s, i, len);
        i += len;
    }
    return out;
}

size_t TextEditing::NextBoundary(const std::string& s, size_t at) {
    if (at >= s.size()) return s.size();
    ++at;
    while (at < s.size() && Continuation(static_cast<unsigned char>(s[at]))) ++at;
    return at;
}

size_t TextEditing::PrevBoundary(const std::string& s, size_t at) {
    if (at == 0) return 0;
    if (at > s.size()) at = s.size();
    --at;
    while (at > 0 && Continuation(static_cast<unsigned char>(s[at]))) --at;
    return at;
}

int TextEditing::CharacterCount() const {
    return RichText::CodePointCount(text);
}

void TextEditing::SetText(const std::string& s) {
    text = Clean(s);
    if (characterLimit > 0 && RichText::CodePointCount(text) > characterLimit)
        text.resize(RichText::CodePointPrefix(text, characterLimit));
    caret = anchor = text.size();
}

bool TextEditing::DeleteSelection() {
    if (!HasSelection()) return false;
    const size_t a = SelectionStart(), b = SelectionEnd();
    text.erase(a, b - a);
    caret = anchor = a;
    return true;
}

bool TextEditing::Insert(const std::string& s) {
    std::string add = Clean(s);
    const size_t a = SelectionStart(), b = SelectionEnd();
    if (characterLimit > 0) {
        // Room left once the selection is gone; a paste that does not fit is cut, not refused.
        const int kept = RichText::CodePointCount(text) - RichText::CodePointCount(text.substr(a, b - a));
        // With a limit of 10, 8 characters held and 3 of them selected, kept is 5 and room is 5,
        // so a paste of 7 loses its last 2.
        const int room = characterLimit - kept;
        if (room <= 0)
            add.clear();
        else if (RichText::CodePointCount(add) > room)
            add.resize(RichText::CodePointPrefix(add, room));
    }
    // Input that is empty or cleans to nothing ends here too, so it never deletes the selection.
    if (add.empty()) return false;  // a full field keeps its selection rather than lose it
    text.replace(a, b - a, add);
    caret = anchor = a + add.size();
    return true;
}

bool TextEditing::Backspace() {
    if (DeleteSelection()) return true;
    if (caret == 0) return false;
    const size_t from = PrevBoundary(text, caret);
    text.erase(from, caret - from);
    caret = anchor = from;
    return true;
}

bool TextEditing::Delete() {
    if (DeleteSelection()) return true;
    if (caret >= text.size()) return false;
    const size_t to = NextBoundary(text, caret);
    text.erase(caret, to - caret);
    // The caret stays put because the following text closes up to it.
    anchor = caret;
    return true;
}

void TextEditing::Left(bool select) {
    if (!select && HasSelection()) {
        caret = anchor = SelectionStart();
        return;
    }
    caret = PrevBoundary(text, caret);
    if (!select) anchor = caret;
}

void TextEditing::Right(bool select) {
    if (!select && HasSelection()) {
        caret = anchor = SelectionEnd();
        return;
    }
    caret = NextBoundary(text, caret);
    if (!select) anchor = caret;
}

void TextEditing::Home(bool select) {
    caret = 0;
    if (!select) anchor = caret;
}

void TextEditing::End(bool select) {
    caret = text.size();
    if (!select) anchor = caret;
}

void TextEditing::SelectAll() {
    anchor = 0;
    caret = text.size();
}

void TextEditing::PlaceCaret(size_t at, bool select) {
    // The end of the text is itself a boundary, so an offset clamped to it skips the walk back
    // below.
    if (at > text.size()) at = text.size();
    while (at > 0 && at < text.size() && Continuation(static_cast<unsigned char>(text[at]))) --at;
    caret = at;
    if (!select) anchor = caret;
}

}  // namespace lk
