/*
 * Generates a repeatable number sequence from a seed. Seed fills the four state words, NextU64
 * advances them, and the other methods map its output to ranges. The order of calls and of the
 * state updates decides the results.
 */
#include "engine/core/Random.h"

namespace lk {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    // SplitMix yields four different words, so the state is never all zero, from which the
    // generator could not leave.
    for (auto& s : s_) s = SplitMix(x);
}

uint64_t Random::NextU64() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

double Random::Value01() {
    return static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740992.0);
}

int Random::Range(int a, int b) {
    // An empty range draws nothing, so the sequence does not advance.
    if (b <= a) return a;
    // Widened first, since b - a can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(NextU64() % span));
}

float Random::Range(float a, float b) {
    // 24 random bits over 2^24 - 1 steps reach both ends.
    double u = static_cast<double>(NextU64() >> 40) / 16777215.0;
    return static_cast<float>(a + (b - a) * u);
}

double Random::RangeD(double a, double b) {
    // Dividing by 2^53 - 1, not 2^53 as in Value01, lets u reach 1.
    double u = static_cast<double>(NextU64() >> 11) / 9007199254740991.0;
    return a + (b - a) * u;
}

}  // namespace lk
