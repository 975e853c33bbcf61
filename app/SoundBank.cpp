#include "app/SoundBank.h"

#include "game/art/GameSounds.h"

#include <mutex>

namespace lk {

const std::vector<KeySoundPair>& SoundTable() {
    static const std::vector<KeySoundPair> table = [] {
        std::vector<KeySoundPair> t;
        for (const auto& key : GameSounds::Keys()) {
            KeySoundPair p;
            p.key = key;
            for (int v = 0; v < GameSounds::VariantCount(key); ++v)
                if (auto clip = GameSounds::MakeClip(key, v)) p.clips.push_back(clip);
            t.push_back(std::move(p));
        }
        return t;
    }();
    return table;
}

const std::vector<KeySoundPair>& SilentSoundTable() {
    static const std::vector<KeySoundPair> table = [] {
        std::vector<KeySoundPair> t;
        for (const auto& key : GameSounds::Keys()) {
            KeySoundPair p;
            p.key = key;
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
    static std::once_flag once;
    static AudioClipPtr music;
    std::call_once(once, [] { music = GameSounds::MakeMusicLoop(32); });
    return music;
}

}  // namespace lk
