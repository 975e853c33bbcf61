/*
 * Drains the raw events queued since the last frame and turns them into calls on scene components.
 * Route hands each event to Down, Move or Up, or to the keyboard handler in focus. Down picks the
 * press, click and drag targets once, and Move and Up deliver to those, so a gesture stays with
 * the nodes it began on wherever the pointer goes. A target carries its node's alive token,
 * checked before use because any handler may destroy nodes. Touched() goes before the routed
 * calls, since a handler may also move what the kept raycast saw.
 */
#include "engine/ui/InputSystem.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/Keys.h"
#include "engine/ui/Widgets.h"

#include <algorithm>

namespace lk {

namespace {
// Walks the tree once, carrying each node's world transform down instead of climbing to the
// root for every node; components are asked only on nodes whose roles say they matter.
void CollectHits(Node& n, const Affine& parentWorld, Vec2 p, std::vector<RaycastHit>& out) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    // Nothing below can be pressed or clip what can.
    if (!(n.SubtreeRoles() & (kRoleGraphic | kRoleMask))) return;
    const uint32_t roles = n.Roles();
    // A group that lets presses through, or is fully transparent, takes its whole subtree out of
    // the raycast, not just itself.
    if (roles & kRoleGroup)
        if (auto g = n.GetComponent<Group>(); g && g->Enabled() && (!g->blocksRaycasts || g->alpha <= 0))
            return;
    // A node without area cannot be hit itself, but its children are still visited.
    const bool canHit = (roles & kRoleGraphic) && n.size.x > 0 && n.size.y > 0;
    // A leaf that nothing can press needs not even its transform.
    if (!canHit && !(roles & kRoleMask) && n.Children().empty()) return;
    const Affine world = parentWorld * n.LocalMatrix();
    // The point is brought into the node's own space, so the test is a plain rectangle whatever
    // the transform; the inverse is computed only when asked for.
    auto inside = [&] { return n.LocalRect().Contains(world.Inverse().Apply(p)); };
    // What a mask clips away cannot be pressed either.
    if (roles & kRoleMask)
        if (auto m = n.GetComponent<Mask>(); m && m->Enabled() && !inside()) return;
    if (canHit)
        for (auto& c : n.Components()) {
            // Only graphics play the graphic role: the cheap question first.
            if (!(c->Roles() & kRoleGraphic)) continue;
            // Rests on the rule that a component reporting kRoleGraphic derives from Graphic;
            // nothing checks it here.
            auto* gr = static_cast<Graphic*>(c.get());
            if (gr->Enabled() && gr->raycastTarget && inside()) {
                out.push_back({&n, gr, n.tag});
                // One hit per node is enough, however many graphics it carries.
                break;
            }
        }
    for (auto& ch : n.Children()) CollectHits(*ch, world, p, out);
}
}  // namespace

