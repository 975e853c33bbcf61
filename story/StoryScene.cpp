/*
 * Builds the nodes the stories play on and wires them to one StoryManager: the overlay with its
 * page, option buttons, reward tiles and close button, and the icon that starts a story. The
 * manager's node stays inactive while its fields are filled and is activated last. Presses travel
 * back through handlers that call the manager, while a special prize calls a named receiver of the
 * game's bindings. Page parts start hidden and empty; their texts and amounts are not set here.
 */
#include "story/StoryScene.h"

#include "engine/anim/Animator.h"
#include "engine/data/ContentReader.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "presentation/AudioManager.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"
#include "story/StoryButtonGrid.h"
#include "story/StoryDisplayElement.h"
#include "story/StoryTypewriter.h"

#include <algorithm>
#include <cmath>

namespace lk {

// Actions are checked against the bindings as they stand during this call, so receivers that the
// content names must be registered beforehand. A file that cannot be loaded returns false before
// any rule is checked and leaves the output untouched.
bool LoadStoryRewardContent(const std::string& contentDir, int chestCount, StoryRewardContent& out,
                            std::string& error) {
    nlohmann::json root;
    if (!ContentReader::LoadFile(contentDir + "/storyRewards.json", root, error)) return false;
    return ReadStoryRewardContent(
        root, out, error, [](const std::string& name) { return Bindings::Game().Has(name); }, chestCount);
}

namespace {

constexpr float kPi = 3.14159265f;
const Vec2 kCard{960, 1320};
// Shared by the option grid and the buttons in it, so the two widths stay equal.
constexpr float kOptionRowWidth = 840;
const Color kStoryFace = Color::RGB(0xd9a441);

// Tapping the page's text shows the rest of it at once.
class StorySkipArea : public Component, public IPointerClickHandler {
  public:
    StoryManager* manager = nullptr;
    void OnPointerClick(PointerEvent&) override {
        // A tap after the text has finished does nothing, so it neither clicks nor skips. The
        // typewriter is looked up through the manager on each tap because it is created after this
        // component.
        if (!manager || !manager->bodyText || !manager->bodyText->Typing()) return;
        AudioManager::Play(Ctx(), "Click", 0.3f);
        manager->Skip();
    }
    std::string TypeName() const override { return "StorySkipArea"; }
};

// Both curves expect t to run from 0 to 1. Idle makes one full sine cycle, so its end meets its
// start and the loop shows no jump: scale swings between 0.95 and 1.05, rotation between -4 and 4.
Animator* IconAnimator(Node* icon) {
    auto* anim = icon->AddComponent<Animator>();
    anim->AddState({"Idle", 1.8f, true, true,
                    [icon](float t) {
                        const float s = 1 + 0.05f * std::sin(t * 2 * kPi);
                        icon->scale = {s, s};
                        icon->rotation = 4 * std::sin(t * 2 * kPi);
                    },
                    ""});
    anim->AddState({"In", 0.45f, false, true,
                    [icon](float t) {
                        // Grows past full size and settles back: 1.25 at t = 0.6, 1.125 at 0.8 and
                        // 1 at the end. That last scale, with no rotation, is also where Idle
                        // begins, so the handover is smooth.
                        const float s = t < 0.6f ? 1.25f * (t / 0.6f) : 1.25f - 0.25f * ((t - 0.6f) / 0.4f);
                        icon->scale = {s, s};
                        icon->rotation = 0;
                    },
                    "Idle"});
    anim->AddTransition({"", "In", "In", true, true});
    anim->SetDefaultState("Idle");
    return anim;
}

// A pill that waits on the page, hidden until revealed.
StoryDisplayElement* PillElement(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Color face,
                                 Button** button) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    auto* e = n->AddComponent<StoryDisplayElement>();
    Button* b = ui::PillButton(n, "Pill", {0, 0}, size, "", face);
    // Relies on PillButton naming its text node "Label"; renaming it there breaks this lookup.
    Text* label = b->GetNode().FindChild("Label")->GetComponent<Text>();
    label->fontSize = 44;
    label->minFontSize = 36;
    label->wrap = true;
    // The element sits on the outer node while the pill is a child, so the pill can be changed
    // without touching the node that gives the element its place.
    e->objectHolder = &b->GetNode();
    e->displayText = label;
    *button = b;
    return e;
}

// A reward on the page: a cream tile with its icon and what it is worth.
StoryDisplayElement* RewardTile(Node* parent, const std::string& name, const std::string& sprite,
                                Color accent, bool caption) {
    Node* n = parent->AddChild(name);
    n->size = {270, 250};
    auto* e = n->AddComponent<StoryDisplayElement>();
    e->popSeconds = 0.3f;
    Image* tile =
        ui::Panel(n, "Tile", {0, 0}, {270, 250}, palette::Cream, palette::ParchmentDark.Shade(0.1f), 36, 8);
    tile->outlineColor = accent.Shade(-0.35f);
    tile->outlineWidth = 6;
    tile->raycastTarget = false;
    Node* t = &tile->GetNode();
    // Positions are centres and y grows downwards. With a caption the icon is smaller and higher,
    // spanning -102 to 18, which leaves the text box, 22 to 118, clear of it inside a tile that
    // reaches 125.
    ui::Icon(t, "Icon", {0, caption ? -42.0f : -30.0f},
             {caption ? 120.0f : 140.0f, caption ? 120.0f : 140.0f}, sprite);
    Text* amount;
    if (caption) {
        amount = ui::Label(t, "Text", {0, 70}, {250, 96}, "", 36, palette::Ink, true);
        amount->minFontSize = 36;
        amount->outlineWidth = 0;
    } else {
        amount = ui::Label(t, "Amount", {0, 72}, {250, 80}, "", 60, accent, true);
        amount->minFontSize = 40;
        amount->outlineColor = palette::Outline;
        amount->outlineWidth = 5;
    }
    e->objectHolder = t;
    e->displayText = amount;
    return e;
}

// Never less than 4, even with no stories: a largest page of 3 options gives 4, one of 6 gives 6.
// A null option list counts as empty.
size_t MostOptions(const std::vector<Story>& stories) {
    size_t most = 4;
    for (const Story& s : stories)
        for (const auto& e : s.storyElements)
            if (const auto* c = StoryAs<ChoiceElement>(e.get()))
                most = std::max(most, c->GetOptions().size());
    return most;
}

}  // namespace

