#pragma once
#include "engine/core/Math.h"

#include <optional>
#include <string>

namespace lk {

// What the match board asks of the game that hosts it (the infection game): it is told when an
// action starts and ends, counts every exploding piece, decides when a cascade is forced, and
// turns each explosion into an attack.
class IMatchHost {
  public:
    virtual ~IMatchHost() = default;
    // True when a run check starts; false when an action ends with a check that finds nothing.
    virtual void RegisterActionInProgress(bool inProgress) = 0;
    // Once per exploding piece, when its explosion starts.
    virtual void RegisterMoveMade() = 0;
    // Pieces exploded in the current action (already counting the run being exploded).
    virtual int MatchesThisMove() const = 0;
    // Asked at every refill: true starts a forced run of cascades.
    virtual bool ShouldForceChain() = 0;
    // A piece of a type with this attack key exploded at this world position.
    virtual void Attack(const std::string& attackId, Vec3 from) = 0;
};

// A suggested move, for the hint hand: the first piece of the swap (the right-hand piece of a
// horizontal swap, the lower piece of a vertical one) and whether the swap is horizontal.
struct MatchHint {
    Vec3 position;  // world position of the first piece's icon
    int column = 0, row = 0;
    bool horizontal = false;
};

// What the host drives on the board.
class IMatchBoard {
  public:
    virtual ~IMatchBoard() = default;
    virtual void StartGame() = 0;  // a fresh board, able to move, unlocked, not over
    virtual void ClearBoard() = 0;
    virtual void SetLocked(bool isLocked) = 0;
    virtual bool Locked() const = 0;
    virtual void SetGameIsOver(bool over) = 0;
    virtual bool GameIsOver() const = 0;
    virtual bool CanMove() const = 0;
    virtual bool AnyDragging() const = 0;                 // some piece is pressed
    virtual std::optional<MatchHint> BestMoveHint() = 0;  // none when the board has no move
};

}  // namespace lk
