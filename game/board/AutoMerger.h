#pragma once
#include "engine/platform/DateTime.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"

#include <string>

namespace lk {

// Merges the board's highest equal pair every couple of seconds until its time is up (or for
// good while its switch is on). While the player is off the board the merges are only owed.
class AutoMerger : public Component {
  public:
    static constexpr double kIdleMinutes = 5, kGemMinutes = 10, kRoomForMoreMinutes = 25, kClaimMinutes = 5;

    DateTime end;
    bool currentlyMerging = false;
    bool autoOn = false;

    const DateTime& EndTime() const { return end; }
    // True when time was added (the bonus menu charges gems only then).
    bool StartMerging(bool fromGems);
    void AddMinutesToAutoMerge(int minutes);
    bool Toggle();
    // Minutes left, -1 while not merging (it may read below zero just before the routine stops).
    double GetMinutesRemaining();
    bool IsRoomForMore() { return GetMinutesRemaining() <= kRoomForMoreMinutes; }

    std::string Save() const;
    void Load(const std::string& data, bool toggleOn);
    void LoadDefault();
    std::string TypeName() const override { return "AutoMerger"; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    DateTime Now();
    void Begin();
    Routine Run();
    uint64_t routine_ = 0;
};

}  // namespace lk
