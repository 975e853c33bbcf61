/*
 * Shares one posed figure per requested spirit among all the portraits that show it. A portrait
 * asks the atlas for its spirit while enabled, and the atlas counts these requests. Every change
 * to the counts runs Rebuild, which creates or destroys copies, lays them out on a square grid and
 * raises the new cells. Portraits keep their own cell from that event and draw it through
 * DrawRegion. A copy's place can shift whenever another spirit comes or goes, so a cell is good
 * only until the next event.
 */
#include "game/spirits/DynamicSpiritIcons.h"

#include "engine/anim/Skeleton.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/SpiritAvatar.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {
// The canvas rectangle around a box under a matrix.
Rect CanvasBox(Rect box, const Affine& world) {
    // All four corners are needed because under a rotation any of them can be the outermost. A 100
    // by 100 box turned by 45 degrees gives a rectangle about 141 on each side.
    const Vec2 corners[] = {world.Apply({box.x, box.y}), world.Apply({box.x + box.w, box.y}),
                            world.Apply({box.x, box.y + box.h}), world.Apply({box.x + box.w, box.y + box.h})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

DynamicSpiritIcons* DynamicSpiritIcons::Instance(GameContext& ctx) {
    return ctx.Instance<DynamicSpiritIcons>();
}

void DynamicSpiritIcons::Awake() {
    if (!iconHolder) iconHolder = GetNode().AddChild("Icons");
}

int DynamicSpiritIcons::Requests(int index) const {
    return index >= 0 && index < static_cast<int>(requests_.size()) ? requests_[static_cast<size_t>(index)]
                                                                    : 0;
}

SpiritAvatar* DynamicSpiritIcons::Copy(int index) const {
    return index >= 0 && index < static_cast<int>(copies_.size()) ? copies_[static_cast<size_t>(index)]
                                                                  : nullptr;
}

// Grows the list to reach the index, so requests may come in for spirits the manager does not have
// yet; Rebuild looks only at those it has.
void DynamicSpiritIcons::AddRequest(int index) {
    if (index < 0) return;
    if (index >= static_cast<int>(requests_.size())) requests_.resize(static_cast<size_t>(index) + 1, 0);
    ++requests_[static_cast<size_t>(index)];
    Rebuild();
}

void DynamicSpiritIcons::RemoveRequest(int index) {
    if (index < 0 || index >= static_cast<int>(requests_.size())) return;
    int& n = requests_[static_cast<size_t>(index)];
    // The count stops at zero, so a surplus release cannot swallow a later request.
    n = std::max(0, n - 1);
    Rebuild();
}

// Spirits past the end of the list keep their counts. The whole batch costs a single rebuild.
void DynamicSpiritIcons::UpdateRequests(const std::vector<int>& requestUpdates) {
    if (requestUpdates.size() > requests_.size()) requests_.resize(requestUpdates.size(), 0);
    for (size_t i = 0; i < requestUpdates.size(); ++i)
        requests_[i] = std::max(0, requests_[i] + requestUpdates[i]);
    Rebuild();
}

void DynamicSpiritIcons::SetRequests(const std::vector<int>& newRequests) {
    requests_.assign(newRequests.begin(), newRequests.end());
    for (int& n : requests_) n = std::max(0, n);
    Rebuild();
}

// Brings copies and cells in line with the counts. The side is the square root of the number of
// requested spirits, rounded up: 5 spirits give a 3 by 3 grid with four squares empty.
void DynamicSpiritIcons::Rebuild() {
    auto* spirits = ForestSpiritManager::Instance(Ctx());
    const int total = spirits ? spirits->TotalSpirits() : 0;
    int k = 0;
    for (int i = 0; i < total; ++i) k += Requests(i) > 0 ? 1 : 0;
    // Nobody asking is an empty atlas, not a division by nothing.
    side_ = k > 0 ? static_cast<int>(std::ceil(std::sqrt(static_cast<double>(k)))) : 0;
    const float half = ViewHalfHeight();

    // Existing copies are kept from one rebuild to the next, while the cells start afresh, so a
    // spirit without requests ends up with a cell that is not shown.
    copies_.resize(static_cast<size_t>(std::max(total, 0)), nullptr);
    cells_.assign(static_cast<size_t>(std::max(total, 0)), SpiritIconCell{});
    int placed = 0;
    for (int i = 0; i < total; ++i) {
        SpiritAvatar*& copy = copies_[static_cast<size_t>(i)];
        if (Requests(i) <= 0) {
            if (copy) copy->GetNode().Destroy();
            copy = nullptr;
            continue;
        }
        if (!copy && iconHolder) {
            copy = SpiritAvatar::Create(Ctx(), iconHolder, *spirits->GetSpirit(i), cellSize / 200.0f);
            copy->SetDemo();
        }
        // A spirit that gets here was counted above, so side_ is at least 1. With side 3 and cells
        // of 200, the fifth one placed has col 1 and row 1, which puts its centre at -300 + 200 +
        // 100 = 0 on both axes.
        const int col = placed % side_, row = placed / side_;
        if (copy)
            copy->GetNode().position = {-half + cellSize * static_cast<float>(col) + cellSize / 2,
                                        -half + cellSize * static_cast<float>(row) + cellSize / 2};
        const float s = static_cast<float>(side_);
        // The cell is in fractions of the atlas, so it does not depend on cellSize; in a 3 by 3
        // grid the middle one is a third in and a third wide.
        cells_[static_cast<size_t>(i)] = {true, {col / s, row / s, 1 / s, 1 / s}};
        ++placed;
    }
    OnIconsUpdated.Raise(cells_);
}

void DynamicSpiritIcons::DrawRegion(DrawList& dl, Rect rect, const Affine& world, Rect box) const {
    // Written as "not greater than zero" so that a NaN size is turned away too, before it is
    // divided by.
    if (side_ <= 0 || !(rect.w > 0) || !(rect.h > 0)) return;
    const float full = cellSize * static_cast<float>(side_);
    const float half = full / 2;
    // Atlas points to the box: shift the region's corner to the box's, scale its size to the box.
    const float sx = box.w / (rect.w * full), sy = box.h / (rect.h * full);
    // For a 2 by 2 atlas of 400 points and the right half, rect.x and rect.w are 0.5. A box from
    // -50 to 50 then gives a scale of 100 / 200 = 0.5 and a shift of -50, so atlas x 0 lands on
    // -50 and 200 on 50.
    const Affine toBox =
        world *
        Affine{sx, 0, 0, sy, box.x - (rect.x * full - half) * sx, box.y - (rect.y * full - half) * sy};
    // A figure may reach beyond its square, so drawing is cut to the box. The clip is upright on
    // the canvas, so a turned portrait is cut to its bounding rectangle.
    dl.PushClip(CanvasBox(box, world));
    for (SpiritAvatar* copy : copies_) {
        if (!copy || !copy->effectObj || !copy->figure) continue;
        // A copy is drawn only if its centre lies in the region, which keeps neighbours out of a
        // single-cell portrait.
        const Vec2 p = copy->GetNode().position;
        const float u = (p.x + half) / full, v = (p.y + half) / full;
        if (u < rect.x || u > rect.x + rect.w || v < rect.y || v > rect.y + rect.h) continue;
        // The holder's own matrix is left out, so moving iconHolder does not move the portraits'
        // pictures.
        const Affine m = toBox * copy->GetNode().LocalMatrix() * copy->effectObj->LocalMatrix();
        copy->figure->Draw(dl, m);
    }
    dl.PopClip();
}

void SpiritPortrait::OnEnable() {
    atlas_ = DynamicSpiritIcons::Instance(Ctx());
    if (!atlas_) return;
    // Subscribing must come before AddRequest, which rebuilds and raises the event at once; that
    // event brings this portrait its first cell.
    subs_.Add(atlas_->OnIconsUpdated, [this](const std::vector<SpiritIconCell>& cells) { Take(cells); });
    if (spiritIndex >= 0) {
        requested_ = true;
        atlas_->AddRequest(spiritIndex);
    }
}

void SpiritPortrait::OnDisable() {
    subs_.Clear();
    // Only a request this portrait made is given back, since the count is shared with others
    // showing the same spirit.
    if (atlas_ && requested_) atlas_->RemoveRequest(spiritIndex);
    requested_ = false;
    cell_ = {};
}

// Change spiritIndex through here once the portrait is live: the release uses the index as it
// stands, so the old request must go before the index is overwritten. While disabled only the
// index is stored, and OnEnable makes the request.
void SpiritPortrait::SetSpirit(int index) {
    if (index == spiritIndex) return;
    const bool live = atlas_ && requested_;
    if (live) atlas_->RemoveRequest(spiritIndex);
    spiritIndex = index;
    requested_ = false;
    cell_ = {};
    if (atlas_ && Enabled() && GetNode().ActiveInHierarchy() && index >= 0) {
        requested_ = true;
        atlas_->AddRequest(index);
    }
}

void SpiritPortrait::Take(const std::vector<SpiritIconCell>& cells) {
    cell_ = spiritIndex >= 0 && spiritIndex < static_cast<int>(cells.size())
                ? cells[static_cast<size_t>(spiritIndex)]
                : SpiritIconCell{};
}

void SpiritPortrait::Draw(DrawList& dl, const Affine& world) {
    if (!atlas_ || !cell_.shown) return;
    dl.PushAlpha(opacity);
    atlas_->DrawRegion(dl, cell_.rect, world, GetNode().LocalRect());
    dl.PopAlpha();
}

}  // namespace lk
