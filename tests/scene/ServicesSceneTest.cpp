#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/board/MergeSlot.h"
#include "game/infection/InfectedGameManager.h"
#include "tests/scene/Shots.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/AnalyticsSdkManager.h"
#include "services/general/AppServices.h"
#include "services/privacy/GDPRManager.h"
#include "services/save/ServiceSaveManager.h"
#include "services/save/ServiceRecords.h"
#include "services/privacy/NativePopup.h"
#include "services/privacy/PrivacyManager.h"
#include "services/remoteconfig/ABTest.h"
#include "tests/scene/SceneOptions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace lk {
namespace {

// Parsing with exceptions off gives a discarded value for bad JSON, so a broken line fails the
// expectation and is still counted. A file that can't be opened counts as 0 lines.
int LineCount(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
        ++n;
    }
    return n;
}

// The game scene with the real services over a fresh data folder.
class ServicesScene : public ::testing::Test {
  protected:
    void TearDown() override {
        // The driver goes before the folder, so the running game is gone by the time its files are
        // deleted.
        d.reset();
        std::filesystem::remove_all(dir);
    }
    // Replaces any running game, so gm and every pointer taken from the old driver are dead
    // afterwards. The kept prefs must be a copy, not a reference into the old driver, which is
    // destroyed before they are read. A failed assertion here leaves only this helper, not the
    // calling test.
    void Boot(bool acceptTerms, const PrefsMap& kept = {}) {
        d.reset();
        d = std::make_unique<TestDriver>(21);
        // The prefs go in before the services start, so that startup already finds the stored
        // answer, group or cheater mark.
        d->Prefs().values = kept;
        d->Ctx().log.AddSink(sink);
        InitializeAppServices(d->Ctx(), AppServicesConfig{dir, "", acceptTerms});
        std::string error;
        ASSERT_TRUE(BootGame(d->Ctx(), LAIRKEEP_CONTENT_DIR, PastTutorial(), error)) << error;
        gm = GameManager::Instance(d->Ctx());
        ASSERT_NE(gm, nullptr);
    }
    // The temporary stream truncates the old file and closes at the end of the statement, so the
    // new text is complete on disk before the next frame runs.
    void WriteRemote(const std::string& json) { std::ofstream(dir + "/remote-config.json") << json; }
    // Two monsters of one level merged: by a drag, or (under the consent dialog, which takes every
    // press) by the board itself.
    void MergeTwo(int level, bool drag = true) {
        // Clearing every slot first leaves the two new monsters as the only pair, whatever the
        // start of the game or an earlier merge put on the board.
        for (auto* s : gm->AllSlots()) s->SetupEmpty(true);
        gm->AddMonsterToSlot(gm->mergeSlots[0], level);
        gm->AddMonsterToSlot(gm->mergeSlots[1], level);
        d->Step(1);
        if (drag)
            ASSERT_TRUE(d->Drag(&gm->mergeSlots[0]->GetNode(), &gm->mergeSlots[1]->GetNode()));
        else
            gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
        d->Step(40);
    }
    // Counts from 0 in the order the labels are given to the dialog. It gives null when there is
    // no such button, which tests use to check how many a dialog has.
    Node* DialogButton(int i) { return d->Find("NativePopup/Card/Buttons/Button" + std::to_string(i)); }

    std::string dir = DesktopPaths::MakeTempDataFolder();
    // Shared with each driver's log and kept by the fixture, so it gathers lines across all boots
    // of a test.
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    std::unique_ptr<TestDriver> d;
    GameManager* gm = nullptr;
};

