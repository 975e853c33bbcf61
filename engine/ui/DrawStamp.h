#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace lk {

// A running hash of everything a drawing reads: two frames whose stamps are equal draw the same
// picture, so the second need not even be listed. Floats go in by their bits (a -0 that became
// +0 counts as a change, which costs one frame at most).
class DrawStamp {
  public:
    void Add(uint64_t v) {
        h_ ^= v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
        h_ *= 0xff51afd7ed558ccdull;
    }
    void Add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Add(static_cast<uint64_t>(bits));
    }
    void Add(int v) { Add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
    void Add(bool v) { Add(static_cast<uint64_t>(v ? 0x5bd1e995u : 0x27d4eb2fu)); }
    void Add(Vec2 v) { Add(Pack(v.x, v.y)); }
    void Add(const Color& c) {
        Add(Pack(c.r, c.g));
        Add(Pack(c.b, c.a));
    }
    void Add(const Affine& m) {
        Add(Pack(m.a, m.b));
        Add(Pack(m.c, m.d));
        Add(Pack(m.tx, m.ty));
    }
    void Add(Rect r) {
        Add(Pack(r.x, r.y));
        Add(Pack(r.w, r.h));
    }
    void Add(const std::string& s) {
        Add(static_cast<uint64_t>(s.size()));
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            Add(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        Add(tail);
    }
    void AddPointer(const void* p) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    uint64_t Value() const { return h_; }

  private:
    static uint64_t Pack(float x, float y) {
        uint32_t a, b;
        std::memcpy(&a, &x, sizeof a);
        std::memcpy(&b, &y, sizeof b);
        return static_cast<uint64_t>(a) << 32 | b;
    }
    uint64_t h_ = 0x84222325cbf29ce4ull;
};

}  // namespace lk
