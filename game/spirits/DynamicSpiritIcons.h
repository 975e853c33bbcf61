#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/DrawList.h"

#include <vector>

namespace lk {

class GameContext;
class Node;
class SpiritAvatar;

// Where one spirit sits in the atlas: whether it is there at all, and its square as fractions of
// the atlas (x and y from the top left, width and height).
struct SpiritIconCell {
    bool shown = false;
    Rect rect;
};

// One posed copy of every spirit some picture asks for, laid out on a square grid that never
// reaches the screen; small portraits of spirits show their square of it. However many pictures
// show a spirit, it has one copy, and a spirit nobody shows has none.
class DynamicSpiritIcons : public Component {
  public:
    static DynamicSpiritIcons* Instance(GameContext& ctx);

    float cellSize = 200;        // canvas points a copy gets
    Node* iconHolder = nullptr;  // the copies' parent; drawn only through the portraits
    // Raised after every rebuild with a cell per spirit, in index order.
    Event<const std::vector<SpiritIconCell>&> OnIconsUpdated;

    void AddRequest(int index);
    void RemoveRequest(int index);
    // Adds each entry to the spirit of its index.
    void UpdateRequests(const std::vector<int>& requestUpdates);
    // Replaces every count; a spirit past the end of the list gets none.
    void SetRequests(const std::vector<int>& newRequests);

    int Requests(int index) const;
    int GridSide() const { return side_; }
    float ViewHalfHeight() const { return cellSize * static_cast<float>(side_) / 2; }
    const std::vector<SpiritIconCell>& Cells() const { return cells_; }
    SpiritAvatar* Copy(int index) const;

    // Draws the part of the atlas in `rect` (fractions, as in a cell) into the canvas rectangle
    // `box` of a node with world matrix `world`.
    void DrawRegion(DrawList& dl, Rect rect, const Affine& world, Rect box) const;
    std::string TypeName() const override { return "DynamicSpiritIcons"; }

  protected:
    void Awake() override;

  private:
    void Rebuild();
    std::vector<int> requests_;
    std::vector<SpiritAvatar*> copies_;
    std::vector<SpiritIconCell> cells_;
    int side_ = 0;
};

// A small picture of one spirit, drawn from the atlas: it asks for its spirit while it is shown.
class SpiritPortrait : public Component, public IDrawable {
  public:
    int spiritIndex = -1;
    float opacity = 1;  // a spirit still to find shows faintly

    // Shows another spirit (or none with -1), moving its request over.
    void SetSpirit(int index);
    bool Shown() const { return cell_.shown; }
    void Draw(DrawList& dl, const Affine& world) override;
    std::string TypeName() const override { return "SpiritPortrait"; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Take(const std::vector<SpiritIconCell>& cells);
    DynamicSpiritIcons* atlas_ = nullptr;
    SpiritIconCell cell_;
    bool requested_ = false;
    Subscriptions subs_;
};

}  // namespace lk
