#pragma once
#include "engine/audio/AudioDevice.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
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
    // Opens it on a thread of its own, since finding a sound card can take a tenth of a second or
    // more; returns at once. What is asked meanwhile is kept and done once the device is open (a
    // one-shot waits for it). Call after SDL's video is up, never beside another SDL_Init.
    void OpenInBackground();
    // Once a frame, on the main thread: takes the device once it is open (calling onOpen), and
    // starts the music once its clip is made.
    void Pump();
    bool IsOpen() const { return open_; }
    // Called by Pump when a background open has succeeded.
    std::function<void()> onOpen;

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
        // Held while the chunk plays the clip's own samples (a device that took them as they are).
        AudioClipPtr shared;
    };
    // Takes the result of a background open, waiting for it if asked to.
    void Settle(bool wait);
    bool OpenNow(std::string& warning);
    // Starts music_ on its channel once the device is open and the clip made.
    void StartMusic();
    Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
    void FreeChunk(Cached& c);
    static bool Unused(const Cached& c) { return c.shared ? c.shared.use_count() == 1 : c.clip.expired(); }
    void ApplyMusicVolume();
    void Warn(const std::string& text);

    std::function<void(const std::string&)> warn_;
    bool open_ = false;
    bool ownsAudio_ = false;
    int freq_ = 44100, channels_ = 2;
    uint16_t format_ = 0;
    std::map<const AudioClip*, Cached> chunks_;
    std::thread opener_;
    std::atomic<bool> openerDone_{false};
    bool openerResult_ = false;
    std::string openerWarning_;
    AudioClipPtr music_;
    bool musicStarted_ = false;  // music_ was put on its channel
    bool musicPaused_ = false;
    bool effectsMuted_ = false, musicMuted_ = false;
    float musicVolume_ = 1;
    int lastChannel_ = -1;
    int playsSinceSweep_ = 0;
};

}  // namespace lk
