#pragma once
#include "engine/audio/AudioDevice.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace lk {

// Sound through SDL_mixer: effects on a pool of channels, music looping on a channel of its own.
// Without a working sound device the game stays silent (after one warning) and never fails.
class SdlAudioDevice : public AudioDevice {
  public:
    static constexpr int kChannels = 16;
    static constexpr int kMusicChannel = 0;

    // warn receives the one line said when there is no sound.
    explicit SdlAudioDevice(std::function<void(const std::string&)> warn = {});
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the sound device; false (and silence) when there is none.
    bool Open();
    bool IsOpen() const { return open_; }

    void PlayOneShot(const AudioClipPtr& clip, float volume) override;
    void SetEffectsMuted(bool muted) override;
    bool EffectsMuted() const override { return effectsMuted_; }
    void PlayMusic(const AudioClipPtr& clip) override;
    void SetMusicVolume(float volume) override;
    float MusicVolume() const override { return musicVolume_; }
    void SetMusicMuted(bool muted) override;
    // Holds the tune where it is (the window lost the focus) and plays on from there.
    void SetMusicPaused(bool paused);
    bool MusicMuted() const override { return musicMuted_; }

    size_t CachedChunkCount() const { return chunks_.size(); }
    // The channel the last one-shot went to, or -1 (tests).
    int LastEffectChannel() const { return lastChannel_; }

  private:
    struct Cached {
        std::weak_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
        std::vector<unsigned char> data;  // the chunk's samples, in the device's format
    };
    Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
    void FreeChunk(Cached& c);
    void ApplyMusicVolume();
    void Warn(const std::string& text);

    std::function<void(const std::string&)> warn_;
    bool open_ = false;
    bool ownsAudio_ = false;
    int freq_ = 44100, channels_ = 2;
    uint16_t format_ = 0;
    std::map<const AudioClip*, Cached> chunks_;
    AudioClipPtr music_;
    bool effectsMuted_ = false, musicMuted_ = false;
    float musicVolume_ = 1;
    int lastChannel_ = -1;
    int playsSinceSweep_ = 0;
};

}  // namespace lk
