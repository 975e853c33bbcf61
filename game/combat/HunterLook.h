#pragma once
#include "engine/anim/Skeleton.h"
#include "game/combat/AnimationWrapper.h"
#include "game/combat/HunterProfile.h"
#include "game/looks/FigureKit.h"
#include "game/looks/LookBook.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lk {

// Every skin slot name, in a fixed order.
const std::vector<std::string>& HunterSkinSlots();

// The names of the five animations a weapon style's rig plays.
AnimationProfile HunterAnimationProfile(WeaponStyle style);

// A cute chibi hunter for a weapon style: a rig of outlined vector parts lit from the top left,
// about 190 canvas pixels tall at scale 1, origin at the feet, facing -x (toward the monsters).
// It carries its style's walk (loops), idle (loops), attack, hit and death; melee attacks raise
// "OnDamaging" at the strike, the caster's cast raises "OnFinishingCasting" as the spell leaves
// the staff. Its parts are the skin of a plain look of that style, every one in a slot, so a
// figure that never gets gear still looks like a hunter. No ground shadow: the avatar has its own.
// Colours, gear tiers, hair and faces come from the look book (content/looks/hunters.json).
SkeletonData BuildHunterSkeleton(WeaponStyle style, const HunterLooks& looks);
std::shared_ptr<const SkeletonData> BuildHunterRig(WeaponStyle style, const HunterLooks& looks);

// The parts of every skin slot for a look, made for the rig they will hang on (its bones).
// Gear numbers past the kit's range are clamped to its last piece.
std::map<std::string, std::vector<Part>> BuildHunterSkin(const SkeletonData& rig, const HunterProfile& look,
                                                         const HunterLooks& looks);

// Built rigs by weapon style, shared by every hunter of that style. Kept per game run (in the
// context's statics), so nothing is shared between runs.
class HunterLookCache {
  public:
    std::shared_ptr<const SkeletonData> Get(const HunterLooks& looks, WeaponStyle style);
    size_t Size() const { return cache_.size(); }
    void Clear() { cache_.clear(); }

  private:
    struct Entry {
        const HunterLooks* looks = nullptr;
        std::shared_ptr<const SkeletonData> data;
    };
    std::map<WeaponStyle, Entry> cache_;
};

}  // namespace lk
