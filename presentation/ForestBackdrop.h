#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/DrawList.h"

#include <cstdint>
#include <vector>

namespace lk {

// The painted dusk forest behind the battle: sky, moon, layered hills and pines, drifting
// fireflies. Drawn from shapes; the layers sway a little so the board never looks frozen.
class ForestBackdrop : public Component, public IDrawable {
  public:
    float width = 1080, height = 1000;
    uint32_t seed = 7;
    float groundLine = 0.6f;  // share of the height where the ground begins; the hunters stand on it
    Color skyTop = Color::RGB(0x2a1f4a), skyBottom = Color::RGB(0x6a4a7a);
    Color farHills = Color::RGB(0x3a3560), nearHills = Color::RGB(0x23402f), ground = Color::RGB(0x2c5236);
    void Draw(DrawList& dl, const Affine& world) override;
    std::string TypeName() const override { return "ForestBackdrop"; }

  protected:
    void Awake() override;
    void Update(float dt) override { clock_ += dt; }

  private:
    struct Tree {
        float x, base, height, width;
        int layer;
    };
    struct Fly {
        float x, y, phase, speed;
    };
    std::vector<Tree> trees_;
    std::vector<Fly> flies_;
    float clock_ = 0;
};

}  // namespace lk
