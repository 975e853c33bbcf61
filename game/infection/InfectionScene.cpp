/*
 * Loads the infection content and builds the node tree of the mini-game, connecting it to its
 * managers. BuildInfection creates the manager first, because the panels, bars, buttons and
 * screens made after it are stored in its fields or call it back. Siblings are drawn in order, so
 * the sequence of AddChild calls also decides what covers what. The panel, the entry icon, the
 * tutorial nodes and the result screen are built hidden, and it is left to other code to show
 * them. The finished set of pointers is both returned and kept in the context's statics.
 */
#include "game/infection/InfectionScene.h"

#include "engine/anim/Animator.h"
#include "engine/data/ContentReader.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "game/infection/InfectedAttackManager.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/LevelBarDisplay.h"
#include "game/infection/PostMatchReward.h"
#include "game/infection/RewardTicker.h"
#include "game/infection/ScrollingStrip.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <cmath>

namespace lk {

// Receivers are looked up in the game's bindings during the call, so these must be registered
// before the content is loaded. The attack ids are left at their default, BoardAttackIds.
bool LoadInfectionContent(const std::string& contentDir, InfectionContent& out, std::string& error) {
    nlohmann::json root;
    if (!ContentReader::LoadFile(contentDir + "/infection.json", root, error)) return false;
    return ReadInfectionContent(root, out, error,
                                [](const std::string& name) { return Bindings::Game().Has(name); });
}

namespace {

constexpr float kPi = 3.14159265f;
const Color kSick = Color::RGB(0x8ee63a);
const Color kSickDark = Color::RGB(0x3f8a22);

Image* Backdrop(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Color top, Color bottom) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    auto* img = n->AddComponent<Image>();
    img->shape = Shape::Rect;
    img->color = top;
    // The bottom colour is stored as a ratio to the top one, channel by channel: 0.2 under 0.4
    // becomes 0.5. The floor of 0.01 keeps a black channel in the top colour from dividing by
    // zero.
    img->gradientBottom = {bottom.r / std::max(top.r, 0.01f), bottom.g / std::max(top.g, 0.01f),
                           bottom.b / std::max(top.b, 0.01f), 1};
    // Scenery must not catch presses meant for the controls around it.
    img->raycastTarget = false;
    return img;
}

// A treeline of dark firs over two widths of the canvas, for the strip that scrolls in the switch.
ScrollingStrip* ForestStrip(Node* parent, Vec2 pos, float width) {
    Node* strip = parent->AddChild("TransitionImage");
    strip->position = pos;
    auto* s = strip->AddComponent<ScrollingStrip>();
    s->width = width;
    const int trees = 18;
    for (int i = 0; i < trees; ++i) {
        // Centres each tree in its own slot: a width of 1080 gives slots of 60, with the first
        // tree at -510 and the last at 510.
        const float x = -width / 2 + (i + 0.5f) * width / trees;
        // The two waves add at most 110 either way, so a height stays between 40 and 260 and never
        // turns negative. They depend on the index alone, which gives the same treeline on each
        // build.
        const float h = 150 + 70 * std::sin(i * 2.3f) + 40 * std::cos(i * 0.7f);
        Node* t = strip->AddChild("Tree" + std::to_string(i));
        // Positions are centres and y grows downwards, so half the height up puts the foot of each
        // tree on the strip's own line.
        t->position = {x, -h / 2};
        t->size = {h * 0.62f, h};
        auto* img = t->AddComponent<Image>();
        img->shape = Shape::Triangle;
        img->color = (i % 2 ? palette::ForestDeep : palette::Forest).Shade(-0.15f);
        img->gradientBottom = {0.6f, 0.6f, 0.7f, 1};
        img->raycastTarget = false;
    }
    return s;
}

// The icon's animator: "In" pops it onto the screen, then it breathes gently to be noticed.
Animator* EntryAnimator(Node* icon) {
    auto* anim = icon->AddComponent<Animator>();
    anim->AddState({"Idle", 1.6f, true, true,
                    [icon](float t) {
                        // Starts and ends its cycle at scale 1, so neither the loop nor the change
                        // from "In" shows a jump.
                        const float s = 1 + 0.05f * std::sin(t * 2 * kPi);
                        icon->scale = {s, s};
                    },
                    ""});
    anim->AddState({"In", 0.45f, false, true,
                    [icon](float t) {
                        // Grows from 0 to 1.25 in the first 60 percent of the time, then settles
                        // back to 1. At t = 0.8 it is halfway down, at 1.125.
                        const float s = t < 0.6f ? 1.25f * (t / 0.6f) : 1.25f - 0.25f * ((t - 0.6f) / 0.4f);
                        icon->scale = {s, s};
                    },
                    "Idle"});
    anim->AddTransition({"", "In", "In", true, true});
    anim->SetDefaultState("Idle");
    return anim;
}

// The hand taps a piece and pulls it up, or sideways with "Horizontal".
Animator* HandAnimator(Node* hand, Node* finger) {
    auto* anim = hand->AddComponent<Animator>();
    // Makes the pose function for one direction. The inner lambda copies the finger pointer and
    // the direction, since it runs long after this function has returned.
    auto swipe = [finger](Vec2 dir) {
        return [finger, dir](float t) {
            // Rests for the first quarter, moves through the middle half and holds the end pose
            // for the last quarter.
            const float k = t < 0.25f ? 0 : t < 0.75f ? (t - 0.25f) / 0.5f : 1;
            // Smoothstep, so the finger starts and stops softly. At t = 0.5 both k and e are 0.5
            // and the finger has gone 60 of its 120 units.
            const float e = k * k * (3 - 2 * k);
            finger->position = {30 + dir.x * 120 * e, 60 + dir.y * 120 * e};
            // The press is complete at t = 0.2, before the finger starts to move at 0.25, so it
            // reads as a tap followed by a pull.
            const float press = t < 0.2f ? 1 - t / 0.2f * 0.12f : 0.88f;
            finger->scale = {press, press};
        };
    };
    anim->AddState({"Vertical", 1.4f, true, true, swipe({0, -1}), ""});
    anim->AddState({"Horizontal", 1.4f, true, true, swipe({1, 0}), ""});
    // The two transitions hang on one parameter: true leads to the sideways swipe, false back to
    // the upward one.
    anim->AddTransition({"Vertical", "Horizontal", "Horizontal", true, false});
    anim->AddTransition({"Horizontal", "Vertical", "Horizontal", false, false});
    anim->SetDefaultState("Vertical");
    return anim;
}

// A bar: a dark capsule with a coloured fill and an icon at its left end.
Image* Bar(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Color fill, const std::string& icon,
           Node** root) {
    // Returns the fill, whose amount the caller drives, and hands back the capsule's node through
    // root for showing, hiding or adding children. The root pointer must not be null.
    Image* back = ui::Panel(parent, name, pos, size, palette::Night.WithAlpha(0.9f),
                            palette::Night.WithAlpha(0.9f), size.y / 2, 6);
    back->outlineColor = palette::Outline;
    back->outlineWidth = 5;
    back->raycastTarget = false;
    Node* b = &back->GetNode();
    // Leaves a rim of 8 on each side: a bar of 780 by 76 holds a fill of 764 by 60, with its
    // corner radius reduced to match.
    Image* f = ui::Panel(b, "Fill", {0, 0}, {size.x - 16, size.y - 16}, fill.Shade(0.15f), fill.Shade(-0.25f),
                         (size.y - 16) / 2, 0);
    f->fillMethod = FillMethod::Horizontal;
    f->outlineWidth = 0;
    f->raycastTarget = false;
    // The icon is half as tall again as the bar and centred on its left edge, so it sticks out by
    // three quarters of the bar's height. Callers have to leave room for that.
    if (!icon.empty()) ui::Icon(b, "Icon", {-size.x / 2, 0}, {size.y * 1.5f, size.y * 1.5f}, icon);
    *root = b;
    return f;
}

// What BuildInfection passes on from the result screen; the pointers lead into the node tree and
// own nothing.
struct ResultParts {
    PostMatchReward* screen = nullptr;
    Button* exit = nullptr;
    Button* again = nullptr;
};

// Builds the result card and fills in the PostMatchReward that runs it. The button callbacks keep
// the manager and screen pointers, so both must live as long as the buttons can be pressed.
ResultParts BuildResult(GameContext& ctx, Node* screens, InfectedGameManager* manager) {
    (void)ctx;
    ResultParts parts;
    Node* root = screens->AddChild("InfectionResult");
    // Sits at the middle of the 1080 by 1920 canvas, so everything below is placed relative to the
    // card's centre. The header's y of -590, for example, is 20 below the card's top edge.
    root->position = {540, 960};
    root->size = {1080, 1920};
    auto* catcher = root->AddComponent<Image>();  // presses beside the card go nowhere
    catcher->shape = Shape::Rect;
    catcher->color = colors::Clear;
    auto* group = root->AddComponent<Group>();
    const Vec2 size{920, 1220};
    Image* card = ui::Panel(root, "Card", {0, 0}, size, palette::Parchment, palette::ParchmentDark, 44, 18);
    card->outlineWidth = 8;
    Node* c = &card->GetNode();
    Image* header =
        ui::Panel(c, "Header", {0, -size.y / 2 + 20}, {size.x * 0.8f, 120}, kSick, kSickDark, 40, 8);
    ui::Label(&header->GetNode(), "Title", {0, -2}, {size.x * 0.72f, 96}, "Outbreak over!", 60,
              palette::Cream);

    // Caption and value share one node, so the presentation can hide and show them together.
    Node* scoreBlock = c->AddChild("Score");
    scoreBlock->position = {0, -380};
    ui::Label(scoreBlock, "Caption", {0, -55}, {600, 60}, "Score", 44, palette::Ink)->outlineWidth = 0;
    Text* score = ui::Label(scoreBlock, "Value", {0, 30}, {760, 120}, "0", 110, palette::Gold);
    score->outlineColor = palette::Outline;
    score->outlineWidth = 6;

    Text* cured = ui::Label(c, "Cured", {0, -205}, {820, 80}, "", 48, palette::GreenDark);
    cured->outlineWidth = 0;

    Node* barRoot = c->AddChild("LevelBar");
    barRoot->position = {0, -50};
    // The level text, the bar and the reward preview all hang under this node, so activating it
    // reveals the three at once.
    auto* bar = barRoot->AddComponent<LevelBarDisplay>();
    Text* levelText = ui::Label(barRoot, "Level", {0, -70}, {500, 70}, "Level 1", 52, palette::Dusk);
    levelText->outlineWidth = 0;
    Node* barBack = nullptr;
    Image* fill = Bar(barRoot, "Bar", {0, 20}, {760, 84}, palette::Gem, "", &barBack);
    // The slider sits on the capsule and drives the fill inside it; LevelBarDisplay only sets the
    // slider's value.
    auto* slider = barBack->AddComponent<Slider>();
    slider->fill = fill;
    Text* xpText = ui::Label(barBack, "Xp", {0, 0}, {700, 70}, "0/750", 44, palette::Cream);
    xpText->outlineColor = palette::Outline;
    xpText->outlineWidth = 4;
    bar->levelBar = slider;
    bar->levelText = levelText;
    bar->xpText = xpText;

    Image* preview =
        ui::Panel(barRoot, "NextReward", {0, 200}, {760, 170}, palette::Cream, palette::ParchmentDark, 30, 6);
    preview->outlineColor = palette::ParchmentDark.Shade(-0.3f);
    preview->outlineWidth = 4;
    Node* p = &preview->GetNode();
    ui::Label(p, "Caption", {70, -40}, {560, 54}, "Next reward", 38, palette::Dusk, true, HAlign::Left)
        ->outlineWidth = 0;
    // The icon and the empty description are placeholders until ShowReward writes the reward of
    // the current level.
    Image* rewardIcon = ui::Icon(p, "Icon", {-300, 0}, {130, 130}, "gem");
    Text* rewardDesc = ui::Label(p, "Desc", {70, 25}, {560, 70}, "", 48, palette::Ink, true, HAlign::Left);
    rewardDesc->outlineWidth = 0;

    Button* again = ui::PillButton(c, "PlayAgain", {0, 355}, {600, 130}, "Play again", palette::Green,
                                   [manager] { manager->QuickRestart(); });
    // Gets no callback here, because the screen it has to close is only created further down.
    Button* exit = ui::PillButton(c, "Exit", {0, 505}, {600, 130}, "Back to the lair", palette::DuskLight);

    auto* ticker = root->AddChild("Ticker")->AddComponent<RewardTicker>();
    auto* screen = root->AddComponent<PostMatchReward>();
    screen->canvasGroup = group;
    screen->scoreObject = scoreBlock;
    screen->scoreText = score;
    screen->curedText = cured;
    screen->levelBar = bar;
    screen->nextRewardImage = rewardIcon;
    screen->nextRewardDesc = rewardDesc;
    // The buttons are handed over as nodes, since the presentation only switches them on and off.
    screen->exitButton = &exit->GetNode();
    screen->playAgainButton = &again->GetNode();
    screen->rewardTicker = ticker;
    screen->game = manager;
    // Goes through ForceClose, which does nothing while the presentation is running and otherwise
    // also returns to the main game.
    exit->onClick.Subscribe([screen] { screen->ForceClose(); });
    exit->clickSound.clear();  // closing makes the sound
    // Hidden last, once all of its fields are set; Display switches it on.
    root->SetActive(false);
    parts.screen = screen;
    parts.exit = exit;
    parts.again = again;
    return parts;
}

}  // namespace

