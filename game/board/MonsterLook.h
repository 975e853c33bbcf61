#pragma once
#include "engine/anim/Skeleton.h"
#include "engine/core/Math.h"
#include "game/board/MonsterLookParams.h"
#include "game/looks/FigureKit.h"
#include "game/looks/LookBook.h"

#include <map>
#include <memory>
#include <string>

namespace lk {

// A cartoon monster for a level: a rig with outlined vector parts lit from the top left, a
// soft shadow, and the animations idle (loops), attack (raises "OnDamaging" at the hit),
// hit, death and spawn. About 200 x 200 canvas pixels, origin at the feet, facing +x.
// Its colours and growth come from the look book (content/looks/monsters.json).
SkeletonData BuildMonsterSkeleton(int level, const MonsterLookParams& params, const MonsterLooks& looks);

// Built rigs by level, shared by every figure of that level. Kept per game run (in the
// context's statics), so nothing is shared between runs.
class MonsterLookCache {
  public:
    std::shared_ptr<const SkeletonData> Get(const MonsterLooks& looks, int level,
                                            const MonsterLookParams& params);
    size_t Size() const { return cache_.size(); }
    void Clear() { cache_.clear(); }

  private:
    struct Entry {
        MonsterLookParams params;
        const MonsterLooks* looks = nullptr;
        std::shared_ptr<const SkeletonData> data;
    };
    std::map<int, Entry> cache_;
};

}  // namespace lk
