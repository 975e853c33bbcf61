#pragma once
#include "engine/ui/DrawList.h"

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace lk {

// Fills coloured triangles straight into a 32-bit surface, blending with straight alpha.
// SDL's own software renderer makes a temporary surface for every blended triangle, which is
// far too slow for the thousands of small triangles of a frame; this draws spans directly.
// Pixels along an edge shared by two triangles are filled exactly once, so translucent fans
// show no seams. Large batches are shared out by rows among a few worker threads.
class SoftRaster {
  public:
    // threads: workers besides the caller; -1 picks from the machine (at most 3).
    explicit SoftRaster(int threads = -1);
    ~SoftRaster();
    SoftRaster(const SoftRaster&) = delete;
    SoftRaster& operator=(const SoftRaster&) = delete;

    // target must be SDL_PIXELFORMAT_ARGB8888 (or XRGB8888) and locked if it needs locking;
    // vertices are in its pixels. Colours stay in floating point: rounded per vertex, a pure
    // top-to-bottom gradient would seem to change across thin triangles too.
    // ontoClear: the target is a see-through layer (an icon being cached), blended exactly.
    void DrawTriangles(SDL_Surface* target, const SDL_Rect& clip, const DrawVertex* verts,
                       const uint32_t* indices, int indexCount, bool ontoClear = false);
    int Workers() const { return static_cast<int>(threads_.size()); }

  private:
    struct Job {
        SDL_Surface* target = nullptr;
        SDL_Rect clip{};
        const DrawVertex* verts = nullptr;
        const uint32_t* indices = nullptr;
        int indexCount = 0;
        bool ontoClear = false;
    };
    static void Run(const Job& job, int band, int bands);
    void Work(int band);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    Job job_;
    uint64_t generation_ = 0;
    int pending_ = 0;
    bool quit_ = false;
};

}  // namespace lk
