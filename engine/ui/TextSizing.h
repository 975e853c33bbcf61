#pragma once

namespace lk {

// How much larger than designed every text of the interface is drawn (the player's large-text
// setting); a text that no longer fits its box shrinks back towards its smallest size, as any
// long text does. Typed text in fields keeps its size, so the caret stays where it is drawn.
// Reached as ctx.Statics<TextSizing>().
struct TextSizing {
    float factor = 1;
};

}  // namespace lk
