/*
 * Builds the two cards that carry a game between devices as a text code, and hooks them and the
 * problem report into the options menu. BuildSaveTransfer makes the nodes and hands their pointers
 * to SaveTransferCards, whose methods fill them in. Export saves the running game, encodes that
 * file, and puts the code in code_, on the clipboard and on the card. Import goes through
 * checked_: Paste decodes into it, ShowChecked draws the card from it, and Confirm replaces the
 * save only when it is ok, then loads the scene again.
 */
#include "app/SaveTransferScene.h"

#include "app/Recorder.h"
#include "app/SaveTransferText.h"
#include "engine/platform/Clipboard.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/economy/CurrencyController.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveManager.h"
#include "presentation/AudioManager.h"
#include "presentation/OptionsMenu.h"
#include "presentation/Palette.h"
#include "presentation/ScrollView.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"
#include "services/general/SceneLoader.h"
#include "services/notifications/NotificationDisplay.h"

#include <filesystem>
#include <sstream>
#include <typeindex>

namespace lk {

namespace {

// Height of one line of the code, used for both the row and its label so that they stay equal.
constexpr float kCodeLine = 48;
constexpr Color kDoneGreen = Color::RGB(0x2c6e2a);  // dark enough to read on parchment
// Where the save buttons go on the options card's body.
constexpr float kSaveRowY = 410;
// In the same order as the values in ShowChecked, which are matched to these rows by index alone.
// A new detail needs an entry here, a value there and a higher row count in BuildSaveTransfer.
const char* const kDetailNames[] = {"Zone", "Highest monster", "Gold", "Gems", "Play time"};

// F12 anywhere in the game: the same report as the options card's button.
class ProblemReportKey : public Component {
  public:
    OptionsMenu* menu = nullptr;
    std::string TypeName() const override { return "ProblemReportKey"; }

  protected:
    void Update(float) override {
        // menu is set only after the component has been added, hence the null test.
        if (menu && Ctx().Input().GetKeyDown(keys::F12)) menu->ReportProblem();
    }
};

// A centred line of text for the cards, without outline. Long text may shrink only from 38 to 36,
// so the height passed in has to hold the wrapped lines.
Text* Note(Node* parent, const std::string& name, float y, float height, const std::string& text,
           Color color = palette::Ink) {
    Text* t = ui::Label(parent, name, {0, y}, {880, height}, text, 38, color, false);
    t->outlineWidth = 0;
    t->minFontSize = 36;
    return t;
}

}  // namespace

SaveTransferCards* SaveTransferCards::Instance(GameContext& ctx) {
    return ctx.Instance<SaveTransferCards>();
}

void SaveTransferCards::Awake() {
    // Instance looks the component up by this type, so it finds nothing before Awake has run.
    Ctx().RegisterInstance(std::type_index(typeid(SaveTransferCards)), this);
}

void SaveTransferCards::OpenExport() {
    GameContext& c = Ctx();
    // Cleared first, so that a failure on the way leaves no code from an earlier opening to be
    // shown or copied.
    code_.clear();
    auto* saves = SaveManager::Instance(c);
    std::string text, error;
    bool missing = false;
    // The code holds the game as it is this moment, not as the last autosave left it.
    if (saves && saves->Save() && SaveFile::ReadAll(saves->FilePath(), text, missing, error))
        code_ = SaveTransfer::Encode(text);
    // An empty code_ covers each way to fail: no save manager, a save that did not go through, a
    // file that did not read, or a text that did not encode. The card still opens, with the reason
    // in place of the summary and an empty list.
    if (code_.empty()) {
        exportSummary->text = "The save could not be read, so there is no code to show.";
        exportNote->text = "Your game is not changed. Try again in a moment.";
        exportNote->color = palette::Red;
    } else {
        // The summary is taken from the very text that was encoded, not from the live game, so it
        // describes what the code holds.
        SaveDictionary entries;
        std::string why;
        SaveCodec::Decode(text, entries, why);
        const SaveSummary s = SaveTransfer::Summarise(entries);
        exportSummary->text = SaveSummaryText(s);
        ClipboardOf(c).SetText(code_);
        exportNote->text =
            "Copied to the clipboard. On your other device, open Options, press Import save "
            "and paste it.";
        exportNote->color = kDoneGreen;
    }
    ShowCode();
    exportScreen->Open();
}

void SaveTransferCards::CopyAgain() {
    // Without a code the clipboard keeps what the player had there. Otherwise the code copied is
    // the one made when the card opened, even if the game has moved on since.
    if (code_.empty()) return;
    ClipboardOf(Ctx()).SetText(code_);
    exportNote->text = "Copied to the clipboard again.";
}

void SaveTransferCards::ShowCode() {
    Node* content = codeView->content;
    // The children are collected before they are destroyed, because destroying one changes the
    // list being walked.
    std::vector<Node*> old;
    for (const auto& child : content->Children()) old.push_back(child.get());
    for (Node* child : old) Ctx().GetScene().DestroyImmediate(child);
    // One row for each line of the code; an empty code gives no rows and leaves the list blank.
    std::istringstream lines(code_);
    int i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        Node* row = content->AddChild("Line" + std::to_string(i));
        row->size = {820, kCodeLine};
        Text* t =
            ui::Label(row, "Text", {0, 0}, {820, kCodeLine}, line, 36, palette::Ink, false, HAlign::Left);
        t->outlineWidth = 0;
        // The code is shown character for character: nothing in it is read as markup, and a line
        // stays on its one row.
        t->richText = false;
        t->wrap = false;
    }
    codeView->spacing = 0;
    codeView->SetNormalizedPosition(1);
}

