#pragma once
#include "engine/anim/Skeleton.h"

#include <memory>

namespace lk {

struct SpiritLook;
struct SpiritLooks;

// The names a spirit's rig and its idle loop share.
namespace spirit_art {
inline constexpr const char* kIdle = "idle";
inline constexpr const char* kRoot = "root";
inline constexpr const char* kBody = "body";
inline constexpr const char* kEyes = "eyes";
inline constexpr const char* kTop = "top";  // ears, antlers, crowns and sprouts
inline constexpr const char* kWingNear = "wingNear";
inline constexpr const char* kWingFar = "wingFar";
inline constexpr const char* kTail = "tail";
inline constexpr const char* kAura = "aura";
}  // namespace spirit_art

// A spirit's figure from its look: a floating body of its family, what grows on it, and an idle
// loop in which it bobs, sways and breathes. About 2.4 sizes tall, centred on the origin.
std::shared_ptr<const SkeletonData> BuildSpiritRig(const SpiritLooks& kit, const SpiritLook& look);

}  // namespace lk
