#pragma once

namespace lk {

class GameContext;

// Gems that merges put into the vault. The vault screen reads and claims them; until it
// exists the count is kept here so none is lost.
struct VaultLedger {
    int gems = 0;
    static void AddGem(GameContext& ctx, int count = 1);
    static int Gems(GameContext& ctx);
};

}  // namespace lk