std::vector<RaycastHit> Raycast(GameContext& ctx, Vec2 point) {
    std::vector<RaycastHit> hits;
    const Affine identity = Affine{};
    for (auto& r : ctx.GetScene().Root().Children()) CollectHits(*r, identity, point, hits);
    // Collected parents first: A, its child A1, then A's sibling B. Reversed, that reads B, A1, A,
    // so the topmost comes first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

// Climbs from the node to the nearest one with an enabled H. A null start, or no handler up to the
// root, gives an invalid target.
template <class H>
InputSystem::Target InputSystem::FindHandler(Node* from) {
    for (Node* n = from; n; n = n->Parent())
        for (auto& c : n->Components())
            if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return {n, n->AliveToken()};
    return {};
}

// Looked up again at each call, as the component may have been disabled since the target was
// found; null then.
template <class H>
static H* HandlerOn(Node* n) {
    for (auto& c : n->Components())
        if (auto h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled()) return h;
    return nullptr;
}

PointerEvent InputSystem::MakeEvent(Vec2 p) {
    PointerEvent e;
    // Measured from the previous position, so Move must build its event before it updates pos_.
    e.delta = p - pos_;
    e.position = p;
    e.pressPosition = pressPos_;
    e.dragging = dragging_;
    e.button = button_;
    e.pressNode = pressHit_.Valid() ? pressHit_.node : nullptr;
    e.hits = Hits(p);
    return e;
}

std::vector<RaycastHit> InputSystem::Hits(Vec2 p) {
    if (!hitsValid_ || !(p == hitsAt_)) {
        hits_ = Raycast(ctx_, p);
        hitsAt_ = p;
        hitsValid_ = true;
    }
    return hits_;
}

void InputSystem::Route() {
    backDown_ = false;
    downMask_ = upMask_ = 0;
    touchesDown_ = 0;
    middleDown_ = false;
    keysDown_.clear();
    chords_.clear();
    // Taken out first: events that handlers queue while this runs wait for the next Route.
    auto q = std::move(queue_);
    queue_.clear();
    if (onRoute) onRoute(q);
    Touched();  // the frame since the last events may have moved anything
    for (auto& r : q) {
        switch (r.kind) {
            case RawKind::Down:
                Down(r.position, r.key);
                break;
            case RawKind::Move:
                Move(r.position);
                break;
            case RawKind::Up:
                Up(r.position, r.key);
                break;
            case RawKind::Back:
                // The back key first ends typing; only a second press leaves the screen.
                if (IKeyboardHandler* h = Focused() ? focusHandler_ : nullptr)
                    Touched(), h->OnKeyDown(keys::Escape, 0);
                else
                    backDown_ = true;
                break;
            // Focus is asked anew for each event, as an earlier one may have moved it. Only keys
            // that no handler took reach GetKeyDown.
            case RawKind::Key:
                if (IKeyboardHandler* h = Focused() ? focusHandler_ : nullptr)
                    Touched(), h->OnKeyDown(r.key, r.mods);
                else
                    keysDown_.insert(r.key), chords_.insert({r.key, r.mods});
                break;
            case RawKind::Touches:
                // Two reports in one frame, 2 then 3 fingers, leave 3.
                touchesDown_ = std::max(touchesDown_, r.key);
                break;
            case RawKind::Middle:
                middleDown_ = true;
                break;
            case RawKind::Text:
                if (IKeyboardHandler* h = Focused() ? focusHandler_ : nullptr)
                    Touched(), h->OnTextInput(r.text);
                break;
            case RawKind::Editing:
                if (IKeyboardHandler* h = Focused() ? focusHandler_ : nullptr)
                    Touched(), h->OnTextEditing(r.text);
                break;
            case RawKind::Scroll: {
                PointerEvent e = MakeEvent(r.position);
                if (!e.hits.empty()) {
                    Target t = FindHandler<IScrollHandler>(e.hits[0].node);
                    if (t.Valid()) Touched(), HandlerOn<IScrollHandler>(t.node)->OnScroll(e, r.amount);
                }
                break;
            }
        }
    }
    Touched();  // the next frame's events raycast afresh
}

// Compares the old chain of nodes under the pointer with the new one. Exits go out before enters,
// and an ancestor in both chains hears neither, so moving between two children of a panel does not
// leave the panel.
void InputSystem::Hover(Vec2 p, PointerEvent& e) {
    (void)p;
    std::vector<Target> now;
    if (!e.hits.empty())
        for (Node* n = e.hits[0].node; n; n = n->Parent()) now.push_back({n, n->AliveToken()});
    auto contains = [](const std::vector<Target>& v, Node* n) {
        for (auto& t : v)
            if (t.node == n) return true;
        return false;
    };
    for (auto& old : hovered_)
        if (old.Valid() && !contains(now, old.node))
            if (auto h = HandlerOn<IPointerExitHandler>(old.node)) Touched(), h->OnPointerExit(e);
    for (auto& t : now)
        if (!contains(hovered_, t.node) && t.Valid())
            if (auto h = HandlerOn<IPointerEnterHandler>(t.node)) Touched(), h->OnPointerEnter(e);
    hovered_ = std::move(now);
}

void InputSystem::Down(Vec2 p, int button) {
    if (held_) Up(pos_);  // a second press without a release: finish the first
    button_ = button;
    // The mask keeps the shift within 0 to 7: button 2 sets bit 2, while 9 would share bit 1.
    downMask_ |= 1u << (button & 7);
    pos_ = p;
    pressPos_ = p;
    held_ = true;
    dragging_ = false;
    PointerEvent e = MakeEvent(p);
    Hover(p, e);
    Node* top = e.hits.empty() ? nullptr : e.hits[0].node;
    // A press outside the focused field ends its editing, before the press does anything else.
    if (Focused()) {
        bool inside = false;
        for (Node* n = top; n && !inside; n = n->Parent()) inside = n == focus_.node;
        if (!inside) Touched(), ClearFocus();
    }
    pressHit_ = top ? Target{top, top->AliveToken()} : Target{};
    // MakeEvent ran before pressHit_ was set, so the node is filled in here.
    e.pressNode = top;
    // The three may be different nodes: a button can take the click while a panel around it takes
    // the drag.
    press_ = FindHandler<IPointerDownHandler>(top);
    click_ = FindHandler<IPointerClickHandler>(top);
    drag_ = FindHandler<IDragHandler>(top);
    if (!drag_.Valid()) drag_ = FindHandler<IBeginDragHandler>(top);
    if (press_.Valid()) Touched(), HandlerOn<IPointerDownHandler>(press_.node)->OnPointerDown(e);
}

void InputSystem::SetFocus(Component* c) {
    auto* h = dynamic_cast<IKeyboardHandler*>(c);
    if (!h || !c->NodePtr()) {
        ClearFocus();
        return;
    }
    if (Focused() == c) return;
    // The old holder hears of its loss before the new one is recorded.
    ClearFocus();
    focus_ = {c->NodePtr(), c->GetNode().AliveToken()};
    focusComponent_ = c;
    focusHandler_ = h;
    // Kept, so ClearFocus can end text input even when the handler is gone.
    focusTyped_ = h->WantsText();
    if (onTextInputWanted && focusTyped_) onTextInputWanted(true);
    h->OnFocusChanged(true);
}

Component* InputSystem::Focused() const {
    // The token comes first: with the node gone, focusComponent_ must not be touched.
    if (!focus_.Valid() || !focusComponent_ || !focusComponent_->IsActiveAndEnabled()) return nullptr;
    return focusComponent_;
}

void InputSystem::ClearFocus() {
    if (!focusComponent_) return;
    IKeyboardHandler* h = focus_.Valid() ? focusHandler_ : nullptr;
    // Reset before the callback, so a handler that calls ClearFocus again finds nothing to clear.
    focus_ = {};
    focusComponent_ = nullptr;
    focusHandler_ = nullptr;
    if (onTextInputWanted && focusTyped_) onTextInputWanted(false);
    focusTyped_ = false;
    if (h) h->OnFocusChanged(false);
}

void InputSystem::ClearFocus(const Component* ifHeldBy) {
    if (focusComponent_ && focusComponent_ == ifHeldBy) ClearFocus();
}

void InputSystem::Move(Vec2 p) {
    PointerEvent e = MakeEvent(p);
    pos_ = p;
    Hover(p, e);
    if (!held_) return;
    // At the default threshold of 12, a distance of exactly 12 starts the drag. It then lasts
    // until the release, even if the pointer returns.
    if (!dragging_ && Vec2::Distance(p, pressPos_) >= dragThreshold) {
        dragging_ = true;
        e.dragging = true;
        if (drag_.Valid())
            if (auto h = HandlerOn<IBeginDragHandler>(drag_.node)) Touched(), h->OnBeginDrag(e);
    }
    if (dragging_ && drag_.Valid())
        if (auto h = HandlerOn<IDragHandler>(drag_.node)) Touched(), h->OnDrag(e);
}

void InputSystem::Up(Vec2 p, int button) {
    // The default button of -1 matches whichever is held.
    if (!held_ || (button >= 0 && button != button_)) return;
    // Catches up on the last stretch, which may itself start the drag and so rule out a click.
    if (p != pos_) Move(p);
    PointerEvent e = MakeEvent(p);
    held_ = false;
    upMask_ |= 1u << (button_ & 7);
    if (press_.Valid())
        if (auto h = HandlerOn<IPointerUpHandler>(press_.node)) Touched(), h->OnPointerUp(e);
    Node* top = e.hits.empty() ? nullptr : e.hits[0].node;
    if (dragging_) {
        if (top) {
            // The drop is delivered before the drag's end.
            Target drop = FindHandler<IDropHandler>(top);
            if (drop.Valid()) Touched(), HandlerOn<IDropHandler>(drop.node)->OnDrop(e);
        }
        if (drag_.Valid())
            if (auto h = HandlerOn<IEndDragHandler>(drag_.node)) Touched(), h->OnEndDrag(e);
    } else if (click_.Valid()) {
        // A click lands when the release is over the same handler that was pressed.
        Target releasedOn = FindHandler<IPointerClickHandler>(top);
        if (releasedOn.Valid() && releasedOn.node == click_.node)
            Touched(), HandlerOn<IPointerClickHandler>(click_.node)->OnPointerClick(e);
    }
    dragging_ = false;
    button_ = PointerButton::Primary;
    press_ = click_ = drag_ = pressHit_ = {};
}

}  // namespace lk
