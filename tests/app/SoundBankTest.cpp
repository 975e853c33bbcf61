#include "app/SoundBank.h"
#include "game/art/GameSounds.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

// The table is made when first played, yet sounds exactly as the synthesiser makes each take.
TEST(SoundBank, EveryTakeIsTheSynthesisersOwnMadeWhenWanted) {
    const std::vector<KeySoundPair>& table = SoundTable();
    const std::vector<std::string> keys = GameSounds::Keys();
    ASSERT_EQ(table.size(), keys.size());
    for (size_t k = 0; k < table.size(); ++k) {
        const std::string& key = keys[k];
        ASSERT_EQ(table[k].key, key);
        ASSERT_EQ(table[k].ClipCount(), GameSounds::VariantCount(key)) << key;
        for (int v = 0; v < table[k].ClipCount(); ++v) {
            const AudioClipPtr& clip = table[k].clips[v];
            EXPECT_EQ(clip->name, key);
            EXPECT_EQ(clip->Samples(), GameSounds::MakeClip(key, v)->samples) << key << " variant " << v;
        }
    }
    EXPECT_EQ(&SoundTable(), &table);  // one table for the process
}

TEST(SoundBank, TheTuneIsTheSynthesisersLoop) {
    const AudioClipPtr music = MusicLoop();
    EXPECT_EQ(music, MusicLoop());
    EXPECT_EQ(music->name, "Music");
    EXPECT_EQ(music->Samples(), GameSounds::MakeMusicLoop(32)->samples);
}

}  // namespace
}  // namespace lk
