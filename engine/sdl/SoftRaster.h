#pragma once
#include "engine/ui/DrawList.h"

#include <SDL.h>

#include <cstdint>

namespace lk {

// Fills coloured triangles straight into a 32-bit surface, blending with straight alpha.
// SDL's own software renderer makes a temporary surface for every blended triangle, which is
// far too slow for the thousands of small triangles of a frame; this draws spans directly.
// Pixels along an edge shared by two triangles are filled exactly once, so translucent fans
// show no seams.
class SoftRaster {
public:
    // target must be SDL_PIXELFORMAT_ARGB8888 (or XRGB8888) and locked if it needs locking;
    // vertices are in its pixels. Colours stay in floating point: rounded per vertex, a pure
    // top-to-bottom gradient would seem to change across thin triangles too.
    static void DrawTriangles(SDL_Surface* target, const SDL_Rect& clip, const DrawVertex* verts,
                              const uint32_t* indices, int indexCount);
};

}  // namespace lk
