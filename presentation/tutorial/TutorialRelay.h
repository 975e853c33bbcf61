#pragma once
#include "engine/scene/Component.h"
#include "presentation/tutorial/ITutorial.h"

#include <functional>

namespace lk {

// A tutorial participant made of two actions, for parts of the scene that only need to follow
// the tutorial's start and end (hiding buttons, holding back the stories).
class TutorialRelay : public Component, public ITutorial {
  public:
    std::function<void()> onStart, onComplete;
    void OnTutorialStart() override {
        if (onStart) onStart();
    }
    void OnTutorialComplete() override {
        if (onComplete) onComplete();
    }
    std::string TypeName() const override { return "TutorialRelay"; }
};

}  // namespace lk
