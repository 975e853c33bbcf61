/*
 * Plays through the options card, the rating prompt and the splash by pressing nodes found by
 * path, then checks the screens, preferences, opened pages and analytics events. Most tests share
 * a booted board scene in which time moves only when the test steps or advances it, so a press is
 * usually followed by steps before the result is read. Two further fixtures boot the game on a
 * temporary folder: one feeds it remote values, the other starts it twice on the same files to
 * show what survives. The splash tests boot with the card switched on, which changes game speed
 * and sound until it completes.
 */
#include "app/CommandLine.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/sdl/DesktopDevice.h"
#include "engine/ui/Widgets.h"
#include "game/board/NewMonsterScreen.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "persistence/SaveManager.h"
#include "presentation/AudioManager.h"
#include "presentation/FeedbackUI.h"
#include "presentation/LinksData.h"
#include "presentation/OptionsMenu.h"
#include "presentation/SplashScreen.h"
#include "presentation/UIManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/general/AppServices.h"
#include "services/notifications/NotificationController.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace lk {
namespace {

// Both prefixes end in a slash, so a row or button name is appended directly.
const std::string kBody = "Canvas/Screens/Options/Card/Body/";
const std::string kStars = "Canvas/Screens/RateStars/Card/Body/";

// Links come from the game's content folder, so the tests compare opened pages with the data
// rather than with copies of it. A failed load is reported with EXPECT because googletest's ASSERT
// macros cannot be used in a function that returns a value.
LinkSettings ShippedLinks() {
    OptionsContent content;
    std::string error;
    EXPECT_TRUE(LoadOptionsContent(LAIRKEEP_CONTENT_DIR, content, error)) << error;
    return content.links;
}

// Which of a switch's two looks shows: exactly one must.
enum class Look { On, Off, Both, Neither };
// A missing node gives `Neither`, and so does a switch under an inactive parent, because activity
// is read through the hierarchy. If both halves were active the answer would be `Both`, which
// fails a check for either state instead of passing by luck.
Look SwitchLook(TestDriver& d, const std::string& row) {
    Node* on = d.Find(kBody + row + "/Switch/On");
    Node* off = d.Find(kBody + row + "/Switch/Off");
    if (!on || !off) return Look::Neither;
    const bool a = on->ActiveInHierarchy(), b = off->ActiveInHierarchy();
    return a && b ? Look::Both : a ? Look::On : b ? Look::Off : Look::Neither;
}

// Gives an empty string when the label or its text is missing, so a wrong path fails the
// comparison instead of crashing. The label is read whether or not that half is showing.
std::string SwitchWord(TestDriver& d, const std::string& row, const std::string& look) {
    Node* n = d.Find(kBody + row + "/Switch/" + look + "/Label");
    auto* t = n ? n->GetComponent<Text>() : nullptr;
    return t ? t->text : "";
}

class OptionsScene : public BoardFixture {
  protected:
    // An ASSERT that fails in the base set-up returns from that function alone, so the failure has
    // to be checked here before the scene is used.
    void SetUp() override {
        BoardFixture::SetUp();
        if (HasFatalFailure()) return;
        menu = OptionsMenu::Instance(d.Ctx());
        feedback = FeedbackUI::Instance(d.Ctx());
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(feedback, nullptr);
    }
    // The ASSERTs in this and the other helpers end the helper, not the test that called it.
    void OpenOptions() {
        ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
        d.Step(20);
        ASSERT_TRUE(menu->IsOpen());
    }
    // Needed between cases: a screen left open by one would still be open when the next is
    // checked.
    void CloseAll() {
        UIManager::Instance(d.Ctx())->ForceCloseAll();
        d.Step(20);
    }
    // The celebration of monster number `shown` (level + 1), closed with its button.
    void CelebrateAndClose(int shown) {
        // Number 15 opens level 14. The bound is checked first so that the level asked for exists
        // in the catalogue.
        auto* nm = d.Find("Canvas/Screens/NewMonster")->GetComponent<NewMonsterScreen>();
        ASSERT_NE(nm, nullptr);
        ASSERT_LE(shown, gm->TotalMonsters());
        nm->OpenScreen(shown - 1, gm->GetWorldMonster(shown - 1));
        d.Step(30);
        ASSERT_TRUE(d.Click("Canvas/Screens/NewMonster/Screen/Awesome"));
        d.Step(20);
    }
    void PressStar(int n) { ASSERT_TRUE(d.Click(kStars + "Stars/Star" + std::to_string(n))); }
    // Searches the whole event history, so an event sent earlier in the same test also counts.
    bool Sent(const std::string& event) {
        const auto& events = AnalyticsManager::Events(d.Ctx());
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // Both pointers belong to the scene and are set once it has booted; the fixture never deletes
    // them.
    OptionsMenu* menu = nullptr;
    FeedbackUI* feedback = nullptr;
};

TEST_F(OptionsScene, TheRemindersSwitchShowsAndFlipsItsSetting) {
    struct Case {
        bool present;
        int stored;
        Look shown;
        int afterPress;
        Look after;
    };
    // Any stored number above zero counts as on, zero and below as off. A press writes a plain 0
    // or 1 rather than altering the old number: 7 becomes 0 and -3 becomes 1.
    const Case cases[] = {
        {false, 0, Look::On, 0, Look::Off},  // a fresh install counts as 2: on
        {true, 0, Look::Off, 1, Look::On},  {true, 1, Look::On, 0, Look::Off},
        {true, -3, Look::Off, 1, Look::On}, {true, 7, Look::On, 0, Look::Off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present ? std::to_string(c.stored) : std::string("absent"));
        if (c.present)
            d.Prefs().SetInt("notificationsEnabled", c.stored);
        else
            d.Prefs().DeleteKey("notificationsEnabled");
        // The setting is written while the card is closed, so opening it has to pick up the new
        // value.
        OpenOptions();
        EXPECT_EQ(SwitchLook(d, "Notifications"), c.shown);
        const int saves = d.Prefs().saveCount;
        ASSERT_TRUE(d.Click(kBody + "Notifications/Switch"));
        // The default of -100 tells a key that was never written from a stored 0 or 1.
        EXPECT_EQ(d.Prefs().GetInt("notificationsEnabled", -100), c.afterPress);
        EXPECT_EQ(SwitchLook(d, "Notifications"), c.after);
        EXPECT_GT(d.Prefs().saveCount, saves) << "the setting goes to disk at once";
        CloseAll();
    }
}

TEST_F(OptionsScene, AFreshInstallTurnsRemindersOffAndOnAgain) {
    d.Prefs().DeleteKey("notificationsEnabled");
    OpenOptions();
    EXPECT_EQ(SwitchLook(d, "Notifications"), Look::On);
    EXPECT_EQ(SwitchWord(d, "Notifications", "On"), "ON");
    ASSERT_TRUE(d.Click(kBody + "Notifications/Switch"));
    EXPECT_EQ(d.Prefs().GetInt("notificationsEnabled", -100), 0);
    EXPECT_EQ(SwitchLook(d, "Notifications"), Look::Off);
    EXPECT_EQ(SwitchWord(d, "Notifications", "Off"), "OFF");
    // Off: leaving the game schedules no reminder.
    d.Advance(1);
    // The counter is a running total. With reminders off, a trip to the background must leave it
    // equal to this value; after the second press the same trip must raise it.
    const int before = NotificationController::Statics(d.Ctx()).notificationsScheduled;
    d.Background();
    d.Foreground();
    EXPECT_EQ(NotificationController::Statics(d.Ctx()).notificationsScheduled, before);
    ASSERT_TRUE(d.Click(kBody + "Notifications/Switch"));
    EXPECT_EQ(d.Prefs().GetInt("notificationsEnabled", -100), 1);
    EXPECT_EQ(SwitchLook(d, "Notifications"), Look::On);
    d.Background();
    d.Foreground();
    EXPECT_GT(NotificationController::Statics(d.Ctx()).notificationsScheduled, before);
}

TEST_F(OptionsScene, EachSwitchFlipsItsOwnSoundAlone) {
    auto* audio = AudioManager::Instance(d.Ctx());
    OpenOptions();
    EXPECT_EQ(SwitchLook(d, "Music"), Look::On);
    EXPECT_EQ(SwitchLook(d, "SoundEffects"), Look::On);
    ASSERT_TRUE(d.Click(kBody + "Music/Switch"));
    EXPECT_TRUE(audio->MusicMuted());
    EXPECT_FALSE(audio->Muted());
    EXPECT_EQ(SwitchLook(d, "Music"), Look::Off);
    EXPECT_EQ(SwitchLook(d, "SoundEffects"), Look::On);
    ASSERT_TRUE(d.Click(kBody + "SoundEffects/Switch"));
    EXPECT_TRUE(audio->Muted());
    EXPECT_TRUE(audio->MusicMuted());
    EXPECT_EQ(SwitchLook(d, "SoundEffects"), Look::Off);
    // Music comes back while the effects stay muted. Together with the first press, which muted
    // music alone, this shows that neither switch drags the other along.
    ASSERT_TRUE(d.Click(kBody + "Music/Switch"));
    EXPECT_FALSE(audio->MusicMuted());
    EXPECT_TRUE(audio->Muted());
    // A default of -1 proves that both keys were really written, including the 0 for music that is
    // on again.
    EXPECT_EQ(d.Prefs().GetInt("musicMuted", -1), 0);
    EXPECT_EQ(d.Prefs().GetInt("muted", -1), 1);
    // Reopened, the card shows what was left.
    ASSERT_TRUE(d.Click(kBody + "Done"));
    d.Step(20);
    OpenOptions();
    EXPECT_EQ(SwitchLook(d, "Music"), Look::On);
    EXPECT_EQ(SwitchLook(d, "SoundEffects"), Look::Off);
}

TEST_F(OptionsScene, TheCardShowsTheVersionAndReachesCreditsLinksAndCodes) {
    const LinkSettings links = ShippedLinks();
    OpenOptions();
    EXPECT_EQ(d.Find(kBody + "Version")->GetComponent<Text>()->text,
              std::string("Version ") + LAIRKEEP_VERSION);
    ASSERT_TRUE(d.Click(kBody + "CreditsButton"));
    d.Step(20);
    ASSERT_NE(menu->creditsPopup, nullptr);
    EXPECT_TRUE(menu->creditsPopup->IsOpen());
    Node* studio = d.Find("Canvas/Screens/Credits/Card/Body/Studio");
    ASSERT_NE(studio, nullptr);
    EXPECT_NE(studio->GetComponent<Text>()->text.find("Mossgate"), std::string::npos);
    EXPECT_NE(d.Find("Canvas/Screens/Credits/Card/Body/Libraries/Library0/Licence"), nullptr);
    // Back closes the popup on top and leaves the options card open beneath it, which the presses
    // that follow rely on.
    d.Back();
    d.Step(20);
    EXPECT_FALSE(menu->creditsPopup->IsOpen());
    EXPECT_TRUE(menu->IsOpen());
    ASSERT_TRUE(d.Click(kBody + "CommunityButton"));
    ASSERT_TRUE(d.Click(kBody + "SocialButton"));
    // The count is asserted before indexing, and the order of the pages follows the order of the
    // two presses.
    ASSERT_EQ(d.Device().openedUrls.size(), 2u);
    EXPECT_EQ(d.Device().openedUrls[0], links.community);
    EXPECT_EQ(d.Device().openedUrls[1], links.social);
    ASSERT_TRUE(d.Click(kBody + "CodesButton"));
    d.Step(20);
    Node* codes = d.Find("Canvas/Screens/Codes");
    ASSERT_NE(codes, nullptr);
    EXPECT_TRUE(codes->ActiveSelf());
}

TEST_F(OptionsScene, EveryFifthMonsterFromFifteenOnAsksForARating) {
    struct Case {
        int shown;
        bool asks;
    };
    // The prompt needs a multiple of five that is at least 15. Numbers 5 and 10 are multiples but
    // come too early, while 14 and 16 sit on either side of the first one that asks.
    const Case cases[] = {{15, true}, {16, false}, {10, false}, {14, false}, {20, true}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A catalogue with fewer monsters skips the case; the helper would otherwise fail on its
        // own bound.
        if (c.shown > gm->TotalMonsters()) continue;
        feedback->hasRated = false;
        // The prompt opened by 15 would still be up when 16 is checked, so it is closed first.
        CloseAll();
        CelebrateAndClose(c.shown);
        EXPECT_EQ(feedback->starVoteScreen->IsOpen(), c.asks);
    }
    // Once rated, never again.
    CloseAll();
    // Number 15 asked in the loop above, so the flag is what makes the difference here.
    feedback->hasRated = true;
    CelebrateAndClose(15);
    EXPECT_FALSE(feedback->starVoteScreen->IsOpen());
}

TEST_F(OptionsScene, FewerThanFiveStarsInviteToTheCommunityFiveToTheStore) {
    const LinkSettings links = ShippedLinks();
    for (int stars = 1; stars <= 5; ++stars) {
        SCOPED_TRACE(stars);
        CloseAll();
        // This call opens the prompt even after a rating has been given, which the loop needs:
        // `hasRated` is true from the first round on.
        feedback->CheatOpen();
        d.Step(20);
        ASSERT_TRUE(feedback->starVoteScreen->IsOpen());
        // The earlier round's stars must not linger, so the rating starts at zero at each opening.
        EXPECT_EQ(feedback->currentRating, 0);
        PressStar(stars);
        EXPECT_EQ(feedback->currentRating, stars);
        EXPECT_TRUE(feedback->SubmitEnabled());
        ASSERT_TRUE(d.Click(kStars + "Submit"));
        d.Step(20);
        EXPECT_TRUE(feedback->hasRated);
        EXPECT_TRUE(Sent("Rating:" + std::to_string(stars) + "_Stars"));
        EXPECT_FALSE(feedback->starVoteScreen->IsOpen());
        // One follow-up opens, never both: one to four stars lead to the community screen, five to
        // the store screen.
        EXPECT_EQ(feedback->discordScreen->IsOpen(), stars < 5);
        EXPECT_EQ(feedback->rateScreen->IsOpen(), stars == 5);
    }
    // Relies on the last round, with five stars, having left the store screen open.
    EXPECT_TRUE(feedback->storePicture->ActiveInHierarchy());
    // The invitation's button opens the community page.
    CloseAll();
    feedback->CheatOpen();
    d.Step(20);
    PressStar(4);
    ASSERT_TRUE(d.Click(kStars + "Submit"));
    d.Step(20);
    ASSERT_TRUE(d.Click("Canvas/Screens/RateCommunity/Card/Body/Join"));
    d.Step(20);
    EXPECT_EQ(d.Device().lastUrl, links.community);
    EXPECT_FALSE(feedback->discordScreen->IsOpen());
}

TEST_F(OptionsScene, SubmittingWithoutStarsAsksForARating) {
    feedback->OpenFeedbackScreen();
    d.Step(20);
    ASSERT_TRUE(feedback->starVoteScreen->IsOpen());
    EXPECT_FALSE(feedback->SubmitEnabled());
    Node* notice = d.Find(kStars + "Notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->ActiveSelf());
    // Submit still takes the press while it counts as disabled; that press is what brings up the
    // notice, and nothing is recorded as rated or sent.
    ASSERT_TRUE(d.Click(kStars + "Submit"));
    d.Step(5);
    EXPECT_TRUE(notice->ActiveSelf());
    EXPECT_EQ(notice->GetComponent<Text>()->text, "Please select a rating");
    EXPECT_TRUE(feedback->starVoteScreen->IsOpen());
    EXPECT_FALSE(feedback->hasRated);
    for (int s = 1; s <= 5; ++s) EXPECT_FALSE(Sent("Rating:" + std::to_string(s) + "_Stars"));
    PressStar(2);
    EXPECT_FALSE(notice->ActiveSelf());
    EXPECT_TRUE(feedback->SubmitEnabled());
    // The stars are indexed from zero, so after pressing star 2, index 1 is the last lit one and
    // index 2 the first unlit.
    EXPECT_EQ(feedback->stars[1]->color, feedback->activeStar);
    EXPECT_EQ(feedback->stars[2]->color, feedback->inactiveStar);
}

TEST_F(OptionsScene, OfflineThePromptNeverOpens) {
    d.Device().networkReachable = false;
    // Number 15 would ask if the network were reachable. The direct call below covers the other
    // way in, and the clear screen shows that neither attempt left anything registered as open.
    CelebrateAndClose(15);
    EXPECT_FALSE(feedback->starVoteScreen->IsOpen());
    feedback->OpenFeedbackScreen();
    d.Step(5);
    EXPECT_FALSE(feedback->starVoteScreen->IsOpen());
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
}

// The option is off unless given, and combining it with the editor is a usage error whose message
// names it. On the device, the flag alone turns a reachable network into an unreachable one.
TEST(OfflineFlag, TheCommandLineAndTheDesktopAgree) {
    RunConfig config;
    std::string message;
    const char* on[] = {"lairkeep", "--headless", "--seconds", "1", "--offline"};
    EXPECT_EQ(ParseCommandLine(5, on, config, message), kRunGame) << message;
    EXPECT_TRUE(config.offline);
    RunConfig plain;
    const char* off[] = {"lairkeep", "--headless"};
    EXPECT_EQ(ParseCommandLine(2, off, plain, message), kRunGame) << message;
    EXPECT_FALSE(plain.offline);
    RunConfig editor;
    const char* edit[] = {"lairkeep", "--editor", "--offline"};
    EXPECT_EQ(ParseCommandLine(3, edit, editor, message), kUsageError);
    EXPECT_NE(message.find("--offline"), std::string::npos) << message;
    DesktopDevice device("");
    EXPECT_TRUE(device.IsNetworkReachable());
    device.offline = true;
    EXPECT_FALSE(device.IsNetworkReachable());
}

TEST_F(OptionsScene, FiveStarsOnTheDesktopOpenTheStoreAndWaitOutTheReview) {
    const LinkSettings links = ShippedLinks();
    feedback->OpenFeedbackScreen();
    d.Step(20);
    PressStar(5);
    ASSERT_TRUE(d.Click(kStars + "Submit"));
    d.Step(20);
    ASSERT_TRUE(feedback->rateScreen->IsOpen());
    ASSERT_TRUE(d.Click("Canvas/Screens/RateStore/Card/Body/Rate"));
    EXPECT_EQ(d.Device().lastUrl, links.store);
    EXPECT_TRUE(feedback->Waiting());
    // Time is counted from the press on Rate: 6.5 seconds is still inside the eight-second wait,
    // and 6.5 + 1.6 = 8.1 is just past it, when the screen closes by itself.
    d.Advance(6.5f);
    EXPECT_TRUE(feedback->rateScreen->IsOpen()) << "the screen stays eight seconds";
    EXPECT_TRUE(feedback->Waiting());
    d.Advance(1.6f);
    EXPECT_FALSE(feedback->rateScreen->IsOpen());
    EXPECT_FALSE(feedback->Waiting());
}

// The game scene with the real services, so the remote values come from the data folder.
class RemoteRating : public ::testing::Test {
  protected:
    // The driver goes first, so the game and its services are gone before their folder is deleted.
    void TearDown() override {
        d.reset();
        std::filesystem::remove_all(dir);
    }
    // The remote values must be on disk before the services start, and the services must be in
    // place before the game boots. The stream is a temporary, so the file is closed and complete
    // by the end of that statement.
    void Boot(const std::string& remote) {
        std::ofstream(dir + "/remote-config.json") << remote;
        d = std::make_unique<TestDriver>(21);
        InitializeAppServices(d->Ctx(), AppServicesConfig{dir, "", true});
        std::string error;
        ASSERT_TRUE(BootGame(d->Ctx(), LAIRKEEP_CONTENT_DIR, PastTutorial(), error)) << error;
        d->Step(10);
    }
    // Made anew for each test object, so tests do not see one another's files.
    std::string dir = DesktopPaths::MakeTempDataFolder();
    std::unique_ptr<TestDriver> d;
};

TEST_F(RemoteRating, ForceStoreSendsFiveStarsStraightToTheStorePage) {
    struct Case {
        const char* remote;
        bool waits;
    };
    // Leaving the value out behaves like 0: the store page opens and the screen stays up waiting.
    // With 1 the same page opens but the screen closes without a wait.
    const Case cases[] = {{R"({"forceStore": 1})", false}, {R"({"forceStore": 0})", true}, {"{}", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        Boot(c.remote);
        // A failed ASSERT inside `Boot` returns only from `Boot`, so the test has to stop itself
        // before using a half-started game.
        if (HasFatalFailure()) return;
        auto* fb = FeedbackUI::Instance(d->Ctx());
        fb->OpenFeedbackScreen();
        d->Step(20);
        ASSERT_TRUE(d->Click(kStars + "Stars/Star5"));
        ASSERT_TRUE(d->Click(kStars + "Submit"));
        d->Step(20);
        ASSERT_TRUE(d->Click("Canvas/Screens/RateStore/Card/Body/Rate"));
        d->Step(20);
        EXPECT_EQ(d->Device().lastUrl, ShippedLinks().store);
        EXPECT_EQ(fb->Waiting(), c.waits);
        EXPECT_EQ(fb->rateScreen->IsOpen(), c.waits);
        // Ends this run before the next `Boot` rewrites the remote file in the same folder.
        d.reset();
    }
}

// The game started twice on one folder with its preferences in a real file.
class OptionsRestart : public ::testing::Test {
  protected:
    // The game's context holds a plain pointer to the preferences, so the driver has to be
    // destroyed before them, and the folder after both.
    void TearDown() override {
        d.reset();
        prefs.reset();
        std::filesystem::remove_all(folder);
    }
    // Calling this again acts as a restart: the old game and its preferences are destroyed before
    // the same file is opened again, so two runs never share it. The new preferences are handed
    // over before the game boots, because settings are read from them at start. With the splash on
    // it returns early, since the card would swallow the press on the options button.
    void Boot(const DateTime& now = DateTime(2027, 1, 5, 10, 0, 0), bool splash = false) {
        d.reset();
        prefs.reset();
        prefs = std::make_unique<JsonFilePrefs>(folder + "/prefs.json");
        d = std::make_unique<TestDriver>(5);
        d->Device().dataFolder = folder;
        d->Clock().Set(now);
        d->Ctx().prefs = prefs.get();
        GameSceneOptions options = PastTutorial();
        options.splash = splash;
        std::string error;
        ASSERT_TRUE(BootGame(d->Ctx(), LAIRKEEP_CONTENT_DIR, options, error)) << error;
        d->Step(5);
        if (splash) return;
        ASSERT_TRUE(d->Click("Canvas/TopBar/OptionsButton"));
        d->Step(20);
    }
    // The folder outlives each `Boot` and carries preferences and save from one run to the next.
    std::string folder = DesktopPaths::MakeTempDataFolder();
    std::unique_ptr<JsonFilePrefs> prefs;
    std::unique_ptr<TestDriver> d;
};

TEST_F(OptionsRestart, BothSoundSwitchesAndTheRatingSurviveARestart) {
    Boot();
    ASSERT_TRUE(d->Click(kBody + "Music/Switch"));
    // One switch was pressed before this restart, so a mix-up of the two stored keys would show as
    // the wrong one being muted.
    Boot();
    auto* audio = AudioManager::Instance(d->Ctx());
    EXPECT_TRUE(audio->MusicMuted());
    EXPECT_FALSE(audio->Muted());
    EXPECT_EQ(SwitchLook(*d, "Music"), Look::Off);
    EXPECT_EQ(SwitchLook(*d, "SoundEffects"), Look::On);
    ASSERT_TRUE(d->Click(kBody + "SoundEffects/Switch"));
    // Rated, and killed right after: the answer is in the save file already.
    UIManager::Instance(d->Ctx())->ForceCloseAll();
    d->Step(20);
    auto* fb = FeedbackUI::Instance(d->Ctx());
    fb->OpenFeedbackScreen();
    d->Step(20);
    ASSERT_TRUE(d->Click(kStars + "Stars/Star3"));
    ASSERT_TRUE(d->Click(kStars + "Submit"));
    // No step runs between Submit and this restart, so the rating cannot depend on a later
    // periodic save.
    Boot();
    audio = AudioManager::Instance(d->Ctx());
    EXPECT_TRUE(audio->MusicMuted());
    EXPECT_TRUE(audio->Muted());
    // Checks the sound device as well as the manager's flag: the stored mute has to be applied
    // again at start, not just remembered.
    EXPECT_TRUE(d->Audio().EffectsMuted());
    EXPECT_EQ(SwitchLook(*d, "Music"), Look::Off);
    EXPECT_EQ(SwitchLook(*d, "SoundEffects"), Look::Off);
    EXPECT_TRUE(FeedbackUI::Instance(d->Ctx())->hasRated);
}

TEST_F(OptionsRestart, TheWelcomeBackReportWaitsForTheSplash) {
    const DateTime start(2027, 1, 5, 10, 0, 0);
    ASSERT_NO_FATAL_FAILURE(Boot(start));
    // The forced save marks when the player left. The second start is 8 * 3600 = 28800 seconds
    // later, long enough for a report.
    SaveManager::ForceSave(d->Ctx());
    ASSERT_NO_FATAL_FAILURE(Boot(start.AddSeconds(8 * 3600), true));
    auto* away = TimeSinceAwayHandler::Instance(d->Ctx());
    ASSERT_NE(away, nullptr);
    // At four seconds the report is already pending but held back; three more take the run past
    // the splash, and it appears.
    d->Advance(4);
    EXPECT_TRUE(away->isOpening);
    EXPECT_FALSE(away->ScreenShown()) << "not under the splash";
    d->Advance(3);
    EXPECT_TRUE(SplashScreen::Finished(d->Ctx()));
    EXPECT_TRUE(away->ScreenShown());
}

class SplashScene : public BoardFixture {
  protected:
    // Set in the constructor because googletest runs that before `SetUp`, where the scene is
    // booted.
    SplashScene() { options.splash = true; }
};

TEST_F(SplashScene, TheGameRunsAheadInSilenceThenComesBackAtSpeedOne) {
    int completed = 0;
    SplashScreen::OnComplete(d.Ctx()).Subscribe([&] { ++completed; });
    Node* card = d.Find("Canvas/Splash");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->ActiveInHierarchy());
    EXPECT_EQ(d.Ctx().time.timeScale, 2.0f);
    EXPECT_EQ(d.Audio().MusicVolume(), 0.0f);
    EXPECT_TRUE(d.Audio().EffectsMuted());
    auto* away = TimeSinceAwayHandler::Instance(d.Ctx());
    // The callback is checked for being set before it is called; it is how the away report learns
    // whether the splash is over.
    ASSERT_TRUE(away->splashFinished);
    EXPECT_FALSE(away->splashFinished());
    // The card takes every press.
    ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
    // The press above lands on the card, so it succeeds as a click and still opens nothing.
    EXPECT_FALSE(OptionsMenu::Instance(d.Ctx())->IsOpen());
    // Both clocks are read together, so the later differences cover the same stretch: at speed
    // two, 4.5 real seconds are about 9 of game time.
    const double gameStart = d.Ctx().time.time, realStart = d.Ctx().time.unscaledTime;
    d.Advance(4.5f);
    EXPECT_EQ(d.Ctx().time.timeScale, 2.0f);
    EXPECT_NEAR(d.Ctx().time.time - gameStart, 2 * (d.Ctx().time.unscaledTime - realStart), 0.05);
    // At 4.5 + 0.8 = 5.3 seconds the speed is already back to one, while the music is still rising
    // and completion has not been announced.
    d.Advance(0.8f);  // past the five seconds, in the fade
    EXPECT_EQ(d.Ctx().time.timeScale, 1.0f);
    EXPECT_GT(d.Audio().MusicVolume(), 0.0f);
    EXPECT_LT(d.Audio().MusicVolume(), 1.0f);
    EXPECT_EQ(completed, 0);
    // At 5.8 seconds the fade is over: completion fires once, the effects are heard again, and the
    // card is gone from the scene rather than hidden, so presses reach the buttons.
    d.Advance(0.5f);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(away->splashFinished());
    EXPECT_EQ(d.Ctx().time.timeScale, 1.0f);
    EXPECT_EQ(d.Audio().MusicVolume(), 1.0f);
    EXPECT_FALSE(d.Audio().EffectsMuted());
    EXPECT_EQ(d.Find("Canvas/Splash"), nullptr);
    ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
    EXPECT_TRUE(OptionsMenu::Instance(d.Ctx())->IsOpen());
}

class MutedSplashScene : public SplashScene {
  protected:
    // Stored before the scene boots, so the game starts with the player's mute already set.
    MutedSplashScene() { d.Prefs().SetInt("muted", 1); }
};

TEST_F(MutedSplashScene, APlayersOwnMuteOutlastsTheSplash) {
    // Six seconds is past the end of the fade. The splash silences the effects itself, so
    // finishing must go back to the player's setting instead of simply switching them on.
    d.Advance(6);
    EXPECT_TRUE(SplashScreen::Finished(d.Ctx()));
    EXPECT_TRUE(d.Audio().EffectsMuted());
    EXPECT_TRUE(AudioManager::Instance(d.Ctx())->Muted());
}

// This fixture leaves the splash option at its default, so the other tests here start at normal
// speed with no card in the way.
TEST_F(OptionsScene, HeadlessRunsAndTestsOpenWithoutTheSplash) {
    EXPECT_EQ(d.Find("Canvas/Splash"), nullptr);
    EXPECT_EQ(d.Ctx().time.timeScale, 1.0f);
}

// The screens as a player sees them.
TEST_F(OptionsScene, Screenshots) {
    OpenOptions();
    ASSERT_TRUE(d.Click(kBody + "Music/Switch"));  // one switch off, so both looks show
    d.Step(30);
    SceneShot(d.Ctx(), "options");
    ASSERT_TRUE(d.Click(kBody + "CreditsButton"));
    d.Step(30);
    SceneShot(d.Ctx(), "options-credits");
    CloseAll();
    feedback->OpenFeedbackScreen();
    d.Step(20);
    // Pressing the stars in turn ends on four; a later press replaces the earlier rating.
    for (int s = 1; s <= 4; ++s) PressStar(s);
    d.Step(30);
    const std::string path = SceneShot(d.Ctx(), "rating-four-stars");
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    // The colour is sampled at the position of each star's node. Red above 200 means lit and below
    // 160 unlit, and the gap between them leaves room for small drawing differences.
    const Vec2 fourth = d.Find(kStars + "Stars/Star4")->WorldPosition();
    const Vec2 fifth = d.Find(kStars + "Stars/Star5")->WorldPosition();
    const SDL_Color lit = ShotPixel(shot, fourth), dark = ShotPixel(shot, fifth);
    EXPECT_GT(lit.r, 200) << "the fourth star is gold";
    EXPECT_LT(dark.r, 160) << "the fifth is not";
    // Freed before the next ASSERT, which could return from the test and leak the picture.
    SDL_FreeSurface(shot);
    ASSERT_TRUE(d.Click(kStars + "Submit"));
    d.Step(30);
    SceneShot(d.Ctx(), "rating-community");
    CloseAll();
    // The four-star rating above has set `hasRated`, so the prompt is reopened by the call that
    // ignores it.
    feedback->CheatOpen();
    d.Step(20);
    PressStar(5);
    ASSERT_TRUE(d.Click(kStars + "Submit"));
    d.Step(20);
    ASSERT_TRUE(d.Click("Canvas/Screens/RateStore/Card/Body/Rate"));
    // Thirty steps are half a second, well inside the eight-second wait, so the picture shows the
    // waiting state.
    d.Step(30);
    SceneShot(d.Ctx(), "rating-store-waiting");
}

TEST_F(SplashScene, Screenshot) {
    d.Advance(1);
    SceneShot(d.Ctx(), "splash");
}

}  // namespace
}  // namespace lk
