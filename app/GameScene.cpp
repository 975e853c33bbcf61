/*
 * Builds the game's main screen and starts it. BootGame reads and cross-checks the content files
 * first, stopping at the first error, then registers a builder under the name "Game" that keeps
 * its own copies of that content and loads the scene. The builder calls BuildGameScene for the
 * bare layout, then passes the nodes in GameSceneRefs to one feature builder after another. Order
 * carries meaning: managers come before the widgets that look them up, siblings are drawn in
 * order, so later ones cover earlier ones, and the save is loaded only near the end.
 */
#include "app/GameScene.h"

#include "app/ComfortScene.h"
#include "app/OptionsScene.h"
#include "app/Runner.h"
#include "app/SoundBank.h"
#include "game/art/GameIcons.h"
#include "game/economy/CurrencyController.h"
#include "game/board/BoardScene.h"
#include "game/combat/AttackEffectManager.h"
#include "game/combat/CombatScene.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/KnockoutScene.h"
#include "game/combat/ZoneManager.h"
#include "game/rewards/CurrencyBlast.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterLibrary.h"
#include "game/board/NewMonsterScreen.h"
#include "game/economy/BonusScene.h"
#include "game/economy/BoostManager.h"
#include "game/economy/BoostScene.h"
#include "game/economy/EconomyScene.h"
#include "game/economy/PrestigeScene.h"
#include "game/rewards/AdHub.h"
#include "game/rewards/ChestManager.h"
#include "game/rewards/ChestScene.h"
#include "game/rewards/DailyScene.h"
#include "game/rewards/RetentionStatics.h"
#include "game/rewards/StoreScene.h"
#include "game/rewards/GemStore.h"
#include "game/rewards/CheatCodes.h"
#include "game/rewards/VaultScene.h"
#include "game/rewards/GiftManager.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "game/economy/UpgradeScene.h"
#include "game/infection/InfectedGameManager.h"
#include "game/infection/InfectionScene.h"
#include "game/looks/LookData.h"
#include "game/match3/ComboReadout.h"
#include "game/match3/MatchData.h"
#include "game/match3/MatchManager.h"
#include "game/match3/MatchScene.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/spirits/SpiritScene.h"
#include "game/tutorial/BasicTutorialManager.h"
#include "game/tutorial/TutorialScene.h"
#include "persistence/SaveManager.h"
#include "persistence/SaveScene.h"
#include "engine/data/ContentReader.h"
#include "engine/platform/FileRead.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "presentation/AudioManager.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/LinksData.h"
#include "presentation/Palette.h"
#include "presentation/UIManager.h"
#include "presentation/UIParticles.h"
#include "presentation/UiKit.h"
#include "services/general/AppEventBroadcaster.h"
#include "services/general/BaseTimer.h"
#include "services/general/SceneLoader.h"
#include "services/notifications/DesktopNotifications.h"
#include "services/notifications/NotificationController.h"
#include "services/notifications/NotificationsBuild.h"
#include "services/start/ServiceStartup.h"
#include "engine/platform/Device.h"
#include "story/StoryScene.h"

#include <algorithm>
#include <filesystem>

