#pragma once
#include "engine/core/Math.h"

#include <string>

namespace lk::editorlook {

// The editor's own canvas: landscape, for a desktop window.
inline constexpr float kCanvasWidth = 1920, kCanvasHeight = 1080;

// Slates, in canvas units at the default zoom.
inline constexpr float kSlateWidth = 440;
inline constexpr float kHeader = 44;
inline constexpr float kTitleTop = 48, kTitleHeight = 46;
inline constexpr float kBodyTop = 96, kBodyHeight = 92;
inline constexpr float kRowHeight = 62;
inline constexpr float kRowsTopText = 196;  // first row of a choice or reward slate
inline constexpr float kRowsTopRand = 56;   // first row of a randomiser
inline constexpr int kChoiceRows = 6, kRandRows = 6;

inline constexpr Color kBackdrop = Color::RGB(0x1b1630);
inline constexpr Color kGrid = Color::RGB(0x2a2346);
inline constexpr Color kCard = Color::RGB(0xf6ead0);
inline constexpr Color kCardBottom = Color::RGB(0xe6d3ac);
inline constexpr Color kInk = Color::RGB(0x3b2a1a);
inline constexpr Color kInkSoft = Color::RGB(0x6d5a45);
inline constexpr Color kChoice = Color::RGB(0x6b4f8f);
inline constexpr Color kRand = Color::RGB(0x3f8ee2);
inline constexpr Color kReward = Color::RGB(0xc9961f);
inline constexpr Color kExit = Color::RGB(0x2e8a3a);
inline constexpr Color kFault = Color::RGB(0xe2493f);
inline constexpr Color kSelected = Color::RGB(0x4fd1ff);
inline constexpr Color kOutline = Color::RGB(0x1a1020);
inline constexpr Color kBar = Color::RGB(0x100c1c);

// A text shown as typed in a rich-text display: nothing in it reads as a tag or a line break.
std::string Plain(const std::string& typed);
// The first `chars` characters of a text, with "..." when cut.
std::string Shorten(const std::string& text, size_t chars);

}  // namespace lk::editorlook
