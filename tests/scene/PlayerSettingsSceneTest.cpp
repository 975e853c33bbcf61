/*
 * Drives the settings card of a fully booted game and checks that a choice takes effect in the
 * scene, reaches the preferences and is back after a restart. Boot builds a game over a temporary
 * folder, OpenSettings clicks through to the card, and the tests press its buttons by node path
 * and read back labels, node scales and stored integers. The folder is what links one start to the
 * next: save and preferences stay in it while the game object is replaced. Pointers taken from a
 * game therefore have to be fetched again after Boot. The last test lays out the drawn texts with
 * the real font engine instead of looking at nodes.
 */
#include "engine/anim/Tween.h"
#include "engine/scene/ObjectFinder.h"
#include "engine/sdl/SdlText.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"
#include "engine/ui/TextSizing.h"
#include "engine/anim/Skeleton.h"
#include "game/board/MonsterAvatar.h"
#include "game/board/NewMonsterScreen.h"
#include "game/combat/AnimationWrapper.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/KeyboardNavigator.h"
#include "engine/ui/Keys.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "persistence/SaveManager.h"
#include "presentation/PlayerSettings.h"
#include "presentation/SettingsCard.h"
#include "presentation/UIManager.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <memory>

namespace lk {
namespace {

// Ends in a slash so that a row's path can be appended directly, as in kSettings +
// "Notation/Cycle".
const std::string kSettings = "Canvas/Screens/Settings/Card/Body/";

// Returns a marker holding the path when the node or its Text is absent, so a wrong path shows up
// as a readable mismatch in EXPECT_EQ instead of a null dereference.
std::string TextAt(TestDriver& d, const std::string& path) {
    Node* n = d.Find(path);
    auto* t = n ? n->GetComponent<Text>() : nullptr;
    return t ? t->text : "<missing " + path + ">";
}

// The game on one folder with its preferences in a real file, started again as a player would,
// each start opening the settings card through the options card.
class SettingsScene : public ::testing::Test {
  protected:
    // The game goes first because its context holds a raw pointer to prefs, and the folder last
    // because both work on files in it.
    void TearDown() override {
        d.reset();
        prefs.reset();
        std::filesystem::remove_all(folder);
    }
    // Can be called again within a test to act as a restart. Its ASSERTs return from Boot alone,
    // so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Boot() {
        d.reset();
        prefs.reset();
        // A new object on the same file, so a value has to have reached the disk to come back
        // after a restart.
        prefs = std::make_unique<JsonFilePrefs>(folder + "/prefs.json");
        d = std::make_unique<TestDriver>(5);
        d->Device().dataFolder = folder;
        // Each start begins at the same fixed instant, which keeps the results independent of the
        // machine's date.
        d->Clock().Set(DateTime(2027, 1, 5, 10, 0, 0));
        // Folder, clock and preferences are put in place before BootGame, which starts the game
        // from this context.
        d->Ctx().prefs = prefs.get();
        std::string error;
        ASSERT_TRUE(BootGame(d->Ctx(), LAIRKEEP_CONTENT_DIR, PastTutorial(), error)) << error;
        d->Step(5);
        settings = PlayerSettings::Instance(d->Ctx());
        ASSERT_NE(settings, nullptr);
    }
    // Goes the way a player does, so the top bar's button has to be reachable: close open cards
    // with CloseAll first. The frames between the clicks let each card finish opening.
    void OpenSettings() {
        ASSERT_TRUE(d->Click("Canvas/TopBar/OptionsButton"));
        d->Step(20);
        ASSERT_TRUE(d->Click("Canvas/Screens/Options/Card/SettingsButton"));
        d->Step(20);
        auto* card = SettingsCard::Instance(d->Ctx());
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->IsOpen());
    }
    void CloseAll() {
        UIManager::Instance(d->Ctx())->ForceCloseAll();
        d->Step(30);
    }
    std::string GoldCounter() { return TextAt(*d, "Canvas/TopBar/Gold/Amount"); }

