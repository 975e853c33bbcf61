#pragma once
#include "engine/scene/Component.h"
#include "persistence/SaveTransfer.h"

#include <string>
#include <vector>

namespace lk {

class Button;
class GameContext;
class Node;
class OptionsMenu;
class Text;
class UIScreen;
class ScrollView;

// The save's way to another device, seen from the options card: "Export save" shows the whole
// save as a code and puts it on the clipboard; "Import save" reads a pasted code, shows what it
// holds, and only on the player's word replaces the game, keeping the current one as a backup.
class SaveTransferCards : public Component {
  public:
    UIScreen* exportScreen = nullptr;
    Text* exportSummary = nullptr;
    Text* exportNote = nullptr;
    ScrollView* codeView = nullptr;
    UIScreen* importScreen = nullptr;
    Text* importPrompt = nullptr;
    Text* importMessage = nullptr;
    Node* importDetails = nullptr;    // the rows of what a good code holds
    std::vector<Text*> detailValues;  // zone, highest monster, gold, gems, play time
    Button* replaceButton = nullptr;
    Button* cancelButton = nullptr;
    Text* replaceNote = nullptr;

    static SaveTransferCards* Instance(GameContext& ctx);

    // The save as it is now, saved first so the code holds the latest progress.
    void OpenExport();
    void CopyAgain();
    void OpenImport();
    // Reads the clipboard as a code and shows what it holds, or why it is refused.
    void Paste();
    // Replaces the game with the checked code; the scene starts again on it.
    void Confirm();

    const std::string& Code() const { return code_; }
    const SaveCodeRead& Checked() const { return checked_; }
    std::string TypeName() const override { return "SaveTransferCards"; }

  protected:
    void Awake() override;

  private:
    void ShowCode();
    void ShowChecked();
    std::string code_;
    SaveCodeRead checked_;
};

// Adds "Export save", "Import save" and "Report a problem" to the options card, the two save cards
// under `screens`, and F12 for the report from anywhere in the game.
void BuildSaveTransfer(GameContext& ctx, OptionsMenu* menu, Node* managers, Node* screens);

}  // namespace lk
