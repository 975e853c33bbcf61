/*
 * Draws one assignment slot, either empty with a plus sign or filled with a spirit's icon, short
 * effect text and hovering figure. Nothing here stores which spirit is shown: a request by index
 * goes to the manager, a click goes to the onRemove callback, and the methods that take a spirit
 * only redraw the widget. Focus fades the gold rim and decides whether clicks count.
 */
#include "game/spirits/SpiritAssignSlot.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/spirits/ForestSpirit.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/SpiritAvatar.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"

namespace lk {

// Builds the slot in its empty, unfocused look, with the rim transparent, the icon off and the
// plus sign showing. Setup has to follow, because clicks and requests by index depend on the slot
// index and callback it stores.
SpiritAssignSlot* SpiritAssignSlot::Create(Node* parent, const std::string& name, Vec2 pos) {
    Image* bg = ui::Panel(parent, name, pos, {kWidth, kHeight}, palette::TileDark,
                          palette::TileDark.Shade(-0.4f), 40, 6);
    bg->outlineColor = palette::Outline;
    bg->outlineWidth = 5;
    Node* n = &bg->GetNode();
    n->tag = kTag;
    auto* slot = n->AddComponent<SpiritAssignSlot>();

    // A gold rim that lights up while the slot can be changed.
    Node* frameNode = n->AddChild("Frame");
    frameNode->size = {kWidth + 20, kHeight + 20};
    auto* rim = frameNode->AddComponent<Image>();
    rim->color = palette::Gold.WithAlpha(0.16f);
    rim->outlineColor = palette::Gold;
    rim->outlineWidth = 8;
    rim->cornerRadius = 48;
    rim->raycastTarget = false;
    slot->frame = frameNode->AddComponent<Group>();
    slot->frame->alpha = 0;
    slot->frame->blocksRaycasts = false;

    // The spirit's mark in the corner; its figure hovers in the middle.
    slot->icon = ui::Icon(n, "Icon", {-kWidth / 2 + 46, -kHeight / 2 + 46}, {64, 64}, "");
    // Equals what Focus computes at rest, 0.75 + 0.25 * 0, so the first fade starts without a
    // jump.
    slot->icon->GetNode().scale = {0.75f, 0.75f};
    slot->icon->GetNode().SetActive(false);
    Text* plus = ui::Label(n, "Empty", {0, -45}, {160, 140}, "+", 110, palette::Cream.WithAlpha(0.55f));
    slot->emptySymbol = &plus->GetNode();
    slot->effectText = ui::Label(n, "Effect", {0, 70}, {kWidth - 24, 96}, "", 36, palette::Cream);
    slot->effectText->minFontSize = 36;

    Node* anchor = n->AddChild("Anchor");
    anchor->position = {0, -35};
    slot->anchorHolder = anchor->AddComponent<DynamicTrackingTarget>();

    Node* burst = n->AddChild("EquipEffect");
    burst->size = {kHeight, kHeight};
    burst->position = {0, -45};
    auto* ring = burst->AddComponent<Image>();
    ring->shape = Shape::Circle;
    ring->color = palette::Gold.WithAlpha(0.25f);  // a shape with no body draws no rim either
    ring->outlineColor = palette::Gold;
    ring->outlineWidth = 10;
    ring->raycastTarget = false;
    burst->SetActive(false);
    slot->equipEffect = burst;
    return slot;
}

void SpiritAssignSlot::Setup(int index, std::function<void(int)> removeAction) {
    slotIndex = index;
    onRemove = std::move(removeAction);
}

// Changes the picture and the figure's anchor, not the manager's slots. A spirit without a figure
// still gets its icon and text.
void SpiritAssignSlot::SetupWithSpirit(ForestSpirit& spirit) {
    if (icon) {
        icon->sprite = spirit.spiritIcon;
        icon->color = spirit.spiritColour;
        icon->GetNode().SetActive(true);
    }
    if (emptySymbol) emptySymbol->SetActive(false);
    if (effectText) effectText->text = spirit.GetShortDescription();
    if (SpiritAvatar* a = spirit.avatar) {
        a->equippedAnchor = anchorHolder;
        // Already on its way to the slot's old place: it follows the new one.
        if (a->currentState == SpiritState::Equipped) a->SetState(SpiritState::Equipped);
    }
}

void SpiritAssignSlot::Assign(ForestSpirit& spirit, bool withEffect) {
    SetupWithSpirit(spirit);
    if (withEffect) PlayEquipEffect();
}

// Asks the manager to make the assignment and draws nothing itself; without a manager nothing
// happens.
void SpiritAssignSlot::Assign(int spiritIndex) {
    if (auto* sm = ForestSpiritManager::Instance(Ctx())) sm->Assign(slotIndex, spiritIndex, true);
}

// Renews the text alone, so the slot must already be set up with this spirit.
void SpiritAssignSlot::Refresh(const ForestSpirit& spirit) {
    if (effectText) effectText->text = spirit.GetShortDescription();
}

// Restores the plus sign without a sound and does not touch the departing spirit's figure or its
// anchor. Unassign adds the click.
void SpiritAssignSlot::SetEmpty() {
    if (icon) icon->GetNode().SetActive(false);
    if (emptySymbol) emptySymbol->SetActive(true);
    if (effectText) effectText->text.clear();
}

void SpiritAssignSlot::Unassign() {
    SetEmpty();
    Ctx().PlaySound("Click", 0.5f);
}

// Clicks follow isFocussed at once, while the look takes kFocusSeconds to catch up.
void SpiritAssignSlot::Focus(bool focussed) {
    isFocussed = focussed;
    if (focusTween_) Ctx().Tweens().Kill(focusTween_);
    // Starts from wherever the killed fade stood, so turning back midway does not jump. Fading out
    // from 0.4, at t = 0.5 focus_ is 0.2, which gives an icon scale of 0.8 and a rim alpha of 0.2.
    const float from = focus_, to = focussed ? 1.0f : 0.0f;
    TweenSettings s;
    s.duration = kFocusSeconds;
    s.unscaled = true;
    focusTween_ = Ctx().Tweens().Run(
        s,
        [this, from, to](float t) {
            focus_ = from + (to - from) * t;
            const float k = 0.75f + 0.25f * focus_;
            if (icon) icon->GetNode().scale = {k, k};
            if (frame) frame->alpha = focus_;
        },
        [this] { focusTween_ = 0; }, &GetNode());
}

void SpiritAssignSlot::OnPointerClick(PointerEvent&) {
    // On the main view the slots are only a picture.
    if (isFocussed && onRemove) onRemove(slotIndex);
}

// The ring grows from 0.8 to 1.4 of its size as it fades: at t = 0.5 it has scale 1.1, rim alpha
// 0.5 and body alpha 0.125. Without a ring node the slot's own punch is skipped as well.
void SpiritAssignSlot::PlayEquipEffect() {
    if (!equipEffect) return;
    Node* n = equipEffect;
    auto* ring = n->GetComponent<Image>();
    n->SetActive(true);
    TweenSettings s;
    s.duration = 0.45f;
    s.unscaled = true;
    Ctx().Tweens().Run(
        s,
        [n, ring](float t) {
            const float k = 0.8f + 0.6f * t;
            n->scale = {k, k};
            if (ring) {
                ring->outlineColor = palette::Gold.WithAlpha(1 - t);
                ring->color = palette::Gold.WithAlpha(0.25f * (1 - t));
            }
        },
        [n] { n->SetActive(false); }, n);
    Ctx().Tweens().PunchScale(&GetNode(), 0.12f, 0.3f);
}

}  // namespace lk
