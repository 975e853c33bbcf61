/*
 * Lets the author link slates by dragging a wire from a connector, and draws that wire. During a
 * drag the connector listens to the editor's roll-over and roll-off events, which set or drop its
 * target; outside a drag it follows the editor's move and delete events to redraw or clear the
 * wire. The target is held as a plain pointer with an alive token, so it must be read through
 * TargetSlate. Wire points are kept in canvas units and turned into drawing positions in Draw.
 */
#include "story/editor/ConnectorNode.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "story/editor/StoryEditor.h"
#include "story/editor/StorySlate.h"

#include <algorithm>

namespace lk {

namespace {
// The wire's course from one end to the other: level at both ends.
float ConnectorCurve(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The slope is zero at 0 and 1. A quarter of the way along x, the wire has covered about 0.16
    // of its height.
    return t * t * (3 - 2 * t);
}
}  // namespace

void ConnectorWire::DrawLine(Vec2 from, Vec2 to) {
    // At least two points, or the division by n - 1 below would be by zero.
    const int n = std::max(2, numPoints);
    points_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        points_[static_cast<size_t>(i)] = {from.x + (to.x - from.x) * std::clamp(t, 0.0f, 1.0f),
                                           from.y + (to.y - from.y) * ConnectorCurve(t)};
    }
    ++redraws_;
}

