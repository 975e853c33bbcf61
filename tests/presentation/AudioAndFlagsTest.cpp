/*
 * Checks which sounds reach a recording audio device, and which flag and position changes reach
 * their listeners. The audio tests build a manager from a small sound table, play keys through the
 * static entry point, move time forward by hand and then count the recorded shots or read the
 * volume and mute state. The flag tests collect notifications as text so that their order can be
 * compared as well. The last test uses its own context and device, because it has to watch what
 * happens while the scene is being destroyed.
 */
#include "engine/headless/TestDriver.h"
#include "game/art/GameSounds.h"
#include "presentation/AudioManager.h"
#include "presentation/DynamicValueManager.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

AudioClipPtr Tone(const std::string& name) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(100, 0);
    return c;
}

class Audio : public ::testing::Test {
  protected:
    void Build(TestDriver& drv) {
        Node* n = drv.Ctx().GetScene().CreateNode("Audio");
        // The node stays inactive while the table is filled, so the manager first becomes active
        // with its sounds already in place.
        n->SetActive(false);
        manager = n->AddComponent<AudioManager>();
        manager->keySoundPairs = {{"Hit", {Tone("Hit")}, {1, 1}},
                                  {"Click", {Tone("Click"), Tone("Click")}, {1, 1}},
                                  {"Hit", {Tone("HitDuplicate")}, {1, 1}}};
        n->SetActive(true);
    }
    TestDriver d{9};
    AudioManager* manager = nullptr;
};

// The clock stands still during the loop, so the ten plays share one moment and nine of them are
// dropped. Click still gets through straight afterwards, because the limit is kept per key.
TEST_F(Audio, OneSoundPerKeyPerWindow) {
    Build(d);
    for (int i = 0; i < 10; ++i) AudioManager::Play(d.Ctx(), "Hit", 0.0625f);
    ASSERT_EQ(d.Audio().shots.size(), 1u);
    EXPECT_EQ(d.Audio().shots[0].clip, "Hit");  // the first table entry for a key wins
    EXPECT_FLOAT_EQ(d.Audio().shots[0].volume, 0.0625f);
    AudioManager::Play(d.Ctx(), "Click", 1);
    EXPECT_EQ(d.Audio().shots.size(), 2u);
}

// Windows are fixed half-second slices of the clock and do not start at the last play. The plays
// come at about 0.1, 0.6, 0.9, 1.1 and 1.15 s, which fall in slices 0, 1, 1, 2 and 2, so three are
// heard. The one at 1.1 s sounds although only 0.2 s have passed since the previous request.
TEST_F(Audio, WindowBoundaryDecidesRepeats) {
    Build(d);
    d.Advance(0.1f);
    AudioManager::Play(d.Ctx(), "Hit", 1);
    d.Advance(0.5f);  // a window boundary at 0.5 s lies between
    AudioManager::Play(d.Ctx(), "Hit", 1);
    EXPECT_EQ(d.Audio().shots.size(), 2u);
    d.Advance(0.3f);
    AudioManager::Play(d.Ctx(), "Hit", 1);  // still the window of the second one
    EXPECT_EQ(d.Audio().shots.size(), 2u);
    d.Advance(0.2f);
    AudioManager::Play(d.Ctx(), "Hit", 1);
    d.Advance(0.05f);
    AudioManager::Play(d.Ctx(), "Hit", 1);  // same window as the previous one
    EXPECT_EQ(d.Audio().shots.size(), 3u);
}

TEST_F(Audio, MissingKeyIsSilentlyIgnored) {
    Build(d);
    AudioManager::Play(d.Ctx(), "NoSuchSound", 1);
    AudioManager::Play(d.Ctx(), "", 1);
    EXPECT_TRUE(d.Audio().shots.empty());
}

