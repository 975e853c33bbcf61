/*
 * Builds the node trees of the options card, the credits popup, the three rating cards and the
 * opening splash, and wires their buttons. Each builder creates the component that owns the
 * behaviour (OptionsMenu, FeedbackUI or SplashScreen), stores pointers to the nodes it must change
 * later, and subscribes lambdas that call its methods. State therefore lives in those components,
 * while this code settles layout, colours and starting visibility. Within the cards, positions are
 * offsets from the parent's middle, with y growing downwards.
 */
#include "presentation/OptionsCards.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "presentation/FeedbackUI.h"
#include "presentation/OptionsMenu.h"
#include "presentation/Palette.h"
#include "presentation/SplashScreen.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

namespace lk {

namespace {

constexpr Color kOffTrack = Color::RGB(0x8a7f75);

// Turns the marker's ring while it shows.
class Spinner : public Component {
  public:
    float degreesPerSecond = 300;
    std::string TypeName() const override { return "Spinner"; }

  protected:
    // Uses unscaled time instead of the passed step, so the ring keeps turning when game time is
    // slowed or stopped. At 300 degrees a second a full turn takes 1.2 seconds.
    void Update(float) override { GetNode().rotation += degreesPerSecond * Ctx().time.unscaledDeltaTime; }
};

// One look of a switch: the track in its colour, the knob at its end and the word for it.
Node* SwitchLook(Node* sw, const std::string& name, bool on) {
    // Both looks are built at the switch's own size and overlap exactly, so swapping which one is
    // active reads as the knob changing ends.
    Node* look = sw->AddChild(name);
    look->size = sw->size;
    auto* track = look->AddComponent<Image>();
    track->shape = Shape::Capsule;
    track->color = on ? palette::Green : kOffTrack;
    track->gradientBottom = {0.75f, 0.75f, 0.75f, 1};
    track->outlineColor = palette::Outline;
    track->outlineWidth = 5;
    track->shadow = 4;
    // No part of a look takes presses, so a press on the track or knob reaches the switch node
    // beneath, whichever look is active.
    track->raycastTarget = false;
    const float half = sw->size.x / 2;
    Node* k = look->AddChild("Knob");
    // For a switch 200 wide, half is 100 and the knob sits at 52 or -52. Being 78 wide, it stops 9
    // short of the track's end.
    k->position = {on ? half - 48 : -half + 48, 0};
    k->size = {78, 78};
    auto* knob = k->AddComponent<Image>();
    knob->shape = Shape::Circle;
    knob->color = palette::Cream;
    knob->outlineColor = palette::Outline;
    knob->outlineWidth = 4;
    knob->raycastTarget = false;
    // The word takes the half the knob leaves free: with half at 100, "ON" is centred at -42 and
    // "OFF" at 42, each in a box 94 wide.
    Text* word = ui::Label(look, "Label", {on ? -half / 2 + 8 : half / 2 - 8, -1}, {half - 6, 70},
                           on ? "ON" : "OFF", 38, palette::Cream);
    word->outlineColor = palette::Outline.WithAlpha(0.7f);
    word->outlineWidth = 3;
    return look;
}

// What a finished row hands back to the caller: the button to subscribe to, and the two looks
// whose visibility the menu flips.
struct SwitchRow {
    Button* button = nullptr;
    Node* on = nullptr;
    Node* off = nullptr;
};

// Lays out one row from left to right: icon, caption, switch. Both looks are still active when
// this returns; OptionsMenu::ShowLooks later picks the one to show.
SwitchRow MakeSwitchRow(Node* body, const std::string& name, float y, const std::string& icon,
                        const std::string& caption, float width) {
    SwitchRow r;
    Node* row = body->AddChild(name);
    row->position = {0, y};
    row->size = {width, 120};
    ui::Panel(row, "Well", {0, 0}, {width, 120}, palette::ParchmentDark.Shade(0.1f), palette::ParchmentDark,
              30, 0)
        ->raycastTarget = false;
    ui::Icon(row, "Icon", {-width / 2 + 64, 0}, {76, 76}, icon, palette::Dusk);
    // With a width of 760 the caption box runs from -250 to 150. The icon ends at -278 and the
    // switch starts at 150, so a narrower row would push the caption under the switch.
    ui::Label(row, "Caption", {-width / 2 + 330, 0}, {400, 90}, caption, 46, palette::Ink, true, HAlign::Left)
        ->outlineWidth = 0;
    Node* sw = row->AddChild("Switch");
    sw->position = {width / 2 - 130, 0};
    sw->size = {200, 92};
    r.on = SwitchLook(sw, "On", true);
    r.off = SwitchLook(sw, "Off", false);
    // The switch itself takes the press; its looks only show.
    auto* hit = sw->AddComponent<Image>();
    hit->shape = Shape::Capsule;
    hit->color = colors::Clear;
    r.button = sw->AddComponent<Button>();
    r.button->clickSound.clear();  // the toggle makes its own click
    return r;
}

// Builds the popup from the loaded credits and returns its screen, which the options menu keeps so
// that OpenCredits can open it.
UIScreen* BuildCredits(Node* screens, const CreditsData& credits) {
    ui::CardScreen card = ui::Card(screens, "Credits", "Credits", {920, 1360});
    Node* body = card.body;
    ui::Label(body, "Game", {0, -500}, {780, 110}, "Lairkeep", 84, palette::Dusk)->outlineWidth = 0;
    ui::Label(body, "Studio", {0, -415}, {780, 60}, "by " + credits.studio, 46, palette::Ink)->outlineWidth =
        0;
    ui::Label(body, "Team", {0, -335}, {760, 90}, credits.team, 38, palette::Ink, false)->outlineWidth = 0;
    Image* rule =
        ui::Panel(body, "Rule", {0, -270}, {640, 6}, palette::ParchmentDark, palette::ParchmentDark, 3, 0);
    rule->raycastTarget = false;
    ui::Label(body, "MadeWith", {0, -220}, {760, 60}, "Made with", 44, palette::Dusk)->outlineWidth = 0;
    Node* list = body->AddChild("Libraries");
    const float step = 96;
    // One row for each library, 96 apart: the first is centred at -150, the third at 42. The index
    // in the node name keeps siblings distinct, and an empty list simply leaves the heading with
    // no rows under it.
    for (size_t i = 0; i < credits.libraries.size(); ++i) {
        const float y = -150 + step * static_cast<float>(i);
        Node* line = list->AddChild("Library" + std::to_string(i));
        line->position = {0, y};
        line->size = {780, step};
        // Name and licence share a row, 20 above and 24 below its middle, so the 96 step has to
        // hold both lines.
        ui::Label(line, "Name", {0, -20}, {780, 50}, credits.libraries[i].name, 38, palette::Ink)
            ->outlineWidth = 0;
        ui::Label(line, "Licence", {0, 24}, {780, 44}, credits.libraries[i].licence, 36,
                  palette::Ink.WithAlpha(0.7f), false)
            ->outlineWidth = 0;
    }
    return card.screen;
}

}  // namespace

// Creates the card with OptionsMenu as its screen component, then fills in the menu's pointers,
// links and button handlers. The menu's std::function members are not set here, so the buttons
// that rely on them do nothing until the scene binds them.
OptionsMenu* BuildOptionsMenu(GameContext& ctx, Node* screens, const OptionsContent& content) {
    (void)ctx;
    // The factory passed last makes the card add an OptionsMenu as its screen.
    ui::CardScreen card = ui::Card(screens, "Options", "Options", {880, 1600},
                                   [](Node* root) -> UIScreen* { return root->AddComponent<OptionsMenu>(); });
    // The cast is unchecked and holds because the factory above created exactly this type; change
    // one and the other must follow.
    auto* menu = static_cast<OptionsMenu*>(card.screen);
    Node* body = card.body;
    body->position.y -= 150;  // the save buttons take the foot of the card, above Done
    const float width = 760;
    // The three rows sit 140 apart and are 120 tall, which leaves a gap of 20 between them.
    SwitchRow music = MakeSwitchRow(body, "Music", -450, "music", "Music", width);
    SwitchRow sfx = MakeSwitchRow(body, "SoundEffects", -310, "speaker", "Sound effects", width);
    SwitchRow notes = MakeSwitchRow(body, "Notifications", -170, "bell", "Reminders", width);
    // The menu needs both looks of each switch, because ShowLooks turns one on and the other off
    // in the same step.
    menu->musicEnable = music.on;
    menu->musicDisable = music.off;
    menu->sfxEnable = sfx.on;
    menu->sfxDisable = sfx.off;
    menu->notificationEnable = notes.on;
    menu->notificationDisable = notes.off;
    // The handlers hold the menu by raw pointer, so it must live at least as long as the buttons
    // of its card.
    music.button->onClick.Subscribe([menu] { menu->ToggleMusic(); });
    sfx.button->onClick.Subscribe([menu] { menu->ToggleSFX(); });
    notes.button->onClick.Subscribe([menu] { menu->ToggleNotifications(); });

    Button* credits = ui::PillButton(body, "CreditsButton", {-190, 0}, {360, 116}, "Credits",
                                     palette::DuskLight, [menu] { menu->OpenCredits(); });
    // OpenCredits plays the click itself; with the button's own sound left in, one press would
    // sound twice.
    credits->clickSound.clear();
    // This button keeps its own click sound, since OpenCodes plays none.
    Button* codes = ui::PillButton(body, "CodesButton", {190, 0}, {360, 116}, "Codes", palette::DuskLight,
                                   [menu] { menu->OpenCodes(); });
    menu->cheatButton = &codes->GetNode();
    Button* community = ui::PillButton(body, "CommunityButton", {-190, 150}, {360, 116}, "Community",
                                       palette::Blue, [menu] { menu->OpenDiscord(); });
    // Silenced for the same reason as the credits button: OpenDiscord makes the click.
    community->clickSound.clear();
    Button* social = ui::PillButton(body, "SocialButton", {190, 150}, {360, 116}, "Follow us", palette::Blue,
                                    [menu] { menu->OpenSocialPage(); });
    social->clickSound.clear();  // the social page opens without a sound
    // Left empty here; ShowLooks writes the version each time it refreshes the card.
    menu->versionText = ui::Label(body, "Version", {0, 290}, {600, 60}, "", 38, palette::Ink, false);
    menu->versionText->outlineWidth = 0;
    ui::PillButton(body, "Done", {0, 700}, {360, 120}, "Done", palette::Green, [menu] { menu->Close(); });

    // The player's own settings (numbers, motion, sizes, colour marks): a cog opposite the close button.
    ui::RoundButton(card.card, "SettingsButton", {-880.0f / 2 + 30, -1300.0f / 2 + 30}, 100, "cog",
                    palette::DuskLight, "", [menu] { menu->OpenSettings(); });

    // An empty address is allowed: the button stays, and OpenLink logs a warning instead of
    // opening a page.
    menu->communityUrl = content.links.community;
    menu->socialUrl = content.links.social;
    // The credits are a screen of their own under the same layer, not a child of the options card,
    // so they open and close separately.
    menu->creditsPopup = BuildCredits(screens, content.credits);
    return menu;
}

// One manager drives all three cards, so it gets a node of its own under managers instead of
// sitting on one of the screens. The builder hands it every node it has to show, hide or recolour.
FeedbackUI* BuildFeedback(GameContext& ctx, Node* managers, Node* screens, const LinkSettings& links) {
    (void)ctx;
    auto* fb = managers->AddChild("FeedbackUI")->AddComponent<FeedbackUI>();
    fb->communityUrl = links.community;
    fb->storeUrl = links.store;
    // Both star colours must be set before the stars are built, because the loop below paints each
    // star with inactiveStar.
    fb->activeStar = palette::Gold;
    fb->inactiveStar = palette::Stone.Shade(-0.2f);

    // The stars.
    ui::CardScreen stars = ui::Card(screens, "RateStars", "Enjoying Lairkeep?", {920, 860});
    fb->starVoteScreen = stars.screen;
    ui::Label(stars.body, "Ask", {0, -250}, {780, 120}, "Tap the stars to tell us how you like the game.", 44,
              palette::Ink, true)
        ->outlineWidth = 0;
    Node* row = stars.body->AddChild("Stars");
    row->position = {0, -70};
    row->size = {800, 160};
    // Five stars centred on the row: (i - 2) * 150 gives -300, -150, 0, 150 and 300. At 136 wide
    // they stand 14 apart and span 736 of the row's 800.
    for (int i = 0; i < 5; ++i) {
        Node* s = row->AddChild("Star" + std::to_string(i + 1));
        s->position = {(i - 2) * 150.0f, 0};
        s->size = {136, 136};
        auto* img = s->AddComponent<Image>();
        img->shape = Shape::Star;
        img->color = fb->inactiveStar;
        img->outlineColor = palette::Outline;
        img->outlineWidth = 5;
        img->shadow = 6;
        auto* b = s->AddComponent<Button>();
        b->clickSound.clear();  // the rating makes its own click
        // The index is captured by value, so each star keeps its own number; ratings count from 1,
        // so the leftmost star gives 1 and the last gives 5.
        b->onClick.Subscribe([fb, i] { fb->SelectRating(i + 1); });
        // Pushed from left to right, so stars[k] stands for the rating k + 1. Code that lights
        // stars up to a rating depends on this order.
        fb->stars.push_back(img);
    }
    fb->notice =
        ui::Label(stars.body, "Notice", {0, 70}, {780, 60}, FeedbackUI::kPleaseRate, 40, palette::Red);
    fb->notice->outlineWidth = 0;
    // Built hidden, so the card opens without a complaint; the manager holds the label and can
    // show it when needed.
    fb->notice->GetNode().SetActive(false);
    fb->submitButton = ui::PillButton(stars.body, "Submit", {0, 200}, {380, 120}, "Submit", palette::Green,
                                      [fb] { fb->Submit(); });
    fb->submitButton->clickSound.clear();  // closing or the notice answers the press

    // The community invitation, for ratings below five.
    ui::CardScreen invite = ui::Card(screens, "RateCommunity", "Thank you!", {920, 820});
    fb->discordScreen = invite.screen;
    ui::Label(invite.body, "Ask", {0, -200}, {780, 240},
              "Tell us what would make Lairkeep better: our community reads every idea.", 44, palette::Ink)
        ->outlineWidth = 0;
    ui::Icon(invite.body, "Icon", {0, -10}, {120, 120}, "scroll", palette::Dusk);
    ui::PillButton(invite.body, "Join", {0, 150}, {560, 120}, "Join the community", palette::Blue, [fb] {
        fb->OpenCommunity();
    })->clickSound.clear();
    // Captures the screen pointer itself, because the local invite struct is gone once this
    // function returns.
    ui::PillButton(invite.body, "NotNow", {0, 290}, {360, 100}, "Not now", palette::DuskLight,
                   [screen = invite.screen] { screen->Close(); });

    // The store, for five stars.
    ui::CardScreen rate = ui::Card(screens, "RateStore", "Thank you!", {920, 900});
    fb->rateScreen = rate.screen;
    ui::Label(rate.body, "Ask", {0, -260}, {780, 150}, "Would you give Lairkeep five stars on the store too?",
              44, palette::Ink)
        ->outlineWidth = 0;
    Image* badge =
        ui::Panel(rate.body, "Store", {0, -40}, {300, 200}, palette::Blue, palette::BlueDark, 36, 8);
    badge->outlineColor = palette::Outline;
    badge->outlineWidth = 5;
    Node* badgeNode = &badge->GetNode();
    // Small decorative stars, 52 apart: -104 to 104, which with a width of 48 spans 256 of the
    // badge's 300. They take no presses.
    for (int i = 0; i < 5; ++i) {
        Node* s = badgeNode->AddChild("Star" + std::to_string(i + 1));
        s->position = {(i - 2) * 52.0f, -30};
        s->size = {48, 48};
        auto* img = s->AddComponent<Image>();
        img->shape = Shape::Star;
        img->color = palette::Gold;
        img->raycastTarget = false;
    }
    ui::Label(badgeNode, "Caption", {0, 42}, {260, 60}, "Store", 44, palette::Cream);
    fb->storePicture = badgeNode;
    // The badge starts hidden, and its stars and caption with it, since they are its children.
    badgeNode->SetActive(false);
    ui::PillButton(rate.body, "Rate", {0, 160}, {380, 120}, "Rate", palette::Green, [fb] {
        fb->Rate();
    })->clickSound.clear();
    // The waiting marker groups ring and text under one node, so the manager shows or hides them
    // together.
    Node* wait = rate.body->AddChild("Waiting");
    wait->position = {0, 300};
    wait->size = {700, 80};
    Node* ring = wait->AddChild("Ring");
    ring->position = {-200, 0};
    ring->size = {64, 64};
    auto* arc = ring->AddComponent<Image>();
    arc->shape = Shape::Circle;
    arc->color = palette::Dusk;
    arc->fillMethod = FillMethod::Radial360;
    // Three quarters of a disc; the gap is what makes the turning visible, as a full disc would
    // look still.
    arc->fillAmount = 0.75f;
    arc->raycastTarget = false;
    ring->AddComponent<Spinner>();
    // A smaller disc in the card's parchment covers the middle, leaving a band 12 wide (64 against
    // 40 across). Its colour has to match the card behind, or the hole shows as a spot.
    Node* hole = ring->AddChild("Hole");
    hole->size = {40, 40};
    auto* inner = hole->AddComponent<Image>();
    inner->shape = Shape::Circle;
    inner->color = palette::Parchment;
    inner->raycastTarget = false;
    ui::Label(wait, "Text", {60, 0}, {520, 70}, "Opening the store...", 40, palette::Ink, false)
        ->outlineWidth = 0;
    // Hidden until the manager activates it through waitingMarker.
    wait->SetActive(false);
    fb->waitingMarker = wait;
    return fb;
}

// Builds the full-screen picture first, then the component that runs it, and gives that component
// the root, the fade group and the progress fill.
SplashScreen* BuildSplash(GameContext& ctx, Node* canvas) {
    (void)ctx;
    Node* root = canvas->AddChild("Splash");
    // The middle of a 1080 by 1920 canvas: here the position counts from the canvas corner, while
    // the children below count from the root's middle.
    root->position = {540, 960};
    root->size = {1080, 1920};
    auto* back = root->AddComponent<Image>();
    back->shape = Shape::Rect;
    back->color = palette::Forest;
    back->gradientBottom = {0.35f, 0.3f, 0.5f, 1};
    // One group on the root covers the whole picture, so a single alpha can fade every part
    // together.
    auto* group = root->AddComponent<Group>();
    Image* glow = ui::Panel(root, "Glow", {0, 60}, {620, 620}, palette::ForestLight, palette::Forest, 310, 0);
    glow->shape = Shape::Circle;
    glow->raycastTarget = false;
    Text* title = ui::Label(root, "Title", {0, -520}, {1000, 200}, "Lairkeep", 170, palette::Gold);
    title->outlineColor = palette::Outline;
    title->outlineWidth = 10;
    ui::Label(root, "Tagline", {0, -380}, {900, 80}, "Merge monsters. Guard the lair.", 52, palette::Cream);
    Node* figure = root->AddChild("Figure");
    figure->position = {0, 250};
    figure->size = {500, 500};
    Image* track = ui::Panel(root, "Progress", {0, 640}, {640, 44}, palette::Night, palette::Night, 22, 0);
    track->outlineColor = palette::Outline;
    track->outlineWidth = 4;
    track->raycastTarget = false;
    // The fill is a child of the track and smaller than it, 620 by 28 inside 640 by 44, which
    // leaves a rim of 10 at the ends and 8 above and below.
    Image* fill =
        ui::Panel(&track->GetNode(), "Fill", {0, 0}, {620, 28}, palette::Gold, palette::GoldDark, 14, 0);
    fill->fillMethod = FillMethod::Horizontal;
    // Starts empty; progress is shown by raising fillAmount towards 1 without resizing the node.
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    ui::Label(root, "Hint", {0, 720}, {900, 70}, "Waking the monsters...", 42, palette::Cream, false);

    // The component sits beside the picture, not on it, so hiding the picture's root does not
    // switch off the code that controls it.
    auto* splash = canvas->AddChild("SplashScreen")->AddComponent<SplashScreen>();
    splash->splash = root;
    splash->fadeGroup = group;
    splash->progressFill = fill;
    return splash;
}

}  // namespace lk
