#pragma once
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace lk {

class DrawList;

// The game's icons, drawn as vector shapes so they stay sharp at any size and need no image files.
// Each icon is a cartoon drawing (dark rim, two or three tones, a shine) made once and cached;
// drawing it maps the cached mesh into a rectangle, with the edges feathered by one screen pixel.

// Draws the named icon centred in localRect (its aspect kept), mapped by m, colours multiplied
// by tint. False, drawing nothing, for an unknown name.
bool DrawSprite(DrawList& dl, const std::string& name, const Affine& m, Rect localRect, Color tint);
// Only the icon's silhouette in one colour: drop shadows and flashes.
bool DrawSpriteSilhouette(DrawList& dl, const std::string& name, const Affine& m, Rect localRect, Color col);
bool HasSprite(const std::string& name);
// Every icon name, in a fixed order (test cards, tools).
const std::vector<std::string>& SpriteNames();

// The icons that rich text reaches by <sprite index=N>: 0 coin, 1 gem, 2 star, 3 heart, 4 sword,
// 5 clock, 6 bolt, 7 skull, 8 trophy, 9 chest. An empty string for any other index.
const std::string& InlineSpriteName(int index);
// The inverse: the index of a named icon in that table, or -1.
int InlineSpriteIndex(const std::string& name);

}  // namespace lk
