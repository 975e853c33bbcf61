#pragma once
#include "engine/anim/Skeleton.h"
#include "game/combat/AnimationWrapper.h"
#include "game/combat/HunterProfile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lk {

// Names the hunters' art kit shares with the code that drives it.
namespace hunter_art {
// The figure's skin slots; every one is filled (or emptied) when the gear is applied.
inline constexpr const char* kBody = "body";  // head, ear and neck in the skin tone of the face
inline constexpr const char* kFace = "face";
inline constexpr const char* kHair = "hair";
inline constexpr const char* kHelmet = "helmet";
inline constexpr const char* kArmor = "armor";  // chest, belt, skirt, sleeves and trousers
inline constexpr const char* kShoulder = "shoulder";
inline constexpr const char* kArm = "arm";  // forearms and hands
inline constexpr const char* kFeet = "feet";
inline constexpr const char* kMelee = "melee";
inline constexpr const char* kShield = "shield";
inline constexpr const char* kBow = "bow";
inline constexpr const char* kQuiver = "quiver";
inline constexpr const char* kStaff = "staff";
inline constexpr const char* kOffhand = "offhand";
// Where a caster's spell leaves the figure: the tip of the staff.
inline constexpr const char* kCastTipBone = "castTip";
inline constexpr const char* kDamagingEvent = "OnDamaging";
inline constexpr const char* kCastEvent = "OnFinishingCasting";
}  // namespace hunter_art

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
SkeletonData BuildHunterSkeleton(WeaponStyle style);
std::shared_ptr<const SkeletonData> BuildHunterRig(WeaponStyle style);

// The parts of every skin slot for a look, made for the rig they will hang on (its bones).
// Gear numbers past the kit's range are clamped to its last piece.
std::map<std::string, std::vector<Part>> BuildHunterSkin(const SkeletonData& rig, const HunterProfile& look);

// Built rigs by weapon style, shared by every hunter of that style. Kept per game run (in the
// context's statics), so nothing is shared between runs.
class HunterLookCache {
  public:
    std::shared_ptr<const SkeletonData> Get(WeaponStyle style);
    size_t Size() const { return cache_.size(); }
    void Clear() { cache_.clear(); }

  private:
    std::map<WeaponStyle, std::shared_ptr<const SkeletonData>> cache_;
};

}  // namespace lk
