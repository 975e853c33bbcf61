/*
 * Builds and runs the bestiary: a scrolling list with two cards a row, and a second screen with
 * one monster's details. BuildMonsterLibrary lays out both screens and connects the scroller and
 * the open button to the controller. Setup makes the cards once, Open refreshes them for the
 * current progress, and a tap leads to ShowDetails. SetVisibleRange, GetRangeIndices and
 * ApplyRange turn a scroll position into a window of cards and keep figures active only inside it.
 * A card's place in slots is its catalogue index.
 */
#include "game/board/MonsterLibrary.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "game/economy/CurrencyController.h"
#include "presentation/Palette.h"
#include "presentation/ScrollView.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <algorithm>
#include <cmath>

namespace lk {

void LibrarySlot::Setup(int index) {
    auto* gm = GameManager::Instance(Ctx());
    if (!gm || gm->worlds.empty()) return;
    const Monster& m = gm->GetWorldMonster(index);
    // The figure is made on the first call and kept; later calls refresh its tint and the texts,
    // so a card should keep the same index.
    if (!monsterAvatar && monsterHolder)
        monsterAvatar = MonsterAvatar::Create(Ctx(), monsterHolder, m.avatar, 1.0f);
    // highestReached is itself an open level: at 3, cards 0 to 3 are open and 4 is locked.
    locked_ = index > gm->highestReached;
    if (monsterAvatar) monsterAvatar->SetColour(locked_ ? lockedColour : colors::White);
    if (lockedOverlay) lockedOverlay->SetActive(locked_);
    if (level) level->text = std::to_string(index + 1);
    // The catalogue's last monster says so: it merges no further.
    if (nameText)
        nameText->text = locked_                   ? "LOCKED"
                         : index >= gm->MaxIndex() ? m.name + " <color=#b8861b>MAX</color>"
                                                   : m.name;
}

// Only the figure is switched; the card, its texts and its button stay.
void LibrarySlot::SetVisible(bool visible) {
    if (!monsterAvatar) return;
    Node& n = monsterAvatar->GetNode();
    if (n.ActiveSelf() != visible) n.SetActive(visible);
}

void MonsterLibrary::Start() {
    Setup();
}

void MonsterLibrary::Setup() {
    // Start and Open both call this, so whichever runs first builds the cards and the other passes
    // through.
    if (setup) return;
    setup = true;
    auto* gm = GameManager::Instance(Ctx());
    int count = gm ? gm->TotalMonsters() : 0;
    // Two entries a row: the list scrolls by rows.
    Node* row = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            row = slotsHolder->AddChild("Row" + std::to_string(i / 2));
            row->size = {840, 340};
        }
        // The row's origin is its middle: the cards sit on it, so the first row starts at the top.
        Vec2 at{i % 2 == 0 ? -212.0f : 212.0f, 0};
        Image* card = ui::Panel(row, "Entry" + std::to_string(i), at, {400, 320}, palette::DuskLight,
                                palette::Dusk, 30, 6);
        Node* c = &card->GetNode();
        // A tap shows the monster's details; a drag across the card still scrolls the list.
        auto* tap = c->AddComponent<Button>();
        // i is captured by value, so each card keeps its own index after the loop moves on.
        tap->onClick.Subscribe([this, i] { ShowDetails(i); });
        Node* holder = c->AddChild("Holder");
        holder->position = {0, 70};
        holder->scale = {1.05f, 1.05f};
        Node* overlay = c->AddChild("Locked");
        Image* shade = ui::Panel(overlay, "Shade", {0, -10}, {380, 290}, palette::Night.WithAlpha(0.35f),
                                 palette::Night.WithAlpha(0.35f), 26, 0);
        shade->outlineWidth = 0;
        shade->raycastTarget = false;
        ui::Icon(overlay, "Lock", {0, -20}, {90, 90}, "lock");
        Image* badge = ui::Panel(c, "Badge", {-160, -120}, {76, 76}, palette::Gold, palette::GoldDark, 38, 4);
        badge->shape = Shape::Circle;
        badge->raycastTarget = false;
        Text* lvl = ui::Label(&badge->GetNode(), "Level", {0, -1}, {70, 60}, "1", 40, palette::Ink);
        lvl->outlineWidth = 0;
        Text* name = ui::Label(c, "Name", {0, 122}, {380, 56}, "", 40, palette::Cream);
        auto* slot = c->AddComponent<LibrarySlot>();
        slot->monsterHolder = holder;
        slot->lockedOverlay = overlay;
        slot->nameText = name;
        slot->level = lvl;
        slots.push_back(slot);
        // Runs last because it reads the holder, overlay and texts wired just above.
        slot->Setup(i);
    }
    // One entry's share of the scroll: 40 monsters give 0.025.
    minThreshold = count > 0 ? 1.0f / count : 1;
    if (libraryScroller) libraryScroller->Rebuild();
    currentBound = GetRangeIndices(currentNormalisedPos);
    // Every card is set here once, because ApplyRange later touches only those that enter or leave
    // the window.
    for (int i = 0; i < count; ++i)
        slots[i]->SetVisible(std::find(currentBound.begin(), currentBound.end(), i) != currentBound.end());
}

