#pragma once

namespace lk {

// A part of the game that changes while a new player is shown around: told when the first-run
// tutorial starts and when it is over. Every component of the scene implementing it takes part.
class ITutorial {
  public:
    virtual ~ITutorial() = default;
    virtual void OnTutorialStart() = 0;
    virtual void OnTutorialComplete() = 0;
};

}  // namespace lk
