#include "app/Bot.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "game/board/AutoMerger.h"
#include "game/board/BoardView.h"
#include "game/tutorial/BasicTutorialManager.h"
#include "presentation/tutorial/HandHint.h"
#include "game/combat/MonsterKnockoutManager.h"
#include "presentation/UIScreen.h"
#include "game/economy/BonusManager.h"
#include "game/economy/BoostManager.h"
#include "game/rewards/AdButton.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/PostMatchReward.h"
#include "game/match3/MatchManager.h"
#include "game/rewards/ChestManager.h"
#include "game/rewards/DailyReward.h"
#include "game/rewards/DailyScene.h"
#include "game/rewards/GemStore.h"
#include "game/rewards/StoreScene.h"
#include "game/rewards/Vault.h"
#include "game/rewards/VaultScene.h"
#include "game/rewards/GiftManager.h"
#include "game/economy/Upgrade.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/UpgradeSlot.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/PrestigeManager.h"
#include "game/economy/PrestigeScene.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/ForestSpiritPopup.h"
#include "game/spirits/ForestSpiritScreen.h"
#include "game/spirits/SpiritAssignSlot.h"
#include "game/spirits/SpiritSlot.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/ScrollView.h"
#include "presentation/UIManager.h"
#include "story/StoryManager.h"
#include "story/StoryScene.h"

#include <algorithm>
#include <vector>