void SaveTransferCards::OpenImport() {
    // Drops what was pasted on an earlier visit, so the card does not open with an old code ready
    // to confirm.
    checked_ = SaveCodeRead{};
    ShowChecked();
    importScreen->Open();
}

void SaveTransferCards::Paste() {
    // The result replaces the former one even when it is bad, so a wrong paste after a good one
    // takes the Replace button away again.
    checked_ = SaveTransfer::Decode(ClipboardOf(Ctx()).GetText());
    if (!checked_.ok) AudioManager::Play(Ctx(), "Denied", 1);
    ShowChecked();
}

void SaveTransferCards::ShowChecked() {
    // The card's whole look follows from this one flag, so each change of checked_ must be
    // followed by a call here.
    const bool ok = checked_.ok;
    importDetails->SetActive(ok);
    replaceButton->GetNode().SetActive(ok);
    replaceNote->GetNode().SetActive(ok);
    // Alone, the way out stands in the middle.
    if (cancelButton) cancelButton->GetNode().position.x = ok ? 230 : 0;
    if (!ok) {
        importMessage->text = checked_.message.empty() ? "" : checked_.message + " Nothing was changed.";
        importMessage->color = palette::Red;
        return;
    }
    importMessage->text = "This code holds:";
    importMessage->color = palette::Ink;
    const SaveSummary& s = checked_.summary;
    // Monster levels count from 1, with 0 for none, while GetWorldMonster counts from 0: level 7
    // asks for index 6. A level above this game's total, possible in a code from elsewhere, shows
    // its number without a name.
    std::string monster = s.highestMonster > 0 ? "Level " + std::to_string(s.highestMonster) : "None yet";
    auto* gm = GameManager::Instance(Ctx());
    if (gm && s.highestMonster > 0 && s.highestMonster <= gm->TotalMonsters())
        monster += ", " + gm->GetWorldMonster(s.highestMonster - 1).name;
    // In the order of kDetailNames. A zone of 0 or less shows as 1, and a negative play time means
    // that the save does not tell it.
    const std::string values[] = {
        std::to_string(s.zone > 0 ? s.zone : 1),
        monster,
        CurrencyController::FormatToString(s.gold),
        CurrencyController::FormatToString(s.gems),
        s.playSeconds >= 0 ? PlayTimeText(s.playSeconds) : std::string("unknown"),
    };
    for (size_t i = 0; i < detailValues.size() && i < std::size(values); ++i)
        detailValues[i]->text = values[i];
}

