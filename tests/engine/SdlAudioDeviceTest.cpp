#include "engine/sdl/SdlAudioDevice.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace lk {
namespace {

AudioClipPtr Tone(const char* name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.resize(static_cast<size_t>(seconds * AudioClip::kSampleRate));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
    return c;
}

// Tests run on SDL's dummy audio driver (set in the tests' main).
TEST(SdlAudioDevice, PlaysEffectsOnTheirOwnChannelsAndCachesChunks) {
    SdlAudioDevice dev;
    ASSERT_TRUE(dev.Open());
    auto click = Tone("Click", 0.3f);
    dev.PlayOneShot(click, 0.5f);
    EXPECT_GE(dev.LastEffectChannel(), 1);  // never the music's channel
    EXPECT_EQ(Mix_Volume(dev.LastEffectChannel(), -1), MIX_MAX_VOLUME / 2);
    int first = dev.LastEffectChannel();
    dev.PlayOneShot(click, 1.0f);
    EXPECT_NE(dev.LastEffectChannel(), first);  // overlapping, not cut off
    EXPECT_EQ(dev.CachedChunkCount(), 1u);

    dev.SetEffectsMuted(true);
    dev.PlayOneShot(click, 1.0f);
    EXPECT_EQ(dev.LastEffectChannel(), -1);
    EXPECT_TRUE(dev.EffectsMuted());
}

TEST(SdlAudioDevice, MoreSoundsThanChannelsReuseTheOldest) {
    SdlAudioDevice dev;
    ASSERT_TRUE(dev.Open());
    auto clip = Tone("Merge", 2.0f);
    for (int i = 0; i < SdlAudioDevice::kChannels + 5; ++i) {
        dev.PlayOneShot(clip, 1.0f);
        EXPECT_GE(dev.LastEffectChannel(), 1);
    }
}

TEST(SdlAudioDevice, MusicLoopsOnItsChannelAndMutesWithoutStopping) {
    SdlAudioDevice dev;
    ASSERT_TRUE(dev.Open());
    auto music = Tone("Music", 1.0f);
    dev.SetMusicVolume(0.25f);
    dev.PlayMusic(music);
    EXPECT_TRUE(Mix_Playing(SdlAudioDevice::kMusicChannel));
    EXPECT_EQ(Mix_Volume(SdlAudioDevice::kMusicChannel, -1), 32);
    dev.SetMusicMuted(true);
    EXPECT_TRUE(Mix_Playing(SdlAudioDevice::kMusicChannel));
    EXPECT_EQ(Mix_Volume(SdlAudioDevice::kMusicChannel, -1), 0);
    dev.SetMusicMuted(false);
    EXPECT_EQ(Mix_Volume(SdlAudioDevice::kMusicChannel, -1), 32);
    dev.PlayMusic(nullptr);
    EXPECT_FALSE(Mix_Playing(SdlAudioDevice::kMusicChannel));
}

// A machine without a sound card: one warning, then silence, and the game goes on.
TEST(SdlAudioDevice, NoSoundDeviceMeansSilenceNotFailure) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    int warnings = 0;
    {
        SdlAudioDevice dev([&](const std::string& w) {
            ++warnings;
            EXPECT_NE(w.find("No sound"), std::string::npos);
        });
        EXPECT_FALSE(dev.Open());
        EXPECT_FALSE(dev.IsOpen());
        dev.PlayOneShot(Tone("Click", 0.1f), 1.0f);
        dev.PlayMusic(Tone("Music", 0.1f));
        dev.SetMusicVolume(0.5f);
        EXPECT_FLOAT_EQ(dev.MusicVolume(), 0.5f);
    }
    EXPECT_EQ(warnings, 1);
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace lk
