#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace lk {

class GameContext;
class DrawList;
class Image;
class Node;

// Fills the draw list with the scene as the player sees it: root objects in order, each depth
// first with parents under their children and later siblings on top. Inactive or destroyed
// objects, and subtrees a group fades to nothing, add nothing. Groups multiply opacity, masks
// clip their children to their rectangle, and each node's components draw in their order:
// images, texts, and anything implementing IDrawable.
void BuildDrawList(GameContext& ctx, DrawList& out);

// Runs job(i) for every i in [0, count), in any order and possibly on several threads at once;
// returns when all are done.
using ParallelFor = std::function<void(int count, const std::function<void(int)>& job)>;
// The same list, with the drawables' heavy meshes (IDrawable::Prepare) worked out by `parallel`
// first: a backend with threads to spare lends them. The list comes out the same either way.
void BuildDrawList(GameContext& ctx, DrawList& out, const ParallelFor& parallel);

// A stamp of everything the scene walk would draw (every node's place and look, every text,
// every drawable's own state, the screen's pixel size and the interface settings that change
// drawing): equal stamps, the same list. False when some drawable on the screen cannot tell
// what it would draw; the stamp is then of no use.
bool StampScene(GameContext& ctx, uint64_t& stamp);

// What StampScene keeps to tell fast motion on the screen from slow: a node that moved more than
// a few screen pixels since the last ambient tick, or a drawable that does not move slowly (see
// IDrawable::MovesSlowly) drawing anything new. Slow motion (the ambient drift, idle loops) and
// changes that are no motion (texts, colours) are not fast.
struct MotionWatch {
    static constexpr float kFastPixels = 3;  // within one ambient tick
    bool fast = false;                       // what the last stamp saw
    // Kept between stamps: the nodes in walk order with two points of each at the last tick, and
    // each drawable's own stamp at the last frame.
    int64_t tick = -1;
    std::vector<const void*> nodes, nextNodes;
    std::vector<Vec2> points, nextPoints;
    std::vector<std::pair<const void*, uint64_t>> drawables, nextDrawables;
};
bool StampScene(GameContext& ctx, uint64_t& stamp, MotionWatch* motion);

// One image (a shape or a named icon) filling localRect under the world matrix m: its soft
// shadow, gradient, rim and fill amount. The scene walk uses it; figures may too.
void DrawImage(DrawList& dl, const Image& img, const Affine& m, Rect localRect);

// The axis-aligned canvas rectangle around a node's rotated and scaled rectangle.
Rect WorldRect(const Node& n, const Affine& world);

}  // namespace lk
