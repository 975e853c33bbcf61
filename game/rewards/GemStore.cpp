/*
 * Sells items for gems in two steps. Purchase looks an item up, fills the popup and keeps its id
 * in completePurchase; CompletePurchase checks the offer and the balance again, takes the gems,
 * runs the rewards and reports the sale. An item has to be registered through AddOption first,
 * which also links its row back to Purchase. The open flag follows the store's card, and while it
 * is set Update keeps the buttons in step with the balance.
 */
#include "game/rewards/GemStore.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "presentation/Palette.h"
#include "presentation/ScrollView.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"
#include "services/notifications/NotificationDisplay.h"

namespace lk {

std::string StoreOption::GetDescription() const {
    if (data.format == StoreFormat::None) return data.displayText;
    return Format(data.displayText, formatCallback ? formatCallback(data.magnitude) : std::string());
}

GemStore* GemStore::Instance(GameContext& ctx) {
    return ctx.Instance<GemStore>();
}

StoreStatics& GemStore::Statics(GameContext& ctx) {
    return ctx.Statics<StoreStatics>();
}

double GemStore::Gems() const {
    auto* cc = CurrencyController::Instance(Ctx());
    return cc ? cc->GetCurrency(CurrencyType::Diamonds) : 0;
}

bool GemStore::AddOption(const StoreOptionData& data, GemStoreSlot* slot,
                         std::function<std::string(int)> format) {
    if (allOptions.count(data.optionID)) return false;
    StoreOption& o = allOptions[data.optionID];
    o.data = data;
    o.slot = slot;
    o.formatCallback = std::move(format);
    order.push_back(data.optionID);
    if (slot) {
        slot->id = data.optionID;
        // The callback holds this, so a row must not call select once the store is gone.
        slot->select = [this](const std::string& id) { Purchase(id); };
    }
    return true;
}

void GemStore::Open() {
    if (open || !storeObject) return;
    open = true;
    storeObject->Open();
    RefreshAffordable();
}

void GemStore::Close() {
    if (!open) return;
    open = false;
    if (purchasePopup && purchasePopup->IsOpen()) purchasePopup->Close();
    if (storeObject) storeObject->Close();
}

void GemStore::SetupAtPosition(float pos) {
    Open();
    if (scrollView) {
        // The rebuild comes first so that the position applies to the content as it is now laid
        // out.
        scrollView->Rebuild();
        scrollView->SetNormalizedPosition(pos);
    }
}

void GemStore::Purchase(const std::string& id) {
    notedGems = Gems();
    auto it = allOptions.find(id);
    if (it == allOptions.end()) return;
    const StoreOption& o = it->second;
    if (isAvailable && !isAvailable(id)) {
        Ctx().PlaySound("Negative", 1);
        NotificationDisplay::Show(Ctx(), "This offer has ended!");
        return;
    }
    // Set only once the item is found and available, so a refused press leaves an earlier pending
    // id as it was.
    completePurchase = id;
    if (titleText) titleText->text = o.data.optionName;
    if (popupImage) popupImage->sprite = o.data.displayImage;
    if (costText) costText->text = CurrencyController::FormatToString(o.data.gemCost);
    if (displayText) displayText->text = o.GetDescription();
    ui::SetUsable(popupPurchase, o.CanAfford(notedGems), palette::Green);
    if (purchasePopup) purchasePopup->Open();
}

void GemStore::CompletePurchase() {
    auto it = allOptions.find(completePurchase);
    if (it == allOptions.end()) return;
    const StoreOption& o = it->second;
    GameContext& ctx = Ctx();
    // A taken offer stays on screen until its panel's next tick: it cannot be bought twice.
    if (isAvailable && !isAvailable(completePurchase)) {
        completePurchase.clear();
        ctx.PlaySound("Negative", 1);
        NotificationDisplay::Show(ctx, "This offer has ended!");
        if (purchasePopup) purchasePopup->Close();
        return;
    }
    auto* cc = CurrencyController::Instance(ctx);
    // The balance now, not the one the popup opened with: gems may have gone meanwhile.
    if (!cc || !o.CanAfford(cc->GetCurrency(CurrencyType::Diamonds))) {
        // Too few gems keeps the pending id and the popup, so the purchase can be tried again once
        // the balance suffices; an ended offer, above, drops both.
        ++Statics(ctx).refusedPurchases;
        ctx.PlaySound("Negative", 1);
        NotificationDisplay::Show(ctx, "Not enough gems!");
        RefreshAffordable();
        return;
    }
    const std::string id = completePurchase;
    // The pending id is dropped before any gems move, so a reward that calls back into the store
    // does not find this purchase still waiting.
    completePurchase.clear();
    cc->AddCurrency(-o.data.gemCost, CurrencyType::Diamonds);
    ++Statics(ctx).storePurchases;
    Statics(ctx).gemsSpent += o.data.gemCost;
    // The button's position is taken before the popup closes, for onPurchased to use; without a
    // button a fixed point stands in.
    const Vec2 from = popupPurchase ? popupPurchase->GetNode().WorldPosition() : Vec2{540, 960};
    if (purchasePopup) purchasePopup->Close();
    // A copy: a reward may open a screen that changes what the store holds.
    const StoreOption bought = o;
    // A reward's own value wins over the item's magnitude: with magnitude 3, a reward holding 0.5
    // runs with 0.5 and one without a value runs with 3.
    if (runReward)
        for (const StoreReward& r : bought.data.purchaseEvent)
            runReward(r, r.hasValue ? r.value : static_cast<float>(bought.data.magnitude));
    ctx.PlaySound("Bonus", 0.5f);
    if (onPurchased) onPurchased(bought, from);
    RefreshAffordable();
}

void GemStore::RefreshAffordable() {
    const double gems = Gems();
    for (auto& [id, o] : allOptions)
        if (o.slot && o.slot->buyButton)
            ui::Recolor(o.slot->buyButton->GetNode().GetComponent<Image>(),
                        (o.CanAfford(gems) ? palette::Green : palette::Stone).Shade(0.15f),
                        (o.CanAfford(gems) ? palette::Green : palette::Stone).Shade(-0.3f));
    auto it = allOptions.find(completePurchase);
    if (it != allOptions.end() && purchasePopup && purchasePopup->IsOpen())
        ui::SetUsable(popupPurchase, it->second.CanAfford(gems), palette::Green);
}

std::vector<GemStoreSlot*> GemStore::Slots() const {
    std::vector<GemStoreSlot*> out;
    // Walks order rather than the map, which would give the rows sorted by id instead of in the
    // order they were added.
    for (const std::string& id : order)
        if (auto it = allOptions.find(id); it != allOptions.end() && it->second.slot)
            out.push_back(it->second.slot);
    return out;
}

void GemStore::Update(float) {
    // The store's card may also close from its own close button or the back key.
    if (open && storeObject && !storeObject->IsOpen()) {
        open = false;
        if (purchasePopup && purchasePopup->IsOpen()) purchasePopup->Close();
    }
    // Repeated each frame because the balance can change while the store is open without any call
    // into this class.
    if (open) RefreshAffordable();
}

}  // namespace lk
