#include "game/economy/UpgradeSlot.h"

#include "engine/anim/Animator.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"

#include <cmath>

namespace lk {

namespace {
constexpr Color kSpentFace = Color::RGB(0xcfc3a8);  // a pale face: the red price stays readable on it
}

UpgradeSlot* UpgradeSlot::Create(Node* parent, const std::string& name, const std::string& iconSprite) {
    Image* bg = ui::Panel(parent, name, {0, 0}, {kWidth, kHeight}, palette::DuskLight.Shade(-0.15f),
                          palette::Dusk.Shade(-0.35f), 30, 6);
    Node* row = &bg->GetNode();
    auto* slot = row->AddComponent<UpgradeSlot>();

    // Left: the medallion with the upgrade's icon, its level on a ribbon under it.
    const float iconX = -kWidth / 2 + 92;
    slot->icon = ui::Medallion(row, {iconX, -22}, 132, iconSprite);
    Image* ribbon = ui::Panel(row, "LevelRibbon", {iconX, 74}, {164, 56}, palette::Night.Shade(0.15f),
                              palette::Night, 28, 0);
    ribbon->raycastTarget = false;
    ribbon->outlineWidth = 3;
    slot->levelText =
        ui::Label(&ribbon->GetNode(), "Level", {0, -1}, {150, 50}, "Level 1", 36, palette::Cream);
    slot->levelText->minFontSize = 28;
    slot->levelText->wrap = false;

    // Middle: what it is and what the next level gives, clear of the medallion and the price.
    const float midX = -50, midW = 410;
    slot->titleText =
        ui::Label(row, "Title", {midX, -76}, {midW, 60}, "", 44, palette::Cream, true, HAlign::Left);
    slot->titleText->minFontSize = 36;
    slot->titleText->wrap = false;
    // Three lines: "Next: 21% chance that two monsters spawn" wraps so at the narrowest.
    slot->descriptionText = ui::Label(row, "Description", {midX, 34}, {midW, 148}, "", 38,
                                      palette::Cream.WithAlpha(0.92f), false, HAlign::Left);
    slot->descriptionText->minFontSize = 36;
    slot->descriptionText->vAlign = VAlign::Top;  // right under the title, however many lines

    // Right: the price on the buy button.
    const Vec2 buySize{236, 124};
    slot->button = ui::PillButton(row, "Buy", {kWidth / 2 - 138, 0}, buySize, "", palette::Gold);
    slot->button->clickSound.clear();  // the purchase makes its own sound
    Node* buy = &slot->button->GetNode();
    slot->buttonFace = buy->GetComponent<Image>();
    if (Node* l = buy->FindChild("Label")) l->SetActive(false);
    slot->costCoin = &ui::Icon(buy, "Coin", {-buySize.x / 2 + 46, -2}, {58, 58}, "coin")->GetNode();
    slot->costText = ui::Label(buy, "Cost", {28, -2}, {buySize.x - 88, 80}, "", 44, kAffordable, true);
    slot->costText->outlineWidth = 0;
    slot->costText->minFontSize = 36;
    slot->costText->wrap = false;
    slot->button->onClick.Subscribe([slot] { slot->Select(); });

    // The "Upgrade" state: a pop of the whole row when a level is bought.
    slot->animator = row->AddComponent<Animator>();
    Animator::State idle{"Idle", 0, false, true, [row](float) { row->scale = {1, 1}; }, ""};
    Animator::State pop{"Upgrade",
                        0.3f,
                        false,
                        true,
                        [row](float t) {
                            const float s = 1 + 0.06f * std::sin(t * 3.14159265f);
                            row->scale = {s, s};
                        },
                        "Idle"};
    slot->animator->AddState(idle);
    slot->animator->AddState(pop);
    slot->animator->SetDefaultState("Idle");
    return slot;
}

void UpgradeSlot::Setup(const std::string& title, const std::string& description, const std::string& level,
                        double cost, bool maximal, double gold, UpgradeType type,
                        std::function<void()> purchase) {
    UpdateCost(cost, maximal, gold);
    if (levelText) levelText->text = level;
    if (titleText) titleText->text = title;
    if (descriptionText) descriptionText->text = description;
    purchaseCallback = std::move(purchase);
    upgradeType = type;
}

void UpgradeSlot::UpdateCost(double cost, bool maximal, double gold) {
    usable_ = cost <= gold && !maximal;
    if (costText) {
        // Gold changes with every coin; the price only with a level, so it is written only then.
        if (!(cost == shownCost_ && maximal == shownMax_)) {
            costText->text = maximal ? "MAX" : CurrencyController::FormatToString(cost);
            // "MAX" stands alone in the middle of the button; a price follows its coin.
            costText->GetNode().position.x = maximal ? 0 : 28;
            if (costCoin) costCoin->SetActive(!maximal);
            shownCost_ = cost;
            shownMax_ = maximal;
        }
        costText->color = usable_ ? kAffordable : kUnaffordable;
    }
    if (button) button->interactable = usable_;
    if (buttonFace) {
        const Color face = usable_ ? palette::Gold : kSpentFace;
        buttonFace->color = face.Shade(0.15f);
        buttonFace->gradientBottom = {0.78f, 0.74f, 0.7f, 1};
    }
}

void UpgradeSlot::Select() {
    if (purchaseCallback) purchaseCallback();
}

void UpgradeSlot::PlayUpgrade() {
    if (animator) animator->Play("Upgrade");
}

}  // namespace lk
