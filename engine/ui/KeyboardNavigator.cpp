#include "engine/ui/KeyboardNavigator.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {

IPointerClickHandler* ClickHandlerOn(Node& n) {
    for (auto& c : n.Components())
        if (auto* h = dynamic_cast<IPointerClickHandler*>(c.get()); h && c->IsActiveAndEnabled()) return h;
    return nullptr;
}

void Collect(Node& n, std::vector<Node*>& out) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    if (n.size.x > 0 && n.size.y > 0 && ClickHandlerOn(n)) out.push_back(&n);
    for (auto& ch : n.Children()) Collect(*ch, out);
}

// The node's box on the canvas: its centre and its size as drawn.
Rect CanvasBox(const Node& n) {
    const Affine w = n.WorldMatrix();
    const Rect r = n.LocalRect();
    const Vec2 a = w.Apply({r.x, r.y}), b = w.Apply({r.x + r.w, r.y + r.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

}  // namespace

bool KeyboardNavigator::IsReachable(Node* n) {
    if (!n || n->IsDestroyed() || !n->ActiveInHierarchy() || !ClickHandlerOn(*n)) return false;
    // Reachable when a tap at its centre would land on it: nothing covers it.
    const std::vector<RaycastHit> hits = Raycast(Ctx(), CanvasBox(*n).Center());
    if (hits.empty()) return false;
    for (Node* p = hits[0].node; p; p = p->Parent())
        if (ClickHandlerOn(*p)) return p == n;
    return false;
}

std::vector<Node*> KeyboardNavigator::Reachable() {
    std::vector<Node*> all;
    for (auto& r : Ctx().GetScene().Root().Children()) Collect(*r, all);
    std::vector<Node*> out;
    for (Node* n : all)
        if (IsReachable(n)) out.push_back(n);
    // Reading order: by rows (centres within a third of the smaller height count as one row),
    // left to right in a row.
    std::vector<Rect> boxes;
    std::stable_sort(out.begin(), out.end(), [](Node* a, Node* b) {
        const Rect ra = CanvasBox(*a), rb = CanvasBox(*b);
        const float tolerance = std::min(ra.h, rb.h) / 3;
        const float dy = ra.Center().y - rb.Center().y;
        if (std::fabs(dy) > tolerance) return dy < 0;
        return ra.Center().x < rb.Center().x;
    });
    return out;
}

Node* KeyboardNavigator::Focused() const {
    return focus_ && !alive_.expired() ? focus_ : nullptr;
}

bool KeyboardNavigator::RingShown() const {
    return shown_ && Focused();
}

void KeyboardNavigator::Focus(Node* n) {
    focus_ = n;
    alive_ = n ? n->AliveToken() : std::weak_ptr<void>();
    shown_ = n != nullptr;
}

bool KeyboardNavigator::Step(int steps) {
    const std::vector<Node*> list = Reachable();
    if (list.empty()) {
        Focus(nullptr);
        return false;
    }
    const auto at = std::find(list.begin(), list.end(), Focused());
    const int n = static_cast<int>(list.size());
    int i;
    if (at == list.end())
        i = steps >= 0 ? 0 : n - 1;  // a first press starts at an end
    else if (!shown_)
        i = static_cast<int>(at - list.begin());  // the ring comes back where it was
    else
        i = ((static_cast<int>(at - list.begin()) + steps) % n + n) % n;
    Focus(list[static_cast<size_t>(i)]);
    return true;
}

bool KeyboardNavigator::MoveToward(Vec2 dir) {
    Node* from = Focused();
    if (!from || !shown_ || !IsReachable(from)) return Step(1);
    const Vec2 c = CanvasBox(*from).Center();
    Node* best = nullptr;
    float bestScore = 0;
    for (Node* n : Reachable()) {
        if (n == from) continue;
        const Vec2 d = CanvasBox(*n).Center() - c;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Straight ahead wins over a nearer one far off to the side.
        const float score = along + 2 * across;
        if (!best || score < bestScore) best = n, bestScore = score;
    }
    if (!best) return false;
    Focus(best);
    return true;
}

bool KeyboardNavigator::Press() {
    Node* n = Focused();
    if (!n || !IsReachable(n)) return false;
    PointerEvent e;
    e.position = e.pressPosition = CanvasBox(*n).Center();
    e.button = PointerButton::Primary;
    e.hits = Raycast(Ctx(), e.position);
    e.pressNode = n;
    // The same calls a tap makes, so the press looks and sounds as one.
    for (auto& c : n->Components())
        if (auto* h = dynamic_cast<IPointerDownHandler*>(c.get()); h && c->IsActiveAndEnabled())
            h->OnPointerDown(e);
    for (auto& c : n->Components())
        if (auto* h = dynamic_cast<IPointerUpHandler*>(c.get()); h && c->IsActiveAndEnabled())
            h->OnPointerUp(e);
    if (IPointerClickHandler* h = ClickHandlerOn(*n)) h->OnPointerClick(e);
    return true;
}

void KeyboardNavigator::Update(float) {
    InputSystem& in = Ctx().Input();
    if (in.GetButtonDown(PointerButton::Primary)) shown_ = false;  // back to the pointer
    if (in.GetKeyDown(keys::Tab, keymods::Shift))
        Step(-1);
    else if (in.GetKeyDown(keys::Tab))
        Step(1);
    else if (in.GetKeyDown(keys::Right))
        MoveToward({1, 0});
    else if (in.GetKeyDown(keys::Left))
        MoveToward({-1, 0});
    else if (in.GetKeyDown(keys::Down))
        MoveToward({0, 1});
    else if (in.GetKeyDown(keys::Up))
        MoveToward({0, -1});
    else if (in.GetKeyDown(keys::Return) || in.GetKeyDown(keys::KeypadEnter) || in.GetKeyDown(keys::Space)) {
        if (RingShown())
            Press();
        else
            Step(1);  // the first press of Enter shows where the keys are
    }
}

void KeyboardNavigator::LateUpdate(float) {
    // A focus that has gone (its card closed) or that a card now covers leaves the ring hidden;
    // once that has lasted a moment (a card, not a passing coin), the ring moves to the first
    // thing the player can reach now: a card opened from the keyboard is in focus, and so is
    // the screen under a card that closed.
    Node* n = Focused();
    bool show = shown_ && n && n->ActiveInHierarchy() && IsReachable(n);
    if (shown_ && !show) {
        if (++coveredFrames_ >= kCoveredFrames) {
            coveredFrames_ = 0;
            const std::vector<Node*> list = Reachable();
            if (!list.empty()) {
                Focus(list.front());
                n = list.front();
                show = true;
            }
        }
    } else {
        coveredFrames_ = 0;
    }
    if (!ring) return;
    Node& r = ring->GetNode();
    r.SetActive(show);
    if (!show) return;
    const Rect box = CanvasBox(*n);
    r.position = box.Center();
    r.size = {box.w + 2 * ringMargin, box.h + 2 * ringMargin};
    ring->cornerRadius = std::min(r.size.x, r.size.y) / 2;
}

}  // namespace lk
