#pragma once
#include <string>

namespace lk {

// How wide a line of plain text is in the game's font (DejaVu Sans), in canvas pixels, from the
// font's own advance widths. The same with and without a screen, so a caret placed by a test
// lands where a player would see it.
float TextWidth(const std::string& text, float fontSize, bool bold);

}  // namespace lk
