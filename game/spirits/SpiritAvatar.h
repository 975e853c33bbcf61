#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/spirits/ForestSpirit.h"

#include <functional>
#include <memory>

namespace lk {

class DynamicTrackingTarget;
class Figure;
class GameContext;
class Node;
struct SkeletonData;
struct SpiritLook;

// A spirit's floating figure. It follows the anchor of its state (its list entry, its assignment
// slot, or its place on the main view), bobbing on its own idle wobble, and can fly out of a
// chest. The wobble is only a picture: it draws from the looks' dice, never the game's.
class SpiritAvatar : public Component {
  public:
    static constexpr float kMoveSpeed = 1150;  // canvas points per second towards the target
    static constexpr float kChestFlightSeconds = 0.6f;
    static constexpr float kHideSeconds = 0.25f;

    // A figure node under parent, built from the spirit's look; scale 1 is slot size (about 160
    // points across), 0.5 an icon. The live figure of a spirit with a home flag follows it
    // (`live`); copies shown in chests and popups never do.
    static SpiritAvatar* Create(GameContext& ctx, Node* parent, const ForestSpirit& spirit, float scale = 1,
                                bool live = false);
    // The rig of a spirit's look; the shipped looks must hold it (boot checks).
    static std::shared_ptr<const SkeletonData> BuildRig(const SpiritLook& look);

    Node* effectObj = nullptr;  // the visible part that wobbles
    Figure* figure = nullptr;
    DynamicTrackingTarget* inactiveAnchor = nullptr;
    DynamicTrackingTarget* equippedAnchor = nullptr;
    DynamicTrackingTarget* activeAnchor = nullptr;
    DynamicTrackingTarget* currentTarget = nullptr;
    // The idle wobble: offset between the bounds, along a sine on x and its double on y.
    Vec2 minBound{-6, -8}, maxBound{6, 8};
    float speed = 1;  // wobble cycles per second
    bool dragging = false;
    SpiritState currentState = SpiritState::Locked;
    std::function<void()> interruptAction;
    Vec2 animatedTarget;  // the current wobble offset
    float fullScale = 1;

    virtual void SetState(SpiritState state);
    virtual DynamicTrackingTarget* GetAnchor(SpiritState state) const;
    virtual void SetToActive();
    void SnapToAnchor(SpiritState state);
    void Interrupt();
    void SetDragging(bool on) { dragging = on; }
    void SetDragPos(Vec2 world);
    void SetHidden(bool hidden);
    bool Hidden() const { return hidden_; }
    void SetDemo();
    // Out of a chest: placed at from, flies to to in about 0.6 s of real time, then onComplete
    // runs; it keeps bobbing there while it stays in the Chest state.
    void ChestOpen(Vec2 from, Vec2 to, std::function<void()> onComplete);
    bool Flying() const { return flying_; }
    std::string TypeName() const override { return "SpiritAvatar"; }

  protected:
    void Start() override;
    void Update(float dt) override;

  private:
    Vec2 Wobble() const;
    float phase_ = 0;  // the wobble's start, from the looks' dice
    float time_ = 0;
    bool hidden_ = false;
    uint64_t hideTween_ = 0;
    // The chest flight.
    bool flying_ = false;
    float flightT_ = 0;
    Vec2 from_, handle_, to_;
    std::function<void()> onLanded_;
};

}  // namespace lk
