#pragma once
#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <vector>

namespace lk {

// One stretch of rich text with a single style: a piece of text, a line break or an inline icon.
struct RichRun {
    std::string text;            // UTF-8; exactly "\n" for a line break; empty for an icon
    std::optional<Color> color;  // none: the text's own colour
    std::optional<float> size;   // canvas pixels; none: the text's own size
    bool bold = false;
    int spriteIndex = -1;    // <sprite index=N>; -1 none (or an icon named outside the inline table)
    std::string spriteName;  // the icon to draw; empty when the index names no icon
    bool IsSprite() const { return spriteIndex >= 0 || !spriteName.empty(); }
    bool IsLineBreak() const { return text == "\n"; }
};

// The game's rich text: <color=#rrggbb> (or #rrggbbaa) ... </color>, <size=N> (canvas pixels) or
// <size=N%> ... </size>, <b> ... </b>, <sprite index=N> or <sprite name="coin">, and line breaks
// ("\n", or a typed backslash-n). Anything else in angle brackets is shown as typed.
class RichText {
  public:
    // baseSize is the text's own size, which <size=N%> is relative to.
    static std::vector<RichRun> Parse(const std::string& text, float baseSize = 40);
    // The text a player reads: tags and icons removed, line breaks kept.
    static std::string StripTags(const std::string& text);
    // What the typewriter counts: every character shown, an icon as one, line breaks not at all.
    static int VisibleCharacterCount(const std::string& text);
    static int VisibleCharacterCount(const std::vector<RichRun>& runs);
    // Code points in a UTF-8 string (every byte that does not continue a character).
    static int CodePointCount(const std::string& s);
    // The byte length of the first n code points of s.
    static size_t CodePointPrefix(const std::string& s, int n);
};

}  // namespace lk