void ConnectorWire::Draw(DrawList& dl, const Affine& world) {
    if (!active_ || points_.size() < 2) return;
    drawn_.resize(points_.size());
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (size_t i = 0; i < points_.size(); ++i) {
        const Vec2 p = world.Apply(points_[i]);
        drawn_[i] = p;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // A wire wholly outside the view draws nothing.
    if (hi.x < -20 || hi.y < -20 || lo.x > Ctx().screen.canvasWidth + 20 ||
        lo.y > Ctx().screen.canvasHeight + 20)
        return;
    // The floor keeps wires visible when zoomed far out: at a scale of 0.25 a width of 5 is drawn
    // 1.75 wide, not 1.25.
    const float k = std::max(0.35f, world.Scale().x);
    // A fault outranks the other two states, so its colour shows even on a connected wire.
    const Color c = fault_ ? faultColour : valid_ ? connectedColour : notConnectedColour;
    // A dark rim under the line keeps it visible over the pale backdrop grid.
    dl.AddPolyline(drawn_, (width + 4) * k, Color::RGB(0x120d1c, 0.8f));
    dl.AddPolyline(drawn_, width * k, c);
}

// ---- ConnectorNode ----

Vec2 ConnectorNode::ConnectorOrigin() const {
    // The node's position is on the screen, while wire points are in canvas units, so the editor
    // has to convert it.
    return editor ? editor->ScreenToWorld(GetNode().WorldPosition()) : GetNode().WorldPosition();
}

// The search up the tree is done once and its result kept, even when it finds none, so a later
// change of parent goes unnoticed.
StorySlate* ConnectorNode::ParentSlate() {
    if (!parentLooked_) {
        parentLooked_ = true;
        for (Node* n = GetNode().Parent(); n && !parentSlate_; n = n->Parent())
            parentSlate_ = n->GetComponent<StorySlate>();
    }
    return parentSlate_;
}

StorySlate* ConnectorNode::TargetSlate() const {
    // The token is tested before the pointer is followed, since a slate that is gone must not be
    // touched even to ask whether it is destroyed.
    return target_ && !targetAlive_.expired() && !target_->GetNode().IsDestroyed() ? target_ : nullptr;
}

std::string ConnectorNode::LinkedID() const {
    StorySlate* t = TargetSlate();
    return t ? t->ID() : std::string();
}

void ConnectorNode::SetTarget(StorySlate* slate) {
    target_ = slate;
    targetAlive_ = slate ? slate->GetNode().AliveToken() : std::weak_ptr<void>();
}

void ConnectorNode::OnEnable() {
    // The editor must be set before this runs, or the connector does not listen. The flag prevents
    // a second set of subscriptions when it is enabled again.
    if (listening_ || !editor) return;
    listening_ = true;
    subs.Add(editor->OnMove, [this](StorySlate* s) {
        if (TargetSlate() && (s == ParentSlate() || s == TargetSlate())) RefreshConnection();
    });
    subs.Add(editor->OnDelete, [this](StorySlate* s) {
        if (s == TargetSlate()) ClearConnection();
    });
}

void ConnectorNode::OnDestroy() {
    // The callbacks capture `this`, so they are dropped before the rest is taken down.
    rollSubs_.Clear();
    subs.Clear();
    // The wire has a node of its own, so it is destroyed here explicitly.
    if (connectorWire) connectorWire->GetNode().Destroy();
    connectorWire = nullptr;
}

void ConnectorNode::SetupConnection(StorySlate* slate) {
    SetTarget(slate);
    if (!connectorWire) return;
    if (!slate) {
        connectorWire->SetActive(false);
        return;
    }
    connectorWire->SetActive(true);
    connectorWire->SetValidTarget(true);
    connectorWire->DrawLine(ConnectorOrigin(), slate->NodePosition());
}

void ConnectorNode::ClearConnection() {
    SetTarget(nullptr);
    if (connectorWire) connectorWire->SetActive(false);
}

void ConnectorNode::RefreshConnection() {
    StorySlate* t = TargetSlate();
    if (t && connectorWire) connectorWire->DrawLine(ConnectorOrigin(), t->NodePosition());
}

void ConnectorNode::SetFault(bool fault) {
    if (connectorWire) connectorWire->SetFault(fault);
    if (dot) {
        dot->color = fault ? Color::RGB(0xe2493f) : Color::RGB(0xd8d0ff);
        dot->outlineColor = fault ? Color::RGB(0x5c1010) : Color::RGB(0x1a1020);
    }
}

void ConnectorNode::OnBeginDrag(PointerEvent& e) {
    if (e.button != PointerButton::Primary || dragging || !editor || !connectorWire) return;
    dragging = true;
    connectorWire->SetActive(true);
    rollListening_ = true;
    rollSubs_.Add(editor->OnRollOver, [this](StorySlate* s) {
        if (!dragging || s == ParentSlate()) return;
        SetTarget(s);
        connectorWire->SetValidTarget(true);
        connectorWire->DrawLine(ConnectorOrigin(), s->NodePosition());
    });
    rollSubs_.Add(editor->OnRollOff, [this](StorySlate* s) {
        if (!dragging || s != TargetSlate()) return;
        SetTarget(nullptr);
        connectorWire->SetValidTarget(false);
    });
    // Starting a drag lets go of the old target, so pulling a wire off and dropping it on empty
    // canvas removes the link.
    SetTarget(nullptr);
    connectorWire->SetValidTarget(false);
    connectorWire->DrawLine(ConnectorOrigin(), editor->ScreenToWorld(e.position));
    // A slate already under the pointer counts at once.
    for (auto& h : e.hits)
        if (auto* s = h.node->GetComponentInParent<StorySlate>()) {
            // Raising the event runs the listener added above, which is why the subscription and
            // the reset of the target come first.
            if (s != ParentSlate()) editor->OnRollOver.Raise(s);
            break;
        }
}

void ConnectorNode::OnDrag(PointerEvent& e) {
    // While a slate is the target the wire stays fixed to it and ignores the pointer.
    if (e.button != PointerButton::Primary || !dragging || TargetSlate() || !connectorWire) return;
    connectorWire->DrawLine(ConnectorOrigin(), editor->ScreenToWorld(e.position));
}

void ConnectorNode::OnEndDrag(PointerEvent& e) {
    if (e.button != PointerButton::Primary || !dragging) return;
    dragging = false;
    rollSubs_.Clear();
    rollListening_ = false;
    if (!TargetSlate() && connectorWire) connectorWire->SetActive(false);
    // Raised even with no target, since the drag may have removed an earlier link.
    if (editor) editor->Changed();
}

}  // namespace lk