// Call this with a board and panels that outlive the mini-game, as the manager keeps the raw
// pointers. The canvas, the screens and the icon's parent may be null: a canvas is then created,
// and the intro and result screens or the entry icon are left out, with their parts null.
InfectionSceneParts BuildInfection(GameContext& ctx, const InfectionSceneRefs& refs,
                                   const InfectionContent& content) {
    InfectionSceneParts parts;
    Scene& scene = ctx.GetScene();
    Node* canvas = refs.canvas ? refs.canvas : scene.CreateNode("InfectionCanvas");

    // The managers live apart from the panel, so their routines run while it is hidden.
    Node* managers = scene.CreateNode("Infection");
    auto* manager = managers->AddChild("InfectedGameManager")->AddComponent<InfectedGameManager>();
    manager->Configure(content);
    // The two screens travel one canvas width, so they meet edge to edge all the way across.
    manager->gameOffset = 1080;
    manager->board = refs.board;
    // The panel list and the group list run in parallel, so entry i of both belongs to the same
    // panel. A null is skipped in both: {A, null, B} gives two entries in each.
    for (Node* n : refs.mainPanels) {
        if (!n) continue;
        manager->mainPanels.push_back(n);
        Group* g = n->GetComponent<Group>();
        // An existing Group is reused, so a panel does not end up with two of them controlling its
        // alpha.
        manager->mainPanelGroups.push_back(g ? g : n->AddComponent<Group>());
    }
    parts.manager = manager;

    // The mini-game panel, in canvas coordinates, drawn over the main screen and under the screens.
    Node* panel = canvas->AddChild("InfectionPanel");
    // A sibling index has meaning only among children of one parent, hence the check. Without a
    // shared parent the panel stays last on the canvas.
    if (refs.screens && refs.screens->Parent() == canvas)
        panel->SetSiblingIndex(refs.screens->SiblingIndex());
    manager->minigamePanel = panel;
    manager->minigameGroup = panel->AddComponent<Group>();
    parts.panel = panel;
    Backdrop(panel, "Background", {540, 960}, {1080, 1920}, palette::Dusk, palette::Night);
    Node* moon = panel->AddChild("Moon");
    moon->position = {860, 520};
    moon->size = {150, 150};
    auto* moonImg = moon->AddComponent<Image>();
    moonImg->shape = Shape::Circle;
    moonImg->color = Color::RGB(0xe9f7c8);
    moonImg->gradientBottom = {0.85f, 0.95f, 0.8f, 1};
    moonImg->raycastTarget = false;
    // The trees stand on y = 900, while the ground added next begins at 880 and so covers their
    // feet.
    manager->transitionImage = ForestStrip(panel, {540, 900}, 1080);
    Image* ground =
        ui::Panel(panel, "Ground", {540, 935}, {1160, 110}, palette::ForestLight, palette::Forest, 50, 0);
    ground->raycastTarget = false;
    // Covers y 1010 to 1910. The board holder below shares its centre and is smaller, which leaves
    // a rim of 25 at the sides and 20 above and below.
    Image* tray = ui::Panel(panel, "Tray", {540, 1460}, {1050, 900}, palette::TileDark.Shade(-0.35f),
                            palette::TileDark.Shade(-0.55f), 40, 0);
    tray->raycastTarget = false;

    // The time bar and the score at the top.
    Node* timeRoot = nullptr;
    // Lies 50 to the right of the canvas centre, since the clock reaches 57 past the bar's left
    // end: the bar starts at x = 200 and the clock at 143.
    manager->timeBar = Bar(panel, "TimeBar", {590, 150}, {780, 76}, palette::Gold, "clock", &timeRoot);
    manager->timeBarRoot = timeRoot;
    manager->timeText = ui::Label(timeRoot, "Seconds", {0, 0}, {300, 64}, "45s", 48, palette::Cream);
    manager->timeText->outlineColor = palette::Outline;
    manager->timeText->outlineWidth = 5;
    Text* score = ui::Label(panel, "Score", {540, 270}, {800, 110}, "", 96, palette::Gold);
    score->outlineColor = palette::Outline;
    score->outlineWidth = 6;
    manager->scoreText = score;

    // The monster, its health under it, and the spells that fly at it.
    Node* holder = panel->AddChild("MonsterHolder");
    holder->position = {540, 905};
    manager->monsterHolder = holder;
    // A child of the holder, so the point the spells aim at follows the holder when that moves. It
    // lies 190 above the holder's origin, at y = 715 on the canvas.
    Node* target = holder->AddChild("Target");
    target->position = {0, -190};
    Node* healthRoot = nullptr;
    // Hangs on the panel and not on the holder, so moving the holder leaves the bar in place.
    manager->healthBar = Bar(panel, "HealthBar", {580, 380}, {600, 64}, palette::Red, "heart", &healthRoot);
    manager->healthBarRoot = healthRoot;

    Node* boardHolder = panel->AddChild("boardHolder");
    boardHolder->position = {540, 1460};
    boardHolder->size = {1000, 860};
    parts.boardHolder = boardHolder;

    Node* attackNode = panel->AddChild("InfectedAttackManager");
    attackNode->SetActive(false);  // filled before it wakes
    auto* attacks = attackNode->AddComponent<InfectedAttackManager>();
    attacks->attackKinds = content.attackLooks;
    attacks->target = target;
    // The curve passes halfway to its handle: this keeps every flight over the canvas.
    attacks->handleMinX = -160;
    attacks->handleMaxX = 1240;
    attacks->host = manager;
    // Must come after the kinds, the target, the handle range and the host are set. The panel is
    // still active at this point, so the node wakes here and not when the panel is first shown.
    attackNode->SetActive(true);
    manager->attackManager = attacks;
    parts.attacks = attacks;

    // The first game's overlay and the hand that shows a move; the bubble sits clear of the board,
    // which is drawn over it.
    Node* overlay = panel->AddChild("TutorialOverlay");
    // Darkens y 0 to 1040, the part above the board, and lets presses through. The bubble ends at
    // 1020, just above the holder's top edge at 1030.
    Image* dim = Backdrop(overlay, "Dim", {540, 520}, {1080, 1040}, palette::Night.WithAlpha(0.55f),
                          palette::Night.WithAlpha(0.55f));
    (void)dim;
    Image* bubble =
        ui::Panel(overlay, "Bubble", {540, 955}, {860, 130}, palette::Cream, palette::Parchment, 40, 8);
    ui::Label(&bubble->GetNode(), "Text", {0, 0}, {800, 100}, "Swap two pieces to make a row of three!", 44,
              palette::Ink)
        ->outlineWidth = 0;
    overlay->SetActive(false);
    manager->tutorialOverlay = overlay;
    // Added after the overlay, so it is drawn over the dimming. The animator moves only the finger
    // inside it, which leaves the hand's own position free for pointing at a piece.
    Node* hand = panel->AddChild("TutorialHand");
    Node* finger = hand->AddChild("Finger");
    finger->size = {150, 150};
    auto* handIcon = finger->AddComponent<Image>();
    handIcon->sprite = "hand";
    handIcon->raycastTarget = false;
    manager->handAnimator = HandAnimator(hand, finger);
    // Hidden only after the animator has been added and stored in the manager, which needs it to
    // choose the swipe's direction.
    hand->SetActive(false);
    manager->tutorialHand = hand;
    // Hides everything built above in one go. The manager is not under this node, so it can still
    // run and bring the panel back.
    panel->SetActive(false);

    // The entry icon on the main screen.
    if (refs.iconParent) {
        Button* icon = ui::RoundButton(refs.iconParent, "InfectionIcon", refs.iconPosition, 150, "flask",
                                       kSick, "Cure!", [manager] { manager->Open(); });
        // Under the screens when it shares their parent, so an open card covers it.
        if (refs.screens && refs.screens->Parent() == refs.iconParent)
            icon->GetNode().SetSiblingIndex(refs.screens->SiblingIndex());
        manager->entryIcon = &icon->GetNode();
        // This animator writes the icon's scale while it plays, so a scale set elsewhere on the
        // same node would be overwritten.
        manager->entryAnimator = EntryAnimator(&icon->GetNode());
        icon->GetNode().SetActive(false);
        parts.entryIcon = icon;
    }

    // Both screens need a parent to live under. Without one, the manager gets neither and their
    // buttons stay null in the parts.
    if (refs.screens) {
        // The first time: what the mode is about.
        ui::CardScreen intro = ui::Card(refs.screens, "InfectionIntro", "Outbreak!", {900, 1060});
        Node* body = intro.body;
        ui::Medallion(body, {0, -300}, 220, "flask");
        Text* t =
            ui::Label(body, "Text", {0, -30}, {780, 300},
                      "Sick monsters are roaming the forest!\nMatch three pieces to throw spells and cure "
                      "them before time runs out.",
                      46, palette::Ink);
        t->outlineWidth = 0;
        ui::Label(body, "Hint", {0, 170}, {780, 80}, "Cures earn experience and rewards.", 40, palette::Dusk)
            ->outlineWidth = 0;
        // Starts the game through the manager, unlike the entry icon, which calls Open.
        parts.introPlay = ui::PillButton(body, "Play", {0, 330}, {520, 140}, "Let's go!", palette::Green,
                                         [manager] { manager->EnterMinigame(); });
        manager->introScreen = intro.screen;
        parts.intro = intro.screen;

        ResultParts result = BuildResult(ctx, refs.screens, manager);
        manager->resultScreen = result.screen;
        parts.result = result.screen;
        parts.exitButton = result.exit;
        parts.playAgainButton = result.again;
    }
    // Kept for the run: the bot and the tests reach the mini-game's controls through them.
    ctx.Statics<InfectionSceneParts>() = parts;
    // The same pointers as in the statics, where building a second time in this context replaces
    // the first set.
    return parts;
}

}  // namespace lk
