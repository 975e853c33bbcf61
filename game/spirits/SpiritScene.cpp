/*
 * Reads the spirit content with its checks, then builds the nodes that spirits live in: the
 * manager, the layer and anchors for the figures, the spirit screen and the button's badge.
 * Content comes first, since BuildSpirits takes an already read SpiritContent. Within BuildSpirits
 * the figures' layer and anchors are made before the manager receives its spirits, and the screen
 * after that, because its intro looks spirits up through the manager. From then on the two sides
 * talk through callbacks: the slots ask the manager to unassign, and the manager's onSlotChanged
 * redraws the slot concerned.
 */
#include "game/spirits/SpiritScene.h"

#include "engine/data/ContentReader.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "game/board/CatalogueData.h"
#include "game/looks/LookBook.h"
#include "game/spirits/DynamicSpiritIcons.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/ForestSpiritPopup.h"
#include "game/spirits/ForestSpiritScreen.h"
#include "game/spirits/SpiritAssignSlot.h"
#include "game/spirits/SpiritAvatar.h"
#include "presentation/Palette.h"
#include "presentation/PlayerSettings.h"
#include "presentation/ScrollView.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/UiKit.h"

namespace lk {

using nlohmann::json;

namespace {
constexpr const char* kFile = "spirits.json";

DynamicTrackingTarget* Anchor(Node* parent, const std::string& name, Vec2 pos) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    return n->AddComponent<DynamicTrackingTarget>();
}

// A tier told by its rim's colour alone runs together for some players (the rare magenta and the
// uncommon blue, for one without red cones): with colour marks on, pips under the disc count it,
// one for a common spirit to five for a legendary one.
class TierPips : public Component {
  public:
    Node* row = nullptr;
    std::string TypeName() const override { return "TierPips"; }

    // The component sits on the disc and not on the row it switches, so hiding the row does not
    // deactivate the node that carries the check in Update.
    static void Add(Node* disc, Tier tier, float below) {
        auto* pips = disc->AddComponent<TierPips>();
        pips->row = disc->AddChild("TierPips");
        pips->row->position = {0, below};
        // The count comes straight from the enum's numeric value, so reordering Tier or adding to
        // it changes how many pips a spirit shows.
        const int n = static_cast<int>(tier) + 1;
        constexpr float kPip = 18, kGap = 8;
        for (int i = 0; i < n; ++i) {
            Node* pip = pips->row->AddChild("Pip" + std::to_string(i));
            // Centres the row on the disc for odd and even counts alike. The step is 18 + 8 = 26,
            // so one pip sits at 0, two at -13 and 13, and five run from -52 to 52. Dividing by
            // 2.0f keeps the half step that an integer division would drop.
            pip->position = {(static_cast<float>(i) - (n - 1) / 2.0f) * (kPip + kGap), 0};
            pip->size = {kPip, kPip};
            auto* dot = pip->AddComponent<Image>();
            dot->shape = Shape::Circle;
            dot->color = palette::Ink;
            dot->raycastTarget = false;
        }
        // Sets the right state at once; Update then follows the setting if the player changes it
        // while the disc is up.
        pips->row->SetActive(PlayerSettings::ColourMarks(disc->Ctx()));
    }

