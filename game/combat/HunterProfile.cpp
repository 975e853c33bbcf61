/*
 * Turns a hunter's job and gear numbers into a look, a line of text and a way of fighting.
 * RandomHunterProfile draws a look, GetWeaponStyle reduces it to one of five styles, and
 * CombatProfileFor gives that style's multipliers. Serialize and Deserialize both reach the fields
 * by number through FieldOf, so that one switch fixes the text format.
 */
#include "game/combat/HunterProfile.h"

#include "engine/core/Parse.h"
#include "engine/core/Random.h"

namespace lk {

// The numbers are damage, attack speed and health. HunterSlot::Setup bases a hit on the scaled
// health, so a shield warrior hits for 0.8 x 1.5 = 1.2 times a plain warrior's damage, not 0.8.
HunterCombatProfile CombatProfileFor(WeaponStyle style) {
    switch (style) {
        case WeaponStyle::WarriorShield:
            return {0.8f, 0.7f, 1.5f};
        case WeaponStyle::WarriorNoShield:
            return {1.0f, 1.0f, 1.0f};
        case WeaponStyle::Archer:
            return {1.1f, 1.1f, 0.8f};
        case WeaponStyle::DuelWield:
            return {0.7f, 1.3f, 1.0f};
        case WeaponStyle::Mage:
            return {1.2f, 1.2f, 0.6f};
    }
    return {};
}

namespace {

// The fields in their text order, for a profile or a const one.
template <class P>
auto& FieldOf(P& p, int index) {
    // Renumbering a case changes the meaning of text already written. The order is not that of
    // Gears, where Armor is 4 and Staff is 11.
    switch (index) {
        case 1:
            return p.melee;
        case 2:
            return p.shield;
        case 3:
            return p.bow;
        case 4:
            return p.quiver;
        case 5:
            return p.staff;
        case 6:
            return p.duelistOffhand;
        case 7:
            return p.armor;
        case 8:
            return p.helmet;
        case 9:
            return p.shoulder;
        case 10:
            return p.arm;
        case 11:
            return p.feet;
        case 12:
            return p.hair;
        case 13:
            return p.face;
        // Takes 0 and also any number outside 1 to 13, so there is always a field to refer to.
        default:
            return p.job;
    }
}

}  // namespace

int& HunterProfile::Field(int index) {
    return FieldOf(*this, index);
}
int HunterProfile::Field(int index) const {
    return FieldOf(*this, index);
}

std::string HunterProfile::Serialize() const {
    std::string out;
    for (int i = 0; i < kFieldCount; ++i) {
        if (i) out += ',';
        out += std::to_string(Field(i));
    }
    return out;
}

void HunterProfile::Deserialize(std::string_view text) {
    if (text.empty()) return;
    int index = 0;
    size_t start = 0;
    while (index < kFieldCount) {
        size_t comma = text.find(',', start);
        // After a trailing comma, start equals the text's length; substr accepts that and gives an
        // empty entry.
        std::string_view entry =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        int value = 0;
        // "2,,5" sets job to 2, skips melee and sets shield to 5. Parsing into a local keeps a
        // failed entry away from the field.
        if (!entry.empty() && ParseInt(entry, value)) Field(index) = value;
        ++index;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

HunterProfile RandomHunterProfile(Random& random, const std::vector<Jobs>& possibleJobs) {
    HunterProfile p;
    const int t = random.Range(0, 7);
    // A position with no jobs listed still gets a hunter: a warrior, without spending a draw.
    Jobs job = Jobs::Warrior;
    if (!possibleJobs.empty())
        job = possibleJobs[static_cast<size_t>(random.Range(0, static_cast<int>(possibleJobs.size())))];
    p.job = static_cast<int>(job);
    p.melee = t;
    // Shield and helmet keep 0 for none, so worn pieces count from 1: tier 3 gives melee 3 but
    // shield 4. The draw is made whatever the job, which keeps the later draws in step.
    p.shield = random.Value01() > 0.25 ? t + 1 : 0;
    p.bow = t;
    p.quiver = t;
    p.staff = t;
    p.duelistOffhand = t;
    p.armor = t;
    p.helmet = random.Value01() > 0.333 ? t + 1 : 0;
    p.shoulder = t;
    p.arm = t;
    p.feet = t;
    p.hair = random.Range(0, 18);
    p.face = random.Range(0, 17);
    return p;
}

WeaponStyle GetWeaponStyle(int job, int shield) {
    switch (static_cast<Jobs>(job)) {
        case Jobs::Warrior:
            return shield > 0 ? WeaponStyle::WarriorShield : WeaponStyle::WarriorNoShield;
        case Jobs::Archer:
            return WeaponStyle::Archer;
        case Jobs::Elementalist:
            return WeaponStyle::Mage;
        case Jobs::Duelist:
            return WeaponStyle::DuelWield;
    }
    // Reached by a job number outside Jobs, such as 9 read from text; its shield is then ignored.
    return WeaponStyle::WarriorNoShield;
}

WeaponStyle GetWeaponStyle(const HunterProfile& profile) {
    return GetWeaponStyle(profile.job, profile.shield);
}

std::vector<Jobs> DefaultPossibleJobs() {
    // Repeats act as weights: four entries in seven are warriors, two elementalists and one a
    // duelist.
    return {Jobs::Warrior,      Jobs::Warrior,      Jobs::Warrior, Jobs::Warrior,
            Jobs::Elementalist, Jobs::Elementalist, Jobs::Duelist};
}

const char* ToString(WeaponStyle style) {
    switch (style) {
        case WeaponStyle::WarriorShield:
            return "WarriorShield";
        case WeaponStyle::WarriorNoShield:
            return "WarriorNoShield";
        case WeaponStyle::Archer:
            return "Archer";
        case WeaponStyle::DuelWield:
            return "DuelWield";
        case WeaponStyle::Mage:
            return "Mage";
    }
    return "WarriorNoShield";
}

}  // namespace lk