    std::string folder = DesktopPaths::MakeTempDataFolder();
    // Declared before d: members are destroyed in reverse order, so the game goes before the
    // preferences it points to.
    std::unique_ptr<JsonFilePrefs> prefs;
    std::unique_ptr<TestDriver> d;
    // Owned by the running game and refreshed by Boot; it dangles once d is reset.
    PlayerSettings* settings = nullptr;
    // Not set by Boot. A test that needs it fetches it from the current game.
    GameManager* gm = nullptr;
};

TEST_F(SettingsScene, TheNotationButtonStepsThroughTheThreeAndEveryNumberFollows) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    auto* cc = CurrencyController::Instance(d->Ctx());
    // Adds the difference to the starting gold, so the balance lands on 2.5e37 whatever a new game
    // begins with. In letters that is 25H, H standing for 1e36.
    cc->AddCurrency(2.5e37 - cc->CurrentGold(), CurrencyType::Gold);
    d->Step(2);
    EXPECT_EQ(GoldCounter(), "25H");
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    struct Step {
        const char* name;
        const char* sample;
        int stored;
    };
    // Listed in press order, starting from Letters. Engineering keeps the exponent a multiple of
    // three, so 2.5e37 becomes 25e36, and the third press wraps round to 0.
    const Step steps[] = {{"Scientific", "2.5e37", 1}, {"Engineering", "25e36", 2}, {"Letters", "25H", 0}};
    EXPECT_EQ(TextAt(*d, kSettings + "Notation/Cycle/Label"), "Letters");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(d->Click(kSettings + "Notation/Cycle"));
        EXPECT_EQ(TextAt(*d, kSettings + "Notation/Cycle/Label"), s.name);
        EXPECT_EQ(TextAt(*d, kSettings + "Notation/Sample"), s.sample);
        EXPECT_EQ(GoldCounter(), s.sample) << "the counter follows at once";
        // The default of -1 tells a missing key from a stored 0, which is the value for Letters.
        EXPECT_EQ(prefs->GetInt(PlayerSettings::kNotationPref, -1), s.stored);
    }
    ASSERT_TRUE(d->Click(kSettings + "Notation/Cycle"));  // scientific again, for the restart
    SceneShot(d->Ctx(), "settings-scientific");
    // The gold comes back from the save and the notation from the preferences, so the new balance
    // has to be saved before Boot destroys this game.
    SaveManager::ForceSave(d->Ctx());
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_EQ(settings->notation, 1);
    EXPECT_EQ(GoldCounter(), "2.5e37") << "the saved gold shows in the saved notation";
    // FormatToString is called without a context, so the notation it follows is shared by the
    // whole process.
    EXPECT_EQ(CurrencyController::FormatToString(1.5e36), "1.5e36");
    // Destroying the game has to put that shared notation back, or a later test in the same
    // process would start with scientific numbers.
    d.reset();
    // The game gone, the process's numbers are the game's letters again.
    EXPECT_EQ(CurrencyController::FormatToString(1.5e36), "1.5H");
}

