/*
 * Loads the store and code content, builds the gem store's part of the scene and wires it to the
 * managers that run it. BuildStore creates the three manager components first, then the panels,
 * rows and popups, handing the widgets to the managers as raw pointers and tying button presses to
 * them through lambdas. A purchase or a redeemed code goes back out by name through
 * Bindings::Game(), so content picks the receiver and this code only forwards the value.
 * FindStoreParts later recovers the same handles from the live managers, relying on the node names
 * and parent links set up during the build.
 */
#include "game/rewards/StoreScene.h"

#include "engine/anim/Tween.h"
#include "engine/data/ContentReader.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "game/board/GameManager.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/CheatCodes.h"
#include "game/rewards/CurrencyBlast.h"
#include "game/rewards/GemStore.h"
#include "game/rewards/LimitedTimeOffer.h"
#include "presentation/Palette.h"
#include "presentation/ScrollView.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

namespace lk {

using nlohmann::json;

namespace {

constexpr float kRowWidth = 860, kRowHeight = 170;

// Asks the bindings at the moment it is called, so a receiver registered after the content is read
// counts as unknown. Both loaders hand this function to their reader.
bool KnownReceiver(const std::string& name) {
    return Bindings::Game().Has(name);
}

// A price: the gem and the amount in the game's notation, on a green pill.
Button* PriceButton(Node* parent, const std::string& name, Vec2 pos, Vec2 size, int gems, Text** label) {
    // The layout scales with the pill's height to leave room for the gem on the left. For a size
    // of 240 x 110 the gem sits at x = -120 + 60.5 = -59.5 with a side of about 68, the text is
    // 119 wide, and its font is min(48, 55) = 48.
    Button* b = ui::PillButton(parent, name, pos, size, "", palette::Green);
    Node* n = &b->GetNode();
    ui::Icon(n, "Gem", {-size.x / 2 + size.y * 0.55f, -2}, {size.y * 0.62f, size.y * 0.62f}, "gem",
             palette::Gem);
    Text* t = ui::Label(n, "Price", {size.y * 0.3f, -2}, {size.x - size.y * 1.1f, size.y - 20},
                        CurrencyController::FormatToString(gems), std::min(48.0f, size.y * 0.5f));
    // Callers that need to change the price text later pass a place to keep the label; the offer
    // panel passes null and keeps its price as built.
    if (label) *label = t;
    b->clickSound = "Click";
    return b;
}

// Picks how an item's number is turned into text and returns that as a function the store can
// keep. The functions outlive this call, so whatever they capture has to outlive it too: ctx is
// held by reference, while the chest counts are copied.
std::function<std::string(int)> FormatFor(GameContext& ctx, StoreFormat f, const ChestContent& chests) {
    switch (f) {
        case StoreFormat::Number:
            return [](int m) { return std::to_string(m); };
        case StoreFormat::HoursOfGold:
            // The GameManager is looked up on every call instead of being captured, so the text
            // follows the current one and is empty while there is none.
            return [&ctx](int hours) {
                auto* gm = GameManager::Instance(ctx);
                return gm ? gm->GetHoursOfGoldText(static_cast<float>(hours)) : std::string();
            };
        case StoreFormat::ChestCards: {
            // Copying the counts frees the function from the ChestContent, which need not live as
            // long as the store. With counts of 5 and 12, chest 1 gives "12", while chest -1 or 2
            // gives an empty string.
            std::vector<int> counts;
            for (const Chest& c : chests.chests) counts.push_back(c.spiritCount);
            return [counts](int chest) {
                return chest >= 0 && chest < static_cast<int>(counts.size())
                           ? std::to_string(counts[static_cast<size_t>(chest)])
                           : std::string();
            };
        }
        case StoreFormat::None:
            break;
    }
    // An empty function means the item has no number to show. Calling an empty std::function
    // throws, so whoever receives it must test it first.
    return {};
}

// Builds one item's row and fills a GemStoreSlot with the widgets that may change later. It
// connects no click; BuildStore does that once the store has accepted the option.
GemStoreSlot* Row(Node* parent, const StoreOptionData& o) {
    Image* panel = ui::Panel(parent, "Row_" + o.optionID, {0, 0}, {kRowWidth, kRowHeight}, palette::Cream,
                             palette::ParchmentDark, 30, 6);
    panel->outlineColor = palette::Ink.WithAlpha(0.5f);
    panel->outlineWidth = 4;
    Node* row = &panel->GetNode();
    auto* slot = row->AddComponent<GemStoreSlot>();
    Image* medal = ui::Medallion(row, {-kRowWidth / 2 + 95, 0}, 140, o.displayImage);
    // The slot should hold the inner icon, so that changing the picture leaves the medal's disc
    // alone. When the medallion has no "Icon" child, the medal's own image stands in and the
    // pointer is never null.
    slot->picture = medal->GetNode().FindChild("Icon")
                        ? medal->GetNode().FindChild("Icon")->GetComponent<Image>()
                        : medal;
    // Centred at -40 and 400 wide, the title runs from -240 to 160. The buy button, centred at 290
    // and 240 wide, starts at 170, which leaves a gap of 10.
    slot->title =
        ui::Label(row, "Title", {-40, 0}, {400, 110}, o.optionName, 46, palette::Ink, true, HAlign::Left);
    slot->title->outlineWidth = 0;
    slot->title->minFontSize = 36;
    slot->buyButton = PriceButton(row, "Buy", {kRowWidth / 2 - 140, 0}, {240, 110}, o.gemCost, &slot->cost);
    return slot;
}

// A popup over the store darkens the store, so the eye goes to the popup.
void DimBehind(const ui::CardScreen& card) {
    if (auto* catcher = card.screen->GetNode().GetComponent<Image>())
        catcher->color = colors::Black.WithAlpha(0.45f);
}

void Header(Node* parent, const std::string& text) {
    Node* n = parent->AddChild("Header_" + text);
    n->size = {kRowWidth, 70};
    Text* t =
        ui::Label(n, "Text", {0, 0}, {kRowWidth - 20, 64}, text, 48, palette::DuskLight, true, HAlign::Left);
    t->outlineWidth = 0;
}

// The offer panel and the standard one that stands in for it once the offer is gone.
void BuildOfferPanels(Node* body, const StoreContent& content, GemStore* store, LimitedTimeOffer* offer,
                      StoreSceneParts& parts) {
    // Both panels share this size and position, so swapping them moves nothing else. Centred at
    // -500 with a height of 330 they span -665 to -335, clear of the item list, whose top edge is
    // at 120 - 410 = -290.
    const Vec2 size{880, 330};
    const float y = -500;
    Image* panel = ui::Panel(body, "Offer", {0, y}, size, palette::Dusk.Shade(0.15f), palette::Night, 36, 10);
    panel->outlineColor = palette::Gold;
    panel->outlineWidth = 7;
    Node* p = &panel->GetNode();
    // The ribbon straddles the panel's top edge: centred at -151 and 64 high, it reaches -183,
    // which is 18 above the panel's top at -165.
    Image* ribbon = ui::Panel(p, "Ribbon", {-size.x / 2 + 150, -size.y / 2 + 14}, {250, 64}, palette::Red,
                              palette::RedDark, 32, 4);
    ui::Label(&ribbon->GetNode(), "Text", {0, -2}, {230, 56}, "LIMITED", 38, palette::Cream);
    Image* glow = ui::Panel(p, "Glow", {-size.x / 2 + 150, 20}, {230, 230}, palette::Gold.WithAlpha(0.35f),
                            palette::Gold.WithAlpha(0.05f), 0, 0);
    glow->shape = Shape::Circle;
    // The glow is decoration only and must not take touches.
    glow->raycastTarget = false;
    ui::Icon(p, "Picture", {-size.x / 2 + 150, 20}, {200, 200}, content.offer.option.displayImage);
    ui::Label(p, "Title", {120, -95}, {560, 80}, content.offer.title, 60, palette::Gold, true, HAlign::Left);
    Text* sub = ui::Label(p, "Subtitle", {120, -25}, {560, 56}, content.offer.subtitle, 38, palette::Cream,
                          false, HAlign::Left);
    sub->outlineWidth = 0;
    Image* clock = ui::Icon(p, "Clock", {-130, 60}, {60, 60}, "clock", palette::Cream);
    (void)clock;
    offer->countdown =
        ui::Label(p, "Countdown", {-10, 60}, {200, 60}, "24:00:00", 44, palette::Cream, true, HAlign::Left);
    parts.offerBuyButton =
        PriceButton(p, "Buy", {270, 90}, {260, 110}, content.offer.option.gemCost, nullptr);
    // The id is copied because content is only borrowed for the build, while the click handler
    // lives as long as the button.
    const std::string id = content.offer.option.optionID;
    parts.offerBuyButton->onClick.Subscribe([store, id] { store->Purchase(id); });
    // FindStoreParts looks up the child named "Buy" on this node, so the buy button has to stay
    // under it with that name.
    offer->offerObject = p;

    Image* standard =
        ui::Panel(body, "Standard", {0, y}, size, palette::ForestLight, palette::Forest, 36, 10);
    standard->outlineColor = palette::Gem.Shade(-0.3f);
    standard->outlineWidth = 6;
    Node* s = &standard->GetNode();
    ui::Icon(s, "Gem", {-size.x / 2 + 140, 0}, {180, 180}, "gem", palette::Gem);
    ui::Label(s, "Title", {110, -60}, {580, 80}, "Spend your gems!", 56, palette::Gem, true, HAlign::Left);
    Text* tip =
        ui::Label(s, "Tip", {110, 40}, {580, 120}, "Gems come from the vault, merges and daily rewards.", 38,
                  palette::Cream, false, HAlign::Left);
    tip->outlineWidth = 0;
    offer->standardObject = s;
    s->SetActive(false);
}

// Builds one popup that serves all items. The description and cost start empty, and the store gets
// pointers to the title, picture, texts and button so it can fill them in for the item at hand.
void BuildPopup(GameContext& ctx, Node* screens, GemStore* store) {
    ui::CardScreen card = ui::Card(screens, "StorePopup", "Buy", {820, 1040});
    DimBehind(card);
    Node* body = card.body;
    store->purchasePopup = card.screen;
    store->titleText = card.title;
    Image* disc = ui::Panel(body, "Medal", {0, -290}, {280, 280}, palette::DuskLight, palette::Dusk, 0, 10);
    disc->shape = Shape::Circle;
    disc->outlineWidth = 8;
    disc->raycastTarget = false;
    store->popupImage = ui::Icon(&disc->GetNode(), "Icon", {0, 0}, {200, 200}, "gem");
    Text* desc = ui::Label(body, "Description", {0, -20}, {720, 220}, "", 46, palette::Ink, false);
    desc->outlineWidth = 0;
    desc->minFontSize = 36;
    store->displayText = desc;
    Node* price = body->AddChild("Price");
    price->position = {0, 150};
    price->size = {500, 90};
    Text* priceCaption =
        ui::Label(price, "Caption", {-110, 0}, {220, 80}, "Price:", 46, palette::Ink, true, HAlign::Right);
    priceCaption->outlineWidth = 0;
    ui::Icon(price, "Gem", {40, 0}, {80, 80}, "gem", palette::Gem);
    Text* cost = ui::Label(price, "Cost", {170, 0}, {160, 80}, "", 52, palette::GemDark, true, HAlign::Left);
    cost->outlineWidth = 0;
    store->costText = cost;
    // The confirm button passes no item id, so the store has to know by itself which item the
    // popup is showing when CompletePurchase runs.
    Button* buy = ui::PillButton(body, "Confirm", {0, 320}, {440, 140}, "Buy!", palette::Green,
                                 [store] { store->CompletePurchase(); });
    buy->clickSound = "Click";
    buy->deniedSound = "Negative";
    store->popupPurchase = buy;
    (void)ctx;
}

// Builds the code entry popup and connects it both ways: typing goes to UpdateInput, and the
// button and the field's own submit both end in Submit, so the two ways of redeeming cannot drift
// apart.
void BuildCodesPopup(Node* screens, CheatCodes* codes, StoreSceneParts& parts) {
    ui::CardScreen card = ui::Card(screens, "Codes", "Codes", {900, 720});
    DimBehind(card);
    Node* body = card.body;
    codes->cheatPopup = card.screen;
    Text* hint =
        ui::Label(body, "Hint", {0, -180}, {780, 80}, "Got a code? Type it here!", 46, palette::Ink, true);
    hint->outlineWidth = 0;
    InputField* field = InputField::Create(body, "Input", {0, -30}, {760, 140}, 54);
    field->SetPlaceholder("Enter code");
    // The field stops input at the same constant the code data defines, so the limit needs
    // changing in one place only.
    field->SetCharacterLimit(kMaxCodeLength);
    field->textComponent->bold = true;
    codes->codeInput = field;
    Button* submit = ui::PillButton(body, "Submit", {0, 150}, {420, 130}, "Redeem", palette::Green,
                                    [codes] { codes->Submit(); });
    submit->deniedSound = "Negative";
    codes->submitButton = submit;
    parts.submitButton = submit;
    field->onChange.Subscribe([codes](const std::string& s) { codes->UpdateInput(s); });
    field->onSubmit.Subscribe([codes](const std::string&) { codes->Submit(); });
    // Runs after codeInput and submitButton are assigned, and puts the controller in the same
    // state as when the player clears the field.
    codes->UpdateInput("");
}

#ifndef NDEBUG
// The developer menu: a few shortcuts for trying the game out. Only debug builds have it.
void BuildDevMenu(GameContext& ctx, Node* screens, CheatCodes* codes) {
    ui::CardScreen card = ui::Card(screens, "DevMenu", "Developer", {820, 900});
    Node* body = card.body;
    codes->devMenu = card.screen->NodePtr();
    // These shortcuts look their targets up when pressed, so a missing GameManager or offer makes
    // the press do nothing.
    ui::PillButton(body, "Gems", {0, -240}, {560, 120}, "+100 gems", palette::Blue,
                   [&ctx] { CurrencyBlast::AddGems(ctx, 100); });
    ui::PillButton(body, "Gold", {0, -90}, {560, 120}, "+1 hour of gold", palette::GoldDark, [&ctx] {
        if (auto* gm = GameManager::Instance(ctx)) gm->AddHoursOfIncome(1);
    });
    ui::PillButton(body, "Offer", {0, 60}, {560, 120}, "Restart the offer", palette::DuskLight, [&ctx] {
        if (auto* o = LimitedTimeOffer::Instance(ctx)) o->LoadDefault();
    });
    // The card is captured by value because the local variable is gone by the time the button is
    // pressed; the copy still points to the same screen.
    ui::PillButton(body, "Off", {0, 210}, {560, 120}, "Dev mode off", palette::Red, [codes, card] {
        codes->SetDevMode(false);
        card.screen->Close();
    });
}
#endif

}  // namespace

// Returns false with error filled in when the file cannot be loaded, before out is touched.
// chestCount goes to the reader along with the receiver check, so the chest content must be known
// first.
bool LoadStoreContent(const std::string& contentDir, int chestCount, StoreContent& out, std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/store.json", root, error)) return false;
    return ReadStoreContent(root, out, error, KnownReceiver, chestCount);
}

bool LoadCodeContent(const std::string& contentDir, CodeContent& out, std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/codes.json", root, error)) return false;
#ifndef NDEBUG
    // The build type decides here, at compile time, whether the reader is asked for the developer
    // codes.
    const bool withDev = true;
#else
    const bool withDev = false;
#endif
    return ReadCodeContent(root, out, error, KnownReceiver, withDev);
}

// Starts from the registered instances and follows their pointers, so each handle is found
// independently and stays null if its link is missing. Renaming "CodesButton" or "Buy" in the
// build code means renaming it here too.
StoreSceneParts FindStoreParts(GameContext& ctx) {
    StoreSceneParts parts;
    parts.store = GemStore::Instance(ctx);
    parts.offer = LimitedTimeOffer::Instance(ctx);
    parts.codes = CheatCodes::Instance(ctx);
    auto button = [](Node* n) { return n ? n->GetComponent<Button>() : nullptr; };
    if (parts.store && parts.store->storeObject)
        parts.codesButton = button(parts.store->storeObject->GetNode().FindDeep("CodesButton"));
    if (parts.offer && parts.offer->offerObject)
        parts.offerBuyButton = button(parts.offer->offerObject->FindChild("Buy"));
    // BuildStore hangs the offer's badge directly on the shop button's node, so the badge's parent
    // leads back to that button.
    if (parts.offer && parts.offer->notificationObject)
        parts.shopButton = button(parts.offer->notificationObject->Parent());
    if (parts.codes) parts.submitButton = parts.codes->submitButton;
    return parts;
}

// refs.managers must be set, since it is used without a check. The other refs may be null: without
// screens only the managers and their callbacks are made, and without a bottom bar there is no
// badge or shop button hookup.
StoreSceneParts BuildStore(GameContext& ctx, const StoreSceneRefs& refs, const StoreContent& content,
                           const CodeContent& codeContent, const ChestContent& chests) {
    StoreSceneParts parts;
    Node* node = refs.managers->AddChild("GemStore");
    GemStore* store = node->AddComponent<GemStore>();
    parts.store = store;
    parts.offer = refs.managers->AddChild("LimitedTimeOffer")->AddComponent<LimitedTimeOffer>();
    Node* codesNode = refs.managers->AddChild("CheatCodes");
    CheatCodes* codes = codesNode->AddComponent<CheatCodes>();
    parts.codes = codes;
    codes->cheatCodes = codeContent.codes;
    codes->rounds = codeContent.rounds;
    // The code's action is a receiver name resolved at the moment of redeeming. Invoke reports
    // failure by returning false, which is logged so that a bad name in the content shows up.
    codes->runTrigger = [&ctx](const CodeEntry& c) {
        if (!Bindings::Game().Invoke(ctx, c.action, c.value))
            ctx.log.Warning("A redeem code names no receiver \"" + c.action + "\"");
    };
    store->runReward = [&ctx](const StoreReward& r, float value) {
        if (!Bindings::Game().Invoke(ctx, r.action, value))
            ctx.log.Warning("A store item names no receiver \"" + r.action + "\"");
    };
    if (refs.screens) {
        ui::CardScreen card = ui::Card(refs.screens, "Store", "Gem Store", {980, 1560});
        // Low enough that the gem counter above stays in sight while the player shops.
        card.card->position.y = 50;
        store->storeObject = card.screen;
        Node* body = card.body;  // 900 x 1360
        BuildOfferPanels(body, content, store, parts.offer, parts);
        // The offer is registered as an ordinary option but without a slot, since its widgets live
        // in the offer panel. That null slot is why onPurchased below needs a fallback target.
        store->AddOption(content.offer.option, nullptr, FormatFor(ctx, content.offer.option.format, chests));
        store->scrollView = ScrollView::Create(body, "List", {0, 120}, {900, 820});
        Node* list = store->scrollView->content;
        for (const StoreCategoryData& cat : content.categories) {
            Header(list, cat.categoryName);
            for (const StoreOptionData& o : cat.storeOptions) {
                GemStoreSlot* slot = Row(list, o);
                // When the store turns an option down, its row is taken out again, so no row stays
                // in the list without an option behind it.
                if (!store->AddOption(o, slot, FormatFor(ctx, o.format, chests))) {
                    slot->GetNode().Destroy();
                    continue;
                }
                const std::string id = o.optionID;
                // The press goes through slot->select, read at press time; while that is unset the
                // button does nothing.
                slot->buyButton->onClick.Subscribe([slot, id] {
                    if (slot->select) slot->select(id);
                });
            }
        }
        parts.codesButton = ui::PillButton(body, "CodesButton", {0, 640}, {380, 120}, "Codes",
                                           palette::DuskLight, [codes] { codes->OpenCheatMenu(); });
        // Clearing the flag from the screen's own close event keeps it in step however the screen
        // was closed.
        card.screen->onClose.Subscribe([store] { store->open = false; });
        BuildPopup(ctx, refs.screens, store);
        BuildCodesPopup(refs.screens, codes, parts);
#ifndef NDEBUG
        BuildDevMenu(ctx, refs.screens, codes);
#endif
    }

    Node* gemTarget = refs.gemTarget;
    // Read after the offer panel is built, because BuildOfferPanels is what sets offerBuyButton;
    // it stays null when there are no screens.
    Node* offerNode = parts.offerBuyButton ? &parts.offerBuyButton->GetNode() : nullptr;
    // The nodes are captured as pointers rather than through refs, which is only valid during this
    // call. They have to live as long as the store can report purchases.
    store->onPurchased = [&ctx, gemTarget, offerNode](const StoreOption& o, Vec2) {
        // The price flies out of the gem counter into what it bought.
        auto* blast = CurrencyBlast::Instance(ctx);
        // Rows fly to their own buy button; an option without a slot, such as the offer, uses the
        // offer's button.
        Node* to = o.slot && o.slot->buyButton ? &o.slot->buyButton->GetNode() : offerNode;
        // No flight is shown when either end is missing or the target is hidden. The effect is
        // purely visual here, so skipping it leaves the purchase as it was.
        if (!blast || !gemTarget || !to || !to->ActiveInHierarchy()) return;
        // The number of flying gems grows with the price but stays between 3 and 6: a cost of 25
        // gives 25 / 10 = 2, raised to 3; 45 gives 4; 200 gives 20, cut to 6.
        blast->Burst(gemTarget->WorldPosition(), to, std::min(6, std::max(3, o.data.gemCost / 10)), 0,
                     EffectSpace::Screen, CurrencyType::Diamonds);
    };

    LimitedTimeOffer* offer = parts.offer;
    const std::string offerId = content.offer.option.optionID;
    // Only the offer's id depends on the clock of the offer; any other id is available as far as
    // this check goes.
    store->isAvailable = [offer, offerId](const std::string& id) {
        return id != offerId || offer->OfferLive();
    };

    if (Node* shop = refs.bottomBar ? refs.bottomBar->FindChild("shop") : nullptr) {
        // The offer's badge: a red pill over the button, counting down.
        // Kept inside the canvas: the shop button sits at its right edge.
        const float halfWidth = 95;
        // Uses the shop button's world position at build time, so the bottom bar must already be
        // laid out when BuildStore runs.
        const float right = shop->WorldPosition().x + halfWidth;
        // Shifts the badge left only when it would pass the 12-unit margin at the canvas edge. If
        // its right side would stand 20 past that line, dx is -20; if it fits, dx is 0.
        const float dx = std::min(0.0f, ScreenInfo::kCanvasWidth - 12 - right);
        // Half the button's height plus 30, which is half the badge's height, puts the badge's
        // lower edge on the button's upper edge.
        Image* pill = ui::Panel(shop, "OfferBadge", {dx, -shop->size.y * 0.5f - 30}, {2 * halfWidth, 60},
                                palette::Red, palette::RedDark, 30, 4);
        pill->outlineColor = colors::White;
        pill->outlineWidth = 4;
        pill->raycastTarget = false;
        parts.offer->notificationCountdown =
            ui::Label(&pill->GetNode(), "Text", {0, -1}, {176, 52}, "24h 0m", 36, palette::Cream);
        parts.offer->notificationObject = &pill->GetNode();
        // The badge starts hidden; the offer component has the pointer and can show it.
        pill->GetNode().SetActive(false);
        parts.shopButton = shop->GetComponent<Button>();
        if (parts.shopButton) parts.shopButton->onClick.Subscribe([store] { store->Open(); });
    } else if (refs.bottomBar) {
        // Only a bar that exists but lacks the button is worth a warning; a scene built without a
        // bar is accepted silently.
        ctx.log.Warning("The bottom bar has no \"shop\" button; the gem store has no way in");
    }
    return parts;
}

}  // namespace lk
