#pragma once
#include "engine/core/Math.h"
#include "engine/sdl/SdlText.h"
#include "engine/sdl/SoftRaster.h"
#include "engine/ui/DrawList.h"

#include <SDL.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace lk {

class Log;

// Turns a draw list into pixels on any SDL renderer: the window's, or a software one drawing
// into a surface for screenshots, so both go through the same code. Given the surface a
// software renderer draws into, the whole frame is drawn by our own rasterizer instead (SDL's
// is far too slow for thousands of blended triangles): triangles, texts and icons, the texts
// and icons from surfaces kept for it.
class SdlPainter {
  public:
    // With a target, the renderer is not needed (it may be null): everything is drawn into the
    // target, which must be ARGB8888 or XRGB8888.
    SdlPainter(SDL_Renderer* renderer, Log* log, SDL_Surface* target = nullptr);
    ~SdlPainter();
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Fills the whole target with a colour (the letterbox bars and the canvas under the scene).
    void Clear(Color c);
    // Draws into another surface from now on (the window's, which may change with its size);
    // only for a painter made with a target.
    void SetTarget(SDL_Surface* target);
    // Draws the list with canvas point p at p * scale + offset, all of it cut to `viewport`
    // (the canvas's place on the target).
    void Render(const DrawList& dl, float scale, Vec2 offset, SDL_Rect viewport);
    // Frees cached text and icon textures that were not used lately; once a frame.
    void Collect();
    size_t IconTextureCount() const { return iconCache_.size(); }
    SdlText& Text() { return text_; }
    // The rasterizer's workers for other work between frames (a draw list's heavy meshes).
    SoftRaster& Raster() { return raster_; }
    SDL_Renderer* Renderer() const { return renderer_; }

  private:
    struct IconTexture {
        SDL_Texture* tex = nullptr;
        SDL_Surface* surface = nullptr;  // instead of tex, when drawing into our own surface
        int size = 0;                    // with a pixel of margin on every side for the soft edge
        double lastUsed = 0;
    };
    // Draws an icon from the cache, rendering it at this pixel size the first time.
    void DrawIcon(const SpriteCommand& s, float scale, Vec2 offset, const SDL_Rect& clip);
    IconTexture* GetIcon(const SpriteCommand& s, int px);
    // Triangles of a list through SDL (verts already converted), or into the frame being recorded.
    void DrawMeshes(const DrawList& dl, const std::vector<SDL_Vertex>& verts, uint32_t firstIndex,
                    uint32_t indexCount, const SDL_Rect& clip, float scale, Vec2 offset);
    static void Convert(const DrawList& dl, float scale, Vec2 offset, std::vector<SDL_Vertex>& out);
    void ApplyClip(const SDL_Rect* r);
    // Our own rasterizer records the frame from the first Clear or Render and draws it at the end.
    void BeginFrame();

    SDL_Renderer* renderer_;
    SDL_Surface* target_;
    SdlText text_;
    SoftRaster raster_;
    std::vector<SDL_Vertex> verts_, iconVerts_;
    std::vector<int> fixed_;
    std::unordered_map<std::string, IconTexture> iconCache_;
    std::string iconKey_;
    DrawList iconScratch_;
    double lastCollect_ = 0;
    bool software_ = false;
    DrawList icons_;     // inline icons of texts, in target pixels (the whole frame's, for our own)
    DrawList bigIcons_;  // icons too big to cache, as triangles in target pixels
    std::vector<SdlText::Run> runs_;
};

}  // namespace lk
