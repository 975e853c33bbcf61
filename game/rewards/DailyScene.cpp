/*
 * Builds the daily reward's nodes in code and binds them to the game. BuildDaily adds a
 * DailyReward on an inactive node, copies the rewards in, attaches the callbacks for grants and
 * texts, builds the calendar, popup and icon, and then activates the node. Tiles come later: the
 * calendar stores a makeTile callback that OpenMenu runs the first time it opens. LoadDailyContent
 * fills the content that BuildDaily takes, and CheckDaily tests the indices that LoadRewardData
 * leaves behind.
 */
#include "game/rewards/DailyScene.h"

#include "engine/anim/Tween.h"
#include "engine/core/Format.h"
#include "engine/data/ContentReader.h"
#include "engine/platform/Clock.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "game/board/GameManager.h"
#include "game/rewards/DailyReward.h"
#include "game/rewards/DailyRewardTile.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

namespace lk {

using nlohmann::json;

namespace {

constexpr int kColumns = 4;
constexpr float kTileW = 190, kTileH = 320, kGap = 22;
constexpr float kGridTop = -270;  // the first row's centre, in the card's body

// Where tile i of a cycle of `count` sits and how wide it is: four to a row, the last day of the
// cycle stretched over what its row has left, so the big reward stands out.
Rect TileBox(int i, int count) {
    // A full row is 4 * 190 + 3 * 22 = 826 wide, so columns start at -413 and step by 212. In a
    // cycle of 7, index 6 falls in row 1, column 2: its width is 2 * 190 + 22 = 402 and its left
    // edge 11, so it ends at 413, level with the row above.
    const int row = i / kColumns, col = i % kColumns;
    const float rowWidth = kColumns * kTileW + (kColumns - 1) * kGap;
    float w = kTileW;
    if (i == count - 1) w = (kColumns - col) * kTileW + (kColumns - col - 1) * kGap;
    const float x = -rowWidth / 2 + col * (kTileW + kGap);
    const float y = kGridTop + row * (kTileH + kGap) - kTileH / 2;
    return Rect{x, y, w, kTileH};
}

DailyRewardTile* MakeTile(GameContext& ctx, DailyReward& daily, int index) {
    // OpenMenu leaves a null tile out of allTiles, so a calendar without a grid still opens.
    if (!daily.grid) return nullptr;
    const int count = static_cast<int>(daily.allRewards.size());
    const Rect box = TileBox(index, count);
    const bool big = index == count - 1;
    Node* root = daily.grid->AddChild("Day" + std::to_string(index + 1));
    root->position = box.Center();
    root->size = {box.w, box.h};

    // Behind the face: the gold frame of today's tile, and its soft pulsing glow.
    Image* outline =
        ui::Panel(root, "Outline", {0, 0}, {box.w + 22, box.h + 22}, palette::Gold, palette::GoldDark, 34, 0);
    outline->raycastTarget = false;
    Image* glow =
        ui::Icon(root, "Glow", {0, 0}, {box.w + 70, box.h + 60}, "", palette::Gold.WithAlpha(0.35f));
    glow->shape = Shape::RoundedRect;
    glow->cornerRadius = 60;
    Node* glowNode = &glow->GetNode();
    TweenSettings pulse;
    pulse.duration = 0.8f;
    pulse.loops = -1;
    pulse.yoyo = true;
    pulse.ease = Ease::InOutSine;
    pulse.unscaled = true;
    // The scale runs from 0.94 at t = 0 to 1.02 at t = 1. The callback holds a bare pointer to the
    // glow's node, so it must not run once that node is gone.
    ctx.Tweens().Run(
        pulse,
        [glowNode](float t) {
            glowNode->scale = {0.94f + 0.08f * t, 0.94f + 0.08f * t};
        },
        {}, glowNode);

    Image* face =
        ui::Panel(root, "Face", {0, 0}, {box.w, box.h}, big ? palette::Gold.Shade(0.55f) : palette::Cream,
                  big ? palette::Gold.Shade(0.1f) : palette::ParchmentDark, 26, 6);
    face->outlineColor = palette::Outline.WithAlpha(0.7f);
    Node* f = &face->GetNode();
    // An ordinary tile gives 190 - 24 = 166; the cap of 170 keeps the tag from stretching across a
    // wide last tile.
    Image* tag = ui::Panel(f, "DayTag", {0, -box.h / 2 + 30}, {std::min(box.w - 24, 170.0f), 52},
                           palette::DuskLight, palette::Dusk, 26, 0);
    tag->raycastTarget = false;
    tag->outlineWidth = 0;
    ui::Label(&tag->GetNode(), "Text", {0, -1}, {150, 46}, Format("Day {0}", index + 1), 36, palette::Cream);

    auto* tile = root->AddComponent<DailyRewardTile>();
    tile->controller = &daily;
    tile->index = index;
    tile->iconSize = big ? 130 : 100;
    tile->icon = ui::Icon(f, "Icon", {0, -30}, {100, 100}, "");
    Text* title = ui::PlainLabel(f, "Title", {0, box.h / 2 - 62}, {box.w - 16, 100}, "", 36, palette::Ink);
    title->minFontSize = 36;
    tile->text = title;

    Image* grey = ui::Panel(root, "Grey", {0, 0}, {box.w, box.h}, palette::Stone.WithAlpha(0.55f),
                            palette::Night.WithAlpha(0.55f), 26, 0);
    grey->outlineWidth = 0;
    grey->raycastTarget = false;
    Node* check = root->AddChild("Checkmark");
    Image* shade = ui::Panel(check, "Shade", {0, 0}, {box.w, box.h}, palette::Green.WithAlpha(0.28f),
                             palette::GreenDark.WithAlpha(0.4f), 26, 0);
    shade->outlineWidth = 0;
    shade->raycastTarget = false;
    ui::Icon(check, "Tick", {box.w / 2 - 48, 10}, {92, 92}, "check");

    tile->outline = &outline->GetNode();
    tile->glow = glowNode;
    tile->grey = &grey->GetNode();
    tile->checkmark = check;
    // Presses land on the face; the covers over it let them through.
    auto* button = f->AddComponent<Button>();
    button->onClick.Subscribe([tile] { tile->Select(); });
    // The frame and glow go behind the face.
    glowNode->SetSiblingIndex(0);
    // Comes after the tile's fields are set: Refresh returns at once without a controller and
    // passes over any picture, text or cover that is still null.
    tile->Refresh();
    return tile;
}

void BuildCalendar(GameContext& ctx, Node* screens, DailyReward* daily, DailySceneParts& parts) {
    ui::CardScreen card = ui::Card(screens, "Daily", "Daily Rewards", {960, 1340});
    Node* body = card.body;
    daily->menu = card.screen;
    parts.menu = card.screen;
    daily->dayText = ui::PlainLabel(body, "Day", {0, -555}, {700, 70}, "Day 1", 56, palette::Dusk);
    // The cycle's length is written into the hint once, so allRewards must be filled before the
    // calendar is built.
    ui::PlainLabel(body, "Hint", {0, -490}, {840, 56},
                   Format("Come back every day: day {0} holds a jackpot!", daily->allRewards.size()), 38,
                   palette::Ink, false);
    daily->grid = body->AddChild("Grid");

    Button* claim = ui::PillButton(body, "ClaimToday", {0, 440}, {480, 140}, "Claim!", palette::Green,
                                   [daily] { daily->ClaimToday(); });
    daily->claimButton = claim;
    parts.claimToday = claim;
    daily->waitText =
        &ui::PlainLabel(body, "Wait", {0, 470}, {800, 80}, "Come back tomorrow for more!", 44, palette::Dusk)
             ->GetNode();
    // Only the recipe is stored here. It holds ctx by reference, so the context has to outlive the
    // component, and it reads the cycle's length when the tiles are made.
    daily->makeTile = [&ctx](DailyReward& d, int index) { return MakeTile(ctx, d, index); };
}

void BuildPopup(Node* screens, DailyReward* daily, DailySceneParts& parts) {
    ui::CardScreen card = ui::Card(screens, "DailyPopup", "Day 1", {780, 980});
    Node* body = card.body;
    daily->popup = card.screen;
    parts.popup = card.screen;
    daily->popupDay = card.title;
    for (auto [size, alpha] : {std::pair{360.0f, 0.18f}, {300.0f, 0.28f}}) {
        Image* halo = ui::Icon(body, "Halo", {0, -230}, {size, size}, "", palette::Gold.WithAlpha(alpha));
        halo->shape = Shape::Circle;
    }
    Image* disc = ui::Panel(body, "Disc", {0, -230}, {260, 260}, palette::Dusk, palette::Night, 0, 8);
    disc->shape = Shape::Circle;
    disc->outlineColor = palette::Gold.Shade(-0.2f);
    disc->outlineWidth = 6;
    disc->raycastTarget = false;
    daily->popupIcon = ui::Icon(&disc->GetNode(), "Icon", {0, 0}, {220, 220}, "gift");
    daily->popupDescription =
        ui::PlainLabel(body, "Description", {0, 40}, {680, 200}, "", 44, palette::Ink, false);
    Button* claim = ui::PillButton(body, "Claim", {0, 280}, {420, 140}, "Claim!", palette::Green,
                                   [daily] { daily->ClaimSelected(); });
    claim->clickSound = "Positive";
    daily->popupClaim = &claim->GetNode();
    daily->popupClaimButton = claim;
    parts.popupClaim = claim;
    // Shares the claim button's spot at (0, 280); OpenPopup shows exactly one of the two.
    daily->popupLocked =
        &ui::PlainLabel(body, "Locked", {0, 280}, {680, 80}, "Claim it on its own day.", 42, palette::Dusk)
             ->GetNode();
}

// A day's gold is worth so many hours of income: shown as the gold it makes now.
float HoursOfGold(const DailyRewardItem& item) {
    // Grants add up: two income grants of 2 and 1.5 hours give 3.5, and grants with another action
    // count for nothing. A result of 0 tells BuildDaily to leave the item's own text format in
    // place.
    float hours = 0;
    for (const DailyGrant& g : item.onClaimAction)
        if (g.action == "GameManager.AddHoursOfIncome") hours += g.value;
    return hours;
}

}  // namespace

bool LoadDailyContent(const std::string& contentDir, int chestCount, DailyContent& out, std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/daily.json", root, error)) return false;
    // The reader is given a lookup into the same bindings that runClaim later invokes, so a
    // receiver's name can be checked before a claim depends on it.
    return ReadDailyContent(
        root, out, error, [](const std::string& name) { return Bindings::Game().Has(name); }, chestCount);
}

// refs.managers must not be null. refs.screens and refs.iconParent may be: their parts are then
// left out, the matching pointers stay null, and DailyReward tests those before use.
DailySceneParts BuildDaily(GameContext& ctx, const DailySceneRefs& refs, const DailyContent& content) {
    DailySceneParts parts;
    Node* node = refs.managers->AddChild("DailyReward");
    node->SetActive(false);  // the cycle and screens are in place before it wakes
    auto* daily = node->AddComponent<DailyReward>();
    parts.daily = daily;
    daily->allRewards = content.rewards;
    for (DailyRewardItem& item : daily->allRewards) {
        const float hours = HoursOfGold(item);
        if (!item.formatDescription || hours <= 0) continue;
        // The hours are fixed here, but GameManager is looked up on each call, so the text follows
        // what it reports at that moment; without one, the stored format is shown.
        item.formatGetter = [&ctx, hours, fallback = item.format] {
            auto* gm = GameManager::Instance(ctx);
            return gm ? gm->GetHoursOfGoldText(hours) : fallback;
        };
    }
    // A grant whose receiver is not found is logged and the remaining grants still run. Claim has
    // settled the day before calling this, so a failed grant does not open the reward again.
    daily->runClaim = [&ctx](const DailyRewardItem& item) {
        for (const DailyGrant& g : item.onClaimAction)
            if (!Bindings::Game().Invoke(ctx, g.action, g.value))
                ctx.log.Warning("A daily reward names no receiver \"" + g.action + "\"");
    };
    if (refs.screens) {
        BuildCalendar(ctx, refs.screens, daily, parts);
        BuildPopup(refs.screens, daily, parts);
    }
    if (refs.iconParent) {
        Button* icon =
            ui::RoundButton(refs.iconParent, "DailyIcon", {0, 0}, 124, "calendar", palette::Red, "Daily");
        Node* n = &icon->GetNode();
        n->SetWorldPosition(refs.iconPosition);
        // Taking the screens' sibling index puts the icon just before them in their shared parent,
        // so that open screens cover it. The index means something only among children of one
        // parent, hence the test.
        if (refs.screens && refs.screens->Parent() == refs.iconParent)
            n->SetSiblingIndex(refs.screens->SiblingIndex());
        parts.badge = ui::Badge(n, {44, -44})->GetNode().Parent();
        daily->notification = parts.badge;
        icon->onClick.Subscribe([daily] { daily->OpenMenu(); });
        parts.icon = icon;
    }
    // Awake registers the instance from here on, so DailyReward::Instance and CheckDaily find the
    // component only after this step.
    node->SetActive(true);
    ctx.Statics<DailySceneParts>() = parts;
    return parts;
}

std::string CheckDaily(GameContext& ctx) {
    DailyReward* d = DailyReward::Instance(ctx);
    if (!d || d->allRewards.empty()) return {};
    const int count = static_cast<int>(d->allRewards.size());
    // LoadRewardData gives a currentDay from 0 to count - 1 and a lastClaimedDay either equal to
    // it or one less, down to -1 for none. The fields are read as they stand, without recomputing
    // them, and the messages count days from 1, so an unclaimed streak prints as 0.
    if (d->currentDay < 0 || d->currentDay >= count)
        return Format("the calendar's day {0} is outside its cycle of {1}", d->currentDay + 1, count);
    if (d->lastClaimedDay < -1 || d->lastClaimedDay >= count || d->lastClaimedDay > d->currentDay)
        return Format("the calendar's last claimed day {0} does not fit today's day {1}",
                      d->lastClaimedDay + 1, d->currentDay + 1);
    // A claim dated after the clock is no fault: the clock was set back after it, and the claimed
    // day stays claimed until the clock passes it again.
    return {};
}

}  // namespace lk
