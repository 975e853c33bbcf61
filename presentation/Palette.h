/*
 * Names the colours shared by the interface, so that a change here reaches every card that uses
 * them. Each value is written as red, green and blue bytes: Gold, 0xf5c542, is 245, 197, 66.
 * Callers derive softer variants with Shade or WithAlpha instead of adding near-duplicates.
 */
#pragma once
#include "engine/core/Math.h"

namespace lk::palette {

// Deep forest greens and dusk purples behind; gold and gem are the two currency colours.
inline constexpr Color ForestDeep = Color::RGB(0x13241c);
inline constexpr Color Forest = Color::RGB(0x1f3b2c);
inline constexpr Color ForestLight = Color::RGB(0x2f5a3f);
inline constexpr Color Dusk = Color::RGB(0x3a2a55);
inline constexpr Color DuskLight = Color::RGB(0x5a4380);
inline constexpr Color Night = Color::RGB(0x161226);
inline constexpr Color Gold = Color::RGB(0xf5c542);
inline constexpr Color GoldDark = Color::RGB(0xb8861b);
inline constexpr Color Gem = Color::RGB(0x4fd1ff);
inline constexpr Color GemDark = Color::RGB(0x1f7fb3);
inline constexpr Color Cream = Color::RGB(0xfff3d6);
// Also covers the middle of the waiting ring on the store card, so it must stay the colour of the
// card's face.
inline constexpr Color Parchment = Color::RGB(0xf3e2bd);
inline constexpr Color ParchmentDark = Color::RGB(0xd9bf8c);
inline constexpr Color Ink = Color::RGB(0x3b2a1a);
inline constexpr Color Tile = Color::RGB(0x6b4f8f);
inline constexpr Color TileDark = Color::RGB(0x463163);
inline constexpr Color AttackTile = Color::RGB(0x8f3d3d);
inline constexpr Color AttackTileDark = Color::RGB(0x5c2222);
// Marks the switched-on track and the main button of a card, such as Done or Submit.
inline constexpr Color Green = Color::RGB(0x5fcf62);
inline constexpr Color GreenDark = Color::RGB(0x2e8a3a);
inline constexpr Color Red = Color::RGB(0xe2493f);
inline constexpr Color RedDark = Color::RGB(0x9a2621);
inline constexpr Color Blue = Color::RGB(0x3f8ee2);
inline constexpr Color BlueDark = Color::RGB(0x21579a);
inline constexpr Color Outline = Color::RGB(0x1a1020);
inline constexpr Color Stone = Color::RGB(0x8a8296);  // what cannot be pressed right now

}  // namespace lk::palette
