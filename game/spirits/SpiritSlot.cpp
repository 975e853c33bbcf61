/*
 * Builds one row of the spirit list, fills it from the spirit it stands for, and turns pointer
 * events into a drag of the figure, a scroll of the list or a selection. Create makes the widgets,
 * Setup ties them to a spirit index, and Refresh must be called again whenever the spirit's state
 * changes. OnBeginDrag decides what a gesture is and records it in scrolling_ or dragging; OnDrag
 * and OnEndDrag just follow those flags.
 */
#include "game/spirits/SpiritSlot.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/spirits/ForestSpirit.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/SpiritAssignSlot.h"
#include "game/spirits/SpiritAvatar.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/Palette.h"
#include "presentation/ScrollView.h"
#include "presentation/UiKit.h"

#include <algorithm>
#include <cctype>

namespace lk {

namespace {
// Returns the pill's node, not the label, so that one SetActive covers both. It starts hidden, and
// Refresh decides when it shows.
Node* BadgeWith(Node* parent, const std::string& name, Vec2 pos, const std::string& label, Color face) {
    Image* pill = ui::Panel(parent, name, pos, {150, 56}, face, face.Shade(-0.3f), 28, 4);
    pill->raycastTarget = false;
    pill->outlineColor = palette::Outline;
    pill->outlineWidth = 3;
    Text* t = ui::Label(&pill->GetNode(), "Label", {0, -1}, {140, 50}, label, 36, palette::Cream);
    t->wrap = false;
    t->minFontSize = 36;
    pill->GetNode().SetActive(false);
    return &pill->GetNode();
}
}  // namespace

// The returned row has its widgets but no spirit yet, so Setup has to follow. Positions are
// measured from the row's centre, which makes -kWidth / 2 its left edge.
SpiritSlot* SpiritSlot::Create(Node* parent, const std::string& name) {
    Image* bg = ui::Panel(parent, name, {0, 0}, {kWidth, kHeight}, palette::DuskLight.Shade(-0.15f),
                          palette::Dusk.Shade(-0.35f), 30, 6);
    Node* row = &bg->GetNode();
    auto* slot = row->AddComponent<SpiritSlot>();

    // Left: the medallion the figure rests on.
    const float iconX = -kWidth / 2 + 100;
    Image* disc =
        ui::Panel(row, "Medal", {iconX, 0}, {168, 168}, palette::ForestLight, palette::Forest, 84, 4);
    disc->shape = Shape::Circle;
    disc->raycastTarget = false;
    disc->outlineColor = palette::Outline;
    disc->outlineWidth = 5;
    slot->slotImage = ui::Icon(&disc->GetNode(), "Icon", {0, 0}, {96, 96}, "");
    slot->slotImage->color = slot->slotImage->color.WithAlpha(0.35f);
    // A child of the row at the medallion's centre, so it travels with the row when the list
    // scrolls. Setup hands it to the figure as its resting place.
    Node* anchor = row->AddChild("Anchor");
    anchor->position = {iconX, 0};
    slot->unequippedAnchor = anchor->AddComponent<DynamicTrackingTarget>();
    Image* ribbon = ui::Panel(row, "LevelRibbon", {iconX, 70}, {96, 48}, palette::Night.Shade(0.15f),
                              palette::Night, 24, 0);
    ribbon->raycastTarget = false;
    slot->levelText = ui::Label(&ribbon->GetNode(), "Level", {0, -1}, {90, 46}, "1", 36, palette::Gold);
    slot->levelText->wrap = false;
    slot->levelText->minFontSize = 36;

    // Middle: name, tier, what it does.
    const float midX = 60, midW = 560;
    slot->nameText =
        ui::Label(row, "Name", {midX, -62}, {midW, 56}, "", 44, palette::Cream, true, HAlign::Left);
    slot->nameText->wrap = false;
    slot->nameText->minFontSize = 36;
    slot->nameText->outlineColor = palette::Outline;
    slot->nameText->outlineWidth = 3;
    slot->tierText =
        ui::Label(row, "Tier", {midX, -10}, {midW, 44}, "", 36, palette::Cream, true, HAlign::Left);
    slot->tierText->wrap = false;
    slot->tierText->minFontSize = 36;
    // Keeps the left edge of the name and tier: 60 - 560 / 2 and -30 - 380 / 2 are both -220. The
    // right end moves in from 340 to 160, because the progress bar stands at the same height.
    slot->description = ui::Label(row, "Description", {midX - 90, 50}, {midW - 180, 50}, "", 36,
                                  palette::Cream.WithAlpha(0.92f), false, HAlign::Left);
    slot->description->wrap = false;
    slot->description->minFontSize = 36;

    // Right: cards towards the next level.
    const Vec2 barPos{kWidth / 2 - 150, 50}, barSize{240, 56};
    Image* track = ui::Panel(row, "Progress", barPos, barSize, palette::Night, palette::Night, 28, 0);
    track->raycastTarget = false;
    Image* fill =
        ui::Panel(&track->GetNode(), "Fill", {0, 0}, barSize, palette::Green, palette::GreenDark, 28, 0);
    fill->raycastTarget = false;
    fill->fillMethod = FillMethod::Horizontal;
    slot->levelFill = fill;
    slot->cardText =
        ui::Label(&track->GetNode(), "Cards", {0, -1}, {barSize.x - 16, 52}, "", 36, palette::Cream);
    slot->cardText->wrap = false;
    slot->cardText->minFontSize = 36;
    slot->cardText->outlineColor = palette::Outline;
    slot->cardText->outlineWidth = 3;

    // Both badges take the same spot, which works because Refresh shows at most one of them.
    slot->newNotification = BadgeWith(row, "New", {kWidth / 2 - 100, -62}, "NEW", palette::Red);
    slot->upgradeNotification = BadgeWith(row, "Upgrade", {kWidth / 2 - 100, -62}, "UP!", palette::GreenDark);
    return slot;
}

// Looks the spirit up by index on each call instead of keeping a pointer. The result is null
// without a manager, so callers must check it.
ForestSpirit* SpiritSlot::Spirit() const {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    return sm ? sm->GetSpirit(spiritIndex) : nullptr;
}

// The index is stored first because Refresh finds the spirit through it. Name, colour and tier are
// written here alone, so a later change to them needs another Setup, not a Refresh.
void SpiritSlot::Setup(int index, ForestSpirit& spirit, std::function<void(int)> selectAction) {
    spiritIndex = index;
    onSelectAction = std::move(selectAction);
    avatar = spirit.avatar;
    if (avatar) avatar->inactiveAnchor = unequippedAnchor;
    nameText->text = spirit.spiritName;
    nameText->color = spirit.spiritColour;
    tierText->text = TierLabel(spirit.tier);
    Refresh();
}

// With no spirit to be found the row is left as it stands.
void SpiritSlot::Refresh() {
    const ForestSpirit* s = Spirit();
    if (!s) return;
    slotImage->sprite = s->spiritIcon;
    slotImage->color = s->spiritColour.WithAlpha(0.35f);
    description->text = s->GetShortDescription();
    // The clamp holds the bar at full when progress passes 1, while the card text below keeps the
    // raw counts and may read 7/5. At the top level both skip the counts: full bar and "Max".
    levelFill->fillAmount = s->IsMaxLevel() ? 1.0f : std::clamp(s->GetProgress(), 0.0f, 1.0f);
    levelText->text = std::to_string(s->DisplayedLevel());
    cardText->text = s->IsMaxLevel() ? "Max" : Format("{0}/{1}", s->currentCards, s->GetCurrentRequirement());
    // A spirit that is both new and ready to upgrade shows as new; the upgrade badge waits until
    // isNew is cleared.
    upgradeNotification->SetActive(s->GetUpgradeReady() && !s->isNew);
    newNotification->SetActive(s->isNew);
    // The row may have moved in the list: the figure follows.
    unequippedAnchor->SetPosition(unequippedAnchor->Position());
    // A locked spirit's row is filled in like the others and then hidden.
    GetNode().SetActive(s->Unlocked());
}

void SpiritSlot::OnBeginDrag(PointerEvent& e) {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    // The figure is picked up from its medallion; the rest of the row scrolls the list.
    const bool onFigure = GetNode().WorldToLocal(e.pressPosition).x < -kWidth / 2 + kFigureZone;
    // The figure can be picked up just while it is unequipped; otherwise the gesture goes to the
    // list. A row without a list can be dragged from anywhere, and if its figure can't be picked
    // up either, neither flag is set and the gesture does nothing.
    if (!sm || sm->GetState(spiritIndex) != SpiritState::Unequipped || !avatar || (!onFigure && scroll)) {
        scrolling_ = scroll != nullptr;
        if (scrolling_) scroll->OnBeginDrag(e);
        return;
    }
    dragging = true;
    avatar->SetDragging(true);
    avatar->SetDragPos(e.position);
}

void SpiritSlot::OnDrag(PointerEvent& e) {
    // The choice made at the start holds for the whole gesture, so a scroll that passes over the
    // figure stays a scroll.
    if (scrolling_) {
        scroll->OnDrag(e);
        return;
    }
    if (dragging && avatar) avatar->SetDragPos(e.position);
}

void SpiritSlot::OnEndDrag(PointerEvent& e) {
    if (scrolling_) {
        scrolling_ = false;
        scroll->OnEndDrag(e);
        return;
    }
    if (!dragging) return;
    dragging = false;
    // The figure's drag ends before the hits are searched, so it is released whether or not a slot
    // lies under the pointer.
    if (avatar) avatar->SetDragging(false);
    // The first hit that carries an assign slot wins, and the return keeps one drop from filling
    // two slots.
    for (auto& hit : e.hits) {
        if (!hit.node || hit.tag != SpiritAssignSlot::kTag) continue;
        auto* target = hit.node->GetComponent<SpiritAssignSlot>();
        if (!target) continue;
        Ctx().PlaySound("Equip", 0.5f);
        target->Assign(spiritIndex);
        return;
    }
    // Dropped anywhere else it simply floats back to its entry.
}

void SpiritSlot::OnPointerClick(PointerEvent&) {
    // The action may be empty, and calling an empty std::function would throw.
    if (onSelectAction) onSelectAction(spiritIndex);
}

}  // namespace lk