TEST_F(SettingsScene, ReducedMotionStillsShakesAndFlashesAndQuickensTransitions) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    // Frames an opening card takes to stand still.
    auto openFrames = [&] {
        auto* card = SettingsCard::Instance(d->Ctx());
        card->Open();
        // The cap of 600 ends the count if a transition never finishes, so the test fails on its
        // numbers instead of hanging.
        int frames = 0;
        while (card->Transitioning() && frames < 600) d->Step(1), ++frames;
        card->Close();
        // Lets the closing run out, so the next measurement starts from a card at rest.
        d->Step(60);
        return frames;
    };
    const int normal = openFrames();
    Node* probe = d->Ctx().GetScene().CreateNode("Probe");
    probe->position = {100, 100};
    d->Ctx().Tweens().Shake(probe, 30, 0.5f, 7);
    d->Step(5);
    EXPECT_FALSE(probe->position == (Vec2{100, 100})) << "a shake moves by default";
    // Lets the shake run out before the card is opened.
    d->Step(60);

    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    ASSERT_TRUE(d->Click(kSettings + "ReducedMotion/Toggle/Switch"));
    EXPECT_TRUE(settings->reducedMotion);
    EXPECT_TRUE(d->Ctx().Tweens().reducedMotion);
    EXPECT_EQ(TextAt(*d, kSettings + "ReducedMotion/Toggle/Switch/Word"), "ON");
    EXPECT_EQ(prefs->GetInt(PlayerSettings::kReducedMotionPref, -1), 1);
    SceneShot(d->Ctx(), "settings-reduced-motion");
    CloseAll();

    // The test forces no game save before this restart; the choice has to come back from the
    // preferences file.
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_TRUE(d->Ctx().Tweens().reducedMotion) << "the choice survives a restart";
    // The first probe went with the old scene, so a new one is made.
    probe = d->Ctx().GetScene().CreateNode("Probe");
    probe->position = {100, 100};
    // The handle is kept because reduced motion must suppress the movement without dropping the
    // tween: it still has to be running after ten motionless frames.
    const uint64_t shake = d->Ctx().Tweens().Shake(probe, 30, 0.5f, 7);
    for (int i = 0; i < 10; ++i) {
        d->Step(1);
        EXPECT_TRUE(probe->position == (Vec2{100, 100}));
    }
    EXPECT_TRUE(d->Ctx().Tweens().IsRunning(shake)) << "a still shake keeps its time";
    // A monster hit neither flashes red nor, as a figure, white.
    gm = GameManager::Instance(d->Ctx());
    gm->AddMonsterToSlot(gm->attackSlots[0], 2);
    d->Step(2);
    std::vector<MonsterAvatar*> avatars = ObjectFinder::FindAll<MonsterAvatar>(d->Ctx());
    ASSERT_FALSE(avatars.empty());
    MonsterAvatar* avatar = avatars.front();
    // The value is read with no frame in between, so 0 means that the flash did not start, not
    // that it has already faded.
    avatar->Hit(0.5f);
    EXPECT_EQ(avatar->currentHealthLerp, 0.0f) << "no red flash";
    ASSERT_NE(avatar->figure, nullptr);
    avatar->figure->Flash(colors::White, 0.5f);
    EXPECT_EQ(avatar->figure->FlashStrength(), 0.0f) << "no white flash";
    const int quick = openFrames();
    RecordProperty("openFramesNormal", normal);
    RecordProperty("openFramesReduced", quick);
    // Guards the comparison below: with a normal count of 0, 0 <= 0 would pass without any
    // transition having been measured.
    EXPECT_GT(normal, 0);
    // At most half the frames: a normal opening of 20 allows 10.
    EXPECT_LE(quick * 2, normal) << "transitions play much faster: " << quick << " against " << normal;
}

TEST_F(SettingsScene, AFreshInstallStartsWithTheDefaultsAndDamagedValuesFallBack) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_EQ(settings->notation, 0);
    EXPECT_FALSE(settings->reducedMotion);
    EXPECT_EQ(settings->interfaceScale, 100);
    EXPECT_FALSE(settings->largeText);
    EXPECT_FALSE(settings->colourAids);
    // Both values are out of range: notations run from 0 to 2 and the scale stops at 130. The
    // expected result is the default and not the nearest limit, so 500 gives 100, not 130.
    prefs->SetInt(PlayerSettings::kNotationPref, 7);
    prefs->SetInt(PlayerSettings::kInterfaceScalePref, 500);
    // Writes the damaged values to the file before Boot discards this object.
    ASSERT_TRUE(prefs->Save());
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_EQ(settings->notation, 0);
    EXPECT_EQ(settings->interfaceScale, 100);
}

