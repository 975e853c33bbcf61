#pragma once
#include "engine/core/Math.h"

#include <string>

namespace lk {

class AdButton;
class Button;
class GameContext;
class Node;
class Text;
class UIScreen;
class Vault;

struct VaultSceneRefs {
    Node* managers = nullptr;
    Node* screens = nullptr;     // the vault card and the full-vault reminder
    Node* iconParent = nullptr;  // the main screen's icon goes here (none: no icon)
    Vec2 iconPosition{90, 330};  // on the canvas
};

// What the builder made, for the lead's wiring, the bot and tests.
struct VaultSceneParts {
    Vault* vault = nullptr;
    UIScreen* screen = nullptr;
    Button* icon = nullptr;
    Node* badge = nullptr;
    Button* claimAll = nullptr;
    AdButton* claimTen = nullptr;
    UIScreen* reminder = nullptr;
    Button* reminderOpen = nullptr;  // the reminder's way to the vault
};

// The vault, its card over the dimmed board, the reminder card and the round icon that opens it.
// Build it before the save manager loads, so it gets its saved state (or a new game's).
VaultSceneParts BuildVault(GameContext& ctx, const VaultSceneRefs& refs);

// Opens the vault card with the buttons as the vault stands.
void OpenVaultScreen(GameContext& ctx);

// What must hold of the vault between frames: an empty string, or a line naming what does not.
std::string CheckVault(GameContext& ctx);

}  // namespace lk
