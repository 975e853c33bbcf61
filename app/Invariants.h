#pragma once
#include "engine/scene/Component.h"

#include <string>

namespace lk {

class GameContext;

// What must hold in a running game at every moment between frames: balances finite and not
// negative, every monster on one slot at most with its figure alive, every board figure owned
// by a monster, the zone's kills within its need, each spirit in one slot at most with its level
// and cards in range, no error logged. Returns a line naming the
// first that does not hold, or an empty string.
// countErrors: an error line in the log breaks them too.
std::string CheckInvariants(GameContext& ctx, bool countErrors = true);

// Debug builds check the invariants every second of play and log any that breaks, once.
class InvariantWatch : public Component {
  public:
    std::string TypeName() const override { return "InvariantWatch"; }

  protected:
    void Update(float dt) override;

  private:
    float sinceCheck_ = 0;
    bool reported_ = false;
};

}  // namespace lk
