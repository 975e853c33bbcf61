#pragma once
#include <functional>
#include <string>
#include <vector>

namespace lk {

// What one tutorial event does: the actions content binds to it, run in order.
struct TutorialEvent {
    std::vector<std::function<void()>> actions;
    void Raise() const {
        for (const auto& a : actions)
            if (a) a();
    }
};

// One step of the first-run tutorial: what the scene does when it begins and when it ends
// (bound in content: pausing spawns, the hand, the hints, the spotlight).
struct BasicTutorialStage {
    std::string name;
    TutorialEvent onTutorialBegin;
    TutorialEvent onTutorialEnd;
};

}  // namespace lk
