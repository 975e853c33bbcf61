#include "engine/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lk {

namespace {
constexpr int kEffectsGroup = 1;
int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

SdlAudioDevice::SdlAudioDevice(std::function<void(const std::string&)> warn) : warn_(std::move(warn)) {}

SdlAudioDevice::~SdlAudioDevice() {
    if (opener_.joinable()) {
        opener_.join();
        open_ = openerResult_;
    }
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [k, c] : chunks_) FreeChunk(c);
        Mix_CloseAudio();
    }
    if (ownsAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Warn(const std::string& text) {
    if (warn_)
        warn_(text);
    else
        SDL_Log("%s", text.c_str());
}

bool SdlAudioDevice::Open() {
    Settle(true);
    if (open_) return true;
    std::string warning;
    open_ = OpenNow(warning);
    if (!warning.empty()) Warn(warning);
    return open_;
}

void SdlAudioDevice::OpenInBackground() {
    if (open_ || opener_.joinable()) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    Open();  // a page without threads: here and now
#else
    openerDone_ = false;
    try {
        opener_ = std::thread([this] {
            openerResult_ = OpenNow(openerWarning_);
            SDL_TLSCleanup();  // SDL's error text for this thread, which SDL frees only for its own
            openerDone_ = true;
        });
    } catch (...) {
        Open();  // no thread to be had: here and now
    }
#endif
}

void SdlAudioDevice::Settle(bool wait) {
    if (!opener_.joinable() || (!wait && !openerDone_)) return;
    opener_.join();
    open_ = openerResult_;
    if (!openerWarning_.empty()) Warn(openerWarning_);
    openerWarning_.clear();
    if (!open_) return;
    if (effectsMuted_) SetEffectsMuted(true);
    StartMusic();  // first, so that the tune is made before anything onOpen asks for
    if (onOpen) onOpen();
}

void SdlAudioDevice::Pump() {
    Settle(false);
    StartMusic();
}

// Any thread, while nothing else uses the mixer.
bool SdlAudioDevice::OpenNow(std::string& warning) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warning = std::string("No sound: ") + SDL_GetError();
        return false;
    }
    ownsAudio_ = true;
    // Mono, as every clip is: the sound system spreads it over the speakers, and the clips then
    // play from their own samples, where two channels would double each in memory.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
        warning = std::string("No sound: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsAudio_ = false;
        return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    freq_ = freq;
    format_ = format;
    channels_ = channels;
    Mix_AllocateChannels(kChannels);
    // Channel 0 is kept for the music; effects share the rest.
    Mix_ReserveChannels(1);
    Mix_GroupChannels(1, kChannels - 1, kEffectsGroup);
    return true;
}

void SdlAudioDevice::FreeChunk(Cached& c) {
    if (c.chunk) Mix_FreeChunk(c.chunk);  // halts any channel still playing it
    c.chunk = nullptr;
    c.data.clear();
    c.shared.reset();
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClipPtr& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        // The same address may belong to a new clip once the old one is gone.
        if (it->second.clip.lock() == clip) return it->second.chunk;
        FreeChunk(it->second);
        chunks_.erase(it);
    }
    const std::vector<int16_t>& samples = clip->Samples();  // a deferred clip is made now, if need be
    if (samples.empty()) return nullptr;
    // Mono 16-bit at 44.1 kHz into whatever the device took.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, AudioClip::kSampleRate, format_,
                          static_cast<Uint8>(channels_), freq_) < 0)
        return nullptr;
    const int srcLen = static_cast<int>(samples.size() * sizeof(int16_t));
    Cached c;
    c.clip = clip;
    if (!cvt.needed) {
        // The device plays the clip as it is: straight from its samples, held while cached.
        c.shared = clip;
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(samples.data())),
                                    static_cast<Uint32>(srcLen));
    } else {
        c.data.resize(static_cast<size_t>(srcLen) * std::max(1, cvt.len_mult));
        std::memcpy(c.data.data(), samples.data(), static_cast<size_t>(srcLen));
        cvt.len = srcLen;
        cvt.buf = c.data.data();
        if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
        c.data.resize(static_cast<size_t>(cvt.len_cvt));
        c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
    }
    if (!c.chunk) return nullptr;
    Mix_Chunk* chunk = c.chunk;
    chunks_[clip.get()] = std::move(c);
    return chunk;
}

void SdlAudioDevice::PlayOneShot(const AudioClipPtr& clip, float volume) {
    lastChannel_ = -1;
    Settle(true);  // a sound asked for while the device opens still plays
    if (!open_ || !clip || effectsMuted_ || volume <= 0) return;
    // Now and then, drop the chunks of clips nobody holds any more.
    if (++playsSinceSweep_ >= 256) {
        playsSinceSweep_ = 0;
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            if (Unused(it->second)) {
                FreeChunk(it->second);
                it = chunks_.erase(it);
            } else {
                ++it;
            }
        }
    }
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return;
    int ch = Mix_GroupAvailable(kEffectsGroup);
    if (ch < 0) {
        // Every channel busy: the oldest sound gives way to the new one.
        ch = Mix_GroupOldest(kEffectsGroup);
        if (ch >= 0) Mix_HaltChannel(ch);
    }
    if (ch < 0) return;
    Mix_Volume(ch, MixVolume(volume));
    lastChannel_ = Mix_PlayChannel(ch, chunk, 0);
}

void SdlAudioDevice::SetEffectsMuted(bool muted) {
    Settle(false);
    effectsMuted_ = muted;
    if (open_ && muted)
        for (int ch = 1; ch < kChannels; ++ch) Mix_HaltChannel(ch);
}

void SdlAudioDevice::PlayMusic(const AudioClipPtr& clip) {
    Settle(false);
    if (clip == music_ && (!open_ || !musicStarted_ || Mix_Playing(kMusicChannel))) return;
    music_ = clip;
    musicStarted_ = false;
    if (!open_) return;  // started once the device is open
    Mix_HaltChannel(kMusicChannel);
    StartMusic();
}

void SdlAudioDevice::StartMusic() {
    if (!open_ || !music_ || musicStarted_) return;
    // The loop is long to make: it is made in the background and starts at a later frame.
    if (!music_->Ready()) {
        music_->Prepare();
        if (!music_->Ready()) return;
    }
    musicStarted_ = true;
    Mix_Chunk* chunk = ChunkFor(music_);
    if (!chunk) return;
    ApplyMusicVolume();
    Mix_PlayChannel(kMusicChannel, chunk, -1);
    if (musicPaused_) Mix_Pause(kMusicChannel);
}

void SdlAudioDevice::ApplyMusicVolume() {
    if (open_) Mix_Volume(kMusicChannel, musicMuted_ ? 0 : MixVolume(musicVolume_));
}

void SdlAudioDevice::SetMusicVolume(float volume) {
    Settle(false);
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyMusicVolume();
}

void SdlAudioDevice::SetMusicPaused(bool paused) {
    Settle(false);
    musicPaused_ = paused;
    if (!open_ || !musicStarted_) return;
    if (paused)
        Mix_Pause(kMusicChannel);
    else
        Mix_Resume(kMusicChannel);
}

void SdlAudioDevice::SetMusicMuted(bool muted) {
    // Muted music keeps looping silently, so unmuting picks up mid-tune.
    Settle(false);
    musicMuted_ = muted;
    ApplyMusicVolume();
}

}  // namespace lk