namespace lk {

void Bot::Start() {
    // The bot's own choices come from a stream of its own, seeded from the game's without drawing
    // from it: a replay of its inputs, with no bot, must see the game's draws exactly as they were.
    Random peek = Ctx().random;
    choices_.Seed(peek.NextU64() ^ 0x9e3779b97f4a7c15ull);
    StartRoutine(Play());
}

Routine Bot::ScrollToShow(ScrollView* view, const Node* row) {
    if (!view || !row) co_return;
    // Where the list must stand for the whole row to show, as the list itself would work it out;
    // the wheel takes it there, as a person's would.
    const float top = row->position.y - row->size.y * row->pivot.y;
    const float bottom = top + row->size.y;
    const float height = view->GetNode().size.y;
    float want = view->Offset();
    if (top < want)
        want = top - view->paddingTop;
    else if (bottom > want + height)
        want = bottom - height + view->paddingBottom;
    if (want != view->Offset() && view->scrollSensitivity > 0) {
        Ctx().Input().Scroll(view->GetNode().WorldPosition(),
                             (view->Offset() - want) / view->scrollSensitivity);
    }
    co_await NextFrame();  // the wheel is routed
    co_await NextFrame();  // and the list settles where it was scrolled to
}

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
        bool weaker =
            a->State() == TileState::Empty || (usable(a) && best && best->ItemIndex() > a->ItemIndex());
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

namespace {
Vec2 Centre(const Node& n) {
    return n.WorldMatrix().Apply(n.LocalRect().Center());
}
}  // namespace

// Opens the upgrades card from its button, buys the cheapest level it can afford by pressing
// that row's button, and closes the card again.
Routine Bot::ShopUpgrades() {
    auto* um = UpgradeManager::Instance(Ctx());
    Node* button = Ctx().GetScene().Root().FindDeep("upgrades");
    if (!um || !button || !um->CanAffordAnyUpgrade()) co_return;
    co_await Tap(Centre(*button));
    co_await WaitSeconds(0.4);
    UpgradeSlot* cheapest = nullptr;
    double best = 0;
    for (UpgradeType t : {UpgradeType::SpawnLevel, UpgradeType::SpawnSpeed, UpgradeType::GemChance,
                          UpgradeType::DoubleSpawn, UpgradeType::SpawnHigher}) {
        Upgrade& u = um->GetUpgrade(t);
        if (!u.slot || !u.slot->button || !u.slot->button->interactable) continue;
        double cost = um->CostOf(t, u.currentLevel);
        if (cost > um->Gold()) continue;
        if (!cheapest || cost < best) {
            cheapest = u.slot;
            best = cost;
        }
    }
    if (cheapest && cheapest->button->GetNode().ActiveInHierarchy()) {
        co_await Tap(Centre(cheapest->button->GetNode()));
        ++upgradesBought;
    }
    co_await WaitSeconds(0.3);
    Ctx().Input().BackKey();
    co_await NextFrame();
}

bool Bot::CanPress(Node* n) const {
    if (!n || !n->ActiveInHierarchy()) return false;
    auto* b = n->GetComponent<Button>();
    return b && b->interactable;
}

// Opens the bonus menu when a bonus can be had, takes every free one it offers, and closes it.
Routine Bot::TakeBonuses() {
    auto* bonus = BonusManager::Instance(Ctx());
    Node* button = Ctx().GetScene().Root().FindDeep("bonuses");
    if (!bonus || !button || !bonus->autoMerger) co_return;
    if (bonus->isDoubleActive && !bonus->autoMerger->IsRoomForMore()) co_return;
    co_await Tap(Centre(*button));
    co_await WaitSeconds(0.4);
    for (Node* offer : {bonus->doubleButton ? &bonus->doubleButton->GetNode() : nullptr,
                        bonus->autoMergeButton ? &bonus->autoMergeButton->GetNode() : nullptr}) {
        if (!CanPress(offer)) continue;
        co_await Tap(Centre(*offer));
        ++bonusesTaken;
        co_await WaitSeconds(0.3);
    }
    Ctx().Input().BackKey();
    co_await NextFrame();
}

Routine Bot::TakeGift(Node* tile) {
    co_await Tap(Centre(*tile));
    co_await WaitSeconds(0.4);
    auto* gifts = GiftManager::Instance(Ctx());
    Node* claim = gifts && gifts->freeScreen ? gifts->freeScreen->GetNode().FindDeep("Claim") : nullptr;
    if (gifts && gifts->freeScreen->IsOpen() && CanPress(claim)) {
        co_await Tap(Centre(*claim));
        ++giftsTaken;
    }
}

// Opens the spirit screen, levels what it can (by cards, and by gems when it has plenty), fills
// the three slots with its strongest spirits by dragging their figures, and closes the screen.
Routine Bot::TendSpirits() {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    auto* screen = ObjectFinder::FindFirst<ForestSpiritScreen>(Ctx());
    Node* button = Ctx().GetScene().Root().FindDeep("spirits");
    if (!sm || !screen || !button || !sm->GetAnyUnlocked()) co_return;
    co_await Tap(Centre(*button));
    co_await WaitSeconds(0.5);
    if (!screen->open) co_return;
    auto rowAt = [screen](int index) { return &screen->allSlots[static_cast<size_t>(index)]->GetNode(); };
    auto* cc = CurrencyController::Instance(Ctx());
    for (int i = 0; i < sm->TotalSpirits() && static_cast<size_t>(i) < screen->allSlots.size(); ++i) {
        const ForestSpirit* s = sm->GetSpirit(i);
        if (!s->Unlocked() || s->IsMaxLevel()) continue;
        const double gems = cc ? cc->GetCurrency(CurrencyType::Diamonds) : 0;
        const bool byGems = !s->GetUpgradeReady() && gems >= s->GetGemCost() + spiritGemReserve;
        if (!s->GetUpgradeReady() && !byGems) continue;
        Node* row = rowAt(i);
        co_await ScrollToShow(screen->scroll, row);
        co_await Tap(Centre(*row));
        co_await WaitSeconds(0.4);
        ForestSpiritPopup* popup = screen->popup;
        Button* up = popup ? (byGems ? popup->gemUpgradeButton : popup->upgradeButton) : nullptr;
        if (up && CanPress(&up->GetNode())) {
            const int before = s->currentLevel;
            co_await Tap(Centre(up->GetNode()));
            if (s->currentLevel > before) ++spiritUpgrades;
        }
        Ctx().Input().BackKey();
        co_await WaitSeconds(0.3);
    }
    // The strongest three, by level and then rarity, belong in the slots.
    std::vector<int> best;
    for (int i = 0; i < sm->TotalSpirits(); ++i)
        if (sm->GetSpirit(i)->Unlocked()) best.push_back(i);
    std::stable_sort(best.begin(), best.end(), [sm](int a, int b) {
        const ForestSpirit *x = sm->GetSpirit(a), *y = sm->GetSpirit(b);
        if (x->currentLevel != y->currentLevel) return x->currentLevel > y->currentLevel;
        return static_cast<int>(x->tier) > static_cast<int>(y->tier);
    });
    if (best.size() > screen->assignSlots.size()) best.resize(screen->assignSlots.size());
    for (size_t slot = 0; slot < screen->assignSlots.size(); ++slot) {
        const int held = sm->slots[slot];
        if (std::find(best.begin(), best.end(), held) != best.end()) continue;
        // A strong spirit not yet in a slot takes this one.
        int pick = -1;
        for (int b : best)
            if (sm->GetState(b) == SpiritState::Unequipped) {
                pick = b;
                break;
            }
        if (pick < 0) break;
        co_await ScrollToShow(screen->scroll, rowAt(pick));
        // The figure is grabbed from its medallion, where it rests.
        const Vec2 grab =
            screen->allSlots[static_cast<size_t>(pick)]->unequippedAnchor->GetNode().WorldPosition();
        co_await DragBetween(grab, Centre(screen->assignSlots[slot]->GetNode()));
        if (sm->slots[slot] == pick) ++spiritsEquipped;
        co_await WaitSeconds(0.2);
    }
    Ctx().Input().BackKey();
    co_await WaitSeconds(0.4);
}

Routine Bot::PlayInfection() {
    auto* m = InfectedGameManager::Instance(Ctx());
    auto* board = m ? dynamic_cast<MatchManager*>(m->board) : nullptr;
    if (!m || !board) co_return;
    // Through the result screen once its count-up is done.
    if (PostMatchReward* result = m->resultScreen; result && m->currentState == InfectedGameState::PostGame) {
        if (!result->runningDisplay && result->exitButton && CanPress(result->exitButton)) {
            co_await Tap(Centre(*result->exitButton));
            ++infectionExits;
        }
        co_return;
    }
    // A person looks at the board a moment before each swap.
    co_await WaitSeconds(infectionPause);
    Vec2 from, to;
    if (board->CanMove() && !board->Locked() && !board->AnyDragging() && board->BestMoveDrag(from, to)) {
        co_await DragBetween(from, to);
        ++infectionSwaps;
    }
}

// One step of an open story: wait for the page's buttons, then pick a choice at random, or
// collect and close the last page.
Routine Bot::PlayStory() {
    auto* sm = StoryManager::Instance(Ctx());
    if (!sm || !sm->StoryOpen() || sm->storyRunning) co_return;
    const StorySceneParts& parts = Ctx().Statics<StorySceneParts>();
    if (parts.closeButton && CanPress(&parts.closeButton->GetNode())) {
        co_await Tap(Centre(parts.closeButton->GetNode()));
        ++storyCloses;
        co_return;
    }
    std::vector<Node*> shown;
    for (Button* b : parts.optionButtons)
        if (b && CanPress(&b->GetNode())) shown.push_back(&b->GetNode());
    if (shown.empty()) co_return;
    Node* pick = shown[static_cast<size_t>(choices_.Range(0, static_cast<int>(shown.size())))];
    co_await Tap(Centre(*pick));
    ++storyChoices;
}

Routine Bot::TakeDailyAndVault() {
    GameContext& c = Ctx();
    auto* daily = DailyReward::Instance(c);
    const DailySceneParts& calendar = c.Statics<DailySceneParts>();
    if (daily && daily->CanClaimToday() && calendar.icon && CanPress(&calendar.icon->GetNode())) {
        co_await Tap(Centre(calendar.icon->GetNode()));
        co_await WaitSeconds(0.5);
        if (calendar.claimToday && CanPress(&calendar.claimToday->GetNode())) {
            co_await Tap(Centre(calendar.claimToday->GetNode()));
            co_await WaitSeconds(0.5);
            if (calendar.popupClaim && CanPress(&calendar.popupClaim->GetNode())) {
                co_await Tap(Centre(calendar.popupClaim->GetNode()));
                ++dailyClaims;
            }
        }
        co_await WaitSeconds(0.5);
        for (int i = 0; i < 4; ++i) {
            auto* ui = UIManager::Instance(c);
            if (!ui || ui->IsScreenClear()) break;
            c.Input().BackKey();
            co_await WaitSeconds(0.4);
        }
    }
    const VaultSceneParts& vault = c.Statics<VaultSceneParts>();
    if (vault.vault && (vault.vault->CanClaimAll() || vault.vault->CanTakeTen()) && vault.icon &&
        CanPress(&vault.icon->GetNode())) {
        co_await Tap(Centre(vault.icon->GetNode()));
        co_await WaitSeconds(0.5);
        if (vault.vault->CanClaimAll() && vault.claimAll && CanPress(&vault.claimAll->GetNode()))
            co_await Tap(Centre(vault.claimAll->GetNode()));
        else if (vault.claimTen && CanPress(&vault.claimTen->GetNode()))
            co_await Tap(Centre(vault.claimTen->GetNode()));
        co_await WaitSeconds(0.5);
        c.Input().BackKey();
        co_await WaitSeconds(0.4);
    }
}

Routine Bot::ShopForGems() {
    GameContext& c = Ctx();
    const StoreSceneParts parts = FindStoreParts(c);
    auto* cc = CurrencyController::Instance(c);
    if (!parts.store || !parts.shopButton || !cc || !CanPress(&parts.shopButton->GetNode())) co_return;
    // The cheapest chest it can pay for and still keep some gems back: spirits are what it
    // saves for (gold bought by the day would make its hour of play a different game).
    const double gems = cc->GetCurrency(CurrencyType::Diamonds);
    GemStoreSlot* pick = nullptr;
    double price = 0;
    for (GemStoreSlot* slot : parts.store->Slots()) {
        auto it = parts.store->allOptions.find(slot->id);
        if (it == parts.store->allOptions.end()) continue;
        bool chest = false;
        for (const StoreReward& r : it->second.data.purchaseEvent)
            chest = chest || r.action == "ChestManager.OpenChest";
        if (!chest) continue;
        const double cost = it->second.data.gemCost;
        if (gems >= cost + storeGemReserve && (!pick || cost < price)) pick = slot, price = cost;
    }
    if (!pick) co_return;
    co_await Tap(Centre(parts.shopButton->GetNode()));
    co_await WaitSeconds(0.5);
    if (parts.store->scrollView) co_await ScrollToShow(parts.store->scrollView, &pick->GetNode());
    co_await NextFrame();
    if (pick->buyButton && CanPress(&pick->buyButton->GetNode())) {
        co_await Tap(Centre(pick->buyButton->GetNode()));
        co_await WaitSeconds(0.5);
        if (parts.store->popupPurchase && CanPress(&parts.store->popupPurchase->GetNode())) {
            const int before = GemStore::Statics(c).storePurchases;
            co_await Tap(Centre(parts.store->popupPurchase->GetNode()));
            if (GemStore::Statics(c).storePurchases > before) ++storePurchases;
        }
    }
    co_await WaitSeconds(0.5);
    for (int i = 0; i < 4; ++i) {
        auto* ui = UIManager::Instance(c);
        if (!ui || ui->IsScreenClear()) break;
        c.Input().BackKey();
        co_await WaitSeconds(0.4);
    }
}

// A new player's first minute: does what the tutorial's hand shows, and goes on from the new
// monster's celebration.
Routine Bot::FollowTutorial() {
    GameContext& c = Ctx();
    if (Node* awesome = c.GetScene().Root().Find("Canvas/Screens/NewMonster/Screen/Awesome");
        CanPress(awesome)) {
        co_await Tap(Centre(*awesome));
        ++tutorialSteps;
        co_return;
    }
    if (auto* hand = ObjectFinder::FindFirst<HandHint>(c); hand && hand->Showing()) {
        co_await DragBetween(hand->From()->WorldPosition(), hand->To()->WorldPosition());
        ++tutorialSteps;
        co_return;
    }
    // The board's own hand sweeps from a monster to the first attack tile.
    auto* gm = GameManager::Instance(c);
    auto* view = BoardView::Instance(c);
    if (gm && view && view->hand && view->hand->ActiveInHierarchy() && !gm->attackSlots.empty()) {
        if (MergeSlot* from = gm->GetActiveSlot()) {
            co_await DragBetween(from->GetNode().WorldPosition(),
                                 gm->attackSlots.front()->GetNode().WorldPosition());
            ++tutorialSteps;
        }
    }
}

bool Bot::WantsPrestige() {
    GameContext& c = Ctx();
    auto* pm = PrestigeManager::Instance(c);
    auto* cc = CurrencyController::Instance(c);
    auto* gm = GameManager::Instance(c);
    auto* um = UpgradeManager::Instance(c);
    if (!pm || !cc || !gm || !um) return false;
    // New monsters and upgrades are the round's progress; zones keep coming, ever slower, and
    // do not count.
    const int highest = gm->highestReached, levels = um->TotalLevels();
    if (highest != lastHighest_ || levels != lastUpgrades_) {
        lastHighest_ = highest, lastUpgrades_ = levels;
        lastProgressAt_ = c.time.time;
    }
    if (!pm->CanReset()) return false;
    const double gain = pm->MultiplierAfter() / cc->PrestigeMultiplier() - 1;
    const double stalled = c.time.time - lastProgressAt_;
    // A clear step once the round has slowed, or a doubled income as soon as the board is quiet.
    return (gain >= prestigeStep && stalled >= prestigeStallSeconds) ||
           (gain >= 1 && stalled >= prestigeStallSeconds / 3);
}

Routine Bot::TryPrestige() {
    GameContext& c = Ctx();
    const PrestigeSceneParts& parts = c.Statics<PrestigeSceneParts>();
    if (!parts.icon || !CanPress(&parts.icon->GetNode())) co_return;
    co_await Tap(Centre(parts.icon->GetNode()));
    co_await WaitSeconds(0.5);
    if (parts.reset && CanPress(&parts.reset->GetNode())) {
        co_await Tap(Centre(parts.reset->GetNode()));
        co_await WaitSeconds(0.5);
        if (parts.confirmYes && CanPress(&parts.confirmYes->GetNode())) {
            co_await Tap(Centre(parts.confirmYes->GetNode()));
            ++resets;
            lastProgressAt_ = c.time.time;
        }
    }
    co_await WaitSeconds(0.5);
    for (int i = 0; i < 3; ++i) {
        auto* ui = UIManager::Instance(c);
        if (!ui || ui->IsScreenClear()) break;
        c.Input().BackKey();
        co_await WaitSeconds(0.4);
    }
}

Routine Bot::Play() {
    int thoughts = 0;
    for (;;) {
        co_await WaitSeconds(thinkSeconds);
        ++thoughts;
        if (!BasicTutorialManager::Completed(Ctx())) {
            co_await FollowTutorial();
            continue;
        }
        if (auto* gm = GameManager::Instance(Ctx()); gm && gm->CurrentState() != GameState::MainGame) {
            if (gm->CurrentState() == GameState::Infection) co_await PlayInfection();
            continue;
        }
        // The infection game's first-time card: in, as a curious player goes.
        if (auto* m = InfectedGameManager::Instance(Ctx()); m && m->introScreen && m->introScreen->IsOpen()) {
            if (Node* play = m->introScreen->GetNode().Find("Card/Body/Play"); play && CanPress(play))
                co_await Tap(Centre(*play));
            else
                Ctx().Input().BackKey();
            continue;
        }
        if (thoughts % 50 == 44 && WantsPrestige()) {
            auto* ui = UIManager::Instance(Ctx());
            if (!ui || ui->IsScreenClear()) co_await TryPrestige();
            continue;
        }
        if (thoughts % 25 == 0 || thoughts % 25 == 12 || thoughts % 50 == 6 || thoughts % 50 == 31 ||
            thoughts % 200 == 93) {
            auto* ui = UIManager::Instance(Ctx());
            if (!ui || ui->IsScreenClear()) {
                if (thoughts % 25 == 0)
                    co_await ShopUpgrades();
                else if (thoughts % 25 == 12)
                    co_await TakeBonuses();
                else if (thoughts % 50 == 6)
                    co_await TendSpirits();
                else if (thoughts % 50 == 31)
                    co_await TakeDailyAndVault();
                else
                    co_await ShopForGems();
            }
            continue;
        }
        auto* ui = UIManager::Instance(Ctx());
        // The revive card: wake the fighter for gems when they are there, else let it sleep.
        if (auto* ko = MonsterKnockoutManager::Instance(Ctx());
            ko && ko->reviveScreen && ko->reviveScreen->IsOpen() && ko->purchaseButton &&
            CanPress(&ko->purchaseButton->GetNode())) {
            co_await Tap(Centre(ko->purchaseButton->GetNode()));
            ++gemRevives;
            continue;
        }
        // An open chest: press on through every card rather than closing it.
        if (auto* chests = ChestManager::Instance(Ctx()); chests && chests->opening) {
            if (chests->button && CanPress(&chests->button->GetNode())) {
                co_await Tap(Centre(chests->button->GetNode()));
                ++chestPresses;
            }
            continue;
        }
        // A story on screen, with nothing over it: read on.
        if (auto* sm = StoryManager::Instance(Ctx()); sm && sm->StoryOpen()) {
            if (!ui || ui->StackSize() == 0) {
                co_await PlayStory();
                continue;
            }
        }
        if (ui && !ui->IsScreenClear()) {
            Ctx().Input().BackKey();  // close whatever popped up, as a player would
            ++backs;
            continue;
        }
        // A boost on offer: tap the button that flew in, then take it on its card.
        auto* boosts = BoostManager::Instance(Ctx());
        Button* offer =
            boosts && boosts->boostButton ? boosts->boostButton->GetComponentInChildren<Button>() : nullptr;
        if (boosts && boosts->boostState == BoostState::Available && offer && CanPress(&offer->GetNode())) {
            co_await Tap(Centre(offer->GetNode()));
            co_await WaitSeconds(0.5);
            if (boosts->activateButton && CanPress(&boosts->activateButton->GetNode())) {
                co_await Tap(Centre(boosts->activateButton->GetNode()));
                ++boostsTaken;
            }
            continue;
        }
        // A story on offer.
        if (auto* sm = StoryManager::Instance(Ctx()); sm && sm->storyIcon && CanPress(sm->storyIcon)) {
            co_await Tap(Centre(*sm->storyIcon));
            ++storyOpens;
            continue;
        }
        // The infection game on offer.
        if (auto* m = InfectedGameManager::Instance(Ctx()); m && m->entryIcon && CanPress(m->entryIcon)) {
            co_await Tap(Centre(*m->entryIcon));
            ++infectionEntries;
            continue;
        }
        // A present on the board.
        Node* gift = nullptr;
        if (auto* gm = GameManager::Instance(Ctx()))
            for (auto* s : gm->mergeSlots)
                if (s->State() == TileState::Gift) gift = &s->GetNode();
        if (gift) {
            co_await TakeGift(gift);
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