void SaveTransferCards::Confirm() {
    GameContext& c = Ctx();
    // The button is hidden without a good code, but this test is what guards the save itself.
    if (!checked_.ok) return;
    auto* saves = SaveManager::Instance(c);
    const std::string path = saves ? saves->FilePath() : std::string();
    if (!saves || path.empty()) {
        importMessage->text = "This device keeps no save, so nothing can be imported.";
        importMessage->color = palette::Red;
        return;
    }
    // The backup holds the game to this moment; from here the old game writes no more.
    saves->Save();
    // Set after the last save and before the replacement: a save by the running game after Replace
    // would put the old progress over the imported one.
    saves->gameStarted = false;
    SaveFile file(path, &c.log);
    std::string backup, why;
    if (!SaveTransfer::Replace(file, checked_.saveText, backup, why)) {
        // The replacement failed and the old game plays on, so it has to be able to save again.
        saves->gameStarted = true;
        importMessage->text = "The save was not imported: " + why + ".";
        importMessage->color = palette::Red;
        AudioManager::Play(c, "Denied", 1);
        return;
    }
    c.log.Info("Imported a save code" +
               (backup.empty() ? std::string() : "; the game it replaced is kept as " + backup));
    AudioManager::Play(c, "Click", 1);
    // The whole game starts again on the imported save.
    SceneLoader::LoadSceneAsync(c, "Game");
}