TEST_F(SettingsScene, InterfaceSizeLargeTextAndColourMarksApplyAndSurviveARestart) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    gm = GameManager::Instance(d->Ctx());
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    // From 100 the presses give 110, 120, 130 and again 130. Click still returns true on the
    // fourth, although the button is no longer interactable.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(d->Click(kSettings + "InterfaceScale/Larger"));
    EXPECT_EQ(settings->interfaceScale, 130) << "the fourth press is past the largest";
    EXPECT_EQ(TextAt(*d, kSettings + "InterfaceScale/Value"), "130 %");
    EXPECT_FALSE(d->Find(kSettings + "InterfaceScale/Larger")->GetComponent<Button>()->interactable);
    ASSERT_TRUE(d->Click(kSettings + "LargeText/Toggle/Switch"));
    ASSERT_TRUE(d->Click(kSettings + "ColourMarks/Toggle/Switch"));
    ASSERT_TRUE(d->Click(kSettings + "ReducedMotion/Toggle/Switch"));
    ASSERT_TRUE(d->Click(kSettings + "Notation/Cycle"));
    EXPECT_EQ(prefs->GetInt(PlayerSettings::kInterfaceScalePref, -1), 130);
    EXPECT_EQ(prefs->GetInt(PlayerSettings::kLargeTextPref, -1), 1);
    EXPECT_EQ(prefs->GetInt(PlayerSettings::kColourAidsPref, -1), 1);
    d->Step(30);
    SceneShot(d->Ctx(), "settings-strongest");
    CloseAll();

    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_EQ(settings->interfaceScale, 130);
    EXPECT_TRUE(settings->largeText);
    EXPECT_TRUE(settings->colourAids);
    EXPECT_FLOAT_EQ(d->Ctx().Statics<TextSizing>().factor, PlayerSettings::kLargeTextFactor);
    // Each card as large as asked, or as the canvas holds; its catcher still covers the canvas.
    for (const char* name : {"Options", "Settings", "WelcomeBack"}) {
        SCOPED_TRACE(name);
        Node* root = d->Find(std::string("Canvas/Screens/") + name);
        Node* card = root->FindChild("Card");
        EXPECT_GT(root->scale.x, 1.0f);
        EXPECT_LE(root->scale.x, 1.3f);
        // A wide card gets less than the 1.3 asked for: one 900 wide could grow by 1.2 at most
        // before passing the canvas width of 1080.
        EXPECT_LE(card->size.x * root->scale.x, 1080.0f);
        // The root is sized inversely to its scale so that the product stays the canvas: at 1.3 it
        // is about 831 wide.
        EXPECT_NEAR(root->size.x * root->scale.x, 1080.0f, 0.01f);
        EXPECT_NEAR(root->size.y * root->scale.y, 1920.0f, 0.01f);
    }
    // The colour marks: the attack tiles' swords and the bars' symbols.
    Node* badge = d->Find("Canvas/AttackSlots/AttackSlot0/ColourMark");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->ActiveInHierarchy());
    // Boot replaced the game, so the pointer fetched earlier is dead.
    gm = GameManager::Instance(d->Ctx());
    gm->AddMonsterToSlot(gm->attackSlots[0], 3);
    d->Advance(4);
    // A shown mark adds 1 and a hidden one takes off 100, so one hidden mark outweighs up to 100
    // shown ones. A positive total means marks were found and none was hidden. Bars without a mark
    // do not count.
    int marked = 0;
    for (Healthbar* bar : ObjectFinder::FindAll<Healthbar>(d->Ctx()))
        if (bar->mark) marked += bar->mark->ActiveSelf() ? 1 : -100;
    EXPECT_GT(marked, 0) << "every bar with a mark shows it";
    SceneShot(d->Ctx(), "colour-marks-board");
    // A card of the game's own at the largest interface and text.
    ASSERT_TRUE(d->Click("Canvas/BottomBar/upgrades"));
    d->Step(40);
    SceneShot(d->Ctx(), "upgrades-largest");
    CloseAll();

    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    // Four presses go from 130 down to 90, and the fifth stays at that lower limit.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(d->Click(kSettings + "InterfaceScale/Smaller"));
    EXPECT_EQ(settings->interfaceScale, 90);
    Node* root = d->Find("Canvas/Screens/Settings");
    EXPECT_FLOAT_EQ(root->scale.x, 0.9f);
    // At 0.9 the root has to be 1200 wide to cover 1080.
    EXPECT_NEAR(root->size.x * root->scale.x, 1080.0f, 0.01f) << "a smaller card still blocks the board";
    ASSERT_TRUE(d->Click(kSettings + "ColourMarks/Toggle/Switch"));
    // The badge was found in this same running game, so this checks that switching off takes
    // effect without a restart.
    EXPECT_FALSE(badge->ActiveInHierarchy());
}

