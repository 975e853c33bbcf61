#include "game/board/KeyboardCarry.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/KeyboardNavigator.h"
#include "engine/ui/Keys.h"
#include "game/board/GameManager.h"
#include "game/board/MergeSlot.h"
#include "game/board/MonsterAvatar.h"

#include <cmath>
#include <typeindex>

namespace lk {

namespace {
MergeSlot* SlotOn(Node* n) {
    return n ? n->GetComponent<MergeSlot>() : nullptr;
}
}  // namespace

KeyboardCarry* KeyboardCarry::Instance(GameContext& ctx) {
    return ctx.Instance<KeyboardCarry>();
}

void KeyboardCarry::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(KeyboardCarry)), this);
}

void KeyboardCarry::OnDestroy() {
    Ctx().ForgetInstance(this);
}

KeyboardNavigator* KeyboardCarry::Nav() {
    return Ctx().Instance<KeyboardNavigator>();
}

MergeSlot* KeyboardCarry::Held() const {
    return held_ && !heldAlive_.expired() ? held_ : nullptr;
}

MergeSlot* KeyboardCarry::Over() const {
    return over_ && !overAlive_.expired() ? over_ : nullptr;
}

bool KeyboardCarry::PickUp(MergeSlot* slot) {
    auto* gm = GameManager::Instance(Ctx());
    if (!slot || Held() || !gm || gm->CurrentState() != GameState::MainGame) return false;
    if (!slot->IsActive() || slot->IsDragging()) return false;
    // A monster that is down is tapped, not carried: the tap revives it.
    if (MonsterAvatar* av = slot->CurrentAvatar(); !av || av->IsDead()) return false;
    PointerEvent e;
    e.position = e.pressPosition = slot->GetNode().WorldPosition();
    slot->OnBeginDrag(e);
    if (!slot->IsDragging()) return false;
    held_ = slot;
    heldAlive_ = slot->GetNode().AliveToken();
    over_ = nullptr;
    time_ = 0;
    coveredFrames_ = 0;
    Ctx().PlaySound("Click", 0.25f);
    Ctx().Input().SetFocus(this);
    HoverOver(slot);
    return true;
}

std::string KeyboardCarry::Advice() const {
    MergeSlot* from = Held();
    MergeSlot* to = Over();
    if (!from) return {};
    const std::string back = "\nEsc: put it back";
    if (!to || to == from) return "Arrows: choose a tile" + back;
    auto* gm = GameManager::Instance(Ctx());
    // A monster knocked out on that tile neither merges nor swaps.
    if (to->IsActive() && !to->IsMergeable()) return "Knocked out: it stays put" + back;
    // The same promise the tile's light makes under a finger: a twin merges, anything else moves.
    if (to->IsActive() && to->ItemIndex() == from->ItemIndex())
        return (gm && from->ItemIndex() >= gm->MaxIndex() ? "Enter: fuse them for gold" : "Enter: merge") +
               back;
    switch (to->State()) {
        case TileState::Empty:
            return (to->IsAttackSlot() ? "Enter: send it to fight" : "Enter: move here") + back;
        case TileState::Active:
            return "Enter: swap them" + back;
        case TileState::Gift:
            return "A present is on this tile" + back;
        default:
            return "This tile is busy" + back;
    }
}

void KeyboardCarry::HoverOver(MergeSlot* slot) {
    MergeSlot* was = Over();
    if (slot != was) {
        // The tiles light and go dark as under a finger.
        PointerEvent e;
        if (was) was->OnPointerExit(e);
        over_ = slot;
        overAlive_ = slot ? slot->GetNode().AliveToken() : std::weak_ptr<void>();
        if (slot) slot->OnPointerEnter(e);
    }
    if (KeyboardNavigator* nav = Nav()) {
        if (slot && nav->Focused() != &slot->GetNode()) nav->Focus(&slot->GetNode());
        nav->SetHeld(true, Advice());
    }
    Place();
}

void KeyboardCarry::Place() {
    MergeSlot* from = Held();
    MergeSlot* over = Over();
    if (!from || !over) return;
    // Held up above the tile it would land on, bobbing a little unless motion is kept down.
    const float wave = Ctx().Tweens().reducedMotion ? 0 : bob * std::sin(time_ * 5);
    PointerEvent e;
    e.position = over->AnchorWorldPos() - Vec2{0, lift + wave + from->dragOffset};
    from->OnDrag(e);
}

void KeyboardCarry::OnKeyDown(int key, int) {
    if (!Held()) return;
    Vec2 dir;
    switch (key) {
        case keys::Left:
            dir = {-1, 0};
            break;
        case keys::Right:
            dir = {1, 0};
            break;
        case keys::Up:
            dir = {0, -1};
            break;
        case keys::Down:
            dir = {0, 1};
            break;
        case keys::Return:
        case keys::KeypadEnter:
        case keys::Space:
            LetGo(true);
            return;
        case keys::Escape:
            LetGo(false);
            return;
        default:
            return;
    }
    KeyboardNavigator* nav = Nav();
    if (!nav) return;
    if (nav->MoveToward(dir, [](Node* n) { return SlotOn(n) != nullptr; })) HoverOver(SlotOn(nav->Focused()));
}

void KeyboardCarry::LetGo(bool drop) {
    MergeSlot* from = Held();
    MergeSlot* to = Over();
    held_ = over_ = nullptr;
    heldAlive_.reset();
    overAlive_.reset();
    Ctx().Input().ClearFocus(this);
    if (KeyboardNavigator* nav = Nav()) nav->SetHeld(false);
    if (!from) return;
    // The drag's own end: over a tile it is the drop a finger makes there; nowhere, it goes home.
    PointerEvent e;
    if (drop && to) {
        e.position = to->GetNode().WorldPosition();
        e.hits = Raycast(Ctx(), e.position);
    } else {
        e.position = from->GetNode().WorldPosition();
    }
    from->OnEndDrag(e);
}

void KeyboardCarry::OnFocusChanged(bool focused) {
    // A press of the pointer, or a field taking the keys: the monster goes back.
    if (!focused && Held()) LetGo(false);
}

void KeyboardCarry::Update(float dt) {
    MergeSlot* from = Held();
    if (!from) {
        if (held_) LetGo(false);  // its tile went
        return;
    }
    time_ += dt;
    auto* gm = GameManager::Instance(Ctx());
    KeyboardNavigator* nav = Nav();
    // The game took the board away (the other game, the drag ended elsewhere, a card over the
    // tile for more than a moment, not a coin flying past): the monster goes back rather than
    // hang in the air.
    const bool gone =
        !from->IsDragging() || !gm || gm->CurrentState() != GameState::MainGame || !Over() || !nav;
    coveredFrames_ = !gone && nav->IsReachable(&Over()->GetNode()) ? 0 : coveredFrames_ + 1;
    if (gone || coveredFrames_ >= kCoveredFrames) {
        LetGo(false);
        return;
    }
    Place();
}

void KeyboardCarry::OnDisable() {
    if (Held()) LetGo(false);
}

}  // namespace lk