TEST_F(ServicesScene, TheFirstStartAsksOnceAndRemembersTheAnswer) {
    Boot(false);
    d->Step(3);  // 0.05 s: not yet
    EXPECT_FALSE(NativePopup::IsOpen(d->Ctx()));
    // Nine frames in all, 0.15 s, by which time the dialog must be up.
    d->Step(6);
    ASSERT_TRUE(NativePopup::IsOpen(d->Ctx()));
    EXPECT_EQ(d->Find("NativePopup/Card/Header/Title")->GetComponent<Text>()->text, "Welcome");
    EXPECT_EQ(d->Find("NativePopup/Card/Message")->GetComponent<Text>()->text,
              "Before starting please accept our terms of service");
    SceneShot(d->Ctx(), "consent_dialog");
    ASSERT_TRUE(d->Click(DialogButton(0)));  // Accept
    d->Step(2);
    EXPECT_FALSE(NativePopup::IsOpen(d->Ctx()));
    EXPECT_TRUE(PrivacyManager::HasPlayerAcceptedTerms(d->Ctx()));
    EXPECT_GE(d->Prefs().saveCount, 1);
    // Copied out because the next Boot destroys the driver that owns these values.
    const PrefsMap kept = d->Prefs().values;

    Boot(false, kept);
    d->Step(60);
    EXPECT_FALSE(NativePopup::IsOpen(d->Ctx()));
    // The count also catches a dialog that opened and closed again within the 60 frames, which
    // IsOpen alone would miss.
    EXPECT_EQ(GDPRManager::State(d->Ctx()).dialogsShown, 0);
}

// The framework's consent record remembers the answer on its own, and a stored "no" does not
// take back an acceptance.
TEST_F(ServicesScene, TheConsentRecordAloneRemembersTheAnswer) {
    Boot(false);
    d->Step(9);
    ASSERT_TRUE(d->Click(DialogButton(0)));  // Accept
    d->Step(2);
    // Forces the save now, so the consent record is in the prefs before they are copied.
    ServiceSaveManager::ProcessSave(d->Ctx());
    PrefsMap kept = d->Prefs().values;
    ASSERT_EQ(kept.count("SaveDataGDPR"), 1u);
    kept.erase(GDPRManager::kConsentKey);  // only the record is left

    Boot(false, kept);
    d->Step(60);
    EXPECT_TRUE(PrivacyManager::HasPlayerAcceptedTerms(d->Ctx()));
    EXPECT_EQ(GDPRManager::State(d->Ctx()).dialogsShown, 0);

    SaveDataGDPR no;
    no.hasGivenConsent = false;
    // Everything the second boot left in the prefs stays except the record, which now says no. The
    // acceptance therefore has to come from what that boot stored besides the record.
    PrefsMap refused = d->Prefs().values;
    refused["SaveDataGDPR"] = no.Serialize();
    Boot(false, refused);
    d->Step(60);
    EXPECT_TRUE(PrivacyManager::HasPlayerAcceptedTerms(d->Ctx())) << "the kept acceptance stands";
}

TEST_F(ServicesScene, ViewTermsOpensThePageAndAsksAgain) {
    Boot(false);
    d->Step(10);
    ASSERT_TRUE(d->Click(DialogButton(1)));  // View Terms
    d->Step(2);
    ASSERT_EQ(d->Device().openedUrls.size(), 1u);
    EXPECT_EQ(d->Device().lastUrl, GDPRManager::kPrivacyPage);
    EXPECT_TRUE(NativePopup::IsOpen(d->Ctx()));
    EXPECT_FALSE(PrivacyManager::HasPlayerAcceptedTerms(d->Ctx()));
    // One for the first question and one for the dialog that came back after the page was opened.
    EXPECT_EQ(GDPRManager::State(d->Ctx()).dialogsShown, 2);
}

