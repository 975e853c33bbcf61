/*
 * Plays sounds by key and keeps the mute and music volume state in front of the audio device.
 * Awake registers the object, offers PlayClip as the context's playSound hook, restores saved
 * mutes and builds the key lookup; OnEnable starts the routine that empties the list of recently
 * played keys. PlayClip ignores a key still on that list. FadeMusic and BriefFade share one
 * routine handle, so starting either stops the one before.
 */
#include "presentation/AudioManager.h"

#include "engine/audio/AudioDevice.h"
#include "engine/platform/Prefs.h"
#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"

#include <algorithm>
#include <typeindex>

namespace lk {

AudioManager* AudioManager::Instance(GameContext& ctx) {
    return ctx.Instance<AudioManager>();
}

void AudioManager::Play(GameContext& ctx, const std::string& id, float volume) {
    if (auto* m = Instance(ctx)) m->PlayClip(id, volume);
}

AudioDevice* AudioManager::Out() const {
    return Ctx().audio;
}

void AudioManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(AudioManager)), this);
    Ctx().playSound = [this](const std::string& key, float volume) { PlayClip(key, volume); };
    if (Prefs* p = Ctx().prefs) {
        if (p->HasKey("muted") && p->GetInt("muted") > 0) SetMuted(true);
        if (p->HasKey("musicMuted") && p->GetInt("musicMuted") > 0) SetMusicMuted(true);
    }
    BuildDictionary();
}

void AudioManager::BuildDictionary() {
    clipDictionary_.clear();
    // The lookup keeps pointers to the entries of keySoundPairs, so it has to be built again after
    // that list changes.
    for (auto& pair : keySoundPairs)
        if (!clipDictionary_.count(pair.key)) clipDictionary_[pair.key] = &pair;  // the first entry wins
}

void AudioManager::OnEnable() {
    if (clipDictionary_.size() != keySoundPairs.size()) BuildDictionary();
    // The window clears on real time, so a paused game never silences a key for good.
    auto clearer = [](AudioManager* self) -> Routine {
        for (;;) {
            co_await WaitRealtime(self->clearPeriod);
            self->playedThisPeriod_.clear();
        }
    };
    // The object is passed as an argument, not captured: a coroutine keeps its parameters in its
    // own frame, while captures would die with the lambda when this method returns.
    StartRoutine(clearer(this));
}

void AudioManager::OnDestroy() {
    // The hook holds this object's pointer, so it must not outlive it.
    if (Ctx().playSound) Ctx().playSound = nullptr;
}

void AudioManager::PlayClip(const std::string& clip, float volume) {
    if (clip.empty()) return;
    if (std::find(playedThisPeriod_.begin(), playedThisPeriod_.end(), clip) != playedThisPeriod_.end())
        return;
    AudioDevice* out = Out();
    if (!out) return;
    if (clipDictionary_.size() != keySoundPairs.size()) BuildDictionary();
    auto it = clipDictionary_.find(clip);
    if (it == clipDictionary_.end() || it->second->clips.empty()) return;
    const auto& clips = it->second->clips;
    // The index relies on Range leaving out its upper bound: three clips ask for 0 to 3 and must
    // get 0, 1 or 2.
    const AudioClipPtr& pick =
        clips.size() < 2 ? clips[0] : clips[Ctx().looksRandom.Range(0, static_cast<int>(clips.size()))];
    out->PlayOneShot(pick, volume);
    // Noted only after a clip went to the device, so a failed lookup does not block the key.
    playedThisPeriod_.push_back(clip);
}

void AudioManager::SetMuted(bool m) {
    muted_ = m;
    if (Out()) Out()->SetEffectsMuted(m);
    if (Prefs* p = Ctx().prefs) {
        p->SetInt("muted", m ? 1 : 0);
        p->Save();
    }
}

void AudioManager::SetMusicMuted(bool m) {
    musicMuted_ = m;
    if (Out()) Out()->SetMusicMuted(m);
    if (Prefs* p = Ctx().prefs) {
        p->SetInt("musicMuted", m ? 1 : 0);
        p->Save();
    }
}

void AudioManager::TempMute(bool mute) {
    AudioDevice* out = Out();
    if (!out) return;
    if (mute) {
        // Takes the player's own setting, not the device's state, so muting twice in a row still
        // restores it. Neither the fields behind that setting nor the prefs change.
        wasMute_ = muted_;
        wasMusicMute_ = musicMuted_;
        out->SetEffectsMuted(true);
        out->SetMusicMuted(true);
    } else {
        out->SetEffectsMuted(wasMute_);
        out->SetMusicMuted(wasMusicMute_);
    }
}

void AudioManager::IsolateSFX() {
    if (!Out()) return;
    // Reads the device itself, so pair each call with ReEnableSFX: a second call in a row would
    // remember the silence as the state to return to.
    wasMuted_ = Out()->EffectsMuted();
    Out()->SetEffectsMuted(true);
}

void AudioManager::ReEnableSFX() {
    if (Out()) Out()->SetEffectsMuted(wasMuted_);
}

void AudioManager::StartMusic() {
    if (Out() && musicClip) Out()->PlayMusic(musicClip);
}

void AudioManager::FadeMusic() {
    if (!Out()) return;
    maxMusicVolume = Out()->MusicVolume();
    if (fadeRoutine_) StopRoutine(fadeRoutine_);
    auto fade = [](AudioManager* self) -> Routine {
        float elapsed = 0;
        while (elapsed < 1) {
            co_await NextFrame();
            // Unscaled time keeps the one-second fade running while the game is paused; after 0.25
            // s the volume is at 75%.
            elapsed += self->Ctx().time.unscaledDeltaTime;
            self->Out()->SetMusicVolume(self->maxMusicVolume * std::max(0.0f, 1 - elapsed));
        }
        self->Out()->SetMusicVolume(0);
    };
    fadeRoutine_ = StartRoutine(fade(this));
}

void AudioManager::BriefFade(GameContext& ctx, float duration) {
    AudioManager* self = Instance(ctx);
    if (!self || !self->Out()) return;
    if (self->fadeRoutine_) self->StopRoutine(self->fadeRoutine_);
    auto dip = [](AudioManager* m, float hold) -> Routine {
        AudioDevice* out = m->Out();
        const float start = out->MusicVolume();
        float t = 0;
        // A quarter second down, silence for the given hold, then one second back up. From a start
        // of 0.8, the volume is 0.48 after 0.1 s of the dip and 0.4 halfway through the rise.
        while (t < 0.25f) {
            co_await NextFrame();
            t += m->Ctx().time.unscaledDeltaTime;
            out->SetMusicVolume(start * std::max(0.0f, 1 - t / 0.25f));
        }
        out->SetMusicVolume(0);
        co_await WaitRealtime(hold);
        t = 0;
        while (t < 1) {
            co_await NextFrame();
            t += m->Ctx().time.unscaledDeltaTime;
            out->SetMusicVolume(start * std::min(1.0f, t));
        }
        out->SetMusicVolume(start);
    };
    self->fadeRoutine_ = self->StartRoutine(dip(self, duration));
}

}  // namespace lk
