#pragma once
#include <cstdint>
#include "engine/audio/AudioClip.h"

#include <string>
#include <vector>

namespace lk {

// Where sound goes: the SDL mixer on desktop, a recorder in tests and headless runs.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Plays a clip once on the effects channel group, overlapping whatever is playing.
    virtual void PlayOneShot(const AudioClipPtr& clip, float volume) = 0;
    virtual void SetEffectsMuted(bool muted) = 0;
    virtual bool EffectsMuted() const = 0;
    // Loops a clip on the music channel.
    virtual void PlayMusic(const AudioClipPtr& clip) = 0;
    virtual void SetMusicVolume(float volume) = 0;  // 0..1
    virtual float MusicVolume() const = 0;
    virtual void SetMusicMuted(bool muted) = 0;
    virtual bool MusicMuted() const = 0;
};

// Remembers what would have sounded; used headless and in tests.
class RecordingAudioDevice : public AudioDevice {
  public:
    struct Shot {
        std::string clip;
        float volume;
    };
    void PlayOneShot(const AudioClipPtr& clip, float volume) override {
        if (effectsMuted_) return;
        ++played;
        if (shots.size() < keepAtMost) shots.push_back({clip ? clip->name : std::string(), volume});
    }
    void SetEffectsMuted(bool m) override { effectsMuted_ = m; }
    bool EffectsMuted() const override { return effectsMuted_; }
    void PlayMusic(const AudioClipPtr& clip) override { music = clip ? clip->name : std::string(); }
    void SetMusicVolume(float v) override { musicVolume_ = v; }
    float MusicVolume() const override { return musicVolume_; }
    void SetMusicMuted(bool m) override { musicMuted_ = m; }
    bool MusicMuted() const override { return musicMuted_; }

    int CountOf(const std::string& clip) const {
        int n = 0;
        for (const Shot& s : shots) n += s.clip == clip;
        return n;
    }

    std::vector<Shot> shots;
    int64_t played = 0;            // every shot, kept or not
    size_t keepAtMost = SIZE_MAX;  // long runs keep none, so memory stays flat
    std::string music;

  private:
    bool effectsMuted_ = false, musicMuted_ = false;
    float musicVolume_ = 1;
};

}  // namespace lk
