#pragma once
#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace lk {

class Log;

// Lays out and draws the game's rich texts with SDL_ttf: word wrap, alignment, inline icons,
// shrink-to-fit, an outline and the typewriter. Fonts are opened per pixel size and rendered
// runs are kept as white textures, tinted at draw time, until unused for a few seconds.
// Without a renderer the rendered runs are kept as surfaces instead, for a rasterizer of our own
// to copy (see Runs).
class SdlText {
  public:
    // One rendered run of a laid-out text, placed on the target with its tint.
    struct Run {
        SDL_Texture* texture = nullptr;  // with a renderer
        SDL_Surface* surface = nullptr;  // without one
        SDL_Rect dst{};
        SDL_Color mod{255, 255, 255, 255};
        bool clipped = false;  // cut to clip (a text too big for its box), else to the clip in force
        SDL_Rect clip{};
    };
    // One laid-out piece of a line: a run of text in one style, or an icon.
    struct Item {
        std::string text;
        std::string sprite;
        int px = 0;
        bool bold = false;
        bool hasColor = false;
        Color color;
        float x = 0, y = 0, w = 0, h = 0;  // target pixels; x from the line's start, y from its top
        int firstChar = 0, charCount = 0;  // visible characters, for the typewriter
    };
    struct Line {
        float width = 0, height = 0;
        std::vector<Item> items;
    };
    struct Layout {
        float fontSize = 0;  // canvas pixels after shrinking
        float width = 0, height = 0;
        bool overflow = false;  // does not fit even at the smallest size: clipped
        std::vector<Line> lines;
        double lastUsed = 0;
    };

    SdlText(SDL_Renderer* renderer, Log* log);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    bool HasFonts() const { return regular_ != nullptr; }
    // Draws a text whose box is in canvas pixels, mapped to the target by scale and offset.
    // clip is the target's clip rect in force (or nullptr); inline icons go to `icons` in target
    // pixels, for the caller to draw on top straight away.
    void Draw(const TextCommand& cmd, float scale, Vec2 offset, const SDL_Rect* clip, DrawList& icons);
    // What Draw would copy, appended to `out` in drawing order, without drawing it. Runs stay
    // valid until the next Collect or DropTextures.
    void Runs(const TextCommand& cmd, float scale, Vec2 offset, const SDL_Rect* clip, DrawList& icons,
              std::vector<Run>& out);
    // The layout Draw would use (tests look at sizes and lines).
    const Layout& LayoutFor(const TextCommand& cmd, float scale);
    // Frees textures, layouts and fonts unused for a while.
    void Collect();
    // Forgets every texture (the renderer lost them).
    void DropTextures();
    size_t TextureCount() const { return textures_.size(); }

    // The font file to use, or empty: the system's DejaVu Sans, else content/fonts next to the
    // program or in the source tree.
    static std::string FindFontFile(bool bold, std::vector<std::string>* looked = nullptr);

  private:
    class FontFile;
    struct Texture {
        SDL_Texture* tex = nullptr;
        SDL_Surface* surface = nullptr;  // instead of tex, without a renderer
        int w = 0, h = 0;
        int pad = 0;  // outline pixels around the glyphs
        double lastUsed = 0;
    };
    // One font a weight, set to the size asked for: each open font holds its own copies of the
    // file's tables and glyph caches, and the texts use a dozen sizes.
    struct Font {
        TTF_Font* font = nullptr;
        int px = 0;
        double lastUsed = 0;
    };
    // Valid until the next call for the same weight at another size.
    TTF_Font* GetFont(int px, bool bold);
    // White glyphs to tint at draw time; with an outline, the fill and its rim baked together
    // (rim alpha relative to the fill's), so one copy draws it.
    Texture* GetTexture(const std::string& text, int px, bool bold, int outlinePx, Color fill, Color rim);
    float Measure(const std::string& s, int px, bool bold);
    void BuildLayout(const TextCommand& cmd, float scale, Layout& out);
    bool LayoutAt(const TextCommand& cmd, float scale, float size, Layout& out);
    double Now() const;

    SDL_Renderer* renderer_;
    Log* log_;
    std::shared_ptr<const FontFile> regular_, bold_;
    Font fonts_[2];  // regular, bold
    std::unordered_map<std::string, Texture> textures_;
    std::unordered_map<std::string, Layout> layouts_;
    std::unordered_map<std::string, float> measures_;
    double lastCollect_ = 0;
    std::string key_;  // scratch for cache keys
    std::vector<Run> runs_;
};

}  // namespace lk
