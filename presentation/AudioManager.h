#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lk {

class AudioDevice;

struct KeySoundPair {
    std::string key;
    std::vector<AudioClipPtr> clips;
    std::pair<float, float> pitchRange{1, 1};  // authored, not used when playing
    int ClipCount() const { return static_cast<int>(clips.size()); }
};

// Plays the game's sounds by key, at most once per key in each half-second window, and runs
// the music with the player's two switches remembered in the preferences.
class AudioManager : public Component {
  public:
    std::vector<KeySoundPair> keySoundPairs;
    AudioClipPtr musicClip;
    float clearPeriod = 0.5f;
    float maxMusicVolume = 1;

    static AudioManager* Instance(GameContext& ctx);
    static void Play(GameContext& ctx, const std::string& id, float volume);
    static void BriefFade(GameContext& ctx, float duration);
    static void Fade(GameContext& ctx, float duration) { BriefFade(ctx, duration); }

    void PlayClip(const std::string& clip, float volume);
    void PlayClipSimple(const std::string& clip) { PlayClip(clip, 1); }
    bool Muted() const { return muted_; }
    void SetMuted(bool m);
    bool MusicMuted() const { return musicMuted_; }
    void SetMusicMuted(bool m);
    void TempMute(bool mute);
    void IsolateSFX();
    void ReEnableSFX();
    void FadeMusic();
    void StartMusic();
    const std::vector<std::string>& PlayedThisPeriod() const { return playedThisPeriod_; }
    bool HasKey(const std::string& key) const { return clipDictionary_.count(key) > 0; }
    std::string TypeName() const override { return "AudioManager"; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    AudioDevice* Out() const;
    void BuildDictionary();
    std::map<std::string, const KeySoundPair*> clipDictionary_;
    std::vector<std::string> playedThisPeriod_;
    bool muted_ = false, musicMuted_ = false;
    bool wasMute_ = false, wasMusicMute_ = false, wasMuted_ = false;
    uint64_t fadeRoutine_ = 0;
};

// Plays a key from scene data ("Click" at 0.5 unless told otherwise).
class AudioClipEvent : public Component {
  public:
    std::string clipID = "Click";
    float volume = 0.5f;
    void Play() { AudioManager::Play(Ctx(), clipID, volume); }
    std::string TypeName() const override { return "AudioClipEvent"; }
};

}  // namespace lk