// Every text of every card, and every monster's name and story on its celebration card, fits its
// box at the largest interface and large text, laid out by the real text engine, and reads no
// smaller than it does without large text.
TEST_F(SettingsScene, EveryTextFitsItsBoxAtTheLargestSettings) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    settings->SetInterfaceScale(PlayerSettings::kMaxScale);
    ASSERT_EQ(TTF_Init(), 0);
    // A software renderer on a small memory surface lets the text engine work without a window.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    int checked = 0;
    {
        // The inner block ends the engine's life before the renderer, the surface and SDL_ttf are
        // shut down below; fonts have to be closed before TTF_Quit.
        Log log;
        SdlText engine(renderer, &log);
        ASSERT_TRUE(engine.HasFonts());
        // The texts drawn now, laid out with and without large text.
        auto checkDrawn = [&](const std::string& where) {
            std::vector<TextCommand> normal, large;
            DrawList list;
            settings->SetLargeText(false);
            BuildDrawList(d->Ctx(), list);
            normal = list.Texts();
            settings->SetLargeText(true);
            DrawList bigger;
            BuildDrawList(d->Ctx(), bigger);
            large = bigger.Texts();
            // Fatal because the loop uses one index for both lists.
            ASSERT_EQ(normal.size(), large.size()) << where;
            for (size_t i = 0; i < large.size(); ++i) {
                // Taken by value, so the second LayoutFor call cannot change it, whatever storage
                // the returned reference points to.
                const SdlText::Layout small = engine.LayoutFor(normal[i], 1);
                const SdlText::Layout& big = engine.LayoutFor(large[i], 1);
                ++checked;
                EXPECT_FALSE(small.overflow) << where << " at normal text: \"" << normal[i].text << "\"";
                EXPECT_FALSE(big.overflow) << where << ": \"" << large[i].text << "\"";
                // Leaves 8 percent of leeway: a text laid out at 50 must come out at 46 or more.
                EXPECT_GE(big.fontSize, small.fontSize * 0.92f) << where << ": \"" << large[i].text << "\"";
            }
        };
        // The welcome-back story at its longest lines.
        auto* away = TimeSinceAwayHandler::Instance(d->Ctx());
        const char* longest[] = {"999k hunters beaten",           "Up 999 zones, to zone 1000",
                                 "999k of 999k new monsters fit", "999k merges made",
                                 "999 gifts wait on the board",   "Today's daily reward is ready",
                                 "Your vault is full: 999k gems"};
        // The seven lines repeat from the first if there are more rows. The parent is switched on
        // too, since an inactive row would not be drawn and so not checked.
        for (size_t i = 0; i < away->storyTexts.size(); ++i) {
            away->storyTexts[i]->text = longest[i % 7];
            away->storyTexts[i]->GetNode().Parent()->SetActive(true);
        }
        for (UIScreen* screen : ObjectFinder::FindAll<UIScreen>(d->Ctx())) {
            const std::string name = screen->GetNode().name;
            if (name == "Splash") continue;
            screen->Open();
            d->Step(40);
            // Open may leave a screen closed, and then there is nothing of it to measure.
            if (screen->IsOpen()) {
                ASSERT_NO_FATAL_FAILURE(checkDrawn(name));
            }
            CloseAll();
        }
        // Opened through its own method because the card needs a monster to show.
        auto* nm = d->Find("Canvas/Screens/NewMonster")->GetComponent<NewMonsterScreen>();
        ASSERT_NE(nm, nullptr);
        auto* gm = GameManager::Instance(d->Ctx());
        for (int i = 0; i < gm->TotalMonsters(); ++i) {
            nm->OpenScreen(i, gm->GetWorldMonster(i));
            d->Step(30);
            ASSERT_NO_FATAL_FAILURE(checkDrawn("monster " + std::to_string(i + 1)));
            CloseAll();
        }
    }
    // The renderer draws on the surface, so it is destroyed first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    TTF_Quit();
    // Keeps the test from passing on empty loops; each pair of layouts counts once.
    EXPECT_GT(checked, 500);
}

}  // namespace
}  // namespace lk
