#include "engine/sdl/SdlAudioDevice.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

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

// A tone made when first wanted, taking `ms` to make; `made` counts the makings.
AudioClipPtr DeferredTone(const char* name, float seconds, int ms, std::shared_ptr<std::atomic<int>> made) {
    return AudioClip::Deferred(name, [=] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ++*made;
        return Tone(name, seconds);
    });
}

// Pumps as a window's frames would, until `done` or two seconds.
template <class Done>
bool PumpUntil(SdlAudioDevice& dev, Done done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        dev.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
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

// The device takes the clips' own format where it can: a clip then plays from its own samples,
// with no copy, and its chunk goes once nobody else holds the clip.
TEST(SdlAudioDevice, ClipsPlayFromTheirOwnSamplesUntilLetGo) {
    SdlAudioDevice dev;
    ASSERT_TRUE(dev.Open());
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    if (channels != 1 || freq != AudioClip::kSampleRate || format != AUDIO_S16SYS)
        GTEST_SKIP() << "this sound device took another format";
    auto click = Tone("Click", 0.2f);
    dev.PlayOneShot(click, 1.0f);
    ASSERT_GE(dev.LastEffectChannel(), 1);
    Mix_Chunk* chunk = Mix_GetChunk(dev.LastEffectChannel());
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(static_cast<const void*>(chunk->abuf), static_cast<const void*>(click->samples.data()));
    EXPECT_EQ(chunk->alen, click->samples.size() * sizeof(int16_t));
    const std::weak_ptr<const AudioClip> gone = click;
    click.reset();
    EXPECT_FALSE(gone.expired());  // still playing from it
    auto other = Tone("Other", 0.01f);
    for (int i = 0; i < 256; ++i) dev.PlayOneShot(other, 1.0f);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(dev.CachedChunkCount(), 1u);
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

// The window opens the device while the game starts: what the game asks meanwhile is done once
// it is open, and the tune starts once it is made.
TEST(SdlAudioDevice, OpenedInTheBackgroundKeepsWhatWasAskedMeanwhile) {
    SdlAudioDevice dev;
    int opened = 0;
    dev.onOpen = [&] { ++opened; };
    auto made = std::make_shared<std::atomic<int>>(0);
    auto music = DeferredTone("Music", 1.0f, 60, made);
    dev.OpenInBackground();
    dev.SetMusicVolume(0.25f);
    dev.PlayMusic(music);
    dev.SetMusicPaused(true);  // the window lost the focus before the tune began
    // The mixer is asked only once the device is open: before, it is being made.
    ASSERT_TRUE(
        PumpUntil(dev, [&] { return dev.IsOpen() && Mix_Playing(SdlAudioDevice::kMusicChannel) != 0; }));
    EXPECT_TRUE(dev.IsOpen());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(*made, 1);
    EXPECT_EQ(Mix_Volume(SdlAudioDevice::kMusicChannel, -1), 32);
    EXPECT_TRUE(Mix_Paused(SdlAudioDevice::kMusicChannel));
    dev.SetMusicPaused(false);
    EXPECT_FALSE(Mix_Paused(SdlAudioDevice::kMusicChannel));
    dev.PlayMusic(music);  // the same tune again goes on where it is
    EXPECT_EQ(*made, 1);
    EXPECT_EQ(dev.CachedChunkCount(), 1u);
    dev.Pump();
    EXPECT_EQ(opened, 1);
}

// A sound asked for before the device is open, or before its clip is made, still plays.
TEST(SdlAudioDevice, AnEarlySoundStillPlays) {
    SdlAudioDevice dev;
    auto made = std::make_shared<std::atomic<int>>(0);
    auto click = DeferredTone("Click", 0.3f, 50, made);
    click->Prepare();  // being made in the background while it is played
    dev.OpenInBackground();
    dev.PlayOneShot(click, 1.0f);
    EXPECT_TRUE(dev.IsOpen());
    EXPECT_GE(dev.LastEffectChannel(), 1);
    EXPECT_TRUE(Mix_Playing(dev.LastEffectChannel()));
    EXPECT_EQ(*made, 1);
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
    // Looked for in the background: the same, and the tune is never made.
    warnings = 0;
    {
        SdlAudioDevice dev([&](const std::string&) { ++warnings; });
        int opened = 0;
        dev.onOpen = [&] { ++opened; };
        auto made = std::make_shared<std::atomic<int>>(0);
        dev.OpenInBackground();
        dev.PlayMusic(DeferredTone("Music", 0.1f, 0, made));
        EXPECT_TRUE(PumpUntil(dev, [&] { return warnings > 0; }));
        EXPECT_FALSE(dev.IsOpen());
        dev.PlayOneShot(Tone("Click", 0.1f), 1.0f);
        EXPECT_EQ(dev.LastEffectChannel(), -1);
        dev.Pump();
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(*made, 0);
    }
    EXPECT_EQ(warnings, 1);
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace lk
