#include "engine/ui/KeyboardNavigator.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/TextSizing.h"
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

template <class I>
I* KeyHandlerOn(Node& n) {
    for (auto& c : n.Components())
        if (auto* h = dynamic_cast<I*>(c.get()); h && c->IsActiveAndEnabled()) return h;
    return nullptr;
}

// Whether the keys can stop on the node: it takes taps, or it has a cursor of its own.
bool Stop(Node& n) {
    return ClickHandlerOn(n) || KeyHandlerOn<IKeyboardArea>(n);
}

void Collect(Node& n, std::vector<Node*>& out) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    if (n.size.x > 0 && n.size.y > 0 && Stop(n)) out.push_back(&n);
    for (auto& ch : n.Children()) Collect(*ch, out);
}

// The node's box on the canvas: its centre and its size as drawn.
Rect CanvasBox(const Node& n) {
    const Affine w = n.WorldMatrix();
    const Rect r = n.LocalRect();
    const Vec2 a = w.Apply({r.x, r.y}), b = w.Apply({r.x + r.w, r.y + r.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool IsEnter(const InputSystem& in) {
    return in.GetKeyDown(keys::Return) || in.GetKeyDown(keys::KeypadEnter) || in.GetKeyDown(keys::Space);
}

}  // namespace

Rect KeyboardNavigator::FocusBox(Node& n) const {
    if (auto* area = KeyHandlerOn<IKeyboardArea>(n)) {
        const Rect r = area->AreaCursor();
        if (r.w > 0 && r.h > 0) return r;
    }
    return CanvasBox(n);
}

bool KeyboardNavigator::IsReachable(Node* n) {
    if (!n || n->IsDestroyed() || !n->ActiveInHierarchy() || !Stop(*n)) return false;
    // Reachable when a tap at its centre would land on it: nothing covers it.
    const std::vector<RaycastHit> hits = Raycast(Ctx(), FocusBox(*n).Center());
    if (hits.empty()) return false;
    for (Node* p = hits[0].node; p; p = p->Parent())
        if (Stop(*p)) return p == n;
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

void KeyboardNavigator::MoveFocus(Node* n, Vec2 from) {
    const bool arriving = n != Focused();
    Focus(n);
    if (arriving && n)
        if (auto* area = KeyHandlerOn<IKeyboardArea>(*n)) area->OnAreaFocus(from);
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
    Node* to = list[static_cast<size_t>(i)];
    // Tab enters an area where reading starts: its top left.
    const Rect box = CanvasBox(*to);
    MoveFocus(to, {box.x, box.y});
    return true;
}

bool KeyboardNavigator::MoveToward(Vec2 dir, const std::function<bool(Node*)>& accept) {
    Node* from = Focused();
    if (!from || !shown_ || !IsReachable(from)) return Step(1);
    if (!accept)
        if (auto* area = KeyHandlerOn<IKeyboardArea>(*from); area && area->OnAreaArrow(dir)) return true;
    const Vec2 c = FocusBox(*from).Center();
    Node* best = nullptr;
    float bestScore = 0;
    for (Node* n : Reachable()) {
        if (n == from || (accept && !accept(n))) continue;
        const Vec2 d = CanvasBox(*n).Center() - c;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Straight ahead wins over a nearer one far off to the side.
        const float score = along + 2 * across;
        if (!best || score < bestScore) best = n, bestScore = score;
    }
    if (!best) return false;
    MoveFocus(best, c);
    return true;
}

bool KeyboardNavigator::Press() {
    Node* n = Focused();
    if (!n || !IsReachable(n)) return false;
    if (auto* area = KeyHandlerOn<IKeyboardArea>(*n)) {
        area->OnAreaPress();
        return true;
    }
    if (auto* own = KeyHandlerOn<IKeyboardPress>(*n); own && own->OnKeyboardPress()) return true;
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

void KeyboardNavigator::SetHeld(bool held, const std::string& advice) {
    held_ = held;
    heldAdvice_ = held ? advice : std::string();
    if (held && focus_) shown_ = true;
}

std::string KeyboardNavigator::HintOf(Node* n) const {
    if (!n) return {};
    if (auto* area = KeyHandlerOn<IKeyboardArea>(*n)) return area->KeyboardHint();
    if (auto* own = KeyHandlerOn<IKeyboardPress>(*n)) return own->KeyboardHint();
    return {};
}

std::string KeyboardNavigator::CaptionShown() const {
    return captionBox && captionBox->ActiveSelf() && caption ? caption->text : std::string();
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
    else if (IsEnter(in)) {
        if (RingShown())
            Press();
        else
            Step(1);  // the first press of Enter shows where the keys are
    }
}

void KeyboardNavigator::PlaceCaption(const Rect& box, const std::string& text) {
    if (!captionBox) return;
    captionBox->SetActive(!text.empty());
    if (text.empty()) return;
    const ScreenInfo& screen = Ctx().screen;
    // The box fits its lines.
    if (caption) {
        // Drawn at the player's text size.
        const float size = caption->fontSize * Ctx().Statics<TextSizing>().factor;
        if (caption->text != text || size != captionSize_) {
            caption->text = text;
            captionSize_ = size;
            float widest = 0;
            int lines = 0;
            for (size_t at = 0; at <= text.size(); ++lines) {
                size_t end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                widest =
                    std::max(widest, TextWidth(text.substr(at, end - at), caption->fontSize, caption->bold));
                at = end + 1;
            }
            const Vec2 pad{56, 28};
            const float width = std::min(widest + pad.x, screen.canvasWidth - 20);
            captionBox->size = {width, lines * size * 1.3f + pad.y};
            caption->GetNode().size = captionBox->size - Vec2{pad.x / 2, pad.y / 2};
        }
    }
    // Above the ring where there is room, else below it; never off the canvas's sides.
    const Vec2 size = captionBox->size;
    const float gap = ringMargin + 12;
    float y = box.y - gap - size.y / 2;
    if (y - size.y / 2 < 0) y = box.y + box.h + gap + size.y / 2;
    const float half = size.x / 2 + 10;
    const float x = std::clamp(box.Center().x, half, std::max(half, screen.canvasWidth - half));
    captionBox->SetWorldPosition({x, std::min(y, screen.canvasHeight - size.y / 2)});
}

void KeyboardNavigator::LateUpdate(float) {
    // A focus that has gone (its card closed) or that a card now covers leaves the ring hidden;
    // once that has lasted a moment (a card, not a passing coin), the ring moves to the first
    // thing the player can reach now: a card opened from the keyboard is in focus, and so is
    // the screen under a card that closed.
    Node* n = Focused();
    bool show = shown_ && n && n->ActiveInHierarchy() && IsReachable(n);
    if (shown_ && !show && !held_) {
        if (++coveredFrames_ >= kCoveredFrames) {
            coveredFrames_ = 0;
            const std::vector<Node*> list = Reachable();
            if (!list.empty()) {
                const Rect box = CanvasBox(*list.front());
                MoveFocus(list.front(), {box.x, box.y});
                n = list.front();
                show = true;
            }
        }
    } else {
        coveredFrames_ = 0;
    }
    const Rect box = show ? FocusBox(*n) : Rect{};
    PlaceCaption(box, show ? (held_ ? heldAdvice_ : HintOf(n)) : std::string());
    if (!ring) return;
    Node& r = ring->GetNode();
    r.SetActive(show);
    if (!show) return;
    r.position = box.Center();
    r.size = {box.w + 2 * ringMargin, box.h + 2 * ringMargin};
    // The ring follows the thing's own outline: a rounded tile gets a rounded square, a round
    // button (or anything else) a round ring.
    float radius = std::min(r.size.x, r.size.y) / 2;
    if (!KeyHandlerOn<IKeyboardArea>(*n))
        if (auto* face = n->GetComponent<Image>();
            face && face->shape == Shape::RoundedRect && face->sprite.empty())
            radius = std::min(radius, face->cornerRadius + ringMargin);
    ring->cornerRadius = radius;
    ring->outlineColor = held_ ? heldColour : ringColour;
    ring->color = ring->outlineColor.WithAlpha(ring->color.a);
}

}  // namespace lk
