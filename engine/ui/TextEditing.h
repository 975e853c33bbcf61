#pragma once
#include <cstddef>
#include <string>

namespace lk {

// The editing rules of a single-line text field, apart from any widget: a UTF-8 text, a caret
// and a selection anchor, both byte offsets that always sit on code point boundaries. Inserted
// text is cleaned (no control characters, no broken UTF-8) and cut to the character limit.
class TextEditing {
  public:
    std::string text;
    size_t caret = 0;
    size_t anchor = 0;       // the selection runs between anchor and caret
    int characterLimit = 0;  // code points; 0 for none

    bool HasSelection() const { return caret != anchor; }
    size_t SelectionStart() const { return caret < anchor ? caret : anchor; }
    size_t SelectionEnd() const { return caret < anchor ? anchor : caret; }
    std::string SelectedText() const {
        return text.substr(SelectionStart(), SelectionEnd() - SelectionStart());
    }

    // Replaces the text (cleaned and cut to the limit); the caret goes to its end.
    void SetText(const std::string& s);
    // Types or pastes: replaces the selection. False when nothing changed.
    bool Insert(const std::string& s);
    bool Backspace();
    bool Delete();
    // Moves the caret one code point; with `select` the selection grows, otherwise a selection
    // collapses to its near edge.
    void Left(bool select);
    void Right(bool select);
    void Home(bool select);
    void End(bool select);
    void SelectAll();
    // Places the caret at a byte offset (snapped back to a code point boundary).
    void PlaceCaret(size_t at, bool select);
    bool DeleteSelection();
    int CharacterCount() const;

    // The text as a field would hold it: valid UTF-8 without control characters.
    static std::string Clean(const std::string& s);
    static size_t NextBoundary(const std::string& s, size_t at);
    static size_t PrevBoundary(const std::string& s, size_t at);
};

}  // namespace lk
