/*
 * Presses the export, import and problem report buttons of the options card in the whole game,
 * with a real save file on disk and the test device standing in for the system's clipboard and
 * file manager. SetUp writes one save, which the transfer tests read back as their reference. An
 * export turns that file into a code on the clipboard. An import goes in two steps: the paste only
 * checks the code and fills the card, and the press on Replace takes it and starts the game again.
 */
#include "app/Recorder.h"
#include "app/RecordingFile.h"
#include "app/SaveTransferScene.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Keys.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveManager.h"
#include "persistence/SaveTransfer.h"
#include "presentation/OptionsMenu.h"
#include "presentation/UIScreen.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lk {
namespace {

namespace fs = std::filesystem;

// These end in a slash so that a child's name can be added straight on.
const std::string kOptions = "Canvas/Screens/Options/Card/Body/";
const std::string kExport = "Canvas/Screens/ExportSave/Card/Body/";
const std::string kImport = "Canvas/Screens/ImportSave/Card/Body/";

// Read in binary so that comparisons are byte for byte. A file that cannot be opened reads as an
// empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The whole game on a data folder of its own, so that its save is a real file.
class SaveTransferScene : public BoardFixture {
  protected:
    // The device gets its folder before the base SetUp runs, so that what is started there already
    // finds it.
    void SetUp() override {
        folder = DesktopPaths::MakeTempDataFolder();
        ASSERT_FALSE(folder.empty());
        d.Device().dataFolder = folder;
        BoardFixture::SetUp();
        // A fatal assert in the base SetUp returns only from that function, so it has to be looked
        // for here before the game is used.
        if (HasFatalFailure()) return;
        savePath = folder + "/" + SaveManager::kFileName;
        Board({3, 3, 5, -1, 7});
        d.Step(30);
        // The file has to exist before a test starts, as OtherGame and the comparisons read it.
        ASSERT_TRUE(SaveManager::Instance(d.Ctx())->Save());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // An empty shot name means no picture is taken. The picture comes before the press, while the
    // options card is still the one in front.
    void OpenOptionsAndPress(const std::string& button, const std::string& shot = "") {
        ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));
        d.Step(20);
        ASSERT_TRUE(OptionsMenu::Instance(d.Ctx())->IsOpen());
        if (!shot.empty()) SceneShot(d.Ctx(), shot);
        ASSERT_TRUE(d.Click(kOptions + button)) << button;
        d.Step(20);
    }
    std::string TextAt(const std::string& path) {
        Node* n = d.Find(path);
        auto* t = n ? n->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // A node that does not exist counts as not shown, just like one that is inactive or has an
    // inactive parent.
    bool Shows(const std::string& path) {
        Node* n = d.Find(path);
        return n && n->ActiveInHierarchy();
    }
    // This game's save with other figures: what a code from another device carries.
    std::string OtherGame(double gold, int32_t zone) {
        // Starting from the save on disk keeps every other entry as the game wrote it. The C++
        // type of a value picks the kind that is stored, hence 321.0 and not 321.
        SaveDictionary entries;
        std::string why;
        EXPECT_TRUE(SaveCodec::Decode(ReadText(savePath), entries, why)) << why;
        entries["gold"] = gold;
        entries["zone"] = zone;
        entries["diamonds"] = 321.0;
        return SaveCodec::Encode(entries);
    }
    // Looks the controller up on each call, so that after an import it reads the game that was
    // started again.
    double Gold() { return CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Gold); }

    std::string folder, savePath;
};

TEST_F(SaveTransferScene, ExportShowsTheWholeSaveAsACodeAndCopiesIt) {
    OpenOptionsAndPress("ExportSave", "options-with-save-buttons");
    auto* cards = SaveTransferCards::Instance(d.Ctx());
    ASSERT_NE(cards, nullptr);
    EXPECT_TRUE(cards->exportScreen->IsOpen());
    // The code on the clipboard is the save on disk, as it is this moment.
    const std::string code = d.FakeClipboard().text;
    const SaveCodeRead read = SaveTransfer::Decode(code);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.saveText, ReadText(savePath));
    // Every line of it is on the card, in order.
    std::istringstream lines(code);
    // The count goes on past the loop, because a code with no lines at all would pass every check
    // inside it.
    int i = 0;
    for (std::string line; std::getline(lines, line); ++i)
        ASSERT_EQ(TextAt(kExport + "Code/Content/Line" + std::to_string(i) + "/Text"), line) << i;
    EXPECT_GT(i, 10);
    EXPECT_NE(TextAt(kExport + "Holds").find("Zone"), std::string::npos);
    EXPECT_NE(TextAt(kExport + "Note").find("Copied to the clipboard"), std::string::npos);
    SceneShot(d.Ctx(), "save-export");

    // Emptied first, so that the code found afterwards can only have come from this press.
    d.FakeClipboard().text.clear();
    ASSERT_TRUE(d.Click(kExport + "CopyAgain"));
    EXPECT_EQ(d.FakeClipboard().text, code);
    ASSERT_TRUE(d.Click(kExport + "Done"));
    d.Step(30);
    EXPECT_FALSE(cards->exportScreen->IsOpen());
}

