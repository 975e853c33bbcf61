#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lk {

class Random;

enum class Jobs { Warrior = 0, Archer = 1, Elementalist = 2, Duelist = 3 };

// The gear slots of the hunters' art kit.
enum class Gears {
    Melee = 0,
    Shield = 1,
    Bow = 2,
    Quiver = 3,
    Armor = 4,
    Helmet = 5,
    Shoulder = 6,
    Arm = 7,
    Feet = 8,
    Hair = 9,
    Face = 10,
    Staff = 11,
    DuelistOffhand = 12
};

// How a hunter fights; it follows from the job and the gear and picks animations and multipliers.
enum class WeaponStyle { WarriorShield = 0, WarriorNoShield = 1, Archer = 2, DuelWield = 3, Mage = 4 };

// What a weapon style does to a hunter's damage, attack speed and health.
struct HunterCombatProfile {
    float damageMult = 1;
    float attackSpeed = 1;
    float healthMult = 1;
};

// The multipliers of a weapon style; 1, 1, 1 for a value outside the enumeration.
HunterCombatProfile CombatProfileFor(WeaponStyle style);

// A hunter's look: its job and the number of the piece worn in each gear slot (0 is none for
// the optional pieces), then hair and face.
struct HunterProfile {
    int job = 0;
    int melee = 0;
    int shield = 0;
    int bow = 0;
    int quiver = 0;
    int staff = 0;
    int duelistOffhand = 0;
    int armor = 0;
    int helmet = 0;
    int shoulder = 0;
    int arm = 0;
    int feet = 0;
    int hair = 0;
    int face = 0;

    static constexpr int kFieldCount = 14;
    // The fields in their text order.
    int& Field(int index);
    int Field(int index) const;

    // "0,3,4,3,3,3,3,3,0,3,3,3,12,5": the fourteen values in field order.
    std::string Serialize() const;
    // Reads that text back. Empty text changes nothing; an entry that is empty or not a whole
    // number leaves its field as it was; entries past the fourteenth are ignored.
    void Deserialize(std::string_view text);

    bool operator==(const HunterProfile&) const = default;
};

// A fresh random look drawn from the jobs a position allows. The order of draws is fixed (tier,
// job, shield chance, helmet chance, hair, face), so a seed always dresses the same hunter.
HunterProfile RandomHunterProfile(Random& random, const std::vector<Jobs>& possibleJobs);

// The weapon style a look fights with.
WeaponStyle GetWeaponStyle(const HunterProfile& profile);
WeaponStyle GetWeaponStyle(int job, int shield);

// The jobs every hunter position draws from: mostly warriors, some casters, the odd duelist.
// No archers: the archers' arrows were never part of the fight.
std::vector<Jobs> DefaultPossibleJobs();

const char* ToString(WeaponStyle style);

}  // namespace lk