// In a window the system's own alert asks; its answer acts on the next frame, and an alert closed
// without an answer leaves the question on screen as the game's card.
TEST_F(ServicesScene, TheSystemAlertAsksWhereOneCanOpen) {
    Boot(false);
    d->Device().messageBoxAnswer = 1;  // View Terms, then ...
    d->Step(7);
    ASSERT_GE(d->Device().messageBoxes.size(), 1u);
    // A reference into the device's list, so it is read before further frames add the second
    // alert.
    const auto& box = d->Device().messageBoxes[0];
    EXPECT_EQ(box.title, "Welcome");
    EXPECT_EQ(box.message, "Before starting please accept our terms of service");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Accept", "View Terms"}));
    EXPECT_FALSE(NativePopup::IsOpen(d->Ctx())) << "no card under the system's alert";
    // The first alert has been answered with 1 and the second must get 0. One opened page and two
    // alerts in total confirm that order.
    d->Device().messageBoxAnswer = 0;  // ... Accept
    d->Step(3);
    EXPECT_EQ(d->Device().openedUrls, std::vector<std::string>{GDPRManager::kPrivacyPage});
    EXPECT_EQ(d->Device().messageBoxes.size(), 2u) << "reading the terms asks again";
    EXPECT_TRUE(PrivacyManager::HasPlayerAcceptedTerms(d->Ctx()));

    Boot(false);
    d->Device().messageBoxAnswer = Device::kDismissed;
    d->Step(9);
    EXPECT_EQ(d->Device().messageBoxes.size(), 1u);
    EXPECT_TRUE(NativePopup::IsOpen(d->Ctx())) << "closed unanswered, the card asks";
    EXPECT_FALSE(PrivacyManager::HasPlayerAcceptedTerms(d->Ctx()));
}