  protected:
    void Update(float) override {
        const bool on = PlayerSettings::ColourMarks(Ctx());
        if (row && row->ActiveSelf() != on) row->SetActive(on);
    }
};

// The spirit panel takes the place of the board and the attack row, under the figures' layer
// so that the figures float over their entries and slots.
ForestSpiritScreen* BuildSpiritScreen(GameContext& ctx, const SpiritSceneRefs& refs,
                                      ForestSpiritManager* manager, Node* figures) {
    Node* controller = refs.canvas->AddChild("SpiritScreen");
    // The controller was appended last, so it has to be moved: taking the figures' own index
    // places it just before them among the canvas's children.
    controller->SetSiblingIndex(figures->SiblingIndex());
    auto* screen = controller->AddComponent<ForestSpiritScreen>();
    for (Node* n : refs.boardPanels) {
        if (!n) continue;
        // mergeBoard and boardGroup are filled in step, so the same index means the same panel in
        // both. A null panel is skipped in both, and a Group already on the panel is reused rather
        // than doubled.
        screen->mergeBoard.push_back(n);
        Group* g = n->GetComponent<Group>();
        screen->boardGroup.push_back(g ? g : n->AddComponent<Group>());
    }

    Node* panel = controller->AddChild("Panel");
    panel->position = {screen->offsetPos, 0};
    screen->spiritScreen = panel;
    screen->spiritsGroup = panel->AddComponent<Group>();
    screen->spiritsGroup->alpha = 0;
    Image* back = ui::Panel(panel, "Back", {540, 1245}, {1064, 1050}, palette::Dusk.Shade(-0.1f),
                            palette::Night, 40, 10);
    back->outlineColor = palette::Outline;
    back->outlineWidth = 6;
    Image* header =
        ui::Panel(panel, "Header", {540, 760}, {560, 96}, palette::DuskLight, palette::Dusk, 40, 6);
    ui::Label(&header->GetNode(), "Title", {0, -2}, {520, 80}, "Forest Spirits", 52, palette::Cream);

    for (int s = 0; s < ForestSpiritManager::kSlotCount; ++s) {
        // Slots are 350 apart: slot 0 is centred at x 190, slot 1 at 540. They are pushed in index
        // order because onSlotChanged finds a widget by its slot number.
        SpiritAssignSlot* slot =
            SpiritAssignSlot::Create(panel, "AssignSlot" + std::to_string(s), {190.0f + 350 * s, 945});
        slot->Setup(s, [manager](int index) { manager->Unassign(index); });
        screen->assignSlots.push_back(slot);
    }
    // Keeps the slot widgets in line with the manager. A slot number outside the list is ignored,
    // and a spirit index for which the manager returns null empties the slot. The lambda holds
    // plain pointers to the screen and the manager, so both must live as long as it can be called.
    manager->onSlotChanged = [screen, manager](int slot, int spirit, bool withEffect) {
        if (slot < 0 || slot >= static_cast<int>(screen->assignSlots.size())) return;
        SpiritAssignSlot* widget = screen->assignSlots[static_cast<size_t>(slot)];
        if (ForestSpirit* s = manager->GetSpirit(spirit)) {
            widget->Assign(*s, withEffect);
            // Equipped on the open screen, a figure that was not out yet appears where it is.
            SpiritAvatar* a = s->avatar;
            if (manager->screenOpen && a && (!a->GetNode().ActiveSelf() || a->Hidden())) a->SetHidden(false);
        } else
            widget->SetEmpty();
    };

    screen->scroll = ScrollView::Create(panel, "List", {540, 1425}, {1040, 670});
    screen->scroll->spacing = 16;
    screen->slotHolder = screen->scroll->content;

    Image* intro =
        ui::Panel(panel, "Intro", {540, 1390}, {900, 470}, palette::Parchment, palette::ParchmentDark, 36, 8);
    intro->raycastTarget = false;
    Text* introText =
        ui::Label(&intro->GetNode(), "Text", {0, -120}, {820, 190},
                  "Open chests to find forest spirits!\nDrag a spirit onto a slot to wake its power.", 44,
                  palette::Ink, true);
    introText->minFontSize = 36;
    introText->outlineWidth = 0;
    // A glimpse of what is out there: the first spirit of every tier, faint until found.
    std::vector<int> glimpse;
    // The outer loop fixes the order, lowest tier first, and the break leaves just the inner one,
    // so a tier gives at most one spirit. A tier without spirits adds nothing, and the row below
    // closes up around the gap.
    for (int t = 0; t <= static_cast<int>(Tier::Legendary); ++t)
        for (int i = 0; i < manager->TotalSpirits(); ++i)
            if (static_cast<int>(manager->GetSpirit(i)->tier) == t) {
                glimpse.push_back(i);
                break;
            }
    const float step = 164;
    for (size_t g = 0; g < glimpse.size(); ++g) {
        const ForestSpirit& spirit = *manager->GetSpirit(glimpse[g]);
        // Spreads the discs evenly about the panel's centre: five stand at -328, -164, 0, 164 and
        // 328, four at -246, -82, 82 and 246.
        const float x = (static_cast<float>(g) - (static_cast<float>(glimpse.size()) - 1) / 2) * step;
        Image* disc = ui::Panel(&intro->GetNode(), "Glimpse" + std::to_string(g), {x, 90}, {140, 140},
                                palette::ParchmentDark, palette::ParchmentDark.Shade(-0.08f), 70, 0);
        disc->raycastTarget = false;
        Color rim = palette::Ink;
        ParseHexColor("#" + GetHexForTier(spirit.tier), rim);
        disc->outlineColor = rim;  // the rim says the tier
        disc->outlineWidth = 7;
        // The disc's radius is 70 and its rim 7 wide, so it ends by 77 at the latest. Pips 18 high
        // and centred at 92 start at 83, clear of the rim.
        TierPips::Add(&disc->GetNode(), spirit.tier, 92);
        Node* face = disc->GetNode().AddChild("Portrait");
        face->size = {140, 140};
        auto* portrait = face->AddComponent<SpiritPortrait>();
        portrait->spiritIndex = glimpse[g];
        portrait->opacity = 0.6f;
    }
    screen->introPanel = &intro->GetNode();

    // The way out, shown once the panel is in.
    Node* buttons = panel->AddChild("Buttons");
    ui::RoundButton(buttons, "Close", {985, 760}, 100, "close", palette::Red, "", [screen] {
        screen->Close();
    })->clickSound.clear();  // the screen's close makes the sound
    buttons->SetActive(false);
    screen->buttonPanel = buttons;
    panel->SetActive(false);

    if (refs.screens) screen->popup = ForestSpiritPopup::Create(refs.screens);
    screen->CreateEntries();
    (void)ctx;
    return screen;
}
}  // namespace

