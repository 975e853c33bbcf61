#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/DrawList.h"
#include "presentation/backdrops/BackdropData.h"

#include <cstdint>
#include <vector>

namespace lk {

// One painted battle backdrop on the screen: sky, sun or moon, its scrolling layers, the ground
// the hunters stand on and what drifts in the air. The layers tile across the width, so they can
// scroll for ever; the picture is painted `bleed` wider on each side, so that it can slide a
// little during a change without showing an edge.
class BackdropView : public Component, public IDrawable {
  public:
    float width = 1080, height = 840;
    float bleed = 1080.0f / 8;
    Color tint{1, 1, 1, 1};  // its alpha fades the whole picture
    // How far each layer's picture is shifted, in widths, nearest first (see ParallaxBackground).
    std::vector<float> layerOffsets;

    void SetLook(const BackdropLook* look);
    const BackdropLook* Look() const { return look_; }
    void Draw(DrawList& dl, const Affine& world) override;
    bool StampDraw(DrawStamp& stamp, const Affine& world, float pixelSize) const override;
    bool MovesSlowly() const override { return true; }
    // The slow motion of the picture goes in steps, so that most frames show nothing new: the
    // layers move by whole screen pixels, the stars twinkle and the weather drifts on the ambient
    // ticks (see AmbientTick).
    std::string TypeName() const override { return "BackdropView"; }

  protected:
    void Update(float dt) override;

  private:
    struct Feature {
        float x, h, w, lean;
        uint32_t bits;
    };
    struct Prepared {
        std::vector<float> bank;  // heights above the layer's foot, evenly spaced across one width
        std::vector<Feature> features;
        float reach = 0;  // how far a feature may stand out past its tile
    };
    struct Particle {
        float x, y, phase, speed, size;
    };
    void Prepare();
    // px: how far the layer (or the ground, with the nearest layer) has scrolled, in local units.
    void PaintLayer(DrawList& dl, const Affine& m, size_t index, float px);
    void PaintGround(DrawList& dl, const Affine& m, float px);
    void PaintWeather(DrawList& dl, const Affine& m);
    float BankAt(const Prepared& p, float x) const;
    // Layer i's shift in its own units, whole screen pixels of `pixel` units each.
    float LayerPixels(size_t i, float pixel) const;

    const BackdropLook* look_ = nullptr;
    std::vector<Prepared> prepared_;
    std::vector<Particle> particles_;
    std::vector<Feature> streaks_;  // sheen, puddles or lava pools on the ground
    float clock_ = 0;
    float shownClock_ = 0;  // the clock at the last ambient tick: what the stars and weather show
    int64_t tick_ = -1;
};

}  // namespace lk
