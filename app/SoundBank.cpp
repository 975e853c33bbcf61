/*
 * Builds two sound tables and the music clip, each once on first call and kept in a function
 * static, so callers share the same clips. Deferred clips carry a closure that synthesises them on
 * demand, and PrepareSoundTable walks the same table to start that work early.
 */
#include "app/SoundBank.h"

#include "game/art/GameSounds.h"

namespace lk {

const std::vector<KeySoundPair>& SoundTable() {
    static const std::vector<KeySoundPair> table = [] {
        std::vector<KeySoundPair> t;
        for (const auto& key : GameSounds::Keys()) {
            KeySoundPair p;
            p.key = key;
            // The closure copies key and v because it can run after this loop has ended.
            for (int v = 0; v < GameSounds::VariantCount(key); ++v)
                p.clips.push_back(
                    AudioClip::Deferred(key, [key, v] { return GameSounds::MakeClip(key, v); }));
            t.push_back(std::move(p));
        }
        return t;
    }();
    return table;
}

void PrepareSoundTable() {
    for (const KeySoundPair& p : SoundTable())
        for (const AudioClipPtr& clip : p.clips) clip->Prepare();
}

const std::vector<KeySoundPair>& SilentSoundTable() {
    static const std::vector<KeySoundPair> table = [] {
        std::vector<KeySoundPair> t;
        for (const auto& key : GameSounds::Keys()) {
            KeySoundPair p;
            p.key = key;
            // Same variant count as SoundTable, so a variant index valid there is valid here.
            for (int v = 0; v < GameSounds::VariantCount(key); ++v) {
                auto clip = std::make_shared<AudioClip>();
                clip->name = key;
                p.clips.push_back(std::move(clip));
            }
            t.push_back(std::move(p));
        }
        return t;
    }();
    return table;
}

AudioClipPtr MusicLoop() {
    static const AudioClipPtr music =
        AudioClip::Deferred("Music", [] { return GameSounds::MakeMusicLoop(32); });
    return music;
}

}  // namespace lk
