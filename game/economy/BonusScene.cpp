/*
 * Builds the bonus manager together with the screen parts it drives, and stores their pointers in
 * its fields. Presses go from the parts to the manager through callbacks; texts, visibility and
 * button states come back through those pointers. The menu, the main view's pills, the sparkles
 * and the bar's entry are each built only if their parent was given. Pointers left null are tested
 * by the manager before use. The manager's node sleeps until the wiring is complete.
 */
#include "game/economy/BonusScene.h"

#include "engine/anim/Particles.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/AutoMerger.h"
#include "game/economy/BonusManager.h"
#include "game/rewards/AdButton.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

namespace lk {

namespace {

// Also the base for the switch panel, which takes 160 off the height and so measures 840 by 240.
constexpr Vec2 kRowSize{840, 400};

// One offer of the menu: a medallion, a title, a line of explanation and the time left.
Node* Row(Node* body, const std::string& name, float y, const std::string& icon, const std::string& title,
          const std::string& description, Text*& timeText) {
    Image* panel = ui::Panel(body, name, {0, y}, kRowSize, palette::Cream, palette::Parchment, 30, 4);
    panel->outlineColor = palette::ParchmentDark;
    panel->outlineWidth = 4;
    // The panel is only a background and should not catch touches.
    panel->raycastTarget = false;
    Node* row = &panel->GetNode();
    ui::Medallion(row, {-300, -70}, 170, icon);
    Text* t = ui::Label(row, "Title", {90, -135}, {620, 70}, title, 54, palette::Ink, true, HAlign::Left);
    t->outlineWidth = 0;
    Text* d = ui::Label(row, "Description", {90, -45}, {620, 110}, description, 38, palette::Ink, false,
                        HAlign::Left);
    d->outlineWidth = 0;
    d->minFontSize = 36;
    // timeText is a reference to one of the manager's own fields, so this assignment does the
    // wiring. The label stays empty until the manager writes a time into it.
    timeText = ui::Label(row, "Time", {-300, 105}, {220, 64}, "", 44, palette::GreenDark, true);
    timeText->outlineWidth = 0;
    return row;
}

// A running bonus on the main view: a dark pill with its icon and the time left; a tap opens the menu.
Node* Notification(Node* parent, const std::string& name, Vec2 pos, const std::string& icon, Color accent,
                   Text*& text, BonusManager* manager) {
    Image* pill = ui::Panel(parent, name, pos, {230, 76}, palette::Night.WithAlpha(0.85f),
                            palette::Night.WithAlpha(0.85f), 38, 4);
    pill->outlineColor = accent.Shade(-0.35f);
    pill->outlineWidth = 4;
    Node* n = &pill->GetNode();
    ui::Icon(n, "Icon", {-78, 0}, {64, 64}, icon);
    // Fills the manager's field through the reference, as in Row.
    text = ui::Label(n, "Time", {30, 0}, {150, 60}, "", 40, accent, true);
    // A time with hours, such as "1:01:00", has to stay on one line in the narrow pill.
    text->wrap = false;
    auto* b = n->AddComponent<Button>();
    // The manager is captured as a plain pointer and must outlive the pill.
    b->onClick.Subscribe([manager] { manager->OpenMenu(); });
    // Starts hidden; ShowDouble or ShowMerge brings it up while its bonus runs.
    n->SetActive(false);
    return n;
}

}  // namespace

// refs.managers is required, as it is used without a test. The returned manager belongs to the
// node added under it.
BonusManager* BuildBonuses(GameContext& ctx, const BonusSceneRefs& refs) {
    (void)ctx;
    Node* node = refs.managers->AddChild("BonusManager");
    node->SetActive(false);  // wire everything before it wakes
    auto* manager = node->AddComponent<BonusManager>();
    // As a child of the manager's node, the merger sleeps and wakes along with it.
    manager->autoMerger = node->AddChild("AutoMerger")->AddComponent<AutoMerger>();

    if (refs.screens) {
        ui::CardScreen card = ui::Card(refs.screens, "Bonuses", "Bonuses", {940, 1560});
        Node* body = card.body;  // 860 x 1360
        manager->bonusScreen = card.screen;
        Text* hint =
            ui::Label(body, "Hint", {0, -630}, {820, 60}, "Free help for your lair!", 40, palette::Ink);
        hint->outlineWidth = 0;

        // Rows are placed by their centres. At a height of 400 this one spans -580 to -180 and the
        // next, at 60, spans -140 to 260, a gap of 40. The 15 minutes in the text are written out
        // and have to follow kDoubleMinutes.
        Node* dbl = Row(body, "DoubleIncome", -380, "coin", "Double Income",
                        "Every coin your monsters win counts twice, for 15 minutes.", manager->doubleTime);
        // Shares the medallion's centre, so the "x2" lies over the coin.
        ui::Label(dbl, "X2", {-300, -70}, {150, 90}, "x2", 64, palette::Gold)->outlineColor =
            palette::Outline;
        manager->doubleButton = AdButton::Create(dbl, "FreeDouble", {190, 110}, {320, 112}, "bonusDouble");
        // The handler runs when the button reports completion, not on the press, and checks the
        // state again at that point.
        manager->doubleButton->completeEvent.Subscribe([manager] { manager->HandleDoubleResult(); });

        Node* merge = Row(body, "AutoMerge", 60, "merge", "Auto-Merge",
                          "Pairs merge on their own: 5 minutes free, 10 for gems.", manager->mergeTime);
        manager->autoMergeButton =
            AdButton::Create(merge, "FreeAutoMerge", {270, 110}, {250, 112}, "bonusAutoMerge");
        manager->autoMergeButton->completeEvent.Subscribe([manager] { manager->HandleMergeResult(); });
        // The 20 on the label is plain text and must match kAutoMergeGems, the amount BuyAutoMerge
        // really takes. At 250 wide the button ends at 125, and the free one beside it begins at
        // 145.
        manager->autoMergeGems =
            ui::PillButton(merge, "BuyAutoMerge", {0, 110}, {250, 112}, "<sprite index=10> 20", palette::Blue,
                           [manager] { manager->BuyAutoMerge(); });

        // Whether auto-merge also takes the fighters: a switch with its two faces, clear of the
        // auto-merge row above and the Done button below.
        Image* sw = ui::Panel(body, "MergeAttack", {0, 420}, kRowSize - Vec2{0, 160}, palette::Cream,
                              palette::Parchment, 30, 4);
        // Centred at 420 and 240 high, the panel spans 300 to 540. The row above ends at 260 and
        // the Done button begins at 565, so a taller panel would soon touch one of them.
        sw->outlineColor = palette::ParchmentDark;
        sw->outlineWidth = 4;
        Node* swRow = &sw->GetNode();
        Text* cap = ui::Label(swRow, "Caption", {-110, -30}, {560, 70}, "Merge fighters too", 48,
                              palette::Ink, true, HAlign::Left);
        cap->outlineWidth = 0;
        Text* sub = ui::Label(swRow, "Description", {-110, 40}, {560, 60},
                              "Auto-merge also takes attack slots", 36, palette::Ink, false, HAlign::Left);
        sub->outlineWidth = 0;
        Node* track = swRow->AddChild("Switch");
        track->position = {300, 0};
        track->size = {190, 96};
        // An invisible image the size of the switch takes the touches, because both faces and
        // their knobs let them through.
        auto* hit = track->AddComponent<Image>();
        hit->shape = Shape::Capsule;
        hit->color = colors::Clear;
        // Both faces lie on the same spot and differ in colour, knob side and word. The knob moves
        // 46 to the right for on and to the left for off, which leaves 9 to the edge, and the word
        // takes the opposite side.
        auto face = [track](const std::string& name, bool on) {
            Image* t = ui::Panel(track, name, {0, 0}, {190, 96}, on ? palette::Green : palette::Stone,
                                 (on ? palette::Green : palette::Stone).Shade(-0.3f), 48, 4);
            t->shape = Shape::Capsule;
            t->outlineColor = palette::Outline;
            t->outlineWidth = 5;
            t->raycastTarget = false;
            Node* n = &t->GetNode();
            Image* knob = ui::Panel(n, "Knob", {on ? 46.0f : -46.0f, 0}, {80, 80}, palette::Cream,
                                    palette::Cream, 40, 0);
            knob->shape = Shape::Circle;
            knob->outlineColor = palette::Outline;
            knob->outlineWidth = 4;
            knob->raycastTarget = false;
            ui::Label(n, "Text", {on ? -40.0f : 40.0f, 0}, {90, 60}, on ? "ON" : "OFF", 36, colors::White,
                      true);
            return n;
        };
        // Both faces are visible at first. Load and LoadDefault call SetAutoMergeAttackSlots,
        // which leaves one of them showing.
        manager->mergeAttackOn = face("On", true);
        manager->mergeAttackOff = face("Off", false);
        auto* toggle = track->AddComponent<Button>();
        toggle->clickSound.clear();  // the manager makes the switch's sound
        toggle->onClick.Subscribe([manager] { manager->ToggleAutoMergeAttackSlots(); });

        // The callback copies the screen pointer, since card is a local that is gone when the
        // button is pressed.
        ui::PillButton(body, "Done", {0, 620}, {340, 110}, "Done", palette::Green,
                       [screen = card.screen] { screen->Close(); });
        // Every opening shows the buttons as they stand now.
        card.screen->onOpen.Subscribe([manager] { manager->SetupButtons(); });
    }

    if (refs.battle) {
        // Side by side under the income line: clear of the corner buttons (vault, daily, the
        // infection offer) and above the hunters.
        const Vec2 under{0, -refs.battle->size.y / 2 + 205};
        // The height follows the view: one 1920 high gives -960 + 205 = -755. The pills are 230
        // wide with centres 122 either side of the middle, so 14 is left between them.
        manager->doubleNotification = Notification(refs.battle, "DoubleNotification", under - Vec2{122, 0},
                                                   "coin", palette::Gold, manager->doubleNotText, manager);
        manager->mergeNotification =
            Notification(refs.battle, "MergeNotification", under + Vec2{122, 0}, "merge",
                         Color::RGB(0xd9a6ff), manager->mergeNotText, manager);
    }
    if (refs.topBar)
        if (Node* icon = refs.topBar->Find("Gold/Icon")) {
            Node* sparkle = icon->AddChild("BonusSparkles");
            auto* p = sparkle->AddComponent<ParticleBurst>();
            p->colors = {palette::Gold, Color::RGB(0xfff1a8), colors::White};
            p->shape = ParticleShape::Star;
            p->rate = 6;
            p->lifetime = 1.1f;
            p->speedMin = 40;
            p->speedMax = 120;
            p->gravity = -60;
            p->sizeMin = 8;
            p->sizeMax = 16;
            manager->bonusParticles = p;
        }
    // The bar's own button gets one more subscriber. Without the bar, the entry or its button, the
    // menu still opens from the pills.
    if (refs.bottomBar)
        if (Node* open = refs.bottomBar->FindChild("bonuses"))
            if (auto* b = open->GetComponent<Button>())
                b->onClick.Subscribe([manager] { manager->OpenMenu(); });

    // Awake registers the manager for Instance, so other code finds it only with its parts in
    // place. The ticking starts later, with Load or LoadDefault.
    node->SetActive(true);
    return manager;
}

}  // namespace lk
