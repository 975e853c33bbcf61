/*
 * Shows one spirit's details on a card and runs its two upgrade buttons. Create builds the widgets
 * once; Open then picks a spirit by index, gives it a display figure and has Fill copy the
 * spirit's current values into the widgets. A button press goes to the manager, and its yes or no
 * comes back through Upgraded, which refills the card or plays the refusal. The card stores the
 * spirit's index and no pointer to it, so the data is looked up afresh for each call.
 */
#include "game/spirits/ForestSpiritPopup.h"

#include "engine/anim/Tween.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/SpiritAvatar.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <algorithm>

namespace lk {

namespace {
// Makes an empty label 760 wide with its rim off; callers keep the pointer because Fill supplies
// the text later.
Text* Line(Node* parent, const std::string& name, float y, float h, float size, Color c, bool bold = true) {
    Text* t = ui::Label(parent, name, {0, y}, {760, h}, "", size, c, bold);
    t->minFontSize = 36;
    t->outlineWidth = 0;  // dark on parchment needs no rim
    return t;
}
}  // namespace

ForestSpiritPopup* ForestSpiritPopup::Create(Node* screens) {
    ui::CardScreen card = ui::Card(screens, "SpiritPopup", "Forest Spirit", {920, 1500});
    auto* p = card.card->AddComponent<ForestSpiritPopup>();
    p->screen = card.screen;
    Node* body = card.body;  // 840 x 1300

    Image* stage =
        ui::Panel(body, "Stage", {0, -440}, {340, 340}, palette::ForestLight, palette::ForestDeep, 170, 6);
    stage->shape = Shape::Circle;
    stage->raycastTarget = false;
    stage->outlineColor = palette::Outline;
    stage->outlineWidth = 6;
    p->demoHolder = body->AddChild("Demo");
    p->demoHolder->position = {0, -440};
    p->icon = ui::Icon(body, "Icon", {-330, -560}, {110, 110}, "");

    p->nameText = Line(body, "Name", -225, 76, 60, palette::Cream);
    p->nameText->wrap = false;
    // Line turned the rim off, but Fill paints the name in the spirit's own colour instead of ink,
    // so the outline is put back.
    p->nameText->outlineColor = palette::Outline;
    p->nameText->outlineWidth = 4;
    p->tierText = Line(body, "Tier", -160, 50, 40, palette::Ink);
    p->tierText->wrap = false;
    p->levelText = Line(body, "Level", -105, 50, 44, palette::Ink);
    p->levelText->wrap = false;

    const Vec2 barSize{640, 64};
    Image* track = ui::Panel(body, "Progress", {0, -30}, barSize, palette::Night, palette::Night, 32, 0);
    track->raycastTarget = false;
    p->currentFill =
        ui::Panel(&track->GetNode(), "Fill", {0, 0}, barSize, palette::Green, palette::GreenDark, 32, 0);
    p->currentFill->raycastTarget = false;
    p->currentFill->fillMethod = FillMethod::Horizontal;
    p->cardText =
        ui::Label(&track->GetNode(), "Cards", {0, -1}, {barSize.x - 20, 58}, "", 40, palette::Cream);
    p->cardText->wrap = false;
    p->cardText->outlineColor = palette::Outline;
    p->cardText->outlineWidth = 3;
    p->levelUpText = Line(body, "LevelUp", 45, 54, 40, palette::GreenDark);
    p->levelUpText->wrap = false;

    p->description = Line(body, "Description", 160, 140, 40, palette::Ink, false);
    Image* next = ui::Panel(body, "NextLevel", {0, 355}, {780, 200}, palette::ParchmentDark,
                            palette::ParchmentDark.Shade(-0.1f), 28, 0);
    next->raycastTarget = false;
    p->nextLevelBlock = &next->GetNode();
    Text* nextTitle =
        ui::Label(p->nextLevelBlock, "Title", {0, -62}, {740, 50}, "Next level", 40, palette::Ink);
    nextTitle->wrap = false;
    nextTitle->outlineWidth = 0;
    p->nextDescription =
        ui::Label(p->nextLevelBlock, "Description", {0, 24}, {740, 110}, "", 38, palette::Ink, false);
    p->nextDescription->minFontSize = 36;
    p->nextDescription->outlineWidth = 0;

    p->upgradeButton = ui::PillButton(body, "Upgrade", {-200, 560}, {360, 130}, "Upgrade", palette::Green,
                                      [p] { p->Upgrade(); });
    p->upgradeButton->clickSound.clear();  // success and failure sound for themselves
    p->gemUpgradeButton = ui::PillButton(body, "GemUpgrade", {200, 560}, {360, 130}, "", palette::Gem,
                                         [p] { p->GemUpgrade(); });
    p->gemUpgradeButton->clickSound.clear();
    Node* gemNode = &p->gemUpgradeButton->GetNode();
    if (Node* l = gemNode->FindChild("Label")) l->SetActive(false);
    ui::Icon(gemNode, "Gem", {-110, -2}, {70, 70}, "gem");
    p->gemCostText = ui::Label(gemNode, "Cost", {36, -2}, {230, 90}, "", 48, palette::Cream);
    p->gemCostText->wrap = false;
    p->gemCostText->minFontSize = 36;
    p->gemCostText->outlineColor = palette::Outline;
    p->gemCostText->outlineWidth = 3;

    // Centred on the stage, which is 340 across. Upgraded scales this 360 ring from 0.9 to 1.4, so
    // it starts at 324, just inside the stage, and ends at 504, well outside it.
    Node* burst = body->AddChild("UpgradeEffect");
    burst->position = {0, -440};
    burst->size = {360, 360};
    auto* ring = burst->AddComponent<Image>();
    ring->shape = Shape::Circle;
    ring->color = palette::Gold.WithAlpha(0.25f);  // a shape with no body draws no rim either
    ring->outlineColor = palette::Gold;
    ring->outlineWidth = 14;
    ring->raycastTarget = false;
    burst->SetActive(false);
    p->upgradeEffect = burst;

    // Closing by the button or the back key lets the display figure go.
    card.screen->onClose.Subscribe([p] {
        if (p->avatar) p->avatar->GetNode().Destroy();
        // Open keeps a non-null figure when the same spirit is opened again, so the pointer must
        // be cleared along with the node or Open would reuse a destroyed figure.
        p->avatar = nullptr;
    });
    return p;
}

// An index without a spirit returns before anything is touched, so a card already open stays as it
// was. The figure is replaced only when the index changes.
void ForestSpiritPopup::Open(int index) {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    ForestSpirit* s = sm ? sm->GetSpirit(index) : nullptr;
    if (!s) return;
    if (avatar && spiritIndex != index) {
        avatar->GetNode().Destroy();
        avatar = nullptr;
    }
    spiritIndex = index;
    if (screen) screen->Open();
    if (!avatar && demoHolder) {
        avatar = SpiritAvatar::Create(Ctx(), demoHolder, *s, 1.6f);
        if (avatar) avatar->SetDemo();
    }
    Fill();
}

// The figure is not destroyed here but in the onClose subscription made in Create.
void ForestSpiritPopup::Close() {
    if (screen) screen->Close();
}

// Only reads the spirit, so it can run again after each upgrade. When the spirit can't be found,
// the widgets keep their old contents.
void ForestSpiritPopup::Fill() {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    const ForestSpirit* s = sm ? sm->GetSpirit(spiritIndex) : nullptr;
    if (!s) return;
    const bool max = s->IsMaxLevel(), ready = s->GetUpgradeReady();
    icon->sprite = s->spiritIcon;
    icon->color = s->spiritColour;
    description->text = s->GetDescription();
    nextLevelBlock->SetActive(!max);
    nextDescription->text = s->GetNextDescription();
    currentFill->fillAmount = max ? 1.0f : std::clamp(s->GetProgress(), 0.0f, 1.0f);
    levelText->text = Format("Level {0}", s->DisplayedLevel());
    nameText->text = Format("Spirit of {0}", s->spiritName);
    nameText->color = s->spiritColour;
    cardText->text = max ? "Max" : Format("{0}/{1}", s->currentCards, s->GetCurrentRequirement());
    // The maximum is tested first, so a spirit at the top reads "Max Level" even if it also
    // reports ready. Below it, 7 cards against a requirement of 10 give "Collect 3 more to
    // upgrade!"; the max with 0 stops a negative count.
    if (max)
        levelUpText->text = "Max Level";
    else if (ready)
        levelUpText->text = "Upgrade Available!";
    else
        levelUpText->text =
            Format("Collect {0} more to upgrade!", std::max(0, s->GetCurrentRequirement() - s->currentCards));
    tierText->text = TierLabel(s->tier);

    // A greyed button still answers a press, with the refusal sound.
    ui::SetUsable(upgradeButton, ready, palette::Green);
    upgradeButton->interactable = true;
    upgradeButton->GetNode().SetActive(!max);
    // Both buttons appear together in one case only: below the maximum and not ready, with the
    // card button greyed. A ready spirit shows the card button alone, and one at the maximum shows
    // neither.
    const bool gemShown = !ready && !max;
    gemUpgradeButton->GetNode().SetActive(gemShown);
    if (gemShown) {
        auto* cc = CurrencyController::Instance(Ctx());
        const double cost = s->GetGemCost();
        const bool affordable = cc && cc->GetCurrency(CurrencyType::Diamonds) >= cost;
        ui::SetUsable(gemUpgradeButton, affordable, palette::Gem);
        gemUpgradeButton->interactable = true;
        gemCostText->text = CurrencyController::CurrencyToString(cost);
    }
    // Only the card button when it alone is shown.
    upgradeButton->GetNode().position.x = gemShown ? -200 : 0;
}

// Common end of both upgrade paths. A refusal only makes a sound; success refills the card first,
// because the values it shows have just changed, then plays the ring.
void ForestSpiritPopup::Upgraded(bool ok) {
    if (!ok) {
        Ctx().PlaySound("Negative", 0.5f);
        return;
    }
    Fill();
    Ctx().PlaySound("Equip", 0.5f);
    if (upgradeEffect) {
        Node* n = upgradeEffect;
        auto* ring = n->GetComponent<Image>();
        n->SetActive(true);
        TweenSettings spec;
        spec.duration = 0.5f;
        spec.unscaled = true;
        // At t = 0.5 the ring has scale 1.15, rim alpha 0.5 and body alpha 0.125. At t = 1 both
        // alphas are 0, so switching the node off is not noticed.
        Ctx().Tweens().Run(
            spec,
            [n, ring](float t) {
                const float k = 0.9f + 0.5f * t;
                n->scale = {k, k};
                if (ring) {
                    ring->outlineColor = palette::Gold.WithAlpha(1 - t);
                    ring->color = palette::Gold.WithAlpha(0.25f * (1 - t));
                }
            },
            [n] { n->SetActive(false); }, n);
    }
}

// The manager decides whether the upgrade goes through; a missing manager counts as a refusal and
// sounds like one.
bool ForestSpiritPopup::Upgrade() {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    const bool ok = sm && sm->Upgrade(spiritIndex);
    Upgraded(ok);
    return ok;
}

// Takes the same path as Upgrade. A press on a greyed button is passed on too, so the manager's
// answer counts and not the colour.
bool ForestSpiritPopup::GemUpgrade() {
    auto* sm = ForestSpiritManager::Instance(Ctx());
    const bool ok = sm && sm->GemUpgrade(spiritIndex);
    Upgraded(ok);
    return ok;
}

}  // namespace lk
