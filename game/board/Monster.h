#pragma once
#include "engine/anim/Skeleton.h"

#include <memory>
#include <string>
#include <vector>

namespace lk {

class MonsterAvatar;
class GameContext;

// One catalogue entry: the rig its figures are made from, its name and its line of lore.
struct Monster {
    std::shared_ptr<const SkeletonData> avatar;
    std::string name;
    std::string description;
};

// The ordered catalogue that merging climbs; level L is monsters[L].
struct World {
    std::string worldName;
    std::vector<Monster> monsters;

    int Count() const { return static_cast<int>(monsters.size()); }
    // Any level outside the list reads as the last monster.
    int Clamp(int index) const { return (index < 0 || index >= Count()) ? Count() - 1 : index; }
    const Monster& GetMonster(int index) const { return monsters[Clamp(index)]; }
    const std::shared_ptr<const SkeletonData>& GetAvatar(int index) const { return GetMonster(index).avatar; }
    const std::string& GetName(int index) const { return GetMonster(index).name; }
};

// A monster living on the board; slots refer to it by its entry in the board's list.
class MonsterObject {
  public:
    MonsterObject() = default;
    MonsterObject(int level, MonsterAvatar* figure, double health)
        : monsterIndex(level), avatar(figure), maxHealth(health), currentHealth(health) {}

    int monsterIndex = 0;
    MonsterAvatar* avatar = nullptr;
    double maxHealth = 0;
    double currentHealth = 0;
    float knockoutTime = 0;
    bool inUse = false;

    bool Dead() const;
    // ctx gives the knockout rules; damage below zero health stops at zero.
    void Damage(GameContext& ctx, double amount);
    void Heal(double amount);
    void Revive();
    bool TryRevive(GameContext& ctx);
};

struct MonsterData {
    int monsterIndex = 0;
    Monster monsterTemplate;
};

}  // namespace lk
