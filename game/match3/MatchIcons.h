#pragma once
#include <string>
#include <vector>

namespace lk {

// The pictures of the match board's pieces: potion-like gems that differ in shape as well as
// colour (a drop, a star, a leaf, a moon, a heart), so players who tell colours apart badly can
// still read the board. Each is painted light and tinted with its type's colour; a white shine
// icon of the same frame goes on top, untinted.

// Registers the pieces' icons; once per process, later calls do nothing.
void RegisterMatchIcons();
// Whether a piece picture of that name exists (content names them).
bool IsMatchIcon(const std::string& name);
// The name of the shine drawn over a piece picture.
std::string MatchShineIcon(const std::string& name);
const std::vector<std::string>& MatchIconNames();

}  // namespace lk