void MonsterLibrary::Open() {
    Setup();
    auto* gm = GameManager::Instance(Ctx());
    int highest = gm ? gm->highestReached : 0;
    if (countText) countText->text = Format("Monsters Unlocked {0}/{1}", highest + 1, Entries());
    // highestReached may have grown since the cards were made, so locks, tints and names are
    // redone at each opening.
    for (int i = 0; i < Entries(); ++i) slots[i]->Setup(i);
    if (screen) screen->Open();
    // The first opening starts at the top of the book, where the collection begins.
    if (!hasOpened && Entries() > 1) {
        if (libraryScroller) libraryScroller->SetNormalizedPosition(1);
        // Called directly as well, so the window is right even if the scroller doesn't report the
        // jump; a repeat falls under the threshold and does nothing.
        SetVisibleRange(1);
        hasOpened = true;
    }
}

void MonsterLibrary::ShowDetails(int index) {
    auto* gm = GameManager::Instance(Ctx());
    if (!gm || index < 0 || index >= Entries() || !detailScreen) return;
    const Monster& m = gm->GetWorldMonster(index);
    const bool locked = index > gm->highestReached;
    detailIndex = index;
    if (detailNumber) detailNumber->text = std::to_string(index + 1);
    if (detailName) detailName->text = locked ? "???" : m.name;
    if (detailDescription)
        detailDescription->text =
            locked ? "Merge two of the monster before it to meet this one." : m.description;
    if (detailEarns) {
        // What one of them pays fighting in an attack slot, before boosts and spirits.
        const double gold = 3 * GameManager::GetDamageAtLevel(index);
        detailEarns->text =
            locked ? "Earns ???"
                   : "Earns <sprite index=0> " + CurrencyController::FormatToString(gold) + " a second";
    }
    // Each catalogue entry carries its own rig, so the old figure is replaced rather than
    // refilled.
    if (detailAvatar) detailAvatar->GetNode().Destroy();
    detailAvatar = detailHolder ? MonsterAvatar::Create(Ctx(), detailHolder, m.avatar, 1.0f) : nullptr;
    if (detailAvatar) detailAvatar->SetColour(locked ? slots[index]->lockedColour : colors::White);
    detailScreen->Open();
}

std::vector<int> MonsterLibrary::GetRangeIndices(float pos) const {
    const int entries = Entries();
    std::vector<int> range;
    if (entries <= visibleRange + 1) {
        for (int i = 0; i < entries; ++i) range.push_back(i);
        return range;
    }
    double a = std::nearbyint(((1.0 - pos) * (entries - 1) - 7) * 0.5);  // halves to even
    // Doubling a row number starts the window on a left card, unless the clamp holds it to the end
    // of the list. With 41 entries and a visibleRange of 15, pos 0.5 gives (20 - 7) / 2 = 6.5,
    // rounded to 6, so cards 12 to 27; pos 0 gives 16, so 32 is clamped to 25, for cards 25 to 40.
    // The early return above keeps the upper bound from falling below the lower, which std::clamp
    // requires.
    int first = std::clamp(2 * static_cast<int>(a), 0, entries - (visibleRange + 1));
    for (int i = first; i <= first + visibleRange && i < entries; ++i) range.push_back(i);
    return range;
}