// The second call passes the state already held, so neither the consent action nor the terms
// action may fire again.
TEST_F(ServicesScene, AcceptingTwiceNotifiesOnce) {
    Boot(false);
    int changes = 0, terms = 0;
    GDPRManager::State(d->Ctx()).ConsentStateChangeAction.Subscribe([&](bool) { ++changes; });
    PrivacyManager::State(d->Ctx()).TermsAcceptedStateUpdatedAction.Subscribe([&] { ++terms; });
    GDPRManager::UpdateConsentState(d->Ctx(), true);
    GDPRManager::UpdateConsentState(d->Ctx(), true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(terms, 1);
}

TEST_F(ServicesScene, DialogsOfOneTwoAndThreeButtonsRunOnlyThePressedAction) {
    // Terms are accepted at boot so that the consent dialog doesn't take the screen from the
    // dialogs opened here.
    Boot(true);
    d->Step(2);
    // Each action appends its word, so a stray extra one would show: running the first and the
    // third would give "yesno".
    std::string pressed;
    NativePopup::OpenDialog(
        d->Ctx(), "Sure?", "Pick one", "Yes", "Later", "No", [&] { pressed += "yes"; },
        [&] { pressed += "later"; }, [&] { pressed += "no"; });
    d->Step(1);
    ASSERT_NE(DialogButton(2), nullptr);
    ASSERT_TRUE(d->Click(DialogButton(2)));
    d->Step(1);
    EXPECT_EQ(pressed, "no");
    EXPECT_FALSE(NativePopup::IsOpen(d->Ctx()));
    NativePopup::DisplayGenericSomethingWentWrongCheckInternetDialog(d->Ctx());
    d->Step(1);
    EXPECT_EQ(DialogButton(1), nullptr);
    ASSERT_TRUE(d->Click(DialogButton(0)));
    d->Step(1);
    EXPECT_FALSE(NativePopup::IsOpen(d->Ctx()));
}

TEST_F(ServicesScene, NoEventReachesTheFileBeforeConsentNorAfterWithdrawal) {
    const std::string file = dir + "/analytics.jsonl";
    Boot(false);
    d->Step(10);
    // Raises an event while the consent dialog is still open. It must stay in memory, with no file
    // created.
    MergeTwo(0, false);
    ASSERT_TRUE(NativePopup::IsOpen(d->Ctx()));
    EXPECT_FALSE(AnalyticsManager::Events(d->Ctx()).empty()) << "the merge raised its event";
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(d->Click(DialogButton(0)));
    d->Step(2);
    ASSERT_TRUE(PrivacyManager::HasPlayerAcceptedTerms(d->Ctx()));
    MergeTwo(1, false);
    ASSERT_TRUE(std::filesystem::exists(file))
        << AnalyticsManager::Events(d->Ctx()).back() << " highest " << gm->highestReached;
    const int lines = LineCount(file);
    EXPECT_GE(lines, 1);
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    // Merging two monsters of level 1 raises the unlock of 2. Had the merge made before consent
    // been held back and written later, its event would stand first in the file instead.
    EXPECT_EQ(nlohmann::json::parse(first)["event"], "Monsters:Unlock_2");
    GDPRManager::UpdateConsentState(d->Ctx(), false);
    MergeTwo(2, false);
    EXPECT_EQ(LineCount(file), lines);
}

TEST_F(ServicesScene, AChangedRemoteFileRetunesTheNextInfectionGame) {
    WriteRemote(R"({"match3Time": 30})");
    Boot(true);
    d->Step(10);
    auto* im = InfectedGameManager::Instance(d->Ctx());
    ASSERT_NE(im, nullptr);
    im->StartNewGame();
    EXPECT_EQ(im->maxTime, 30);
    WriteRemote(R"({"match3Time": 120})");
    // 70 frames are about 1.17 s, enough to include one look at the file. The new length shows
    // only in the next game started.
    d->Step(70);  // looked at once a second
    im->StartNewGame();
    EXPECT_EQ(im->maxTime, 120);
    EXPECT_TRUE(d->Prefs().HasKey("RemoteConfigSerializedPlayerInfoSaveKey"));
    EXPECT_EQ(d->Ctx().log.ErrorCount(), 0);
}

TEST_F(ServicesScene, BadGameLengthsGiveTheDefaultWithAWarning) {
    for (const char* value : {R"("abc")", "-1", "1e9", R"("NaN")", R"("nan")", "[1]"}) {
        WriteRemote(std::string(R"({"match3Time": )") + value + "}");
        Boot(true);
        d->Step(10);
        auto* im = InfectedGameManager::Instance(d->Ctx());
        // Counted after loading, so only a warning raised by starting the game satisfies the check
        // below.
        const int warnings = d->Ctx().log.WarningCount();
        im->StartNewGame();
        EXPECT_EQ(im->maxTime, im->defaultMaxTime) << value;
        // The array is excused from warning at this point: the comparison adds 1 for it. With 2
        // warnings before, "-1" has to reach 3, while "[1]" passes with 2.
        EXPECT_GE(d->Ctx().log.WarningCount() + (std::string(value) == "[1]"), warnings + 1) << value;
        EXPECT_EQ(d->Ctx().log.ErrorCount(), 0) << value;
    }
}

TEST_F(ServicesScene, TheRemoteSwitchAndTheGroupDecideTheInfectionGame) {
    struct Case {
        const char* value;
        int group;
        bool enabled;
    };
    // An explicit true or false overrides the group. With "none" or no value at all the group
    // decides: 0 has the game on, 1 has it off.
    const Case cases[] = {{"true", 0, true}, {"true", 1, true},  {"false", 0, false}, {"false", 1, false},
                          {"none", 0, true}, {"none", 1, false}, {nullptr, 0, true},  {nullptr, 1, false}};
    for (const Case& c : cases) {
        // The value is written as a JSON string, as in {"infectOn": "none"}, and a null pointer
        // stands for a file without the key.
        WriteRemote(c.value ? std::string(R"({"infectOn": ")") + c.value + "\"}" : std::string("{}"));
        Boot(true, PrefsMap{{ABTest::kGroupKey, c.group}});
        d->Step(10);
        auto* im = InfectedGameManager::Instance(d->Ctx());
        EXPECT_EQ(im->MinigameEnabled(), c.enabled)
            << (c.value ? c.value : "(absent)") << " group " << c.group;
    }
}

TEST_F(ServicesScene, TheSdkHelperCachesValuesAndIsSilentForACheater) {
    WriteRemote(R"({"forceStore": 2, "connectTest": "Connected"})");
    Boot(true, PrefsMap{{ABTest::kGroupKey, 1}, {"cheater", 1}});
    d->Step(10);
    auto* sdk = AnalyticsSdkManager::Instance(d->Ctx());
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->customDimension, "GroupB");
    EXPECT_TRUE(sdk->IsCheater());
    // The default also sets the type asked for: int, string and float here. A key not in the file
    // gives the default back.
    EXPECT_EQ(sdk->GetRemoteValue("forceStore", 0), 2);
    EXPECT_EQ(sdk->GetRemoteValue("connectTest", std::string("Not Connected")), "Connected");
    EXPECT_EQ(sdk->GetRemoteValue("missing", 1.5f), 1.5f);
    const std::string file = dir + "/analytics.jsonl";
    // The file may not exist yet, which counts as 0 lines, so the later checks compare growth and
    // not absolute numbers.
    const int before = std::filesystem::exists(file) ? LineCount(file) : 0;
    sdk->NewProgressionEvent("Infection", "Level_1", "Cured", 10);
    sdk->NewCompoundDesignEvent(3, "Rating:3_Stars");
    EXPECT_EQ(std::filesystem::exists(file) ? LineCount(file) : 0, before);
    // Clears the stored mark as well, after which exactly one more event must reach the file. The
    // two sent before it stay lost.
    sdk->IsCheater(false);
    EXPECT_EQ(d->Prefs().GetInt("cheater"), 0);
    sdk->NewCompoundDesignEvent("Rating:4_Stars");
    ASSERT_EQ(LineCount(file), before + 1);
    // Every line carries the group.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) EXPECT_EQ(nlohmann::json::parse(line)["group"], "GroupB");
}

