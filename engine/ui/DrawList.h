#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lk {

class DrawStamp;

struct DrawVertex {
    Vec2 pos;  // canvas pixels
    Color color;
};

// A text to lay out and draw inside a box; the backend measures and shapes it.
struct TextCommand {
    std::string text;  // rich text
    Rect box;          // canvas pixels, unrotated
    Vec2 scale{1, 1};
    float fontSize = 40;
    float minFontSize = 20;
    bool bold = false;
    bool wrap = true;
    int hAlign = 1;  // 0 left, 1 centre, 2 right
    int vAlign = 1;  // 0 top, 1 middle, 2 bottom
    Color color;
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;
    int maxVisibleCharacters = -1;
    bool richText = true;  // false: the text as typed, tags and "\n" included
};

// A named icon to draw from a cache of rendered icons, instead of as triangles (see
// DrawList::SetDeferSprites). box is the icon's square in canvas pixels, unrotated.
struct SpriteCommand {
    std::string name;
    Rect box;
    Color tint;
    bool silhouette = false;  // one flat colour: the icon's outline only
};

// What one frame draws, in order: triangle batches, texts and icons. Built from the scene without
// any backend, so tests can look at it; the SDL backend only turns it into pixels.
class DrawList {
  public:
    struct Command {
        enum Kind { Mesh, Text, Sprite } kind;
        uint32_t firstIndex = 0, indexCount = 0;  // Mesh: range in indices
        uint32_t textIndex = 0;                   // Text: index in texts; Sprite: index in sprites
        int clipIndex = -1;                       // index in clips, -1 none
        bool operator==(const Command&) const = default;
    };

    void Clear();

    // Primitives; colours are multiplied by the current alpha.
    void AddTriangle(Vec2 a, Vec2 b, Vec2 c, Color col);
    void AddTriangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc);
    void AddQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col);
    void AddConvexPolygon(const std::vector<Vec2>& pts, Color col);
    // A fan from the centre colour to the rim colour (soft blobs, glows).
    void AddRadialPolygon(Vec2 centre, const std::vector<Vec2>& rim, Color centreCol, Color rimCol);
    void AddPolyline(const std::vector<Vec2>& pts, float width, Color col, bool closed = false);
    void AddMesh(const std::vector<DrawVertex>& verts, const std::vector<uint32_t>& idx);
    void AddMesh(const DrawVertex* verts, size_t vertexCount, const uint32_t* idx, size_t indexCount);
    void AddText(const TextCommand& t);
    // An icon by name, for backends that keep rendered icons (tint's alpha times the current one).
    void AddSprite(const SpriteCommand& s);

    // Shapes in a local frame mapped by m (rotation and scale respected).
    void AddRect(const Affine& m, Rect r, Color top, Color bottom);
    void AddRoundedRect(const Affine& m, Rect r, float radius, Color top, Color bottom);
    void AddRoundedRectOutline(const Affine& m, Rect r, float radius, float width, Color col);
    void AddEllipse(const Affine& m, Vec2 centre, Vec2 radii, Color inner, Color outer, int segments = 0);
    void AddEllipseOutline(const Affine& m, Vec2 centre, Vec2 radii, float width, Color col,
                           int segments = 0);
    // A pie slice from angle a0 to a1 (degrees, 0 = up, clockwise): radial fills.
    void AddPie(const Affine& m, Vec2 centre, Vec2 radii, float a0, float a1, Color col);
    void AddPolygon(const Affine& m, const std::vector<Vec2>& localPts, Color col);  // convex
    // Any simple polygon (concave ok): ear-clipped.
    void AddSimplePolygon(const Affine& m, const std::vector<Vec2>& localPts, Color col);

    void PushClip(Rect r);  // canvas rectangle
    void PopClip();
    void PushAlpha(float a);
    void PopAlpha();
    float Alpha() const { return alpha_.empty() ? 1.0f : alpha_.back(); }
    // Canvas units per output pixel, so shapes can soften their edges over about one pixel.
    // The scene walk sets it from the screen; Clear keeps it.
    void SetPixelSize(float s) { pixelSize_ = s > 0 ? s : 1.0f; }
    float PixelSize() const { return pixelSize_; }
    // Whether upright icons go in as sprite commands rather than triangles; a backend that
    // caches rendered icons turns it on. Off by default, so lists hold geometry only; Clear keeps it.
    void SetDeferSprites(bool on) { deferSprites_ = on; }
    bool DeferSprites() const { return deferSprites_; }

    const std::vector<DrawVertex>& Vertices() const { return verts_; }
    const std::vector<uint32_t>& Indices() const { return idx_; }
    const std::vector<Command>& Commands() const { return cmds_; }
    const std::vector<TextCommand>& Texts() const { return texts_; }
    const std::vector<SpriteCommand>& Sprites() const { return sprites_; }
    const std::vector<Rect>& Clips() const { return clips_; }
    size_t TriangleCount() const { return idx_.size() / 3; }
    // Whether the two lists draw exactly the same picture: the same commands with the same
    // vertices, texts, icons and clips. A frame whose list is the last one's need not be drawn.
    bool SameAs(const DrawList& other) const;
    // A number no other list or clearing shares: what was worked out for one filling of one list
    // (see IDrawable::Prepare) is not mistaken for another.
    uint64_t Generation() const { return generation_; }

  private:
    uint32_t BeginMesh();
    void EndMesh(uint32_t firstIndex);
    Color Tint(Color c) const { return {c.r, c.g, c.b, c.a * Alpha()}; }
    uint32_t Vert(Vec2 p, Color c);

    std::vector<DrawVertex> verts_;
    std::vector<uint32_t> idx_;
    std::vector<Command> cmds_;
    std::vector<TextCommand> texts_;
    std::vector<SpriteCommand> sprites_;
    std::vector<Rect> clips_;
    std::vector<int> clipStack_;
    std::vector<float> alpha_;
    float pixelSize_ = 1;
    bool deferSprites_ = false;
    uint64_t generation_ = NewGeneration();
    static uint64_t NewGeneration();
};

// Components that draw themselves (figures, effects, particles) implement this; the scene walk
// calls it in draw order with the node's world matrix and effective opacity pushed.
struct IDrawable {
    virtual ~IDrawable() = default;
    virtual void Draw(DrawList& dl, const Affine& world) = 0;
    // Optional, for drawables with heavy meshes: work out ahead what the coming Draw into the list
    // of this generation will add, given the world matrix, the list's pixel size and its opacity
    // then. The scene walk may call it for many drawables at once on several threads, so it must
    // touch nothing but the drawable's own state; Draw checks that it got what was prepared.
    virtual void Prepare(const Affine& /*world*/, float /*pixelSize*/, float /*opacity*/,
                         uint64_t /*generation*/) {}
    // Optional: adds to the stamp all of its own state that the coming Draw reads at this world
    // matrix and the list's pixel size (the scene walk adds those and the opacity) and returns true, so that
    // a frame where nothing changed is not even listed again. False, the default, when it cannot tell: a
    // frame it is in is then always listed and compared in full.
    virtual bool StampDraw(DrawStamp& /*stamp*/, const Affine& /*world*/, float /*pixelSize*/) const {
        return false;
    }
    // Optional: true while what it draws changes only slowly (an idle loop, ambient drift), so
    // that a window may draw a quiet screen less often. False, the default: any change it shows
    // counts as fast motion.
    virtual bool MovesSlowly() const { return false; }
};

}  // namespace lk
