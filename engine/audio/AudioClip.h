#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lk {

// A mono sound at 44.1 kHz, 16-bit. Every clip of the game is made by the synthesiser.
struct AudioClip {
    static constexpr int kSampleRate = 44100;
    std::string name;
    std::vector<int16_t> samples;
    float Seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace lk
