#pragma once

namespace lk {

// The five upgrades of the spawner, by their saved numbers.
enum class UpgradeType { SpawnLevel = 0, SpawnSpeed = 1, GemChance = 2, DoubleSpawn = 3, SpawnHigher = 4 };

inline constexpr int kUpgradeTypeCount = 5;

}  // namespace lk
