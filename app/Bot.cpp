#include "app/Bot.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/InputSystem.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "presentation/UIManager.h"

namespace lk {

void Bot::Start() { StartRoutine(Play()); }

Routine Bot::Tap(Vec2 at) {
    Ctx().Input().PointerMove(at);
    Ctx().Input().PointerDown(at);
    co_await NextFrame();
    Ctx().Input().PointerUp(at);
    co_await NextFrame();
}

Routine Bot::DragBetween(Vec2 from, Vec2 to) {
    Ctx().Input().PointerMove(from);
    Ctx().Input().PointerDown(from);
    co_await NextFrame();
    for (int i = 1; i <= 8; ++i) {
        Ctx().Input().PointerMove(Vec2::Lerp(from, to, i / 8.0f));
        co_await NextFrame();
    }
    Ctx().Input().PointerUp(to);
    co_await NextFrame();
    ++drags;
}

bool Bot::PlanMove(Vec2& from, Vec2& to) {
    auto* gm = GameManager::Instance(Ctx());
    if (!gm) return false;
    auto usable = [](MergeSlot* s) {
        if (!s->IsActive()) return false;
        MonsterAvatar* av = s->CurrentAvatar();
        return !av || !av->IsDead();
    };
    // Strongest monsters fight: fill an empty attack slot, or swap in a stronger one.
    MergeSlot* best = nullptr;
    for (auto* s : gm->mergeSlots)
        if (usable(s) && (!best || s->ItemIndex() > best->ItemIndex())) best = s;
    for (auto* a : gm->attackSlots) {
        bool weaker = a->State() == TileState::Empty || (usable(a) && best && best->ItemIndex() > a->ItemIndex());
        if (best && weaker && a->State() != TileState::Merging) {
            from = best->GetNode().WorldPosition();
            to = a->GetNode().WorldPosition();
            return true;
        }
    }
    // Then merge the lowest pair on the board.
    for (auto* s : gm->mergeSlots) {
        if (!usable(s) || s->ItemIndex() >= gm->MaxIndex()) continue;
        for (auto* t : gm->mergeSlots)
            if (t != s && usable(t) && t->ItemIndex() == s->ItemIndex()) {
                from = s->GetNode().WorldPosition();
                to = t->GetNode().WorldPosition();
                return true;
            }
    }
    return false;
}

Routine Bot::Play() {
    for (;;) {
        co_await WaitSeconds(thinkSeconds);
        auto* ui = UIManager::Instance(Ctx());
        if (ui && !ui->IsScreenClear()) {
            Ctx().Input().BackKey();  // close whatever popped up, as a player would
            ++backs;
            continue;
        }
        // A fallen fighter gets a tap, as the heart over it asks.
        bool tapped = false;
        if (auto* gm = GameManager::Instance(Ctx()))
            for (auto* a : gm->attackSlots)
                if (a->IsActive() && a->CurrentAvatar() && a->CurrentAvatar()->IsDead()) {
                    co_await Tap(a->GetNode().WorldPosition());
                    tapped = true;
                    break;
                }
        if (tapped) continue;
        Vec2 from, to;
        if (PlanMove(from, to)) co_await DragBetween(from, to);
    }
}

}  // namespace lk
