#pragma once
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"

namespace lk {

class DynamicTrackingTarget;
class GameContext;
class Image;
class MergeSlot;
class MonsterObject;

// Brings fallen monsters back one at a time, first in board order, each over reviveTime
// seconds with a ring filling over its tile.
class AutoReviver : public Component {
  public:
    static AutoReviver* Instance(GameContext& ctx);
    static constexpr float kScanPauseSeconds = 2;

    float reviveTime = 12;
    bool autoRevive = false;
    Image* progressImage = nullptr;
    DynamicTrackingTarget* tracker = nullptr;  // carries the progress image to the tile

    void SetReviveTime(float t);
    MergeSlot* Target() const { return targetSlot_; }
    float Progress() const { return progress_; }
    std::string TypeName() const override { return "AutoReviver"; }

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    MergeSlot* FindTarget() const;
    bool StillDown() const;
    void ShowProgress(bool show);
    Routine Scan();
    Routine Revive(MergeSlot* slot);
    MergeSlot* targetSlot_ = nullptr;
    MonsterObject* targetMonster_ = nullptr;
    float progress_ = 0;
};

}  // namespace lk
