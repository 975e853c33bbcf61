#pragma once
#include <cstdint>
#include <cstddef>
#include <utility>
#include <vector>

namespace lk {

// A seeded random source (xoshiro256**) with our own mappings, so a seed gives the same game
// with every standard library.
class Random {
  public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    // Uniform in [0, 1).
    double Value01();
    // Integer in [a, b); a when b <= a.
    int Range(int a, int b);
    // Float in [a, b], both ends included.
    float Range(float a, float b);
    double RangeD(double a, double b);
    // A chance c succeeds when a uniform number in [0, 1) is below c.
    bool Chance(double c) { return Value01() < c; }
    template <class T>
    void Shuffle(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i) {
            std::size_t j = static_cast<std::size_t>(Range(0, static_cast<int>(i)));
            std::swap(v[i - 1], v[j]);
        }
    }

  private:
    uint64_t s_[4]{};
};

}  // namespace lk
