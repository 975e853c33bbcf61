#pragma once
#include "engine/core/Math.h"
#include "engine/ui/IconKit.h"

#include <string>
#include <vector>

namespace lk {

class DrawList;

// Icons by name, drawn as vector shapes so they stay sharp at any size and need no image files.
// The game paints its own with the icon kit and registers them at start-up; each is made once
// and cached, and drawing maps the cached mesh into a rectangle, with the edges feathered by one
// screen pixel. Icons are constant art shared by every game context in the process.

struct SpriteRecipe {
    const char* name;
    icons::Painter paint;
};
// Adds icons; a name known already keeps its first drawing. Safe from any thread.
void RegisterSprites(const std::vector<SpriteRecipe>& recipes);
// The icons that rich text reaches by <sprite index=N>, in index order.
void RegisterInlineSprites(const std::vector<std::string>& byIndex);

// Draws the named icon centred in localRect (its aspect kept), mapped by m, colours multiplied
// by tint. False, drawing nothing, for an unknown name.
bool DrawSprite(DrawList& dl, const std::string& name, const Affine& m, Rect localRect, Color tint);
// Only the icon's silhouette in one colour: drop shadows and flashes.
bool DrawSpriteSilhouette(DrawList& dl, const std::string& name, const Affine& m, Rect localRect, Color col);
bool HasSprite(const std::string& name);
// Every icon name, in the order registered (test cards, tools).
const std::vector<std::string>& SpriteNames();

// The name of the icon at a rich-text index; an empty string for any other index.
const std::string& InlineSpriteName(int index);
// The inverse: the index of a named icon in that table, or -1.
int InlineSpriteIndex(const std::string& name);

}  // namespace lk
