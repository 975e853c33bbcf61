#pragma once

namespace lk {

// Key codes the interface understands, the same numbers as SDL's key codes so the backend passes
// them straight through (the backend checks that they agree).
namespace keys {
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int A = 'a';
inline constexpr int C = 'c';
inline constexpr int V = 'v';
inline constexpr int X = 'x';
inline constexpr int Delete = 127;
inline constexpr int Right = 0x4000004F;
inline constexpr int Left = 0x40000050;
inline constexpr int Down = 0x40000051;
inline constexpr int Up = 0x40000052;
inline constexpr int Home = 0x4000004A;
inline constexpr int End = 0x4000004D;
inline constexpr int KeypadEnter = 0x40000058;
inline constexpr int F12 = 0x40000045;
}  // namespace keys

// Modifier bits held with a key.
namespace keymods {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;  // Ctrl, or Command on a Mac
inline constexpr int Alt = 4;
}  // namespace keymods

}  // namespace lk