// Parses into a local and moves it to out as the last step, so a failed read leaves out as it was.
// Receiver names are checked through the lambda, so the game's bindings must be registered before
// this runs. The look check stops at the first spirit whose look is unknown and names its index in
// the error, counted from zero.
bool ReadSpiritContent(const json& root, const SpiritLooks& looks, SpiritContent& out, std::string& error) {
    SpiritContent content;
    if (!ReadSpiritContent(root, content, error,
                           [](const std::string& name) { return Bindings::Game().Has(name); }))
        return false;
    for (size_t i = 0; i < content.spirits.size(); ++i)
        if (!looks.Find(content.spirits[i].look)) {
            error = std::string(kFile) + ": spirits[" + std::to_string(i) + "].look: no look named \"" +
                    content.spirits[i].look + "\" in looks/spirits.json";
            return false;
        }
    out = std::move(content);
    return true;
}

bool LoadSpiritContent(const std::string& contentDir, const SpiritLooks& looks, SpiritContent& out,
                       std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/" + kFile, root, error)) return false;
    return ReadSpiritContent(root, looks, out, error);
}

// refs.managers is required; canvas, bottomBar and screens may be null. Without a canvas there are
// no figure layer, anchors or screen, but the manager still gets its spirits and is returned.
ForestSpiritManager* BuildSpirits(GameContext& ctx, const SpiritSceneRefs& refs,
                                  const SpiritContent& content) {
    Node* node = refs.managers->AddChild("ForestSpiritManager");
    auto* manager = node->AddComponent<ForestSpiritManager>();

    if (refs.canvas) {
        Node* holder = refs.canvas->AddChild("Spirits");
        // A sibling index means something only among children of the same parent, hence the check.
        // If the screens hang elsewhere, the holder stays where AddChild put it.
        if (refs.screens && refs.screens->Parent() == refs.canvas)
            holder->SetSiblingIndex(refs.screens->SiblingIndex());
        manager->avatarHolder = holder;
        Node* anchors = holder->AddChild("Anchors");
        // Beside and between the hunters, clear of the zone label, the income line and the bars.
        for (int s = 0; s < ForestSpiritManager::kSlotCount; ++s) {
            // The fallback is chosen per slot, so a short activePlaces list still works: with one
            // place given, slot 0 uses it, slot 1 goes to {540, 530} and slot 2, if there is one,
            // to {695, 530}.
            const Vec2 at = static_cast<size_t>(s) < refs.activePlaces.size()
                                ? refs.activePlaces[static_cast<size_t>(s)]
                                : Vec2{385.0f + 155 * s, 530};
            manager->slotAnchors.push_back(Anchor(anchors, "ActiveSlot" + std::to_string(s), at));
        }
        // Until the spirit screen gives them list entries, unequipped figures rest off the canvas.
        manager->homeAnchor = Anchor(anchors, "Home", {540, 2200});
    }
    // The holder, slot anchors and home anchor are set by now, and the screen below reads spirits
    // back from the manager, so this call belongs between the two.
    manager->SetSpirits(content.spirits);
    // The atlas the small portraits are drawn from; its copies are never drawn in place.
    Node* atlasNode = node->AddChild("SpiritIcons");
    atlasNode->AddComponent<Group>()->alpha = 0;
    atlasNode->AddComponent<DynamicSpiritIcons>();

    ForestSpiritScreen* screen = refs.canvas && manager->avatarHolder
                                     ? BuildSpiritScreen(ctx, refs, manager, manager->avatarHolder)
                                     : nullptr;

    if (Node* button = refs.bottomBar ? refs.bottomBar->FindChild("spirits") : nullptr) {
        // The offset puts the badge towards the button's upper right corner, scaled to its size: a
        // button 200 wide gets it 72 right of centre. What the manager keeps is the text's parent
        // node, so switching that on or off takes the text along.
        Text* badge = ui::Badge(button, {button->size.x * 0.36f, -button->size.y * 0.36f});
        manager->notificationIcon = badge->GetNode().Parent();
        // With no screen built, the button keeps its own click sound and gets no handler here,
        // though the badge is still attached.
        if (auto* b = button->GetComponent<Button>(); b && screen) {
            b->clickSound.clear();  // the screen's opening makes the sound
            b->onClick.Subscribe([screen] { screen->Open(); });
        }
    } else if (refs.bottomBar) {
        ctx.log.Warning("The bottom bar has no \"spirits\" button; the spirits' badge has nowhere to show");
    }
    return manager;
}

}  // namespace lk
