#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"

#include <memory>
#include <string>
#include <vector>

namespace lk {

class StorySlate;
class StoryEditor;

// The drawn wire of one connector: a curve of numPoints points on the canvas's wire layer, below
// every slate so that it never covers a text.
class ConnectorWire : public Component, public IDrawable {
  public:
    Color notConnectedColour = Color::RGB(0xe2a33f);
    Color connectedColour = Color::RGB(0xd8d0ff);
    Color faultColour = Color::RGB(0xe2493f);
    int numPoints = 20;
    float width = 5;

    void SetActive(bool on) { active_ = on; }
    bool Active() const { return active_; }
    void SetValidTarget(bool valid) { valid_ = valid; }
    bool ValidTarget() const { return valid_; }
    void SetFault(bool fault) { fault_ = fault; }
    // Points from `from` to `to` (world points of the canvas): x moves evenly, y follows an
    // ease in and out, so the wire leaves and enters its ends level.
    void DrawLine(Vec2 from, Vec2 to);
    void SetFloatingPos(Vec2 from, Vec2 to) { DrawLine(from, to); }
    const std::vector<Vec2>& Points() const { return points_; }
    int Redraws() const { return redraws_; }

    void Draw(DrawList& dl, const Affine& world) override;
    std::string TypeName() const override { return "ConnectorWire"; }

  private:
    std::vector<Vec2> points_;
    std::vector<Vec2> drawn_;
    bool active_ = false;
    bool valid_ = false;
    bool fault_ = false;
    int redraws_ = 0;
};

// The origin of a wire: a dot on a row of a slate (or the story's start marker) from which the
// author drags a wire onto the slate that follows.
class ConnectorNode : public Component,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
  public:
    StoryEditor* editor = nullptr;
    ConnectorWire* connectorWire = nullptr;
    Image* dot = nullptr;
    bool dragging = false;

    Vec2 ConnectorOrigin() const;  // in canvas world units
    StorySlate* ParentSlate();
    StorySlate* TargetSlate() const;
    std::string LinkedID() const;

    void SetupConnection(StorySlate* slate);
    void ClearConnection();
    void RefreshConnection();
    void SetFault(bool fault);

    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    std::string TypeName() const override { return "ConnectorNode"; }

  protected:
    void OnEnable() override;
    void OnDestroy() override;

  private:
    void SetTarget(StorySlate* slate);
    StorySlate* parentSlate_ = nullptr;
    bool parentLooked_ = false;
    StorySlate* target_ = nullptr;
    std::weak_ptr<void> targetAlive_;
    bool listening_ = false;
    bool rollListening_ = false;
    Subscriptions rollSubs_;
};

}  // namespace lk