// The menu's hooks keep raw pointers to the cards made here, and the cards keep raw pointers to
// their screens' nodes, so managers, screens and menu have to go together.
void BuildSaveTransfer(GameContext& ctx, OptionsMenu* menu, Node* managers, Node* screens) {
    auto* cards = managers->AddChild("SaveTransfer")->AddComponent<SaveTransferCards>();

    // The export card: what the code holds, the code itself in a list, and where it went.
    ui::CardScreen ex = ui::Card(screens, "ExportSave", "Export save", {1000, 1500});
    cards->exportScreen = ex.screen;
    cards->exportSummary = Note(ex.body, "Holds", -560, 100, "");
    cards->exportSummary->bold = true;
    Image* well = ui::Panel(ex.body, "Well", {0, -40}, {880, 860}, palette::Cream, palette::Cream, 24, 0);
    well->outlineColor = palette::ParchmentDark;
    well->outlineWidth = 4;
    // The well is only a backdrop for the list laid over it, so it takes no pointer input.
    well->raycastTarget = false;
    cards->codeView = ScrollView::Create(ex.body, "Code", {0, -40}, {860, 840});
    cards->exportNote = Note(ex.body, "Note", 450, 110, "");
    ui::PillButton(ex.body, "CopyAgain", {-210, 590}, {380, 116}, "Copy again", palette::Blue,
                   [cards] { cards->CopyAgain(); });
    // The screen pointer is copied into the handler because ex is a local that is gone by the time
    // the button is pressed.
    ui::PillButton(ex.body, "Done", {210, 590}, {380, 116}, "Done", palette::Green,
                   [screen = ex.screen] { screen->Close(); });

    // The import card: paste, see what the code holds, then replace or not.
    ui::CardScreen im = ui::Card(screens, "ImportSave", "Import save", {1000, 1360});
    cards->importScreen = im.screen;
    cards->importPrompt =
        Note(im.body, "Prompt", -500, 110, "Copy the save code on your other device, then press Paste code.");
    ui::PillButton(im.body, "Paste", {0, -380}, {420, 116}, "Paste code", palette::Blue,
                   [cards] { cards->Paste(); });
    cards->importMessage = Note(im.body, "Message", -240, 130, "");
    cards->importMessage->bold = true;
    Node* details = im.body->AddChild("Details");
    details->size = {880, 400};
    cards->importDetails = details;
    for (int i = 0; i < 5; ++i) {
        // Rows stand 80 apart and are 72 high, which leaves a gap of 8; the five run from -130 to
        // 190.
        const float y = -130 + 80.0f * static_cast<float>(i);
        Node* row = details->AddChild(std::string("Row") + std::to_string(i));
        row->position = {0, y};
        row->size = {860, 72};
        ui::Panel(row, "Well", {0, 0}, {860, 72}, palette::ParchmentDark.Shade(0.1f), palette::ParchmentDark,
                  20, 0)
            ->raycastTarget = false;
        ui::Label(row, "Name", {-200, 0}, {400, 60}, kDetailNames[i], 38, palette::Dusk, true, HAlign::Left)
            ->outlineWidth = 0;
        Text* value = ui::Label(row, "Value", {200, 0}, {430, 60}, "", 38, palette::Ink, true, HAlign::Right);
        value->outlineWidth = 0;
        // Pushed in row order, since ShowChecked fills these by index.
        cards->detailValues.push_back(value);
    }
    cards->replaceNote =
        Note(im.body, "Warning", 330, 110,
             "This replaces the game on this device. Your current game is kept as a backup file.",
             palette::Red.Shade(0.2f));
    cards->replaceButton = ui::PillButton(im.body, "Replace", {-220, 480}, {440, 116}, "Replace my game",
                                          palette::Red, [cards] { cards->Confirm(); });
    // Built at the x of 230 that ShowChecked gives it beside Replace; without a good code it moves
    // to 0.
    cards->cancelButton = ui::PillButton(im.body, "Cancel", {230, 480}, {360, 116}, "Cancel",
                                         palette::DuskLight, [screen = im.screen] { screen->Close(); });

    menu->exportSave = [cards] { cards->OpenExport(); };
    menu->importSave = [cards] { cards->OpenImport(); };
    // The report's callback may come after the menu has been destroyed, for instance by a scene
    // load, so the token travels with the raw pointer and is tested before the menu is touched.
    menu->reportProblem = [&ctx, menu, alive = menu->GetNode().AliveToken()] {
        ReportProblemAfterFrame(
            ctx, [&ctx, menu, alive](const std::string& folder, bool opened, const std::string& why) {
                if (folder.empty()) ctx.log.Warning("No problem report: " + why);
                // Where no file manager showed the folder, the player is told where it is. The card
                // says it (it shows the version again when next opened), and so does a toast, for F12
                // on the board.
                const std::string shortName =
                    (std::filesystem::path(ctx.Statics<ProblemReports>().folder).filename() /
                     std::filesystem::path(folder).filename())
                        .generic_string();
                const std::string said = folder.empty() ? "No problem report: " + why + "."
                                         : opened       ? "Problem report saved, its folder is open."
                                                  : "Problem report saved in your data folder:\n" + shortName;
                // Only the card's text depends on the menu still being there; the toast is shown
                // either way.
                if (!alive.expired() && menu->versionText) menu->versionText->text = said;
                NotificationDisplay::Show(ctx, said);
            });
    };
    // The buttons, in rows of their own under the card's others.
    if (Node* body = menu->GetNode().Find("Card/Body")) {
        // The two buttons are 360 wide at -190 and 190, which leaves 20 between them; the report
        // button sits 140 further down, at 550.
        ui::PillButton(body, "ExportSave", {-190, kSaveRowY}, {360, 116}, "Export save", palette::DuskLight,
                       [menu] { menu->ExportSave(); });
        ui::PillButton(body, "ImportSave", {190, kSaveRowY}, {360, 116}, "Import save", palette::DuskLight,
                       [menu] { menu->ImportSave(); });
        ui::PillButton(body, "ReportProblem", {0, kSaveRowY + 140}, {560, 116}, "Report a problem",
                       palette::Blue, [menu] { menu->ReportProblem(); });
    }
    // The key has a node of its own under managers, so it does not hang on the options card being
    // open.
    managers->AddChild("ProblemReportKey")->AddComponent<ProblemReportKey>()->menu = menu;
}

}  // namespace lk
