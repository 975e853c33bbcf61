/*
 * Builds the vault's card, its reminder card and the main-screen icon, then opens and checks the
 * vault at run time. BuildVault creates the Vault component on a sleeping node, lets the builders
 * fill its widget pointers, and wakes it last. The parts are also stored in the context's statics,
 * which is where OpenVaultScreen finds the screen to open. The icon and the reminder's button both
 * go through OpenVaultScreen, so the vault is refreshed on either way in.
 */
#include "game/rewards/VaultScene.h"

#include "engine/core/Format.h"
#include "engine/platform/Clock.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/rewards/AdButton.h"
#include "game/rewards/Vault.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

namespace lk {

namespace {

// A round icon of the main screen with its caption and badge, under the screens so that an open
// card covers it.
Button* MainIcon(Node* parent, Node* screens, const std::string& name, Vec2 canvasPos,
                 const std::string& sprite, Color face, const std::string& caption, Node*& badge) {
    Button* b = ui::RoundButton(parent, name, {0, 0}, 124, sprite, face, caption);
    Node* n = &b->GetNode();
    n->SetWorldPosition(canvasPos);
    if (Node* label = n->FindChild("Caption"))
        if (auto* t = label->GetComponent<Text>()) t->minFontSize = 36;
    // Taking the index of the screens' node puts the icon just beneath it. Indices compare only
    // between siblings, so this is skipped when the two have different parents.
    if (screens && screens->Parent() == parent) n->SetSiblingIndex(screens->SiblingIndex());
    // The badge handed back is the parent of the node that holds the returned component, so
    // switching it off takes the whole badge with it.
    badge = ui::Badge(n, {44, -44})->GetNode().Parent();
    return b;
}

// Builds the card and hands its live widgets to the vault, which updates them later. The button
// callbacks keep the raw vault pointer, so the vault must live as long as the card's buttons can
// be pressed.
void BuildVaultCard(Node* screens, Vault* v, VaultSceneParts& parts) {
    ui::CardScreen card = ui::Card(screens, "Vault", "Gem Vault", {900, 1350});
    Node* body = card.body;
    parts.screen = card.screen;

    // Soft gem-blue rings behind the door.
    for (auto [size, alpha] : {std::pair{330.0f, 0.18f}, {280.0f, 0.25f}}) {
        Image* halo = ui::Icon(body, "Halo", {0, -420}, {size, size}, "", palette::Gem.WithAlpha(alpha));
        halo->shape = Shape::Circle;
    }
    Image* door = ui::Medallion(body, {0, -420}, 240, "vault");
    (void)door;

    v->vaultGems = ui::Counter(body, "Count", Rect{-220, -300, 440, 120}, "gem", palette::Gem);
    v->vaultGems->fontSize = 72;
    v->vaultGems->minFontSize = 40;
    Text* needs =
        ui::PlainLabel(body, "NeedsHundred", {0, -130}, {780, 60}, "Opens at 100 gems", 40, palette::RedDark);
    // Go by the label's text: this field holds the node of the "Opens at 100 gems" line.
    v->needsFifty = &needs->GetNode();
    ui::PlainLabel(body, "Info", {0, -60}, {780, 60}, "Every 15th merge drops a gem inside.", 38,
                   palette::Dusk, false);

    Button* all = ui::PillButton(body, "ClaimAll", {0, 70}, {480, 140}, "Claim All",
                                 palette::Gold.Shade(-0.15f), [v] { v->PressClaimGems(); });
    all->clickSound = "Positive";
    v->claimAllNode = &all->GetNode();
    parts.claimAll = all;

    Image* rule = ui::Panel(body, "Rule", {0, 205}, {700, 8}, palette::ParchmentDark.Shade(-0.15f),
                            palette::ParchmentDark.Shade(-0.15f), 0, 0);
    // The rule is decoration and must not catch touches.
    rule->raycastTarget = false;
    ui::PlainLabel(body, "TakeTitle", {0, 280}, {780, 70}, "Take 10 gems for free", 46, palette::Ink);
    AdButton* ten = AdButton::Create(body, "ClaimTen", {0, 400}, {420, 130}, "vaultTen");
    ten->completeEvent.Subscribe([v] { v->FreeClaimTen(); });
    v->claimTen = ten;
    v->takeNode = &ten->GetNode();
    parts.claimTen = ten;
    v->claimTenCount = ui::PlainLabel(body, "TakeCount", {0, 520}, {600, 60}, "0/5 Today", 40, palette::Dusk);
}

void BuildReminder(GameContext& ctx, Node* screens, Vault* v, VaultSceneParts& parts) {
    ui::CardScreen card = ui::Card(screens, "VaultFull", "Vault Full!", {820, 900});
    Node* body = card.body;
    ui::Medallion(body, {0, -230}, 220, "vault");
    v->reminderText = ui::PlainLabel(body, "Text", {0, 20}, {720, 200}, "", 44, palette::Ink);
    v->reminderScreen = card.screen;
    parts.reminder = card.screen;
    UIScreen* reminder = card.screen;
    parts.reminderOpen =
        ui::PillButton(body, "Open", {0, 250}, {440, 130}, "Open Vault", palette::Green, [reminder, &ctx] {
            reminder->Close();
            OpenVaultScreen(ctx);
        });
}

}  // namespace

// The managers node is required; without screens no card is built, and without an icon parent no
// icon is. The parts left out stay null in the result.
VaultSceneParts BuildVault(GameContext& ctx, const VaultSceneRefs& refs) {
    VaultSceneParts parts;
    Node* node = refs.managers->AddChild("Vault");
    node->SetActive(false);  // its screen parts are in place before it wakes
    auto* v = node->AddComponent<Vault>();
    parts.vault = v;
    if (refs.screens) {
        BuildVaultCard(refs.screens, v, parts);
        BuildReminder(ctx, refs.screens, v, parts);
    }
    if (refs.iconParent) {
        Node* badge = nullptr;
        parts.icon = MainIcon(refs.iconParent, refs.screens, "VaultIcon", refs.iconPosition, "vault",
                              palette::GemDark, "Vault", badge);
        parts.icon->onClick.Subscribe([&ctx] { OpenVaultScreen(ctx); });
        parts.badge = badge;
        v->badge = badge;
    }
    // Waking comes after every widget pointer is set, so the component never starts with half its
    // card.
    node->SetActive(true);
    ctx.Statics<VaultSceneParts>() = parts;
    return parts;
}

// Does nothing without a vault. Refresh runs before Open so the card appears with current values,
// and it runs even when no screen was built.
void OpenVaultScreen(GameContext& ctx) {
    Vault* v = Vault::Instance(ctx);
    if (!v) return;
    v->Refresh();
    if (UIScreen* s = ctx.Statics<VaultSceneParts>().screen) s->Open();
}

// Reports only the first rule that fails, in the order below. A vault that is absent or not yet
// set up passes, since its numbers mean nothing yet.
std::string CheckVault(GameContext& ctx) {
    Vault* v = Vault::Instance(ctx);
    if (!v || !v->setup) return {};
    if (v->gemsInVault < 0) return Format("the vault holds {0} gems", v->gemsInVault);
    if (v->claimedToday < 0 || v->claimedToday > Vault::kTakesPerDay)
        return Format("the vault counts {0} ten-gem takes today", v->claimedToday);
    if (v->gemsEarnedToday < 0 || v->gemsEarnedToday > v->maxDailyGems)
        return Format("the vault paid {0} gems today, over its limit of {1}", v->gemsEarnedToday,
                      v->maxDailyGems);
    if (ctx.clock) {
        // Its day may be after the clock's (the clock was set back; that day's takes stay spent),
        // but the wait for the next take never grows past one wait.
        const DateTime now = ctx.clock->Now();
        // A timer exactly one wait ahead passes. With the 15 minutes the message names, at 12:00 a
        // next take at 12:15 is fine and one at 12:16 is reported.
        if (v->tenGemClaimTimer > now.AddSeconds(Vault::kTakeWaitSeconds))
            return "the vault's next take " + v->tenGemClaimTimer.ToDisplayString() +
                   " is over 15 minutes away";
    }
    return {};
}

}  // namespace lk
