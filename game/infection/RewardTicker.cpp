/*
 * Turns elapsed time into a stream of ticks: Play arms the timer, Update pays out the ticks that
 * have come due, and Tick sounds a clip resampled to the current pitch.
 */
#include "game/infection/RewardTicker.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/scene/GameContext.h"
#include "presentation/AudioManager.h"

#include <algorithm>
#include <cmath>

namespace lk {

void RewardTicker::Play() {
    playing_ = true;
    carry_ = interval;  // the first tick sounds at once
}

void RewardTicker::Stop() {
    playing_ = false;
}

void RewardTicker::Update(float dt) {
    if (!playing_) return;
    carry_ += dt * std::max(0.25f, pitch);
    // A long frame sounds several ticks: at pitch 1 with nothing carried, 0.15 s yields two and
    // leaves 0.01 s.
    while (carry_ >= interval) {
        carry_ -= interval;
        Tick();
    }
}

void RewardTicker::Tick() {
    ++ticks_;
    lastPitch_ = pitch;
    AudioManager* am = AudioManager::Instance(Ctx());
    AudioDevice* out = Ctx().audio;
    if (mute || !am || !out || am->Muted() || Ctx().TearingDown()) return;
    // Rounding keeps the cache small: pitch 1.52 becomes step 30, played at 1.5.
    const int step = std::clamp(static_cast<int>(std::lround(pitch * 20)), 5, 160);
    AudioClipPtr& clip = cache_[step];
    if (!clip) {
        for (const KeySoundPair& p : am->keySoundPairs)
            if (p.key == clipKey && !p.clips.empty()) {
                clip = Synth::Resample(p.clips.front(), step / 20.0f);
                break;
            }
    }
    if (clip) out->PlayOneShot(clip, volume);
}

}  // namespace lk
