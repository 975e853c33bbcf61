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
// software renderer draws into, triangles are filled by our own rasterizer (SDL's is far too
// slow for thousands of blended triangles); texts always go through the renderer.
class SdlPainter {
  public:
    SdlPainter(SDL_Renderer* renderer, Log* log, SDL_Surface* target = nullptr);
    ~SdlPainter();
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Fills the whole target with a colour (the letterbox bars and the canvas under the scene).
    void Clear(Color c);
    // Draws the list with canvas point p at p * scale + offset, all of it cut to `viewport`
    // (the canvas's place on the target).
    void Render(const DrawList& dl, float scale, Vec2 offset, SDL_Rect viewport);
    // Frees cached text and icon textures that were not used lately; once a frame.
    void Collect();
    size_t IconTextureCount() const { return iconCache_.size(); }
    SdlText& Text() { return text_; }
    SDL_Renderer* Renderer() const { return renderer_; }

  private:
    struct IconTexture {
        SDL_Texture* tex = nullptr;
        int size = 0;  // with a pixel of margin on every side for the soft edge
        double lastUsed = 0;
    };
    // Draws an icon from the cache, rendering it at this pixel size the first time.
    void DrawIcon(const SpriteCommand& s, float scale, Vec2 offset, const SDL_Rect& clip);
    IconTexture* GetIcon(const SpriteCommand& s, int px);
    void DrawMeshes(const DrawList& dl, const std::vector<SDL_Vertex>& verts,
                    const std::vector<DrawVertex>& soft, uint32_t firstIndex, uint32_t indexCount,
                    const SDL_Rect& clip);
    static void Convert(const DrawList& dl, float scale, Vec2 offset, std::vector<SDL_Vertex>& out);
    static void Convert(const DrawList& dl, float scale, Vec2 offset, std::vector<DrawVertex>& out);
    void ApplyClip(const SDL_Rect* r);

    SDL_Renderer* renderer_;
    SDL_Surface* target_;
    SdlText text_;
    SoftRaster raster_;
    std::vector<SDL_Vertex> verts_, iconVerts_;
    std::vector<DrawVertex> softVerts_, softIconVerts_;  // target pixels, for our own rasterizer
    std::vector<int> fixed_;
    std::unordered_map<std::string, IconTexture> iconCache_;
    DrawList iconScratch_;
    double lastCollect_ = 0;
    bool software_ = false;
    DrawList icons_;  // inline icons of one text, in target pixels
};

}  // namespace lk
