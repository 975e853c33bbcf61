#pragma once
#include "engine/scene/Component.h"
#include "game/combat/HunterProfile.h"

#include <string>

namespace lk {

class Figure;

// Dresses a hunter's figure from the fourteen look values: picks the rig of the weapon style
// and rebuilds every skin slot (weapon, shield, armour, helmet, hair, face, ...).
class GearEquipper : public Component {
  public:
    Figure* figure = nullptr;

    int Job = 0;
    int Melee = 0;
    int Shield = 0;
    int Bow = 0;
    int Quiver = 0;
    int Staff = 0;
    int DuelistOffhand = 0;
    int Armor = 0;
    int Helmet = 0;
    int Shoulder = 0;
    int Arm = 0;
    int Feet = 0;
    int Hair = 0;
    int Face = 0;

    // Copies the values of a look and applies them.
    void SetupFromProfile(const HunterProfile& profile);
    // Rebuilds the figure's skin from the values; swaps the rig first when the weapon style
    // changed (which restarts its animation).
    void ApplySkinChanges();

    HunterProfile Profile() const;
    WeaponStyle GetWeaponStyle() const;
    std::string TypeName() const override { return "GearEquipper"; }
};

}  // namespace lk
