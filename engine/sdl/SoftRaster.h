#pragma once
#include "engine/ui/DrawList.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lk {

// Fills coloured triangles and copies tinted images straight into a 32-bit surface, blending
// with straight alpha. SDL's own software renderer makes a temporary surface for every blended
// triangle, which is far too slow for the thousands of small triangles of a frame; this draws
// spans directly. Pixels along an edge shared by two triangles are filled exactly once, so
// translucent fans show no seams.
//
// A frame is recorded first (Begin, then fills, triangles and images in drawing order) and drawn
// by Finish: the target is cut into bands of rows, each triangle is sorted into the bands it
// touches, and the bands are shared out among a few worker threads. Every band draws its part
// of everything in the recorded order, so the picture is the same with any number of workers.
class SoftRaster {
  public:
    // threads: workers besides the caller; -1 picks from the cores this process may use (at
    // most 7). Each piece of work wakes only as many as it keeps busy, a helper for every
    // unitsPerHelper triangles (0: the default, what keeps a thread worth its waking); idle ones
    // sleep.
    explicit SoftRaster(int threads = -1, uint32_t unitsPerHelper = 0);
    ~SoftRaster();
    SoftRaster(const SoftRaster&) = delete;
    SoftRaster& operator=(const SoftRaster&) = delete;

    // Draws at once. target must be SDL_PIXELFORMAT_ARGB8888 (or XRGB8888) and locked if it
    // needs locking; vertices are in its pixels. Colours stay in floating point: rounded per
    // vertex, a pure top-to-bottom gradient would seem to change across thin triangles too.
    // ontoClear: the target is a see-through layer (an icon being cached), blended exactly.
    void DrawTriangles(SDL_Surface* target, const SDL_Rect& clip, const DrawVertex* verts,
                       const uint32_t* indices, int indexCount, bool ontoClear = false);

    // Starts recording a frame for target (same formats as above). Nothing is drawn until Finish.
    void Begin(SDL_Surface* target);
    bool Recording() const { return frame_.target != nullptr; }
    // Sets every pixel of r to this value.
    void Fill(const SDL_Rect& r, uint32_t pixel);
    // indices[first, first + count) of these vectors, each vertex at pos * scale + offset on the
    // target. The vectors are read by Finish: they must live until then (they may still grow).
    void Triangles(const SDL_Rect& clip, const std::vector<DrawVertex>& verts,
                   const std::vector<uint32_t>& indices, uint32_t first, uint32_t count, float scale,
                   Vec2 offset);
    // A straight-alpha ARGB8888 image with its top-left at (x, y), its channels multiplied by
    // mod, blended over what is there. The image must live until Finish.
    void Blit(const SDL_Rect& clip, const SDL_Surface* image, int x, int y, SDL_Color mod);
    // Draws the recorded frame and forgets it. Only the tiles of the target whose drawing differs
    // from the last frame's are drawn again (the rest still hold the same pixels), so a frame
    // that changed nothing draws nothing; Drawn() lists what was drawn.
    void Finish();
    // The parts of the target the last Finish drew, as rectangles; empty when nothing changed.
    const std::vector<SDL_Rect>& Drawn() const { return drawn_; }
    // The target's pixels are not what the last frame left (drawn over, made anew): the next
    // frame is drawn in full.
    void Invalidate();

    // Runs job(i) for every i in [0, count) on the workers and the caller, in any order; returns
    // when all are done. For other work of a frame while no frame is being drawn.
    void ParallelFor(int count, const std::function<void(int)>& job);

    int Workers() const { return static_cast<int>(threads_.size()); }

  private:
    struct Op {
        enum Kind : uint8_t { FillRect, Tris, Image } kind = FillRect;
        bool ontoClear = false;
        SDL_Rect clip{};  // already cut to the target
        // Tris: either the vectors (resolved by Finish) or raw arrays.
        const std::vector<DrawVertex>* vertVec = nullptr;
        const std::vector<uint32_t>* indexVec = nullptr;
        const DrawVertex* verts = nullptr;
        const uint32_t* indices = nullptr;
        uint32_t firstIndex = 0;  // into indexVec
        uint32_t count = 0;       // triangles
        float scale = 1;
        Vec2 offset;
        // Image: the source and its place; FillRect: the pixel.
        const SDL_Surface* image = nullptr;
        int x = 0, y = 0;
        uint32_t pixel = 0;      // FillRect: the value; Image: the multiplier as ARGB
        uint32_t firstUnit = 0;  // the number of its first triangle (or its one unit) in the frame
    };
    struct Frame {
        SDL_Surface* target = nullptr;
        std::vector<Op> ops;
        uint32_t units = 0;
        bool incremental = false;  // redraws only the tiles that changed since the last frame
    };
    // Triangle numbers of one chunk of the frame, by band; and per tile, what it drew there.
    struct Bins {
        std::vector<std::vector<uint32_t>> bands;
        std::vector<uint64_t> hash, power;
    };
    struct Tile {
        uint64_t hash = 0;  // of everything drawn into it, in order
        bool dirty = true;
    };
    // The target as the last incremental frame left it.
    struct Shown {
        SDL_Surface* target = nullptr;
        void* pixels = nullptr;
        int w = 0, h = 0, pitch = 0;
        bool valid = false;
    };

    void Add(Frame& f, Op op, uint32_t units);
    void Execute(Frame& f);
    void BinRange(const Frame& f, int part, int parts);
    void DrawBand(const Frame& f, int band);
    // Draws the band's share of the frame in columns [colsLo, colsHi); cull: skip the triangles
    // beside them first (when the band has several runs to draw).
    void DrawColumns(const Frame& f, int band, int colsLo, int colsHi, bool cull);
    void OrderBands(const Frame& f);
    // Sets each tile's hash from the chunks' and marks those that changed.
    void CompareTiles(const Frame& f);
    void Work(int index);
    // After the caller's share: waits until the workers have left the finished work.
    void Settle();

    uint32_t unitsPerHelper_;
    Frame frame_;                                     // being recorded
    Frame* running_ = nullptr;                        // being drawn
    const std::function<void(int)>* loop_ = nullptr;  // or a ParallelFor's job, loopCount_ times
    int loopCount_ = 0;
    std::vector<Bins> bins_;  // one per chunk of the frame, kept between frames
    int bandCount_ = 0;
    std::vector<int> bandOrder_;  // bands by the work sorted into them, most first
    std::vector<size_t> bandWeight_;
    std::vector<Tile> tiles_;  // by band, then column
    int tileCols_ = 0;
    Shown shown_;
    std::vector<std::vector<SDL_Rect>> bandDrawn_;  // each band's redrawn runs, when incremental
    std::vector<SDL_Rect> drawn_;

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;    // work is there (for helpers 1..wanted_)
    std::condition_variable sorted_;  // the frame's triangles are all sorted into bands
    std::condition_variable done_;    // the last thread at work has left it
    uint64_t generation_ = 0;
    bool quit_ = false;
    int active_ = 0;  // threads at work on running_ or loop_
    int wanted_ = 0;  // helpers the current work is shared with
    bool ordered_ = false;
    std::atomic<int> binChunk_{0}, binned_{0}, nextBand_{0}, nextItem_{0};
};

}  // namespace lk