// Missing parents for the manager and the overlay are replaced with new scene nodes, but a missing
// icon parent means no icon is built.
StorySceneParts BuildStories(GameContext& ctx, const StorySceneRefs& refs,
                             const std::vector<StoryFile>& files, const StoryRewardContent& rewards) {
    StorySceneParts parts;
    Scene& scene = ctx.GetScene();
    Node* managers = refs.managers ? refs.managers : scene.CreateNode("Managers");
    // Filled before it wakes: it reads its files as it is made.
    Node* managerNode = managers->AddChild("StoryManager");
    managerNode->SetActive(false);
    auto* manager = managerNode->AddComponent<StoryManager>();
    manager->allStories = files;
    parts.manager = manager;

    // The overlay: a parchment card over the dimmed game.
    Node* screens = refs.screens ? refs.screens : scene.CreateNode("StoryScreens");
    Node* root = screens->AddChild("StoryOverlay");
    // Under every other screen, so a chest a story gives opens over the page.
    if (Node* dim = screens->FindChild("Backdrop")) root->SetSiblingIndex(dim->SiblingIndex() + 1);
    root->position = {540, 960};
    root->size = {1080, 1920};
    auto* catcher = root->AddComponent<Image>();  // presses beside the card go nowhere
    catcher->shape = Shape::Rect;
    catcher->color = colors::Clear;
    root->AddComponent<Group>();
    manager->storyOverlay = root;
    parts.overlay = root;

    Image* card = ui::Panel(root, "Card", {0, 30}, kCard, palette::Parchment, palette::ParchmentDark, 44, 18);
    card->outlineWidth = 8;
    Node* c = &card->GetNode();
    manager->storyCard = c;
    // The card's origin is its centre, so its top edge is at -660. The header, centred 20 below
    // that and 124 high, spans -702 to -578 and so sticks out 42 above the card.
    const float top = -kCard.y / 2;
    // A paler sheet inside the rim, as if the page were pinned to a board.
    Image* sheet = ui::Panel(c, "Sheet", {0, 40}, {kCard.x - 60, kCard.y - 120}, palette::Cream.Shade(-0.02f),
                             palette::Parchment, 30, 0);
    sheet->outlineColor = palette::ParchmentDark.Shade(-0.15f);
    sheet->outlineWidth = 4;
    sheet->raycastTarget = false;

    Image* header = ui::Panel(c, "Header", {0, top + 20}, {kCard.x * 0.86f, 124}, palette::DuskLight,
                              palette::Dusk, 40, 8);
    Node* h = &header->GetNode();
    // The header is 825.6 wide, which puts the medallion's centre 10 inside its left edge. It
    // reaches to about -338, and the title's box, shifted right by 40, begins at about -273, so
    // the two don't overlap.
    ui::Medallion(h, {-kCard.x * 0.43f + 10, -6}, 130, "scroll");
    Text* title = ui::Label(h, "Title", {40, -2}, {kCard.x * 0.86f - 200, 100}, "", 54, palette::Cream);
    title->minFontSize = 48;
    manager->titleText = title;

    // The page's text, top-left, in a box sized for the longest page of the stories we ship.
    Node* body = c->AddChild("Body");
    body->position = {0, -280};
    body->size = {860, 520};
    // An invisible image gives the whole text box a surface to press, so a tap on an empty part of
    // the page can skip too.
    auto* bodyHit = body->AddComponent<Image>();
    bodyHit->shape = Shape::Rect;
    bodyHit->color = colors::Clear;
    body->AddComponent<StorySkipArea>()->manager = manager;
    Text* bodyText = ui::Label(body, "Text", {0, 0}, {820, 500}, "", 44, palette::Ink, false, HAlign::Left);
    bodyText->minFontSize = 40;
    bodyText->vAlign = VAlign::Top;
    bodyText->outlineWidth = 0;
    auto* typewriter = body->AddComponent<StoryTypewriter>();
    typewriter->text = bodyText;
    manager->bodyText = typewriter;
    parts.body = body;
    Image* rule =
        ui::Panel(c, "Rule", {0, 8}, {760, 6}, palette::ParchmentDark, palette::ParchmentDark, 3, 0);
    rule->outlineWidth = 0;
    rule->raycastTarget = false;

    // A picture area; no page uses one yet.
    Node* image = c->AddChild("ImageHolder");
    image->position = {0, -280};
    image->size = {860, 520};
    image->SetActive(false);
    manager->imageHolder = image;

    // The choices.
    Node* buttons = c->AddChild("ButtonHolder");
    buttons->position = {0, 225};
    buttons->size = {kOptionRowWidth, 440};
    auto* grid = buttons->AddComponent<StoryButtonGrid>();
    grid->width = kOptionRowWidth;
    grid->cellHeight = 124;
    manager->buttonHolder = buttons;
    manager->buttonGroup = grid;
    // Enough buttons for the page with the most options.
    std::vector<Story> readable;
    for (const StoryFile& f : files) {
        Story s;
        std::string error;
        // This pass only counts options, so a file that fails to load is left out and its error
        // dropped.
        if (StoryManager::LoadStory(f.text, s, error)) readable.push_back(std::move(s));
    }
    const size_t count = MostOptions(readable);
    for (size_t i = 0; i < count; ++i) {
        Button* b = nullptr;
        StoryDisplayElement* e = PillElement(buttons, "Option" + std::to_string(i), {0, 0},
                                             {kOptionRowWidth, 124}, palette::DuskLight, &b);
        // Each handler copies its own index. It must match the button's place in optionButtons, so
        // buttons are added to that list in loop order.
        const int option = static_cast<int>(i);
        b->onClick.Subscribe([manager, option] { manager->SelectOption(option); });
        manager->optionButtons.push_back(e);
        parts.optionButtons.push_back(b);
        e->GetNode().SetActive(false);
    }
    buttons->SetActive(false);

    // The rewards of a last page, in a row.
    Node* rewardRow = c->AddChild("RewardHolder");
    rewardRow->position = {0, 155};
    rewardRow->size = {820, 250};
    auto* rewardGrid = rewardRow->AddComponent<StoryButtonGrid>();
    rewardGrid->cellHeight = 250;
    rewardGrid->spacing = {40, 0};
    rewardGrid->resizeCells = false;
    manager->rewardHolder = rewardRow;
    manager->rewardGroup = rewardGrid;
    manager->gemReward = RewardTile(rewardRow, "GemReward", "gem", palette::Gem, false);
    manager->goldReward = RewardTile(rewardRow, "GoldReward", "coin", palette::Gold, false);
    for (const StoryRewardEntry& r : rewards.rewards) {
        UniqueReward u;
        u.id = r.id;
        u.textToShow = r.text;
        // The prefix keeps content ids apart from the fixed tile names, and the content reader
        // refuses duplicate ids, so tiles built from its output have distinct names.
        u.displayElement = RewardTile(rewardRow, "Unique_" + r.id, r.sprite, palette::Green, true);
        const std::string action = r.action;
        const float value = r.value;
        GameContext* context = &ctx;
        // Action and value are copied because the entry belongs to the caller's list, which may be
        // gone when the prize fires. The context is kept as a pointer and must still exist then.
        u.onActivate = [context, action, value] { Bindings::Game().Invoke(*context, action, value); };
        manager->uniqueRewards.push_back(std::move(u));
    }
    // Has to follow the last tile added: it hides gem, gold and special tiles alike, so showing
    // the row later does not bring up prizes the page doesn't give.
    for (const auto& child : rewardRow->Children()) child->SetActive(false);
    rewardRow->SetActive(false);

    // Collect or Close.
    Node* closeHolder = c->AddChild("CloseButtonHolder");
    closeHolder->position = {0, 480};
    closeHolder->size = {560, 140};
    manager->closeButtonHolder = closeHolder;
    Button* close = nullptr;
    manager->closeButton =
        PillElement(closeHolder, "CloseButton", {0, 0}, {560, 140}, palette::Green, &close);
    // The handlers hold a plain pointer, so the manager must live as long as its buttons can be
    // pressed.
    close->onClick.Subscribe([manager] { manager->Close(); });
    parts.closeButton = close;
    closeHolder->SetActive(false);
    root->SetActive(false);

    // The icon on the main screen.
    if (refs.iconParent) {
        // Without a parent the manager's storyIcon and iconAnimator stay null, so code using them
        // has to allow for that.
        Button* icon = ui::RoundButton(refs.iconParent, "StoryIcon", refs.iconPosition, 150, "scroll",
                                       kStoryFace, "Story!", [manager] { manager->LoadRandomStory(); });
        manager->storyIcon = &icon->GetNode();
        manager->iconAnimator = IconAnimator(&icon->GetNode());
        icon->GetNode().SetActive(false);
        parts.icon = icon;
    }
    // Must come after the wiring above: waking the manager earlier would let it run with null
    // fields and an incomplete prize list.
    managerNode->SetActive(true);
    // Keeps a copy with the context, so code that holds only the context can reach the same parts
    // as the caller.
    ctx.Statics<StorySceneParts>() = parts;
    return parts;
}

}  // namespace lk
