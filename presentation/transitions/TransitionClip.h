#pragma once
#include "engine/scene/Component.h"

#include <functional>

namespace lk {

// One animation clip: a sample function of normalised time, played at a speed (negative plays
// it backwards) and held at the end it reaches.
class TransitionClip : public Component {
  public:
    float length = 0.25f;  // seconds at speed 1
    float speed = 1;
    float normalizedTime = 0;
    std::function<void(float t)> sample;

    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    void Sample() {
        if (sample) sample(normalizedTime);
    }
    std::string TypeName() const override { return "TransitionClip"; }

  protected:
    void Update(float dt) override;

  private:
    bool playing_ = false;
};

}  // namespace lk
