/*
 * Swaps the main view's board for the spirit panel and back, and keeps the panel's list in step
 * with the spirits. Open and Close each start a slide; open flips only when that slide ends,
 * transitioning covers the time between, and neither call does anything during a slide. Refresh
 * redraws the rows on a spirit change but leaves the figures alone while sliding, and LateUpdate
 * hides figures scrolled out of the list. CreateEntries needs the manager to have its spirits
 * already, since it counts them once.
 */
#include "game/spirits/ForestSpiritScreen.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/ForestSpiritPopup.h"
#include "game/spirits/SpiritAssignSlot.h"
#include "game/spirits/SpiritAvatar.h"
#include "game/spirits/SpiritSlot.h"
#include "presentation/ScrollView.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/UIManager.h"

namespace lk {

// Row i stands for spirit i, and that index is what a press hands to OpenPopup. Nothing here
// clears allSlots, so a second call would add all the rows again.
void ForestSpiritScreen::CreateEntries() {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    if (!sm || !slotHolder) return;
    for (int i = 0; i < sm->TotalSpirits(); ++i) {
        SpiritSlot* entry = SpiritSlot::Create(slotHolder, "Spirit" + std::to_string(i));
        entry->scroll = scroll;
        entry->Setup(i, *sm->GetSpirit(i), [this](int index) { OpenPopup(index); });
        allSlots.push_back(entry);
    }
    Refresh();
}

void ForestSpiritScreen::OnEnable() {
    subs.Add(ForestSpirit::OnAnySpiritChange(Ctx()), [this] { Refresh(); });
}

void ForestSpiritScreen::OnDisable() {
    subs.Clear();
}

// Moves and fades the board together. Only the end of the closing slide passes input as true, so
// the board takes no presses while it is sliding or away.
void ForestSpiritScreen::SetBoard(float alpha, bool input, float x) {
    for (Node* n : mergeBoard) n->position.x = x;
    for (Group* g : boardGroup) {
        g->alpha = alpha;
        g->interactable = input;
        g->blocksRaycasts = input;
    }
}

void ForestSpiritScreen::Slide(bool opening) {
    transitioning = true;
    auto* sm = ForestSpiritManager::Instance(Ctx());
    if (opening) {
        onOpenAction.Raise();
        spiritScreen->SetActive(true);  // first: the slots' focus runs on their own nodes
        for (auto* s : assignSlots) s->Focus(true);
        if (sm) sm->UpdateAllScreenOpen(true);
        SetBoard(1, false, 0);
        spiritsGroup->alpha = 0;
        spiritsGroup->interactable = spiritsGroup->blocksRaycasts = false;
    } else {
        if (sm) sm->SetInactiveHidden(true);
        for (auto* s : assignSlots) s->Focus(false);
        if (buttonPanel) buttonPanel->SetActive(false);
        SetBoard(0, false, -offsetPos);
        spiritsGroup->interactable = spiritsGroup->blocksRaycasts = false;
    }
    TweenSettings spec;
    spec.duration = kSlideSeconds;
    spec.ease = moveCurve;
    spec.unscaled = true;
    const float offset = offsetPos;
    slideTween_ = Ctx().Tweens().Run(
        spec,
        [this, opening, offset](float a) {
            // The panel stays exactly one offset to the right of the board. Opening with offset
            // 1024 and a = 0.25, the board is at -256 with alpha 0.75 and the panel at 768 with
            // alpha 0.25. Closing runs the same path backwards.
            const float shown = opening ? a : 1 - a;  // how far the spirit panel is in
            SetBoard(1 - shown, false, -offset * shown);
            spiritScreen->position.x = offset * (1 - shown);
            spiritsGroup->alpha = shown;
        },
        [this, opening] {
            slideTween_ = 0;
            transitioning = false;
            auto* sm = ForestSpiritManager::Instance(Ctx());
            if (opening) {
                SetBoard(0, false, -offsetPos);
                spiritsGroup->alpha = 1;
                spiritsGroup->interactable = spiritsGroup->blocksRaycasts = true;
                if (buttonPanel) buttonPanel->SetActive(true);
                if (sm) sm->SetInactiveHidden(false);
                open = true;
            } else {
                SetBoard(1, true, 0);
                spiritsGroup->alpha = 0;
                spiritScreen->SetActive(false);
                // LateUpdate may have switched off the effects of figures scrolled out of the
                // list, and it stops checking once the screen is closed. Without this they would
                // stay off on the main view.
                for (auto* entry : allSlots)
                    if (entry->avatar && entry->avatar->effectObj) entry->avatar->effectObj->SetActive(true);
                if (sm) sm->UpdateAllScreenOpen(false);
                onCloseAction.Raise();
                open = false;
            }
        },
        &GetNode());
}

void ForestSpiritScreen::Open() {
    if (open || transitioning) return;
    Ctx().PlaySound("Click", 0.5f);
    Ctx().PlaySound("Transition", 0.75f);
    Slide(true);
    // Comes after Slide because transitioning is then set: the rows are updated but the figures
    // are skipped. Before Slide, with open still false, Refresh would hide unequipped figures
    // instead.
    Refresh();
    if (auto* ui = UIManager::Instance(Ctx())) {
        // Close takes this count back by one; the guards at the top of both methods keep the pair
        // balanced.
        ui->effectOverrideFlags += 1;
        ui->AddToStack(std::make_unique<UIGenericWrapper>([this] { Close(); }, indexID.Index(Ctx())));
    }
}

void ForestSpiritScreen::Close() {
    if (!open || transitioning) return;
    Ctx().PlaySound("Click", 0.5f);
    Ctx().PlaySound("Transition", 0.75f);
    if (auto* sm = ForestSpiritManager::Instance(Ctx())) sm->ClearAllNewNotifications();
    Slide(false);
    if (auto* ui = UIManager::Instance(Ctx())) {
        ui->RemoveFromStack(indexID.Index(Ctx()));
        ui->effectOverrideFlags -= 1;
    }
}

void ForestSpiritScreen::Refresh() {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    if (!sm) return;
    for (auto* entry : allSlots) entry->Refresh();
    if (scroll) scroll->Rebuild();
    // Rows may have moved when one appeared: the figures find their places again.
    for (auto* entry : allSlots)
        if (entry->unequippedAnchor)
            entry->unequippedAnchor->SetPosition(entry->unequippedAnchor->Position());
    // Unequipped figures show on their entries while the screen is open, and only then.
    if (!transitioning)
        for (int i = 0; i < sm->TotalSpirits(); ++i) {
            SpiritAvatar* a = sm->GetAvatar(i);
            if (!a || sm->GetState(i) != SpiritState::Unequipped) continue;
            // A figure counts as shown only if its node is active and it is not hidden. Those
            // already right are left alone, so repeated refreshes don't disturb them.
            const bool shown = a->GetNode().ActiveSelf() && !a->Hidden();
            if (open && !shown) {
                if (!a->GetNode().ActiveSelf()) a->SnapToAnchor(SpiritState::Unequipped);
                a->SetState(SpiritState::Unequipped);
                a->SetHidden(false);
            } else if (!open && shown) {
                a->SetHidden(true);
            }
        }
    if (introPanel) introPanel->SetActive(!sm->GetAnyUnlocked());
}

void ForestSpiritScreen::LateUpdate(float) {
    if (!open && !transitioning) return;
    // A figure whose row is scrolled out of the list's window is not shown over the rest.
    if (!scroll) return;
    const Node& window = scroll->GetNode();
    for (auto* entry : allSlots) {
        SpiritAvatar* a = entry->avatar;
        if (!a || !a->effectObj) continue;
        // Figures that are not unequipped always show, and a dragged one may leave the list. The
        // rest are judged by a single point, so a figure shows whole until that point leaves the
        // window.
        a->effectObj->SetActive(a->currentState != SpiritState::Unequipped || entry->dragging ||
                                window.ContainsWorldPoint(a->GetNode().WorldPosition()));
    }
}

// The new mark is cleared even when there is no popup to open. An unknown index does nothing.
void ForestSpiritScreen::OpenPopup(int index) {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    ForestSpirit* s = sm ? sm->GetSpirit(index) : nullptr;
    if (!s) return;
    if (s->isNew) s->SetIsNew(false);
    if (popup) popup->Open(index);
}

}  // namespace lk
