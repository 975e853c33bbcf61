#pragma once
#include "engine/core/Event.h"
#include "game/spirits/SpiritAvatar.h"

#include <string>

namespace lk {

// A spirit that goes to work: while it is active on the main view and the named flag is up (the
// revival running, the spawn timer showing), it flies to the marker of that name and back to its
// place when the flag drops.
class SpiritHomeAvatar : public SpiritAvatar {
  public:
    std::string activeID;                          // the flag followed
    DynamicTrackingTarget* activePlate = nullptr;  // the marker whose id is activeID

    void SetToActive() override;
    std::string TypeName() const override { return "SpiritHomeAvatar"; }

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnFlag(const std::string& id, bool value);
    void FollowFlag(bool value);
    Subscriptions subs_;
};

}  // namespace lk
