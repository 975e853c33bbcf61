#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/economy/CurrencyType.h"

namespace lk {

class GameContext;

struct CurrencyBlastShared {
    // A reward's pieces have landed: the counters credit the amount now.
    Event<double, CurrencyType> OnReceiveCurrency;
};

// Rewards that fly to the counters and are credited on landing. Until the flights exist,
// every reward lands at once, so nothing is ever lost.
class CurrencyBlast : public Component {
public:
    static CurrencyBlast* Instance(GameContext& ctx);
    static Event<double, CurrencyType>& OnReceiveCurrency(GameContext& ctx);
    static void AddGold(GameContext& ctx, double amount, Vec2 fromWorld = {540, 960});
    static void AddGems(GameContext& ctx, int amount, Vec2 fromWorld = {540, 960});
    std::string TypeName() const override { return "CurrencyBlast"; }
};

}  // namespace lk
