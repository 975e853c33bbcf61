#pragma once
#include "engine/core/Math.h"
#include "engine/sdl/SdlText.h"
#include "engine/ui/DrawList.h"

#include <SDL.h>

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
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Fills the whole target with a colour (the letterbox bars and the canvas under the scene).
    void Clear(Color c);
    // Draws the list with canvas point p at p * scale + offset, all of it cut to `viewport`
    // (the canvas's place on the target).
    void Render(const DrawList& dl, float scale, Vec2 offset, SDL_Rect viewport);
    // Frees cached text textures that were not used lately; once a frame.
    void Collect() { text_.Collect(); }
    SdlText& Text() { return text_; }
    SDL_Renderer* Renderer() const { return renderer_; }

private:
    void DrawMeshes(const DrawList& dl, const std::vector<SDL_Vertex>& verts, const std::vector<DrawVertex>& soft,
                    uint32_t firstIndex, uint32_t indexCount, const SDL_Rect& clip);
    static void Convert(const DrawList& dl, float scale, Vec2 offset, std::vector<SDL_Vertex>& out);
    static void Convert(const DrawList& dl, float scale, Vec2 offset, std::vector<DrawVertex>& out);
    void ApplyClip(const SDL_Rect* r);

    SDL_Renderer* renderer_;
    SDL_Surface* target_;
    SdlText text_;
    std::vector<SDL_Vertex> verts_, iconVerts_;
    std::vector<DrawVertex> softVerts_, softIconVerts_;  // target pixels, for our own rasterizer
    std::vector<int> fixed_;
    bool software_ = false;
    DrawList icons_;
};

}  // namespace lk
