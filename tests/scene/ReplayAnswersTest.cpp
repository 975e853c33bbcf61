// A run that asks the device things (the terms in the system's own alert, a save code pasted from
// the clipboard), recorded, then played again on a device that answers nothing: the recording
// alone must bring the replay to the same state.
#include "app/GameScene.h"
#include "app/Recorder.h"
#include "app/RecordingFile.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "engine/headless/TestDriver.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/Paths.h"
#include "engine/run/Frame.h"
#include "game/economy/CurrencyController.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveManager.h"
#include "persistence/SaveTransfer.h"
#include "services/privacy/GDPRManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace lk {
namespace {

namespace fs = std::filesystem;

const std::string kImport = "Canvas/Screens/ImportSave/Card/Body/";

// One game on a data folder of its own, built the way the headless runner builds it: the app's
// services (the terms asked at the first scene), then the game scene.
struct Game {
    explicit Game(uint64_t seed) : d(seed) {
        folder = DesktopPaths::MakeTempDataFolder();
        d.Device().dataFolder = folder;
    }
    ~Game() {
        d.Ctx().TearDown();  // while the clocks the game reads still stand
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    bool Boot() {
        AddProgressFigures(d.Ctx());
        StartAppServices(d.Ctx(), RunConfig{}, folder, false);
        std::string error;
        const bool ok = BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, GameSceneOptions{false, true, false}, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    double Gold() { return CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Gold); }

    TestDriver d;
    std::string folder;
};

// A save code of another game of ours, with a gold figure no fight of a minute comes near.
std::string CodeFromAnotherDevice() {
    Game donor(99);
    if (!donor.Boot()) return "";
    donor.d.Step(10);
    EXPECT_TRUE(SaveManager::Instance(donor.d.Ctx())->Save());
    std::string text, why;
    EXPECT_TRUE(ReadRegularFile(donor.folder + "/" + SaveManager::kFileName, kMaxSaveFileBytes, text, why));
    SaveDictionary entries;
    EXPECT_TRUE(SaveCodec::Decode(text, entries, why)) << why;
    entries["gold"] = 4242424.0;
    return SaveTransfer::Encode(SaveCodec::Encode(entries));
}

// The recorded run: the terms are answered by the system's alert (the fake device presses
// "Accept"), then a code is pasted in the import card and taken.
Recording RecordARunThatAsksTheDevice(const std::string& code, nlohmann::json& endState) {
    Game g(17);
    FrameClock clock(g.d.Clock());
    g.d.Ctx().clock = &clock;
    Recording header;
    header.seed = 17;
    ReadFolderInto(g.folder, header);
    auto recorder = std::make_unique<Recorder>(g.d.Ctx(), clock, header);
    if (!g.Boot()) return {};
    g.d.Device().messageBoxAnswer = 0;  // "Accept"
    g.d.Step(30);
    EXPECT_TRUE(GDPRManager::HasGivenConsentNow(g.d.Ctx()));
    EXPECT_EQ(g.d.Device().messageBoxes.size(), 1u);
    g.d.FakeClipboard().text = code;
    EXPECT_TRUE(g.d.Click("Canvas/TopBar/OptionsButton"));
    g.d.Step(20);
    EXPECT_TRUE(g.d.Click("Canvas/Screens/Options/Card/Body/ImportSave"));
    g.d.Step(20);
    EXPECT_TRUE(g.d.Click(kImport + "Paste"));
    g.d.Step(5);
    EXPECT_TRUE(g.d.Click(kImport + "Replace"));
    g.d.Step(120);
    EXPECT_NEAR(g.Gold(), 4242424, 1000);  // the imported game plays on
    endState = GameStateFigures(g.d.Ctx());
    const int64_t frames = g.d.Ctx().time.frameCount;
    // Through the file, as a report goes.
    Recording read;
    std::string why;
    EXPECT_TRUE(ReadRecording(WriteRecording(recorder->Take(frames, endState.dump())), read, why)) << why;
    g.d.Ctx().TearDown();  // while the recorder and its clock stand
    return read;
}

struct Replayed {
    int64_t firstDifference = -1;
    size_t answersLeft = 0;
    int checks = 0;
    bool consent = false;
    double gold = 0;
    nlohmann::json endState;
};

// Played again on a device whose alerts answer nothing and whose clipboard is empty.
Replayed Replay(const Recording& recording) {
    Game g(recording.seed);
    std::string why;
    EXPECT_TRUE(WriteFolderFrom(recording, g.folder, why)) << why;
    ReplayFeed feed(g.d.Ctx(), recording);
    g.d.Ctx().clock = &feed.GameClock();
    Replayed r;
    if (!g.Boot()) return r;
    while (g.d.Ctx().time.frameCount < recording.frames) {
        feed.BeforeFrame();
        g.d.Step(1);
    }
    r.firstDifference = feed.FirstDifference();
    r.answersLeft = feed.AnswersLeft();
    r.checks = feed.ChecksCompared();
    r.consent = GDPRManager::HasGivenConsentNow(g.d.Ctx());
    r.gold = g.Gold();
    r.endState = GameStateFigures(g.d.Ctx());
    EXPECT_TRUE(g.d.Device().messageBoxes.empty()) << "the replay asked the device";
    g.d.Ctx().TearDown();  // while the feed and its clock stand
    return r;
}

TEST(ReplayAnswers, TheTermsAlertAndAPastedCodeReplayFromTheRecordingAlone) {
    const std::string code = CodeFromAnotherDevice();
    ASSERT_FALSE(code.empty());
    nlohmann::json recordedEnd;
    const Recording recording = RecordARunThatAsksTheDevice(code, recordedEnd);
    ASSERT_FALSE(HasFailure());
    auto count = [&recording](RecordedEvent::Kind kind) {
        return std::count_if(recording.events.begin(), recording.events.end(),
                             [kind](const RecordedEvent& e) { return e.kind == kind; });
    };
    ASSERT_EQ(count(RecordedEvent::Kind::Alert), 1);
    ASSERT_EQ(count(RecordedEvent::Kind::Paste), 1);

    const Replayed r = Replay(recording);
    EXPECT_EQ(r.firstDifference, -1);
    EXPECT_EQ(r.answersLeft, 0u);
    EXPECT_EQ(r.checks, count(RecordedEvent::Kind::Check));
    EXPECT_GE(r.checks, 3);
    EXPECT_TRUE(r.consent);
    EXPECT_NEAR(r.gold, 4242424, 1000);
    EXPECT_EQ(r.endState, recordedEnd);

    // Without the answers, the same inputs meet the game's own terms card and an empty clipboard:
    // the replay parts ways, and says so.
    Recording bare = recording;
    bare.events.erase(std::remove_if(bare.events.begin(), bare.events.end(),
                                     [](const RecordedEvent& e) { return e.IsAnswer(); }),
                      bare.events.end());
    const Replayed lost = Replay(bare);
    EXPECT_GE(lost.firstDifference, 0);
    EXPECT_FALSE(lost.consent);
    EXPECT_LT(lost.gold, 1000000);
}

// A problem report holds the whole run, and a replay in a window goes through all but its last
// minutes undrawn, as fast as the machine allows, then at the pace of the clock to the end.
TEST(ReplayAnswers, AReportIsShownFromItsLastMinutesAndStillReplaysExactly) {
    Recording report;
    nlohmann::json recordedEnd;
    {
        Game g(23);
        FrameClock clock(g.d.Clock());
        g.d.Ctx().clock = &clock;
        Recording header;
        header.seed = 23;
        Recorder recorder(g.d.Ctx(), clock, header);
        ProblemReports& reports = g.d.Ctx().Statics<ProblemReports>();
        reports.recorder = &recorder;
        reports.folder = g.folder + "/Reports";
        reports.shownFrames = 120;  // ten minutes, in small
        ASSERT_TRUE(g.Boot());
        g.d.Step(200);
        ASSERT_TRUE(g.d.Click("Canvas/BottomBar/shop"));
        g.d.Step(100);
        std::string why;
        const std::string dir = ReportProblem(g.d.Ctx(), why);
        ASSERT_FALSE(dir.empty()) << why;
        std::string text;
        ASSERT_TRUE(
            ReadRegularFile(dir + "/" + ProblemReports::kRecordingName, Recording::kMaxBytes, text, why));
        ASSERT_TRUE(ReadRecording(text, report, why)) << why;
        recordedEnd = GameStateFigures(g.d.Ctx());
        // A run shorter than the minutes shown is shown whole.
        reports.shownFrames = 100000;
        const std::string whole = ReportProblem(g.d.Ctx(), why);
        ASSERT_TRUE(
            ReadRegularFile(whole + "/" + ProblemReports::kRecordingName, Recording::kMaxBytes, text, why));
        Recording all;
        ASSERT_TRUE(ReadRecording(text, all, why)) << why;
        EXPECT_EQ(all.showFrom, 0);
        reports.recorder = nullptr;
        g.d.Ctx().TearDown();
    }
    ASSERT_GT(report.frames, 300);
    EXPECT_EQ(report.showFrom, report.frames - 120);

    Game g(report.seed);
    std::string why;
    ASSERT_TRUE(WriteFolderFrom(report, g.folder, why)) << why;
    ReplayFeed feed(g.d.Ctx(), report);
    g.d.Ctx().clock = &feed.GameClock();
    ASSERT_TRUE(g.Boot());
    // The first display frame runs straight to where the report is shown from (a generous budget:
    // a debug build is slow), and draws nothing on the way.
    EXPECT_EQ(StepReplay(g.d.Ctx(), feed, report, 1, 60.0), report.showFrom);
    EXPECT_EQ(g.d.Ctx().time.frameCount, report.showFrom);
    // From there, the steps the clock makes due, up to the end and not past it.
    int64_t shown = 0;
    while (g.d.Ctx().time.frameCount < report.frames) {
        const int steps = StepReplay(g.d.Ctx(), feed, report, 2, 60.0);
        ASSERT_GE(steps, 1);
        ASSERT_LE(steps, 2);
        shown += steps;
    }
    EXPECT_EQ(shown, 120);
    EXPECT_EQ(StepReplay(g.d.Ctx(), feed, report, 2, 60.0), 0);
    EXPECT_EQ(feed.FirstDifference(), -1);
    EXPECT_GT(feed.ChecksCompared(), 3);
    EXPECT_EQ(GameStateFigures(g.d.Ctx()), recordedEnd);
    g.d.Ctx().TearDown();
}

}  // namespace
}  // namespace lk