TEST_F(Audio, MutingEffectsKeepsMusicAndSurvivesARestart) {
    Build(d);
    manager->SetMuted(true);
    EXPECT_TRUE(d.Audio().EffectsMuted());
    EXPECT_FALSE(d.Audio().MusicMuted());
    EXPECT_EQ(d.Prefs().GetInt("muted"), 1);
    // The switch has to be saved as it is changed, not left for a later save at exit.
    EXPECT_GE(d.Prefs().saveCount, 1);
    // A new run on the same preferences starts muted.
    TestDriver again{1};
    again.Prefs().SetInt("muted", d.Prefs().GetInt("muted"));
    again.Prefs().SetInt("musicMuted", 0);
    // Build points manager at the second driver's component, so the checks below are about the new
    // run and no longer about the first.
    Build(again);
    EXPECT_TRUE(manager->Muted());
    EXPECT_TRUE(again.Audio().EffectsMuted());
    EXPECT_FALSE(manager->MusicMuted());
}

// The two switches start out different, music muted and effects not. Lifting the temporary mute
// must bring back that mixture; clearing both would lose the player's music setting.
TEST_F(Audio, TempMuteRestoresEachSwitch) {
    Build(d);
    manager->SetMusicMuted(true);
    manager->TempMute(true);
    EXPECT_TRUE(d.Audio().EffectsMuted());
    manager->TempMute(false);
    EXPECT_FALSE(d.Audio().EffectsMuted());
    EXPECT_TRUE(d.Audio().MusicMuted());
}

// With a hold of 2 s the volume is already 0 at 0.27 s and still 0 at 2.17 s. At 2.77 s it is on
// its way up, and by 3.37 s it is back at the 0.8 it had before the fade, not at full volume.
TEST_F(Audio, BriefFadeDipsHoldsAndRestores) {
    Build(d);
    d.Audio().SetMusicVolume(0.8f);
    AudioManager::BriefFade(d.Ctx(), 2);
    d.Advance(0.27f);
    EXPECT_FLOAT_EQ(d.Audio().MusicVolume(), 0);
    d.Advance(1.9f);
    EXPECT_FLOAT_EQ(d.Audio().MusicVolume(), 0);
    d.Advance(0.6f);
    EXPECT_GT(d.Audio().MusicVolume(), 0.2f);
    EXPECT_LT(d.Audio().MusicVolume(), 0.8f);
    d.Advance(0.6f);
    EXPECT_FLOAT_EQ(d.Audio().MusicVolume(), 0.8f);
}

TEST_F(Audio, EveryKeyTheGamePlaysHasASound) {
    // The check does not stop the loop, so one run lists each key that lacks a clip.
    for (const char* key :
         {"Bonus",    "ChestIn", "ChestUnlock", "Click",      "CoinCollect", "Die",      "Equip",
          "GemSpawn", "Hit",     "Merge",       "Negative",   "Popup",       "Positive", "Purchase",
          "Revive",   "Spawn",   "Swap",        "Transition", "Unlock",      "Victory"})
        EXPECT_NE(GameSounds::MakeClip(key), nullptr) << key;
}

class Flags : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx.GetScene().CreateNode("Flags")->AddComponent<DynamicValueManager>();
        DynamicValueManager::OnValueChange(ctx).Subscribe(
            [this](const std::string& id, bool v) { seen.push_back(id + "=" + (v ? "1" : "0")); });
    }
    TestDriver d{1};
    // Bound from d, so it must stay declared after it.
    GameContext& ctx = d.Ctx();
    std::vector<std::string> seen;
};

// Only a real change is announced: the second true is dropped. Reading a flag that was never set
// gives false and announces nothing, which is why the count is still 2 at the end.
TEST_F(Flags, SetTwiceNotifiesOnce) {
    DynamicValueManager::Set(ctx, "reviving", true);
    DynamicValueManager::Set(ctx, "reviving", true);
    DynamicValueManager::Set(ctx, "reviving", false);
    EXPECT_EQ(seen, (std::vector<std::string>{"reviving=1", "reviving=0"}));
    EXPECT_FALSE(DynamicValueManager::Get(ctx, "neverSet"));
    EXPECT_EQ(seen.size(), 2u);
}

