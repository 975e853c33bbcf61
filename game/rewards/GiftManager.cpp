/*
 * Runs the presents from timer to reward. Update counts nextGift down during play and calls
 * PlaceGift, which marks a random empty slot and sets the next gap. The board's openGiftMenu hook
 * leads to OpenGiftMenu, which draws a gift and fills the free screen; ActivateFreeBoost then
 * claims it. selectedGift links those last two steps, and -1 means there is nothing to claim.
 */
#include "game/rewards/GiftManager.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameManager.h"
#include "presentation/UIScreen.h"

#include <typeindex>

namespace lk {

GiftManager* GiftManager::Instance(GameContext& ctx) {
    return ctx.Instance<GiftManager>();
}

GiftManagerShared& GiftManager::Shared(GameContext& ctx) {
    return ctx.Statics<GiftManagerShared>();
}

void GiftManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(GiftManager)), this);
    BoardHooks::Of(Ctx()).openGiftMenu = [this] { OpenGiftMenu(); };
}

void GiftManager::OnDestroy() {
    // The hook's lambda captured this, so leaving it set would let the board call into a destroyed
    // manager.
    BoardHooks::Of(Ctx()).openGiftMenu = nullptr;
}

void GiftManager::Start() {
    nextGift = Ctx().random.Range(minTime, maxTime);
}

void GiftManager::Update(float) {
    if (!giftsActive || (tutorialCompleted && !tutorialCompleted())) return;
    auto* gm = GameManager::Instance(Ctx());
    // Returning before the subtraction pauses the countdown outside the main game; the time left
    // is kept.
    if (!gm || gm->CurrentState() != GameState::MainGame) return;
    // Real time: a boost that speeds the game up does not hurry the presents.
    nextGift -= Ctx().time.unscaledDeltaTime;
    // Both paths through PlaceGift set nextGift again, which keeps this from firing on every
    // following frame.
    if (nextGift <= 0) PlaceGift();
}

void GiftManager::PlaceGift() {
    GameContext& ctx = Ctx();
    auto* gm = GameManager::Instance(ctx);
    // A missing GameManager gives an empty list, so gm is known to be set once the early return is
    // passed.
    const std::vector<int> empty = gm ? gm->GetAllEmptyMergeSlots() : std::vector<int>{};
    if (empty.empty()) {
        nextGift = ctx.random.Range(minTime, maxTime) * kFullBoardStretch;
        return;
    }
    const int pick = empty[static_cast<size_t>(ctx.random.Range(0, static_cast<int>(empty.size())))];
    selectedSlot = gm->mergeSlots[static_cast<size_t>(pick)];
    selectedSlot->SetupGift();
    ++Shared(ctx).giftsPlaced;
    // With the default times the gap runs from 15 + 600 * 1.333 = 814.8 to 15 + 1200 * 1.333 =
    // 1614.6 seconds.
    nextGift = kPlacedExtra + ctx.random.Range(minTime, maxTime) * kStretch;
}

void GiftManager::OpenGiftMenu() {
    if (gifts.empty()) return;
    // The gift is drawn on opening, not when the present is placed, so opening again replaces an
    // unclaimed draw.
    selectedGift = Ctx().random.Range(0, static_cast<int>(gifts.size()));
    const Gift& g = gifts[static_cast<size_t>(selectedGift)];
    if (freeIcon) freeIcon->sprite = g.boostSprite;
    if (freeText) freeText->text = g.boostDescription.GetDescription();
    if (freeLongText) freeLongText->text = g.boostDescription.GetLongDesc();
    if (freeScreen) freeScreen->Open();
}

void GiftManager::ActivateFreeBoost() {
    if (selectedGift < 0 || selectedGift >= static_cast<int>(gifts.size())) return;
    const GiftTrigger trigger = gifts[static_cast<size_t>(selectedGift)].boostTrigger;
    // Claimed once: a second press while the screen closes grants nothing more.
    selectedGift = -1;
    ++Shared(Ctx()).giftsTaken;
    if (runTrigger) runTrigger(trigger);
    if (freeScreen) freeScreen->Close();
}

}  // namespace lk