namespace lk {

namespace {

// A board tile: a rounded slab with an inset well and a soft shadow.
Node* Tile(Node* parent, const std::string& name, Vec2 pos, float size, Color face, Color dark,
           const std::string& mark) {
    // Every measure follows from `size`, so attack and merge tiles share one look: a 250 tile gets
    // a corner radius of 40, a well of 210 by 200 and a mark of 105.
    Image* slab = ui::Panel(parent, name, pos, {size, size}, face, dark, size * 0.16f, 10);
    Node* n = &slab->GetNode();
    Image* well =
        ui::Panel(n, "Well", {0, 4}, {size * 0.84f, size * 0.8f}, dark.Shade(-0.25f), dark, size * 0.12f, 0);
    well->outlineColor = dark.Shade(-0.5f).WithAlpha(0.6f);
    well->outlineWidth = 3;
    // The well covers most of the slab, so it lets touches through and the slab itself receives
    // them.
    well->raycastTarget = false;
    if (!mark.empty())
        ui::Icon(n, "Mark", {0, 4}, {size * 0.42f, size * 0.42f}, mark, colors::White.WithAlpha(0.13f));
    return n;
}

// The board catches up on the spawns it missed while the player was away; the binding ends with
// the board.
void BindReturnToGame(GameContext& ctx, GameManager* gm) {
    if (!gm) return;
    // The subscription is not removed when the board goes, so the handler can outlive `gm`. The
    // token is held weakly, so it does not keep the board alive, and it is tested before the raw
    // pointer is used.
    std::weak_ptr<void> alive = gm->GetNode().AliveToken();
    SaveManager::OnReturnToGame(ctx).Subscribe([gm, alive](double seconds, bool firstTimeOpen) {
        if (!alive.expired()) gm->HandleReturnToGame(seconds, firstTimeOpen);
    });
}

// The names are those of the layout's bottom buttons. One that is not listed gets the star, so a
// new button in the layout still shows something until it has an icon here.
const char* IconFor(const std::string& button) {
    if (button == "upgrades") return "arrowUp";
    if (button == "boosts") return "bolt";
    if (button == "bonuses") return "clock";
    if (button == "spirits") return "paw";
    if (button == "collection") return "book";
    if (button == "achievements") return "trophy";
    if (button == "shop") return "gem";
    return "star";
}

// An unlisted name gets no caption; a new button needs an entry both here and in IconFor.
const char* CaptionFor(const std::string& button) {
    if (button == "upgrades") return "Power";
    if (button == "boosts") return "Boost";
    if (button == "bonuses") return "Bonus";
    if (button == "spirits") return "Spirits";
    if (button == "collection") return "Book";
    if (button == "achievements") return "Goals";
    if (button == "shop") return "Shop";
    return "";
}

// Every story of the folder, in name order; a file that cannot be read is left out.
std::vector<StoryFile> ReadStoryFolder(GameContext& ctx, const std::string& dir) {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    // The error code forms keep a missing or unreadable folder from throwing: the loop ends, a
    // warning is logged and the game goes on without stories. If the listing breaks off halfway,
    // the paths found so far are still read.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") paths.push_back(it->path());
    if (ec) ctx.log.Warning("No stories: " + dir + ": " + ec.message());
    // A directory listing comes in no set order, so sorting gives the same story order on every
    // machine.
    std::sort(paths.begin(), paths.end());
    std::vector<StoryFile> files;
    for (const auto& path : paths) {
        std::string text, error;
        if (!ReadRegularFile(path.string(), kMaxStoryFileBytes, text, error)) {
            ctx.log.Warning("Story file " + path.filename().string() + " is left out: " + error);
            continue;
        }
        // Stores the bare file name, not the path, next to the text.
        files.push_back({path.filename().string(), std::move(text)});
    }
    return files;
}

}  // namespace

// Lays out the main screen before any feature is added. Coordinates are on a canvas of 1080 by
// 1920 with y growing downwards, and a node's position is its centre. The names given to nodes
// here matter, because BootGame finds several of them again by name or path.
GameSceneRefs BuildGameScene(GameContext& ctx, const LayoutData& L, const GameSceneOptions& options) {
    RegisterGameIcons();
    GameSceneRefs refs;
    Scene& scene = ctx.GetScene();

    // Managers first: screens and buttons built below look them up.
    refs.managers = scene.CreateNode("Managers");
    auto* audio = refs.managers->AddChild("AudioManager")->AddComponent<AudioManager>();
    audio->keySoundPairs = options.sounds ? SoundTable() : SilentSoundTable();
    refs.managers->AddChild("DynamicValueManager")->AddComponent<DynamicValueManager>();
    auto* uiManager = refs.managers->AddChild("UIManager")->AddComponent<UIManager>();
    refs.managers->AddChild("AdHub")->AddComponent<AdHub>();
    if (options.music) {
        // StartMusic takes no argument, so the clip has to be on the manager before the call.
        audio->musicClip = MusicLoop();
        audio->StartMusic();
    }

    refs.canvas = scene.CreateNode("Canvas");
    Node* canvas = refs.canvas;

    Node* bg = canvas->AddChild("Background");
    // The middle of the canvas, so that the full-size rectangle covers it exactly.
    bg->position = {540, 960};
    bg->size = {1080, 1920};
    auto* bgImg = bg->AddComponent<Image>();
    bgImg->shape = Shape::Rect;
    bgImg->color = palette::Forest;
    bgImg->gradientBottom = {0.45f, 0.5f, 0.55f, 1};
    // The background lies under everything, so it must not take touches meant for empty space.
    bgImg->raycastTarget = false;

    refs.battle = canvas->AddChild("Battle");
    Node* battle = refs.battle;
    // With the layout's defaults of 160 and 1000 the battle is 840 high and centred at y 580.
    float battleH = L.battleBottom - L.battleTop;
    battle->position = {540, L.battleTop + battleH / 2};
    battle->size = {1080, battleH};
    battle->AddChild("Backdrop")->size = {1080, battleH};  // the combat paints the zone's backdrop on it
    // The layout gives canvas coordinates, but a child is placed from its parent's centre, so the
    // battle's position is taken off: with the battle centred at y 580, a label centred at y 220
    // goes to -360.
    Node* zone = &ui::Panel(battle, "ZoneLabel", L.zoneLabel.Center() - battle->position,
                            {L.zoneLabel.w, L.zoneLabel.h}, palette::Night.WithAlpha(0.6f),
                            palette::Night.WithAlpha(0.6f), L.zoneLabel.h / 2, 0)
                      ->GetNode();
    ui::Label(zone, "Text", {0, 0}, {L.zoneLabel.w - 40, L.zoneLabel.h - 8}, "Zone 1", 44, palette::Cream);
    battle->AddChild("Hunters");

    refs.attackRow = canvas->AddChild("AttackSlots");
    // Slots are numbered from 0 in layout order, and the number is part of the node's name.
    for (size_t i = 0; i < L.attackSlots.size(); ++i)
        Tile(refs.attackRow, "AttackSlot" + std::to_string(i), L.attackSlots[i], L.attackSlotSize,
             palette::AttackTile, palette::AttackTileDark, "sword");

    refs.board = canvas->AddChild("Board");
    // The tray is measured from the first and last merge slots, so the layout must have at least
    // one and must list them from top to bottom. With rows from y 1100 to 1580 and slots of 220 it
    // is centred at 1340 and is 740 high: the 480 between them, one slot, and a margin of 40.
    Image* tray = ui::Panel(refs.board, "Tray", {540, (L.mergeSlots.front().y + L.mergeSlots.back().y) / 2},
                            {1060, L.mergeSlots.back().y - L.mergeSlots.front().y + L.mergeSlotSize + 40},
                            palette::TileDark.Shade(-0.35f), palette::TileDark.Shade(-0.55f), 40, 0);
    // Touches that land between the tiles pass through the tray.
    tray->raycastTarget = false;
    for (size_t i = 0; i < L.mergeSlots.size(); ++i)
        Tile(refs.board, "MergeSlot" + std::to_string(i), L.mergeSlots[i], L.mergeSlotSize, palette::Tile,
             palette::TileDark, "");

    // Added after the battle and the board, so the bar is drawn over both.
    refs.topBar = canvas->AddChild("TopBar");
    // 1100 wide on a canvas of 1080, so the bar's side edges lie 10 units outside the picture.
    Image* top = ui::Panel(refs.topBar, "Bar", {540, L.topBarY}, {1100, L.topBarHeight},
                           palette::Dusk.Shade(-0.2f), palette::Night, 0, 12);
    top->outlineWidth = 0;
    // BootGame later looks up "Gold/Icon" and "Gems/Icon" under the top bar as the places where
    // coins and gems fly to, so these two names have to stay in step with it.
    ui::Counter(refs.topBar, "Gold", L.goldCounter, "coin", palette::Gold);
    ui::Counter(refs.topBar, "Gems", L.gemCounter, "gem", palette::Gem);
    Button* optionsButton = ui::RoundButton(refs.topBar, "OptionsButton", L.optionsButton,
                                            L.optionsButtonSize, "cog", palette::DuskLight);

    refs.bottomBar = canvas->AddChild("BottomBar");
    // The extra 20 pushes the lower edge off the canvas: with the defaults the bar runs from y
    // 1750 to 1930, past the bottom at 1920.
    Image* bottom = ui::Panel(refs.bottomBar, "Bar", {540, L.bottomBarY}, {1100, L.bottomBarHeight + 20},
                              palette::Dusk, palette::Night, 0, 0);
    bottom->outlineWidth = 0;
    // Shares the width equally among the buttons; the minimum of 1 avoids dividing by zero when
    // the layout lists none.
    float step = 1080.0f / std::max<size_t>(1, L.bottomButtons.size());
    for (size_t i = 0; i < L.bottomButtons.size(); ++i) {
        const std::string& b = L.bottomButtons[i];
        // The half step centres each button in its share: six buttons are 180 apart, at 90, 270
        // and so on to 990. The node takes the button's layout name, by which the builders find
        // it.
        ui::RoundButton(refs.bottomBar, b, {step * (i + 0.5f), L.bottomBarY - 22}, L.bottomButtonSize * 0.82f,
                        IconFor(b), palette::DuskLight, CaptionFor(b));
    }

    // Comes after both bars, so an open card covers them.
    refs.screens = canvas->AddChild("Screens");
    Node* backdrop = refs.screens->AddChild("Backdrop");
    backdrop->position = {540, 960};
    backdrop->size = {1080, 1920};
    auto* dim = backdrop->AddComponent<Image>();
    dim->shape = Shape::Rect;
    // Starts fully clear and switched off, so the idle screen shows no trace of it and it takes no
    // touches; from here on UIManager holds it as its panel backing.
    dim->color = colors::Black.WithAlpha(0);
    backdrop->SetActive(false);
    uiManager->panelBacking = dim;
    uiManager->backParticles = BuildUIParticles(refs.screens);
    // Needs the finished refs and the cog button made above, so it comes last.
    BuildOptionsAndFeedback(ctx, refs, optionsButton);
    return refs;
}

// On failure `error` says which content was refused, and no "Game" scene has been registered yet.
// Content is loaded in order of need: what a later loader or check refers to must already be read.
bool BootGame(GameContext& ctx, const std::string& contentDir, const GameSceneOptions& options,
              std::string& error) {
    LayoutData layout;
    if (!LoadLayout(contentDir + "/layout.json", layout, error)) return false;
    CatalogueData catalogue;
    if (!LoadCatalogueFile(contentDir + "/catalogue.json", catalogue, error)) return false;
    EconomyContent economy;
    if (!LoadEconomyContent(contentDir, economy, error)) return false;
    UpgradeContent upgrades;
    if (!LoadUpgradeContent(contentDir, upgrades, error)) return false;
    CombatContent combat;
    if (!LoadCombatContent(contentDir, combat, error)) return false;
    KnockoutContent knockout;
    if (!LoadKnockoutContent(contentDir, knockout, error)) return false;
    BoostContent boosts;
    if (!LoadBoostContent(contentDir, boosts, error)) return false;
    ChestContent chests;
    if (!LoadChestContent(contentDir, chests, error)) return false;
    // An achievement's chest must be one of chests.json.
    for (size_t i = 0; i < economy.achievements.size(); ++i)
        for (size_t t = 0; t < economy.achievements[i].tierChests.size(); ++t)
            if (economy.achievements[i].tierChests[t] >= static_cast<int>(chests.chests.size())) {
                // Chests are numbered from 0, so with five chests 4 is the last valid number and 5
                // ends here. The economy is read before the chests, so this can only be checked
                // once both are loaded.
                error = "achievements.json: achievements[" + std::to_string(i) + "].tierChests[" +
                        std::to_string(t) + "]: no chest " +
                        std::to_string(economy.achievements[i].tierChests[t]) + " in chests.json";
                return false;
            }
    StoreContent store;
    // This loader, like those of the daily rewards, gifts and story rewards, is given the number
    // of chests, so chests.json has to be read before them.
    if (!LoadStoreContent(contentDir, static_cast<int>(chests.chests.size()), store, error)) return false;
    CodeContent codes;
    if (!LoadCodeContent(contentDir, codes, error)) return false;
    NotificationContent notifications;
    if (!LoadNotificationContent(contentDir, notifications, error)) return false;
    DailyContent daily;
    if (!LoadDailyContent(contentDir, static_cast<int>(chests.chests.size()), daily, error)) return false;
    GiftContent gifts;
    if (!LoadGiftContent(contentDir, static_cast<int>(chests.chests.size()), gifts, error)) return false;
    // The web pages and the credits of the options card, kept for the run.
    if (!LoadOptionsContent(contentDir, ctx.Statics<OptionsContent>(), error)) return false;
    // The figures' and spells' looks, kept for the run: every figure of the game is built from them.
    if (!LoadLookBook(contentDir, ctx.Statics<LookBook>(), error)) return false;
    if (!LoadScreenTransitionContent(contentDir, UIManager::Shared(ctx).screenTransitions, error))
        return false;
    SpiritContent spirits;
    // Takes the spirits' looks from the look book, which therefore has to be loaded first.
    if (!LoadSpiritContent(contentDir, ctx.Statics<LookBook>().spirits, spirits, error)) return false;
    MatchContent match;
    {
        // The inner block lets the parsed JSON go as soon as the match content has been read out
        // of it.
        nlohmann::json root;
        if (!ContentReader::LoadFile(contentDir + "/match3.json", root, error)) return false;
        if (!ReadMatchContent(root, match, error)) return false;
    }
    InfectionContent infection;
    if (!LoadInfectionContent(contentDir, infection, error)) return false;
    // Every piece's attack must be a kind the infection game can fly.
    for (size_t i = 0; i < match.pieceTypes.size(); ++i) {
        // The match pieces and the infection game's spells come from two files tied together only
        // by this id, so a misspelt one is caught at start and not in the middle of play.
        const std::string& id = match.pieceTypes[i].attackId;
        bool known = false;
        for (const auto& spell : infection.attackLooks.spells) known = known || spell.id == id;
        if (!known) {
            error = "match3.json: pieceTypes[" + std::to_string(i) + "].attackId: no attack kind \"" + id +
                    "\" in infection.json";
            return false;
        }
    }
    StoryRewardContent storyRewards;
    if (!LoadStoryRewardContent(contentDir, static_cast<int>(chests.chests.size()), storyRewards, error))
        return false;
    // Unlike the content above, a story that cannot be read does not stop the start: it is logged
    // and left out.
    std::vector<StoryFile> storyFiles = ReadStoryFolder(ctx, contentDir + "/stories");
    TutorialContent tutorial;
    if (!LoadTutorialContent(contentDir, tutorial, error)) return false;
    // Runs when a summary is asked for, not now, so the figures are those of that moment. The
    // lambda holds `ctx` by reference and is stored in the context's own statics.
    ctx.Statics<SummaryFigures>().contributors.push_back([&ctx](nlohmann::json& j) {
        // Managers exist only while their scene does. Where one is missing its figures are left
        // out of the summary, not written as 0.
        if (auto* gm = GameManager::Instance(ctx)) {
            j["merges"] = GameManager::Shared(ctx).merges;
            j["spawns"] = GameManager::Shared(ctx).spawns;
            j["highestReached"] = gm->highestReached;
            j["autoMerges"] = GameManager::Shared(ctx).autoMerges;
            j["revives"] = GameManager::Shared(ctx).revives;
            j["boosts"] = BoostManager::Shared(ctx).activations;
        }
        j["chestsOpened"] = ChestManager::Shared(ctx).chestsOpened;
        j["giftsTaken"] = GiftManager::Shared(ctx).giftsTaken;
        if (auto* enemies = EnemyManager::Instance(ctx)) j["kills"] = enemies->kills;
        // Levels are counted from 0 inside the game and from 1 in the summary, so level 0 is
        // reported as zone 1; the infection level below is treated alike.
        if (auto* zones = ZoneManager::Instance(ctx)) j["zone"] = zones->currentLevel + 1;
        if (auto* cc = CurrencyController::Instance(ctx)) {
            j["gold"] = cc->GetCurrency(CurrencyType::Gold);
            j["gems"] = cc->GetCurrency(CurrencyType::Diamonds);
            j["prestige"] = cc->CurrentPrestige();
            j["resets"] = cc->timesReset;
        }
        if (auto* sm = ForestSpiritManager::Instance(ctx)) {
            const ForestSpiritSummary s = sm->Summary();
            j["spiritsUnlocked"] = s.unlocked;
            j["spiritLevels"] = s.levels;
            j["spiritsEquipped"] = s.equipped;
        }
        j["storePurchases"] = GemStore::Statics(ctx).storePurchases;
        if (auto* cheats = CheatCodes::Instance(ctx)) j["codesRedeemed"] = cheats->codesRedeemed;
        j["notificationsScheduled"] = NotificationController::Statics(ctx).notificationsScheduled;
        j["dailyClaims"] = ctx.Statics<RetentionStatics>().dailyClaims;
        j["vaultClaims"] = ctx.Statics<RetentionStatics>().vaultClaims;
        const InfectionStatics& inf = InfectedGameManager::Statics(ctx);
        j["infectionGames"] = inf.gamesPlayed;
        j["infectionCured"] = inf.cured;
        j["infectionScore"] = inf.scoreSum;
        if (auto* im = InfectedGameManager::Instance(ctx)) j["infectionLevel"] = im->currentLevel + 1;
        j["storiesPlayed"] = StoryManager::Statics(ctx).storiesPlayed;
        j["storyRewards"] = StoryManager::Statics(ctx).storyRewards;
        j["tutorialDone"] = BasicTutorialManager::Completed(ctx);
    });
    SceneLoader::Initialize(ctx);
    AppEventBroadcaster::Initialize(ctx);
    ThreadSafeCallbackController::Initialize(ctx);
    // The framework's own records and the reminders' service; a window run may reach the
    // desktop's notifications, a headless one never does.
    if (!ServiceFrameworkStarted(ctx))
        InitializeServiceFramework(ctx, ctx.device ? ctx.device->DataFolder() : "",
                                   ctx.headless ? nullptr : MakeSessionNotificationSink());
    // Captures the content by value, because the builder is kept after BootGame has returned and
    // its locals are gone. The context is passed in as `c` on each load instead of being captured.
    SceneManager::Register(
        ctx, "Game",
        [layout, options, catalogue, economy, combat, upgrades, knockout, boosts, spirits, chests, gifts,
         match, infection, storyRewards, storyFiles, daily, store, codes, notifications,
         tutorial](GameContext& c) {
            // A fresh set of nodes for each load; the refs live only as long as this builder runs.
            GameSceneRefs refs = BuildGameScene(c, layout, options);
            // Before the managers it loads, so that their builders leave the new game to it.
            SaveManager* saves = BuildSaveManager(c, refs.managers);
            BuildEconomy(c, economy, refs.managers, refs.screens, refs.bottomBar, refs.topBar);
            BoardSceneRefs board{refs.canvas,    refs.managers, refs.board,
                                 refs.attackRow, refs.screens,  refs.battle};
            // The upgrades and the return binding both take this manager, so the board is built
            // before them.
            GameManager* gm = BuildBoard(c, board, catalogue);
            BuildUpgrades(c, upgrades, refs.managers, refs.screens, refs.bottomBar, gm);
            BuildBoosts(c,
                        {refs.canvas, refs.managers, refs.screens, refs.bottomBar, refs.battle, refs.topBar},
                        boosts);
            BuildBonuses(c, {refs.managers, refs.screens, refs.battle, refs.bottomBar, refs.topBar});
            TimeSinceAwayHandler::Build(c, refs.managers, refs.screens);
            // Subscribed before the save is loaded below, so a return announced from then on finds
            // the board listening.
            BindReturnToGame(c, gm);
            // Spells fly above the fight and the board, under the bars, screens and toast.
            Node* effects = refs.canvas->AddChild("Effects");
            // A new child is added at the end, above the bars and screens; moving it to just after
            // the board puts it back under them.
            effects->SetSiblingIndex(refs.board->SiblingIndex() + 1);
            BuildAttackEffects(c, effects);
            // Takes the effects node as well, so that node has to be made and placed before the
            // fight.
            BuildCombat(c, {refs.managers, refs.battle, effects, layout.hunterPositions}, combat);
            BuildKnockout(c, {refs.managers, refs.canvas, refs.board, refs.screens}, knockout);
            BuildNewMonsterScreen(c, refs.screens);
            // Opened by the bottom bar's button of this name, which has to match the entry in the
            // layout's bottom buttons.
            BuildMonsterLibrary(c, refs.screens, refs.bottomBar->FindChild("collection"));
            BuildGifts(c, refs.managers, refs.screens, gifts, chests);
            BuildChests(c, {refs.managers, refs.screens, refs.bottomBar, refs.topBar->Find("Gems/Icon")},
                        chests);
            // Coins won in the fight fly to the counters' icons under open cards; rewards fly
            // over them, so what is claimed on a card is seen.
            Node* flying = refs.canvas->AddChild("Flying");
            // Taking the index that Screens has now pushes Screens up by one: if it was at 7, the
            // coins go to 7 and the cards to 8. FlyingOver is left at the end and so stays above
            // the cards.
            flying->SetSiblingIndex(refs.screens->SiblingIndex());
            Node* flyingOver = refs.canvas->AddChild("FlyingOver");
            BuildCurrencyBlast(c, flying, refs.topBar->Find("Gold/Icon"), refs.topBar->Find("Gems/Icon"),
                               flyingOver);
            BuildSpirits(c,
                         {refs.managers,
                          refs.canvas,
                          refs.bottomBar,
                          refs.screens,
                          layout.spiritSlots,
                          {refs.board, refs.attackRow}},
                         spirits);
            // The infection game slides the whole main screen away.
            InfectionSceneRefs inf;
            inf.canvas = refs.canvas;
            inf.screens = refs.screens;
            inf.iconParent = refs.battle;
            // The icon hangs on the battle node, so its canvas position is turned into one from
            // the battle's centre, as for the zone label.
            inf.iconPosition = layout.infectionIcon - refs.battle->position;
            // A part that is not found is skipped without a word, so this loop has to come after
            // the spirits and the effects layer have been built; a main panel missing from this
            // list would stay in place while the others slide.
            for (const char* part :
                 {"Battle", "AttackSlots", "Board", "Effects", "TopBar", "BottomBar", "Spirits"})
                if (Node* n = refs.canvas->FindChild(part)) inf.mainPanels.push_back(n);
            InfectionSceneParts parts = BuildInfection(c, inf, infection);
            if (parts.manager && parts.panel) {
                // The two games know each other both ways: the match board is built with the
                // infection manager, and the manager then receives the board.
                MatchManager* board = BuildMatchBoard(c, parts.panel, match, parts.manager);
                parts.manager->board = board;
                if (board && board->combo) {
                    // The manager reaches the readout only through these two functions. They
                    // capture a plain pointer, which holds no ownership, so they must not be
                    // called after the readout is gone.
                    ComboReadout* combo = board->combo;
                    parts.manager->showCombo = [combo](int value) { combo->Setup(value); };
                    parts.manager->fadeCombo = [combo] { combo->FadeOut(); };
                }
            }
            // Stories: the icon sits under the infection game's, on the right of the fight (the
            // left holds the boost offer and the first spirit).
            BuildStories(c,
                         {refs.managers, refs.screens, refs.battle,
                          Vec2{layout.infectionIcon.x, layout.infectionIcon.y + 215} - refs.battle->position},
                         storyFiles, storyRewards);
            // The gem store behind the Shop button, with its offer and the codes popup.
            BuildStore(c, {refs.managers, refs.screens, refs.bottomBar, refs.topBar->Find("Gems/Icon")},
                       store, codes, chests);
            // The vault and the calendar: the reasons to look in every day.
            BuildVault(c, {refs.managers, refs.screens, refs.battle, layout.vaultIcon});
            // Comes after the store, and like the store depends on managers and cards that earlier
            // builders have put in place.
            BuildDaily(c, {refs.managers, refs.screens, refs.battle, layout.dailyIcon}, daily);
            BuildNotifications(c, refs.managers, notifications);
            BuildPrestige(c, {refs.managers, refs.screens, refs.battle, layout.prestigeIcon, refs.topBar,
                              layout.prestigeMultiplier});
            // The first-run tutorial, over everything it points at and before the game loads.
            BuildTutorial(c, {refs.canvas, refs.managers, refs.canvas->FindChild("DragLayer")}, tutorial,
                          options.tutorial);
            // Over everything, and in place before the load, whose welcome-back report waits for it.
            if (options.splash) BuildSplashCard(c, refs);
            // Gives every screen its keyboard play, so it comes after the builders of those
            // screens.
            BuildPlayerComforts(c, refs);
            // The saved game, or a new one, once every manager it loads is in place.
            saves->Load();
            // Every reward button shows itself as the loaded game leaves it.
            AdHub::OnStatusChange(c);
        });
    // Registering builds nothing by itself; this call starts the builder and must use the same
    // name as the registration.
    return SceneLoader::LoadScene(ctx, "Game");
}

}  // namespace lk