TEST_F(SaveTransferScene, ImportShowsWhatTheCodeHoldsAndReplacesOnlyOnConfirm) {
    const std::string before = ReadText(savePath);
    d.FakeClipboard().text = SaveTransfer::Encode(OtherGame(987654, 8));
    OpenOptionsAndPress("ImportSave");
    EXPECT_FALSE(Shows(kImport + "Replace"));  // nothing to replace with before a paste
    ASSERT_TRUE(d.Click(kImport + "Paste"));
    d.Step(5);
    EXPECT_EQ(TextAt(kImport + "Message"), "This code holds:");
    // Zones are stored from 0 and shown from 1, so the 8 put into the code reads as 9.
    EXPECT_EQ(TextAt(kImport + "Details/Row0/Value"), "9");
    const int highest = SaveTransfer::Decode(d.FakeClipboard().text).summary.highestMonster;
    // Finding the text at position 0 means that the value starts with it; what follows the comma
    // is left open.
    EXPECT_EQ(TextAt(kImport + "Details/Row1/Value").rfind("Level " + std::to_string(highest) + ", ", 0), 0u);
    EXPECT_EQ(TextAt(kImport + "Details/Row2/Value"), CurrencyController::FormatToString(987654));
    EXPECT_EQ(TextAt(kImport + "Details/Row3/Value"), "321");
    EXPECT_TRUE(Shows(kImport + "Replace"));
    SceneShot(d.Ctx(), "save-import-check");
    // Checked, not yet taken: the game and its file are as they were.
    EXPECT_EQ(ReadText(savePath), before);
    // The imported figure has to be far above what this game owns, or neither this check nor the
    // one after Replace would tell the two games apart.
    EXPECT_LT(Gold(), 987654);

    ASSERT_TRUE(d.Click(kImport + "Replace"));
    d.Step(30);
    // The game started again on the imported save, and the one it replaced is kept.
    EXPECT_NEAR(Gold(), 987654, 100);  // and the fight earns on from there
    EXPECT_TRUE(fs::exists(savePath + ".before-import-1"));
    SaveDictionary kept;
    std::string why;
    ASSERT_TRUE(SaveCodec::Decode(ReadText(savePath + ".before-import-1"), kept, why)) << why;
    // The file kept aside must hold the replaced game, not a copy of the imported one. std::get
    // throws if the entry is not a double.
    EXPECT_LT(std::get<double>(kept["gold"]), 987654);
    EXPECT_EQ(sink->Count(LogLevel::Error), 0u);
}

TEST_F(SaveTransferScene, ABrokenCodeIsRefusedOnTheCardAndChangesNothing) {
    const std::string before = ReadText(savePath);
    std::string code = SaveTransfer::Encode(OtherGame(5, 2));
    // Half of a good code: its beginning is still genuine, so the refusal has to come from
    // noticing that the end is gone.
    code.resize(code.size() / 2);
    d.FakeClipboard().text = code;
    OpenOptionsAndPress("ImportSave");
    ASSERT_TRUE(d.Click(kImport + "Paste"));
    d.Step(5);
    EXPECT_NE(TextAt(kImport + "Message").find("cut short"), std::string::npos)
        << TextAt(kImport + "Message");
    EXPECT_NE(TextAt(kImport + "Message").find("Nothing was changed."), std::string::npos);
    EXPECT_FALSE(Shows(kImport + "Replace"));
    EXPECT_FALSE(Shows(kImport + "Details"));
    SceneShot(d.Ctx(), "save-import-refused");
    // Leaves time for a late write to show before the file is compared.
    d.Step(200);
    EXPECT_EQ(ReadText(savePath), before);
}

TEST_F(SaveTransferScene, ReportAProblemWritesARecordingThatReadsAndAPictureAndOpensTheFolder) {
    FrameClock clock(d.Clock());
    Recording header;
    header.seed = 21;
    Recorder recorder(d.Ctx(), clock, header);
    ProblemReports& reports = d.Ctx().Statics<ProblemReports>();
    // The reports are shared through the game's context while the recorder is local to this test,
    // so the pointer is taken back at the end.
    reports.recorder = &recorder;
    reports.folder = folder + "/Reports";
    d.Step(10);
    OpenOptionsAndPress("ReportProblem");
    ASSERT_EQ(d.Device().openedFolders.size(), 1u);
    // A copy, not a reference: the second report adds to this list, which may move its strings.
    const std::string dir = d.Device().openedFolders.back();
    ASSERT_EQ(dir.rfind(reports.folder + "/report-", 0), 0u) << dir;
    Recording read;
    std::string why;
    ASSERT_TRUE(ReadRecording(ReadText(dir + "/" + ProblemReports::kRecordingName), read, why)) << why;
    EXPECT_EQ(read.seed, 21u);
    EXPECT_GT(read.events.size(), 2u);  // at least the presses that opened the card
    EXPECT_GT(fs::file_size(dir + "/" + ProblemReports::kScreenshotName), 1000u);
    EXPECT_NE(TextAt(kOptions + "Version").find("its folder is open"), std::string::npos);
    // F12 anywhere does the same, into a folder of its own. Where no file manager takes the
    // folder, the toast names it instead.
    OptionsMenu::Instance(d.Ctx())->Close();
    d.Step(20);
    // The device still notes the folder it was asked to open, so the list grows to two even though
    // the request is refused.
    d.Device().canOpenFolders = false;
    d.PressKey(keys::F12);
    ASSERT_EQ(d.Device().openedFolders.size(), 2u);
    // Two reports made shortly after one another must not share a folder, or the second would
    // overwrite the first.
    EXPECT_NE(d.Device().openedFolders[1], dir);
    EXPECT_TRUE(fs::exists(d.Device().openedFolders[1] + "/" + ProblemReports::kRecordingName));
    d.Step(20);
    // The toast names the folder relative to the data folder, so only the last part of the full
    // path is expected after Reports/.
    EXPECT_EQ(TextAt("Canvas/Toast/Text"), "Problem report saved in your data folder:\nReports/" +
                                               fs::path(d.Device().openedFolders[1]).filename().string());
    SceneShot(d.Ctx(), "problem-report-toast");
    reports.recorder = nullptr;
}

}  // namespace
}  // namespace lk
