#include "game/rewards/CurrencyBlast.h"

#include "engine/scene/GameContext.h"

namespace lk {

CurrencyBlast* CurrencyBlast::Instance(GameContext& ctx) { return ctx.Instance<CurrencyBlast>(); }

Event<double, CurrencyType>& CurrencyBlast::OnReceiveCurrency(GameContext& ctx) {
    return ctx.Statics<CurrencyBlastShared>().OnReceiveCurrency;
}

void CurrencyBlast::AddGold(GameContext& ctx, double amount, Vec2) {
    if (amount <= 0) return;
    OnReceiveCurrency(ctx).Raise(amount, CurrencyType::Gold);
}

void CurrencyBlast::AddGems(GameContext& ctx, int amount, Vec2) {
    if (amount <= 0) return;
    OnReceiveCurrency(ctx).Raise(amount, CurrencyType::Diamonds);
}

}  // namespace lk
