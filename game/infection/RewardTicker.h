#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

#include <map>
#include <string>

namespace lk {

// The ticking under a count-up. The audio layer has no looping source with a pitch, so the loop
// is a stream of short "Tick" clips, each resampled to the pitch of the moment; ticks go to the
// device directly, past the once-per-half-second rule of keyed sounds.
class RewardTicker : public Component {
  public:
    std::string clipKey = "Tick";
    float interval = 0.07f;  // seconds between ticks at pitch 1; a higher pitch ticks faster too
    float volume = 0.35f;
    float pitch = 1;
    bool mute = false;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    int Ticks() const { return ticks_; }
    float LastPitch() const { return lastPitch_; }
    std::string TypeName() const override { return "RewardTicker"; }

  protected:
    void Update(float dt) override;
    void OnDisable() override { playing_ = false; }

  private:
    void Tick();
    bool playing_ = false;
    float carry_ = 0;
    int ticks_ = 0;
    float lastPitch_ = 0;
    std::map<int, AudioClipPtr> cache_;  // by pitch in 1/20 steps
};

}  // namespace lk
