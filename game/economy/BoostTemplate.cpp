/*
 * Turns the settings of one boost type into a concrete boost and sends its effect to the game.
 * GetBoost copies either the supercharged config or a weighted pick, found by scaling a random
 * number by the total weight and walking the configs in order. ActivateBoost and EndBoost share
 * one path to the receiver, and none of the methods changes the template.
 */
#include "game/economy/BoostTemplate.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/GameContext.h"
#include "game/Bindings.h"

namespace lk {

Boost BoostTemplate::GetBoost(GameContext& ctx, bool super) const {
    Boost b;
    b.boostType = boostType;
    b.superCharged = super;
    b.boostData = super ? superchargeConfig : GetRandomTemplate(ctx);
    return b;
}

float BoostTemplate::TotalConfigWeight() const {
    float sum = 0;
    for (const auto& c : boostConfigs) sum += c.probability;
    return sum;
}

MagnitudeTimePair BoostTemplate::GetRandomTemplate(GameContext& ctx) const {
    return PickConfig(ctx.random.Range(0.0f, 1.0f) * TotalConfigWeight(), ctx.log);
}

// With weights 5, 3 and 2, a remainder of 6 drops to 1 and then to -2, so the second config is
// picked. The reference points into boostConfigs, or to a static zero pair when there are none, so
// copy it before changing the list.
const MagnitudeTimePair& BoostTemplate::PickConfig(float remainder, Log& log) const {
    static const MagnitudeTimePair kNone{};
    if (boostConfigs.empty()) return kNone;
    std::vector<ProbabilityPair<int>> pairs;
    pairs.reserve(boostConfigs.size());
    for (size_t i = 0; i < boostConfigs.size(); ++i)
        pairs.push_back({boostConfigs[i].probability, static_cast<int>(i)});
    const int picked = ProbabilityPair<int>::Choose(pairs, remainder);
    if (picked < 0) {
        log.Error("Failed to choose boost tier");
        return boostConfigs.front().data;
    }
    return boostConfigs[static_cast<size_t>(picked)].data;
}

void BoostTemplate::ActivateBoost(GameContext& ctx, float value) const {
    if (!Bindings::Game().Invoke(ctx, boostAction, value))
        ctx.log.Warning("The " + std::string(BoostTypeName(boostType)) + " boost has no receiver \"" +
                        boostAction + "\"");
}

void BoostTemplate::EndBoost(GameContext& ctx) const {
    ActivateBoost(ctx, defaultValue);
}

std::string BoostTemplate::FormatDescription(float magnitude, float duration) const {
    const std::string& pattern = separateSingular && magnitude == 1.0f ? singularFormat : standardFormat;
    // fmt writes a float in its shortest form: 2 as "2", 1.5 as "1.5".
    return Format(pattern, magnitude, duration);
}

}  // namespace lk