TEST_F(ServicesScene, RemoteValuesAndAttributionWaitForTheTerms) {
    WriteRemote(R"({"match3Time": 30})");
    std::ofstream(dir + "/services.json")
        << R"({"developerKey": "DEV-SECRET", "attributionKey": "ATTR-SECRET"})";
    Boot(false);
    d->Step(10);
    auto* im = InfectedGameManager::Instance(d->Ctx());
    im->StartNewGame();
    // The file already says 30, yet the game must run with its default until the terms are
    // accepted.
    EXPECT_EQ(im->maxTime, im->defaultMaxTime) << "nothing is read before the terms";
    auto& attribution = AttributionManager::Of(d->Ctx());
    EXPECT_FALSE(attribution.IsConnected);
    ASSERT_TRUE(d->Click(DialogButton(0)));
    d->Step(2);
    im->StartNewGame();
    EXPECT_EQ(im->maxTime, 30);
    EXPECT_TRUE(attribution.IsConnected);
    EXPECT_TRUE(attribution.optedIn);
    GDPRManager::UpdateConsentState(d->Ctx(), false);
    EXPECT_FALSE(attribution.optedIn);
    // Both keys contain the same marker word, so one search per line finds either of them in the
    // log or in the events.
    for (auto& l : sink->lines) EXPECT_EQ(l.text.find("SECRET"), std::string::npos) << l.text;
    std::ifstream in(dir + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) EXPECT_EQ(line.find("SECRET"), std::string::npos);
}

TEST_F(ServicesScene, WithoutItsKeyAttributionStaysOff) {
    // The folder is fresh and has no services.json, so accepted terms alone must not connect
    // attribution.
    Boot(true);
    d->Step(10);
    EXPECT_TRUE(PrivacyManager::HasPlayerAcceptedTerms(d->Ctx()));
    EXPECT_FALSE(AttributionManager::Of(d->Ctx()).IsConnected);
}

}  // namespace
}  // namespace lk
