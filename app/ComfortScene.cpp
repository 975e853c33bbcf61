#include "app/ComfortScene.h"

#include "app/GameScene.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/KeyboardNavigator.h"
#include "engine/ui/SpriteMarks.h"
#include "engine/ui/TextSizing.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "presentation/OptionsMenu.h"
#include "presentation/Palette.h"
#include "presentation/PlayerSettings.h"
#include "presentation/SettingsCard.h"

#include <algorithm>
#include <map>
#include <vector>

namespace lk {

namespace {

// Puts the chosen notation where the game's number formatting reads it, and shows the counters
// in it at once. The notation is the process's, like the device's decimal separator: the one
// found at start is put back when this game goes, so a second game in the process starts clean.
class SettingsHooks : public Component {
  public:
    PlayerSettings* settings = nullptr;
    Node* screens = nullptr;
    std::vector<Node*> marks;  // the attack tiles' corner badges
    std::string TypeName() const override { return "SettingsHooks"; }

    void Apply() {
        if (!settings) return;
        NumberCulture::Current().notation = static_cast<NumberNotation>(settings->notation);
        if (auto* cc = CurrencyController::Instance(Ctx())) cc->RefreshCounters();
        Ctx().Statics<TextSizing>().factor = settings->TextFactor();
        ScaleCards(settings->InterfaceFactor());
        for (Node* m : marks) m->SetActive(settings->colourAids);
        Ctx().Statics<SpriteMarks>().on = settings->colourAids;
    }

    // Every card grows or shrinks about the canvas's middle, as far as the canvas holds it; its
    // full-canvas catcher keeps covering the whole canvas, so a press beside a small card
    // still never reaches the board.
    void ScaleCards(float factor) {
        if (!screens) return;
        for (size_t i = 0; i < screens->ChildCount(); ++i) {
            Node* root = screens->Child(i);
            Node* card = root->FindChild("Card");
            if (!card || card->size.x <= 0 || card->size.y <= 0) continue;
            float f = factor;
            if (f > 1)
                f = std::max(1.0f, std::min({f, kRoomWidth / card->size.x, kRoomHeight / card->size.y}));
            // The root's catcher keeps the size it was built with on the canvas.
            auto [at, first] = builtSizes_.try_emplace(root, root->size);
            (void)first;
            root->scale = {f, f};
            root->size = {at->second.x / f, at->second.y / f};
        }
    }
    static constexpr float kRoomWidth = 1060, kRoomHeight = 1880;

  protected:
    void Awake() override { found_ = NumberCulture::Current().notation; }
    void OnEnable() override {
        subs.Clear();
        if (settings) subs.Add(settings->onChanged, [this] { Apply(); });
        Apply();
    }
    void OnDisable() override { subs.Clear(); }
    void OnDestroy() override { NumberCulture::Current().notation = found_; }

  private:
    NumberNotation found_ = NumberNotation::Letters;
    std::map<Node*, Vec2> builtSizes_;
};

}  // namespace

void BuildPlayerComforts(GameContext& ctx, const GameSceneRefs& refs) {
    // The chests' wood, silver and gold tell their rank by colour; pips tell it by count.
    ctx.Statics<SpriteMarks>().pips = {{"chestWood", 1},       {"chestWoodOpen", 1}, {"chestSilver", 2},
                                       {"chestSilverOpen", 2}, {"chestGold", 3},     {"chestGoldOpen", 3}};
    auto* settings = refs.managers->AddChild("PlayerSettings")->AddComponent<PlayerSettings>();
    Node* hooksNode = settings->GetNode().AddChild("Hooks");
    hooksNode->SetActive(false);  // enabled once it knows the settings
    auto* hooks = hooksNode->AddComponent<SettingsHooks>();
    hooks->settings = settings;
    hooks->screens = refs.screens;
    // Attack tiles differ from the board's by colour; the badge says it with a sword too. Added
    // last, it stands over the monster on the tile.
    if (refs.attackRow)
        for (size_t i = 0; i < refs.attackRow->ChildCount(); ++i) {
            Node* tile = refs.attackRow->Child(i);
            Node* badge = tile->AddChild("ColourMark");
            badge->position = {-tile->size.x / 2 + 34, -tile->size.y / 2 + 34};
            badge->size = {58, 58};
            auto* disc = badge->AddComponent<Image>();
            disc->shape = Shape::Circle;
            disc->color = palette::Night.WithAlpha(0.85f);
            disc->outlineColor = palette::Cream;
            disc->outlineWidth = 4;
            disc->raycastTarget = false;
            Node* icon = badge->AddChild("Icon");
            icon->size = {38, 38};
            auto* img = icon->AddComponent<Image>();
            img->sprite = "sword";
            img->raycastTarget = false;
            badge->SetActive(false);
            hooks->marks.push_back(badge);
        }

    SettingsCard* card = BuildSettingsCard(ctx, refs.screens, settings);
    card->formatSample = [](int notation, double value) {
        NumberCulture c = NumberCulture::Current();
        c.notation = static_cast<NumberNotation>(notation);
        return CurrencyController::FormatToString(value, c);
    };
    card->Refresh();
    hooksNode->SetActive(true);  // every card is built now: the sizes apply to all
    if (auto* menu = OptionsMenu::Instance(ctx)) menu->openSettings = [card] { card->Open(); };

    // The focus ring, above everything the scene draws.
    Node* ringNode = ctx.GetScene().CreateNode("KeyboardFocus");
    auto* ring = ringNode->AddComponent<Image>();
    ring->shape = Shape::RoundedRect;
    // A faint wash inside the gold rim lights what is in focus (a clear face would not be drawn).
    ring->color = palette::Gold.WithAlpha(0.12f);
    ring->outlineColor = palette::Gold;
    ring->outlineWidth = 10;
    ring->raycastTarget = false;
    ringNode->SetActive(false);
    auto* nav = refs.managers->AddChild("KeyboardNavigator")->AddComponent<KeyboardNavigator>();
    nav->ring = ring;
    nav->ringColour = palette::Gold;
    nav->heldColour = palette::Gem;
    // What Enter does where the ring is: a dark pill beside it, above the ring itself.
    Node* captionNode = ctx.GetScene().CreateNode("KeyboardCaption");
    auto* pill = captionNode->AddComponent<Image>();
    pill->shape = Shape::RoundedRect;
    pill->color = palette::Night.WithAlpha(0.92f);
    pill->outlineColor = palette::Cream.WithAlpha(0.7f);
    pill->outlineWidth = 3;
    pill->cornerRadius = 26;
    pill->raycastTarget = false;
    captionNode->size = {400, 80};
    Node* captionText = captionNode->AddChild("Text");
    auto* text = captionText->AddComponent<Text>();
    text->fontSize = 38;
    text->minFontSize = 36;
    text->bold = true;
    text->color = palette::Cream;
    captionNode->SetActive(false);
    nav->captionBox = captionNode;
    nav->caption = text;
}

}  // namespace lk
