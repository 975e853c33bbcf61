#pragma once
#include "engine/core/Math.h"

#include <functional>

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

// One image (a shape or a named icon) filling localRect under the world matrix m: its soft
// shadow, gradient, rim and fill amount. The scene walk uses it; figures may too.
void DrawImage(DrawList& dl, const Image& img, const Affine& m, Rect localRect);

// The axis-aligned canvas rectangle around a node's rotated and scaled rectangle.
Rect WorldRect(const Node& n, const Affine& world);

}  // namespace lk
