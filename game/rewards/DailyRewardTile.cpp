/*
 * Shows one day of the calendar from state its controller has already worked out: Refresh reads
 * currentDay and lastClaimedDay without recomputing them, and Select passes the index to
 * OpenPopup.
 */
#include "game/rewards/DailyRewardTile.h"

#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/rewards/DailyReward.h"

namespace lk {

namespace {
void Show(Node* n, bool shown) {
    if (n) n->SetActive(shown);
}
}  // namespace

bool DailyRewardTile::Claimed() const {
    return controller && controller->lastClaimedDay >= index;
}

bool DailyRewardTile::IsToday() const {
    return controller && controller->currentDay == index;
}

void DailyRewardTile::Refresh() {
    if (!controller || index < 0 || index >= static_cast<int>(controller->allRewards.size())) return;
    const DailyRewardItem& item = controller->allRewards[static_cast<size_t>(index)];
    if (icon) {
        icon->sprite = item.sprite;
        icon->GetNode().size = {iconSize * item.scaleFactor, iconSize * item.scaleFactor};
    }
    if (text) text->text = controller->TileText(index);
    // With lastClaimedDay 2 and currentDay 3, tiles 0 to 2 get the checkmark, tile 3 the outline
    // and glow, and tiles from 4 on the grey cover.
    const bool claimed = Claimed(), today = IsToday();
    Show(checkmark, claimed);
    Show(outline, today);
    Show(glow, today && !claimed);
    Show(grey, !claimed && !today);
}

void DailyRewardTile::Select() {
    if (controller) controller->OpenPopup(index);
}

}  // namespace lk