void MonsterLibrary::SetVisibleRange(float pos) {
    // A small move returns without being stored, so slow scrolling adds up against the last
    // applied position until it reaches the threshold.
    if (std::fabs(currentNormalisedPos - pos) < minThreshold) return;
    ApplyRange(GetRangeIndices(pos));
    currentNormalisedPos = pos;
}

// Going from cards 12 to 27 to cards 14 to 29 hides 12 and 13, shows 28 and 29 and leaves the rest
// alone. currentBound is replaced last, since both loops work from the old window.
void MonsterLibrary::ApplyRange(const std::vector<int>& range) {
    auto in = [](const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); };
    for (int i : currentBound)
        if (!in(range, i) && i < Entries()) slots[i]->SetVisible(false);
    for (int i : range)
        if (!in(currentBound, i)) slots[i]->SetVisible(true);
    currentBound = range;
}

MonsterLibrary* BuildMonsterLibrary(GameContext& ctx, Node* screens, Node* openButton) {
    (void)ctx;
    ui::CardScreen card = ui::Card(screens, "Library", "Bestiary", {960, 1580});
    Text* count = ui::Label(card.body, "Count", {0, -640}, {800, 60}, "", 44, palette::Ink);
    count->outlineWidth = 0;
    ScrollView* scroller = ScrollView::Create(card.body, "Scroll", {0, 40}, {880, 1290});
    scroller->spacing = 16;
    // The controller lives beside the card so it hears the first frame even while closed.
    Node* controller = screens->AddChild("LibraryController");
    auto* lib = controller->AddComponent<MonsterLibrary>();
    lib->countText = count;
    // Setup adds rows to slotsHolder without a null check, so this has to be set before it runs
    // with monsters to list.
    lib->slotsHolder = scroller->content;
    lib->libraryScroller = scroller;
    lib->screen = card.screen;
    scroller->onValueChanged.Subscribe([lib](float v) { lib->PosChange(v); });

    ui::CardScreen details = ui::Card(screens, "LibraryDetail", "Monster", {860, 1300});
    Node* body = details.body;  // 780 x 1100
    Image* disc =
        ui::Panel(body, "NumberBadge", {-300, -470}, {120, 120}, palette::Gold, palette::GoldDark, 60, 6);
    disc->shape = Shape::Circle;
    disc->raycastTarget = false;
    lib->detailNumber = ui::Label(&disc->GetNode(), "Number", {0, -2}, {110, 84}, "1", 56, palette::Ink);
    lib->detailNumber->outlineWidth = 0;
    lib->detailNumber->wrap = false;
    lib->detailName = ui::Label(body, "Name", {60, -470}, {600, 90}, "", 60, palette::Gold);
    lib->detailName->outlineColor = palette::Outline;
    lib->detailName->minFontSize = 40;
    lib->detailName->wrap = false;
    Image* stage = ui::Panel(body, "Stage", {0, -110}, {700, 560}, palette::DuskLight, palette::Dusk, 36, 6);
    stage->raycastTarget = false;
    Node* holder = stage->GetNode().AddChild("Holder");
    holder->position = {0, 120};
    // Twice the 1.05 of the list cards, so the same figure stands twice as large here.
    holder->scale = {2.1f, 2.1f};
    lib->detailHolder = holder;
    lib->detailEarns = ui::Label(body, "Earns", {0, 230}, {740, 70}, "", 46, palette::GoldDark, true);
    lib->detailEarns->outlineWidth = 0;
    lib->detailEarns->minFontSize = 36;
    lib->detailDescription =
        ui::Label(body, "Description", {0, 370}, {740, 170}, "", 40, palette::Ink, false);
    lib->detailDescription->outlineWidth = 0;
    lib->detailDescription->minFontSize = 36;
    UIScreen* detailScreen = details.screen;
    ui::PillButton(body, "Done", {0, 500}, {320, 100}, "Done", palette::Green,
                   [detailScreen] { detailScreen->Close(); });
    lib->detailScreen = detailScreen;
    // Wiring the button is optional; the returned controller can be opened directly.
    if (openButton)
        if (auto* b = openButton->GetComponent<Button>()) b->onClick.Subscribe([lib] { lib->Open(); });
    return lib;
}

}  // namespace lk
