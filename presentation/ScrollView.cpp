/*
 * Scrolls a column of children behind a masked window. Layout stacks the children and measures the
 * content, SetOffset clamps the scroll distance to that measure, and Apply moves the content,
 * culls hidden rows and reports the position. Drags, the wheel and outside calls all change the
 * same offset_, and LateUpdate repeats the sequence each frame, adding the glide after a drag.
 */
#include "presentation/ScrollView.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace lk {

ScrollView* ScrollView::Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
    Node* window = parent->AddChild(name);
    window->position = pos;
    window->size = size;
    // Clear, but it takes presses: a drag that starts between two rows still scrolls.
    auto* catcher = window->AddComponent<Image>();
    catcher->shape = Shape::Rect;
    catcher->color = colors::Clear;
    window->AddComponent<Mask>();
    Node* content = window->AddChild("Content");
    // Pivoting at the top edge lets the content grow downwards as rows are added, with its top
    // resting on the window's top.
    content->pivot = {0.5f, 0};
    content->size = {size.x, 0};
    content->position = {0, -size.y / 2};
    auto* sv = window->AddComponent<ScrollView>();
    sv->content = content;
    return sv;
}

float ScrollView::ViewHeight() const {
    return GetNode().size.y;
}

float ScrollView::MaxOffset() const {
    // Zero when everything fits, so a short list cannot be moved.
    return std::max(0.0f, contentHeight_ - ViewHeight());
}

float ScrollView::NormalizedPosition() const {
    float m = MaxOffset();
    // 1 is the top and 0 the bottom: with 400 to scroll, an offset of 100 gives 0.75. A list that
    // fits reports 1.
    return m <= 0 ? 1.0f : 1.0f - offset_ / m;
}

void ScrollView::SetNormalizedPosition(float v) {
    velocity_ = 0;
    SetOffset((1.0f - std::clamp(v, 0.0f, 1.0f)) * MaxOffset());
    Apply();
}

float ScrollView::ToLocal(float canvasDy) const {
    // The card may be scaled (its open animation); move the list with the finger exactly.
    float s = GetNode().WorldScale().y;
    // At half scale a finger move of 10 becomes 20 local units; a scale near zero is skipped to
    // avoid dividing by it.
    return std::fabs(s) > 1e-4f ? canvasDy / s : canvasDy;
}

void ScrollView::SetOffset(float o) {
    float clamped = std::clamp(o, 0.0f, MaxOffset());
    if (clamped != o) velocity_ = 0;  // the list stops dead at either end
    offset_ = clamped;
}

void ScrollView::Layout() {
    if (!content) return;
    float y = paddingTop;
    bool any = false;
    for (size_t i = 0; i < content->ChildCount(); ++i) {
        Node* c = content->Child(i);
        // Inactive children take no space, so hiding a row closes the gap.
        if (!c->ActiveSelf() || c->IsDestroyed()) continue;
        c->position.y = y + c->size.y * c->pivot.y;
        y += c->size.y + spacing;
        any = true;
    }
    // Drops the spacing after the last row. Heights 100 and 50 with spacing 5 and paddings of 10
    // give 10 + 100 + 5 + 50 + 10 = 175.
    contentHeight_ = (any ? y - spacing : y) + paddingBottom;
    content->size = {GetNode().size.x, contentHeight_};
}

void ScrollView::Apply() {
    if (content) {
        content->position = {0, -ViewHeight() / 2 - offset_};
        if (cullHidden) {
            const float top = offset_, bottom = offset_ + ViewHeight();
            for (size_t i = 0; i < content->ChildCount(); ++i) {
                Node* c = content->Child(i);
                Group* g = c->GetComponent<Group>();
                if (!g) g = c->AddComponent<ScrollCullGroup>();
                auto* cull = dynamic_cast<ScrollCullGroup*>(g);
                // A row that brings its own kind of Group is left alone, so culling does not
                // overwrite its alpha.
                if (!cull) continue;
                float y0 = c->position.y - c->size.y * c->pivot.y;
                float y1 = y0 + c->size.y;
                bool visible = y1 > top && y0 < bottom;
                // Hidden rows turn transparent but stay active; deactivating them would make
                // Layout drop them and shift the rest.
                cull->alpha = visible ? 1.0f : 0.0f;
                cull->blocksRaycasts = visible;
            }
        }
    }
    float n = NormalizedPosition();
    if (n != lastReported_) {
        // A negative lastReported_ means nothing was reported yet; that first position is stored
        // without raising the event.
        bool first = lastReported_ < 0;
        lastReported_ = n;
        if (!first) onValueChanged.Raise(n);
    }
}

void ScrollView::Rebuild() {
    if (layoutContent) Layout();
    SetOffset(offset_);
    Apply();
}

// Expects a direct child of content, since its position is compared with the offset. In a view of
// 800 at offset 0, a row from 900 to 1000 with bottom padding 10 moves the offset to 210.
void ScrollView::EnsureVisible(const Node* child) {
    if (!child || !content) return;
    Rebuild();
    float y0 = child->position.y - child->size.y * child->pivot.y;
    float y1 = y0 + child->size.y;
    float o = offset_;
    if (y0 < o)
        o = y0 - paddingTop;
    else if (y1 > o + ViewHeight())
        o = y1 - ViewHeight() + paddingBottom;
    velocity_ = 0;
    SetOffset(o);
    Apply();
}

void ScrollView::OnBeginDrag(PointerEvent&) {
    dragging_ = true;
    velocity_ = 0;
    dragThisFrame_ = 0;
}

void ScrollView::OnDrag(PointerEvent& e) {
    if (!dragging_) return;
    float d = ToLocal(e.delta.y);
    dragThisFrame_ += d;
    // Dragging down moves the list down, which lowers the offset.
    SetOffset(offset_ - d);
    Apply();
}

void ScrollView::OnEndDrag(PointerEvent&) {
    // The velocity is kept, and LateUpdate turns it into the glide.
    dragging_ = false;
}

void ScrollView::OnScroll(PointerEvent&, float amount) {
    velocity_ = 0;
    SetOffset(offset_ - amount * scrollSensitivity);
    Apply();
}

void ScrollView::OnDisable() {
    dragging_ = false;
    velocity_ = 0;
}

void ScrollView::LateUpdate(float) {
    // Real time: a list glides the same in slow motion.
    float dt = Ctx().time.unscaledDeltaTime;
    if (layoutContent) Layout();
    if (dragging_) {
        if (dt > 0) {
            float now = -dragThisFrame_ / dt;
            // Blends towards the newest speed, a sixth of the way at 60 frames a second. A finger
            // held still feeds in zeros, so the glide fades before release.
            velocity_ = Lerp(velocity_, now, std::min(1.0f, dt * 10));
        }
        dragThisFrame_ = 0;
        SetOffset(offset_);
    } else if (inertia && velocity_ != 0 && dt > 0) {
        // Raising the rate to the power of dt makes the slowdown per second the same at any frame
        // rate.
        velocity_ *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_) < 1) velocity_ = 0;
        SetOffset(offset_ + velocity_ * dt);
    } else {
        if (!inertia) velocity_ = 0;
        // Clamps again even at rest, because Layout may have just made the content shorter.
        SetOffset(offset_);
    }
    Apply();
}

}  // namespace lk
