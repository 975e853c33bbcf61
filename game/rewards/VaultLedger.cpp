/*
 * Keeps a running gem count in the context's statics, which AddGem changes and Gems reads.
 */
#include "game/rewards/VaultLedger.h"

#include "engine/scene/GameContext.h"

namespace lk {

void VaultLedger::AddGem(GameContext& ctx, int count) {
    ctx.Statics<VaultLedger>().gems += count;
}
int VaultLedger::Gems(GameContext& ctx) {
    return ctx.Statics<VaultLedger>().gems;
}

}  // namespace lk
