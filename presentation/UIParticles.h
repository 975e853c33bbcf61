#pragma once
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "engine/ui/DrawList.h"

#include <vector>

namespace lk {

class Group;
class Node;
struct ScreenInfo;

// Soft glowing motes drifting about a rectangle: drawn behind a card, they show round its edges.
class SoftMotes : public Component, public IDrawable {
  public:
    Vec2 area{900, 1300};  // the rectangle they drift about (the card's size)
    float margin = 130;    // how far past its edges they wander
    int count = 34;
    float radiusMin = 14, radiusMax = 34;
    std::vector<Color> colors{Color::RGB(0xfff1a8), Color::RGB(0xf5c542), Color::RGB(0xb9f0ff)};
    Group* fadeWith = nullptr;  // motes fade in and out with this group

    void Draw(DrawList& dl, const Affine& world) override;
    bool StampDraw(DrawStamp& stamp, const Affine& world, float pixelSize) const override;
    bool MovesSlowly() const override { return true; }
    size_t Count() const { return motes_.size(); }
    std::string TypeName() const override { return "SoftMotes"; }

  protected:
    void OnEnable() override;
    void Update(float dt) override;

  private:
    struct Mote {
        Vec2 home;
        float radius, phase, speed, wander;
        Color color;
    };
    void Scatter();
    std::vector<Mote> motes_;
    Vec2 scatteredFor_;
    float time_ = 0;
};

// An interface element and the particle effect kept behind it.
struct ParticlePair {
    Node* target = nullptr;
    Node* particles = nullptr;
    SoftMotes* particleSystem = nullptr;
    Vec2 effectPosition;  // where it was last placed, in the effect camera's units
};

// Keeps particle effects behind chosen interface elements whatever the window's shape. The
// effect camera's units run from -5 to 5 down the window's height and as far across as the
// shape allows; the screen manager shows the effects while a screen is open.
class UIParticles : public Component {
  public:
    std::vector<ParticlePair> particles;
    float aspectRatio = 1;
    Vec2 screenSize;
    int placements = 0;  // how often the pairs were placed

    void SetShowBackParticles(bool show);
    bool Showing() const { return showing_; }
    // The pairs take this screen's card as their target, and the effects are drawn just under it.
    void Follow(Node* screen);
    Node* Following() const { return following_; }
    void PlaceParticles();
    // A window pixel in the effect camera's units, and back to a window pixel.
    static Vec2 EffectPosition(Vec2 pixel, Vec2 screenSize);
    static Vec2 PixelPosition(Vec2 effect, Vec2 screenSize);
    std::string TypeName() const override { return "UIParticles"; }

  protected:
    void Start() override;
    void OnEnable() override;
    void LateUpdate(float dt) override;

  private:
    void ReadScreen();
    Node* following_ = nullptr;
    std::weak_ptr<void> followingAlive_;
    bool showing_ = false;
    bool placePending_ = false;
    bool logPending_ = false;  // the window's shape and the places are logged when it changes
};

// The effects layer among the screens, over the dimmed backdrop, with one pair of soft motes.
UIParticles* BuildUIParticles(Node* screens);

}  // namespace lk