// A target without an id tells only its own callback, so the first move gives own 1 and global 0.
// A named one also raises the shared event. When two targets share an id the lookup returns first,
// which was created earlier and is also the only one of the two that has moved.
TEST_F(Flags, AnchorsTellTheirListenerAndEveryoneWhenNamed) {
    auto* quiet = ctx.GetScene().CreateNode("quiet")->AddComponent<DynamicTrackingTarget>();
    auto* first = ctx.GetScene().CreateNode("first")->AddComponent<DynamicTrackingTarget>();
    auto* second = ctx.GetScene().CreateNode("second")->AddComponent<DynamicTrackingTarget>();
    first->id = second->id = "spirit";
    int own = 0, global = 0;
    quiet->onPositionChange = [&](Vec3) { ++own; };
    DynamicTrackingTarget::OnDynamicPosChange(ctx).Subscribe([&](const std::string&, Vec3) { ++global; });
    quiet->SetPosition({10, 20, 0});
    EXPECT_EQ(own, 1);
    EXPECT_EQ(global, 0);
    EXPECT_EQ(quiet->Position().x, 10);
    first->SetPosition({1, 2, 0});
    EXPECT_EQ(global, 1);
    EXPECT_EQ(DynamicTrackingTarget::GetTargetWithID(ctx, "spirit"), first);
    EXPECT_EQ(DynamicTrackingTarget::GetTargetWithID(ctx, "nobody"), nullptr);
}

// Asks for a sound as it is switched off and as it goes, the way a flight of coins pays out.
class NoisyOnTheWayOut : public Component {
  public:
    // Both routes to a sound are tried, the context's and the manager's static one, since either
    // could still reach the device during teardown.
    void OnDisable() override {
        Ctx().PlaySound("Hit", 1);
        AudioManager::Play(Ctx(), "Click", 1);
    }
    void OnDestroy() override { Ctx().PlaySound("Coin", 1); }
};

// Whichever was built first, tearing the scene down plays nothing, so no component can reach
// the sound device in the middle of the run's end.
TEST(AudioTearDown, DestroyingTheSceneMakesNoSound) {
    // Both build orders are run because the order of creation may decide whether the manager is
    // still there when the noisy component is switched off.
    for (bool noisyFirst : {true, false}) {
        SCOPED_TRACE(noisyFirst ? "noisy object first" : "audio manager first");
        RecordingAudioDevice audio;  // outlives the context, as the device of a run does
        {
            // Destroyed at the end of this inner block, which tears the scene down while the
            // device is still there to be counted.
            GameContext ctx(3);
            ctx.audio = &audio;
            auto makeNoisy = [&] { ctx.GetScene().CreateNode("Noisy")->AddComponent<NoisyOnTheWayOut>(); };
            if (noisyFirst) makeNoisy();
            Node* n = ctx.GetScene().CreateNode("Audio");
            n->SetActive(false);
            auto* manager = n->AddComponent<AudioManager>();
            manager->keySoundPairs = {{"Hit", {Tone("Hit")}, {1, 1}},
                                      {"Click", {Tone("Click")}, {1, 1}},
                                      {"Coin", {Tone("Coin")}, {1, 1}}};
            n->SetActive(true);
            if (!noisyFirst) makeNoisy();
            // Without this shot a count of 0 at the end would prove nothing, as a badly wired
            // manager is silent too. The count of exactly 1 also shows that building the scene
            // played nothing.
            ctx.PlaySound("Coin", 1);  // the set-up does sound
            ASSERT_EQ(audio.played, 1);
            audio.played = 0;
        }
        EXPECT_EQ(audio.played, 0);
    }
}

}  // namespace
}  // namespace lk
