#include "game/spirits/SpiritFigure.h"

#include "game/looks/FigureKit.h"
#include "game/looks/LookBook.h"

namespace lk {

std::shared_ptr<const SkeletonData> BuildSpiritRig(const SpiritLooks& kit, const SpiritLook& look) {
    auto rig = std::make_shared<SkeletonData>();
    rig->name = "spirit_" + look.id;
    const int root = AddBone(*rig, spirit_art::kRoot, -1, {0, 0});
    const int body = AddBone(*rig, spirit_art::kBody, root, {0, 0});
    FigureKit k(rig->parts, kit.shading);
    k.SetInk(look.body.Shade(kit.inkShade));
    k.Ellipse("body", body, {0, 0}, {look.size * 0.8f, look.size}, look.body, 20, kit.outline);
    Animation idle;
    idle.name = spirit_art::kIdle;
    idle.loop = true;
    idle.duration = look.idleSeconds;
    rig->animations.push_back(idle);
    rig->defaultAnimation = spirit_art::kIdle;
    rig->Prepare();
    return rig;
}

}  // namespace lk
