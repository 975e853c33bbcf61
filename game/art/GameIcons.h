#pragma once
#include <string>
#include <vector>

namespace lk {

// The game's icons: coins, gems, the present, the buttons' pictures. Each is a cartoon drawing
// (dark rim, two or three tones, a shine) painted with the engine's icon kit.

// Registers every icon by name, and the ones rich text reaches by <sprite index=N>: 0 coin,
// 1 gift, 2 star, 3 heart, 4 sword, 5 clock, 6 bolt, 7 skull, 8 trophy, 9 chest, 10 gem. Once
// per process; later calls do nothing.
void RegisterGameIcons();

// Whether the game has an icon of that name (content names them), registered or not.
bool IsGameIcon(const std::string& name);
// Every icon name, in a fixed order.
const std::vector<std::string>& GameIconNames();

}  // namespace lk
