#pragma once
#include "engine/core/Math.h"
#include "game/economy/BoostType.h"

#include <string>
#include <vector>

namespace lk {

class GameContext;
class Log;

// What a boost hands its receiver, and for how many seconds.
struct MagnitudeTimePair {
    float magnitude = 0;
    float time = 0;
};

// One possible strength of a boost type, with its relative weight in the draw.
struct BoostDataWrapper {
    float probability = 0;
    MagnitudeTimePair data;
};

// A boost on offer or running.
struct Boost {
    BoostType boostType = BoostType::Damage;
    bool superCharged = false;
    MagnitudeTimePair boostData;
};

// One entry of a weighted draw. A remainder drawn from [0, 1] x the total weight is reduced by
// each entry in list order; the first entry that brings it to 0 or below is the pick.
template <class T>
struct ProbabilityPair {
    float weight = 0;
    T result{};

    bool Check(float& remainder, T& out) const {
        remainder -= weight;
        out = result;
        return remainder <= 0;
    }

    // The index of the pick, or -1 when rounding left the remainder above 0 after the last entry.
    static int Choose(const std::vector<ProbabilityPair>& pairs, float remainder) {
        T unused{};
        for (size_t i = 0; i < pairs.size(); ++i)
            if (pairs[i].Check(remainder, unused)) return static_cast<int>(i);
        return -1;
    }
    static float Total(const std::vector<ProbabilityPair>& pairs) {
        float sum = 0;
        for (const auto& p : pairs) sum += p.weight;
        return sum;
    }
};

// The scene data of one boost type: its possible strengths, its supercharged form, its look and
// the receiver its magnitude is sent to (a name of the game's bindings).
struct BoostTemplate {
    BoostType boostType = BoostType::Damage;
    float probability = 1;
    std::vector<BoostDataWrapper> boostConfigs;
    MagnitudeTimePair superchargeConfig;
    std::string title;
    std::string boostIcon;
    Color associatedColour = colors::White;
    float defaultValue = 1;
    std::string boostAction;
    std::string standardFormat;
    bool separateSingular = false;
    std::string singularFormat;

    // The drawn normal boost, or the supercharged one.
    Boost GetBoost(GameContext& ctx, bool super) const;
    MagnitudeTimePair GetRandomTemplate(GameContext& ctx) const;
    // The config a remainder in [0, total weight] lands on; the first one, with an error logged,
    // when rounding carries it past the last.
    const MagnitudeTimePair& PickConfig(float remainder, Log& log) const;
    float TotalConfigWeight() const;

    // Sends a value through the receiver; the neutral one when the boost ends.
    void ActivateBoost(GameContext& ctx, float value) const;
    void EndBoost(GameContext& ctx) const;
    std::string FormatDescription(float magnitude, float duration) const;
};

}  // namespace lk
