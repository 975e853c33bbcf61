/*
 * Builds an achievement's row in code and keeps it in step with the data passed in. Create lays
 * out the parts once; Setup fills in what changes with the tier and then runs Refresh, which
 * redraws what depends on the statistic's value. The row keeps only the achievement's id, so
 * callers hand over the achievement each time. A press on the button travels through Claim to the
 * stored callback with that id.
 */
#include "game/economy/AchievementSlot.h"

#include "engine/core/Format.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/Achievement.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/ChestManager.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"

namespace lk {

namespace {
constexpr Color kStarDim{0.22f, 0.19f, 0.28f, 1};
constexpr Color kClaimGrey = Color::RGB(0x7d7488);
}  // namespace

// Positions count from the row's centre, with y growing downwards. A width of 860 puts the left
// edge at -430, so the medallion's centre lands at -342 and the reward column's at 318.
AchievementSlot* AchievementSlot::Create(Node* parent, const std::string& name) {
    Image* bg = ui::Panel(parent, name, {0, 0}, {kWidth, kHeight}, palette::DuskLight.Shade(-0.15f),
                          palette::Dusk.Shade(-0.35f), 30, 6);
    Node* row = &bg->GetNode();
    auto* slot = row->AddComponent<AchievementSlot>();

    // Left: the medallion with the goal's icon, the three tier stars under it.
    const float iconX = -kWidth / 2 + 88;
    slot->icon = ui::Medallion(row, {iconX, -26}, 128, "trophy");
    Node* starRow = row->AddChild("Stars");
    starRow->position = {iconX, 80};
    starRow->size = {170, 50};
    // The stars sit at -54, 0 and 54. Each is a dim and a lit picture at the same spot, of which
    // Setup shows one.
    for (int i = 0; i < 3; ++i) {
        Node* s = starRow->AddChild("Star" + std::to_string(i));
        s->position = {(i - 1) * 54.0f, 0};
        s->size = {50, 50};
        Star star;
        star.inactive = &ui::Icon(s, "Dim", {0, 0}, {48, 48}, "star", kStarDim)->GetNode();
        star.active = &ui::Icon(s, "Lit", {0, 0}, {50, 50}, "star")->GetNode();
        slot->stars.push_back(star);
    }

    // Middle: what to do, and how far along it is.
    const float midX = -35, midW = 440;
    slot->description =
        ui::Label(row, "Description", {midX, -56}, {midW, 100}, "", 40, palette::Cream, true, HAlign::Left);
    slot->description->minFontSize = 36;
    Image* track =
        ui::Panel(row, "Progress", {midX, 44}, {midW, 60}, palette::Night, palette::Night.Shade(0.1f), 30, 0);
    track->raycastTarget = false;
    track->outlineColor = palette::Outline;
    track->outlineWidth = 4;
    Node* trackNode = &track->GetNode();
    Node* fillNode = trackNode->AddChild("Fill");
    // 12 narrower and 12 lower than the track, which leaves a margin of 6 all round.
    fillNode->size = {midW - 12, 48};
    auto* fill = fillNode->AddComponent<Image>();
    fill->shape = Shape::Capsule;
    fill->color = palette::Gold;
    fill->gradientBottom = {0.8f, 0.62f, 0.35f, 1};
    fill->fillMethod = FillMethod::Horizontal;
    fill->raycastTarget = false;
    slot->valueSlider = trackNode->AddComponent<Slider>();
    slot->valueSlider->fill = fill;
    slot->current = ui::Label(trackNode, "Value", {0, -1}, {midW - 30, 52}, "", 36, palette::Cream);
    slot->current->minFontSize = 36;
    slot->current->wrap = false;

    // Right: the reward in gems over the claim button.
    const float rightX = kWidth / 2 - 112;
    Node* rewardNode = row->AddChild("Reward");
    rewardNode->position = {rightX, -62};
    rewardNode->size = {190, 70};
    Node* shine = rewardNode->AddChild("Shine");
    shine->position = {-48, 0};
    shine->size = {112, 112};
    auto* glow = shine->AddComponent<Image>();
    glow->shape = Shape::Star;
    glow->color = palette::Gem.Shade(0.55f).WithAlpha(0.5f);
    glow->raycastTarget = false;
    // The shine shares the gem's offset of -48, so gems that fly from it seem to leave the gem
    // itself.
    slot->rewardObject = shine;
    ui::Icon(rewardNode, "Gem", {-48, 0}, {62, 62}, "gem");
    slot->reward =
        ui::Label(rewardNode, "Amount", {28, 0}, {116, 64}, "", 44, colors::White, true, HAlign::Left);
    slot->reward->minFontSize = 36;
    slot->reward->wrap = false;
    slot->chestIcon = ui::Icon(rewardNode, "Chest", {-128, -4}, {84, 84}, "");
    // Hidden until Refresh finds a chest to show, since it has no picture yet.
    slot->chestIcon->GetNode().SetActive(false);

    slot->claimButton = ui::PillButton(row, "Claim", {rightX, 52}, {184, 96}, "Claim", palette::Green);
    slot->claimButton->clickSound.clear();  // the claim itself makes the sound
    slot->claimFace = slot->claimButton->GetNode().GetComponent<Image>();
    // The label is looked up by name; if it is not found, claimLabel stays null and Refresh passes
    // over it.
    if (Node* l = slot->claimButton->GetNode().FindChild("Label")) slot->claimLabel = l->GetComponent<Text>();
    // The callback holds a plain pointer to the slot, which sits on the same row as the button and
    // has to live as long as the subscription.
    slot->claimButton->onClick.Subscribe([slot] { slot->Claim(); });
    return slot;
}

// Needed whenever the tier changes, while Refresh is enough when only the value does. currentTier
// is both the number of tiers collected and the index of the one being worked on.
void AchievementSlot::Setup(const Achievement& achievement, double value,
                            std::function<void(const std::string&)> claim) {
    if (description) description->text = achievement.GetFormattedTextAtTier(achievement.currentTier);
    for (size_t i = 0; i < stars.size(); ++i) {
        // With currentTier 2, stars 0 and 1 are lit and star 2 is dim. From tier 3 on all three
        // are lit.
        bool lit = static_cast<int>(i) < achievement.currentTier;
        if (stars[i].active) stars[i].active->SetActive(lit);
        if (stars[i].inactive) stars[i].inactive->SetActive(!lit);
    }
    // An achievement without an icon keeps the picture already there, at first the trophy from
    // Create.
    if (icon && !achievement.icon.empty()) icon->sprite = achievement.icon;
    onClaim = std::move(claim);
    Refresh(achievement, value);
}

// Two states are kept apart: reached means the current tier can be collected, max means none is
// left. Both count as done for the colour, the bar and the shine, but only reached without max
// makes the button usable.
void AchievementSlot::Refresh(const Achievement& achievement, double value) {
    const bool max = achievement.IsMax();
    const double req = achievement.GetReqAtTier(achievement.currentTier);
    const bool reached = value >= req;
    const bool done = reached || max;

    if (reward) {
        reward->text =
            max ? "Max"
                : CurrencyController::FormatToString(achievement.GetRewardAtTier(achievement.currentTier));
        reward->color = done ? activeColor : missingColor;
    }

    usable_ = reached && !max;
    if (claimButton) claimButton->interactable = usable_;
    if (claimFace) {
        Color face = usable_ ? palette::Green : kClaimGrey;
        claimFace->color = face.Shade(0.15f);
        claimFace->gradientBottom = {0.72f, 0.72f, 0.72f, 1};
    }
    if (claimLabel) {
        claimLabel->text = max ? "Done" : "Claim";
        claimLabel->color = usable_ ? colors::White : colors::White.WithAlpha(0.75f);
    }

    // 30 of 120 fills a quarter of the bar. The test for a positive requirement keeps the division
    // away from zero.
    if (valueSlider) valueSlider->SetValue(done ? 1.0f : (req > 0 ? static_cast<float>(value / req) : 1.0f));

    // The finished state is tested first, so a completed row never invites another claim.
    if (current) {
        if (max)
            current->text = "Completed";
        else if (reached)
            current->text = "Collect Reward";
        else
            current->text = Format("{0}/{1}", CurrencyController::FormatToString(value),
                                   CurrencyController::FormatToString(req));
    }

    if (rewardObject) rewardObject->SetActive(done);
    if (chestIcon) {
        // At the last state there is no tier to ask about, so the index goes straight to -1 and
        // the chest manager is not consulted. An index beyond the templates hides the icon as
        // well.
        const int chest = max ? -1 : achievement.GetChestAtTier(achievement.currentTier);
        const auto* chests = chest >= 0 ? ChestManager::Instance(Ctx()) : nullptr;
        const bool show = chests && chest < static_cast<int>(chests->chestTemplates.size());
        if (show) chestIcon->sprite = chests->chestTemplates[static_cast<size_t>(chest)].closedSprite;
        chestIcon->GetNode().SetActive(show);
    }
    // The id is empty until the first Refresh; the claim and SetAchievementShown both rely on it.
    id = achievement.id;
}

// Does nothing until Setup has supplied an action. Whether the tier may be paid is decided by the
// receiver, not here.
void AchievementSlot::Claim() {
    if (onClaim) onClaim(id);
}

}  // namespace lk
