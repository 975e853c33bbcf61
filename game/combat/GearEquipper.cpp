#include "game/combat/GearEquipper.h"

#include "engine/anim/Skeleton.h"
#include "engine/scene/GameContext.h"
#include "game/combat/HunterLook.h"

namespace lk {

void GearEquipper::SetupFromProfile(const HunterProfile& p) {
    Job = p.job;
    Melee = p.melee;
    Shield = p.shield;
    Bow = p.bow;
    Quiver = p.quiver;
    Staff = p.staff;
    DuelistOffhand = p.duelistOffhand;
    Armor = p.armor;
    Helmet = p.helmet;
    Shoulder = p.shoulder;
    Arm = p.arm;
    Feet = p.feet;
    Hair = p.hair;
    Face = p.face;
    ApplySkinChanges();
}

HunterProfile GearEquipper::Profile() const {
    HunterProfile p;
    p.job = Job;
    p.melee = Melee;
    p.shield = Shield;
    p.bow = Bow;
    p.quiver = Quiver;
    p.staff = Staff;
    p.duelistOffhand = DuelistOffhand;
    p.armor = Armor;
    p.helmet = Helmet;
    p.shoulder = Shoulder;
    p.arm = Arm;
    p.feet = Feet;
    p.hair = Hair;
    p.face = Face;
    return p;
}

WeaponStyle GearEquipper::GetWeaponStyle() const {
    return lk::GetWeaponStyle(Job, Shield);
}

void GearEquipper::ApplySkinChanges() {
    // The look book is the run's: an equipper on no node has none to dress the figure from.
    if (!figure || !NodePtr()) return;
    const HunterLooks& looks = Ctx().Statics<LookBook>().hunters;
    auto rig = Ctx().Statics<HunterLookCache>().Get(looks, GetWeaponStyle());
    if (figure->Data() == nullptr || figure->Data()->name != rig->name) figure->SetData(rig);
    // Dressed when first drawn: a hunter nobody sees (a headless run) never builds its gear.
    figure->SetSkinSource([rig = figure->SharedData(), look = Profile(), book = &looks] {
        return BuildHunterSkin(*rig, look, *book);
    });
}

}  // namespace lk
