#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "story/StoryJson.h"
#include "story/editor/StorySlate.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lk {

class Button;
class CameraConstroller;
class ConnectorNode;
class InputField;
class MultiLineField;
class StoryContextMenu;
class Text;

struct StoryEditorOptions {
    std::string dataDir;     // the autosave goes to "<dataDir>/Story/Stories/autosave.auto"
    std::string storiesDir;  // named stories are saved to and opened from here
};

// One fault of the story on the canvas, as the bar at the bottom lists it.
struct EditorFault {
    std::string slateId;  // the slate it concerns; empty for the story itself
    std::string rowId;    // the row, when it is one of a slate's rows
    std::string message;
    bool warningOnly = false;
};

// The story editor's screen: slates on a canvas viewed through a camera, wired from their rows,
// with the menus, the text window, the fault bar, the named stories and the autosave.
class StoryEditor : public Component {
  public:
    // --- The parts of the screen, set when it is built.
    StoryEditorOptions options;
    StoryContextMenu* contextMenu = nullptr;
    CameraConstroller* camera = nullptr;
    Node* slateHolder = nullptr;
    Node* wireLayer = nullptr;
    Node* entryMarker = nullptr;
    ConnectorNode* entryNode = nullptr;
    InputField* nameInput = nullptr;
    Node* editWindow = nullptr;
    InputField* titleInput = nullptr;
    MultiLineField* bodyInput = nullptr;
    StoryTextSlate* currentTargetSlate = nullptr;
    Text* status = nullptr;
    Node* faultBar = nullptr;
    Text* faultHeader = nullptr;
    std::vector<Button*> faultLines;
    Node* dialog = nullptr;
    Text* dialogText = nullptr;
    Button* dialogYes = nullptr;
    Button* dialogNo = nullptr;
    Node* openList = nullptr;
    std::vector<Button*> openEntries;

    std::set<std::string> usedIDs;

    // --- Notifications (the slates and their connectors listen to them).
    Event<std::vector<std::shared_ptr<StoryElement>>&> OnSave;
    Event<> OnClearAll;
    Event<StorySlate*> OnRollOver, OnRollOff, OnMove, OnDelete;

    // --- Ids.
    std::string GetNewUniqueID();
    void AddID(const std::string& id);

    // --- Slates.
    // Every slate on the canvas, in the order they were made.
    const std::vector<StorySlate*>& Slates() const { return slates_; }
    StorySlate* GetSlate(const std::string& id) const;
    StorySlate* SpawnSlate(SlateKind kind, Vec2 worldPosition);
    // Makes a slate of that kind, not yet set up (what a template copy is).
    StorySlate* MakeSlate(SlateKind kind);
    void RegisterSlate(StorySlate* s);
    void ForgetSlate(StorySlate* s);
    // The slate chosen last (pressed, moved or made): the Delete key removes it.
    StorySlate* Selected() const;
    void Select(StorySlate* s);

    // --- Menus.
    void OpenDefaultMenu(Vec2 screenPosition);
    void OpenContextMenu(const std::vector<ContextOption>& options, Vec2 screenPosition);

    // --- Texts.
    void EditTextSlate(StoryTextSlate* slate);
    void ApplyTextSlate();
    void CancelTextSlate();

    // --- The story.
    Story GatherStory() const;
    void New();
    // Writes the autosave (atomically) unless the canvas is empty; true when written.
    bool Autosave();
    void Autoload();
    // Replaces the canvas with the story (as Autoload does after reading it).
    void LoadStory(const Story& story);
    void SetupSlates(const std::vector<std::shared_ptr<StoryElement>>& ordered);
    // While a story loads: its element of that id (the first of a repeated id), or null.
    const StoryElement* LoadingElement(const std::string& id) const;
    // Save: asks first when the story has faults or would replace another story's file, then
    // writes "<storiesDir>/<file name from the story's name>". Open lists the folder's stories.
    void Save();
    bool SaveNamed();  // writes without asking; true when written
    void ShowOpenList();
    bool Open(const std::string& fileName);
    std::string SavePath() const;

    // --- Faults, seen live.
    const std::vector<EditorFault>& Faults() const { return faults_; }
    int FaultCount() const;  // faults that stop the story from playing (not warnings)
    void Validate();
    void FocusFault(size_t index);
    double LastValidationMs() const { return lastValidationMs_; }

    // --- Undo and redo of every edit.
    // Something changed: the next frame records it for undo and checks the story again.
    void Changed();
    bool Undo();
    bool Redo();
    size_t UndoDepth() const { return undo_.size(); }
    size_t RedoDepth() const { return redo_.size(); }
    // Records a pending change now, instead of at the end of the frame.
    void Settle();

    // --- Messages and questions.
    void SetStatus(const std::string& text, bool problem = false);
    void Ask(const std::string& question, const std::string& yes, std::function<void()> onYes);
    void CloseDialog();
    void AnswerYes();
    bool DialogOpen() const;

    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;
    // After a load, the camera shows the slates.
    void FrameSlates();
    // Loads can leave wires to re-draw next frame (rows settle first).
    void RefreshAllConnections();
    std::string TypeName() const override { return "StoryEditor"; }

  protected:
    void Start() override;
    void Update(float dt) override;
    void LateUpdate(float dt) override;

  private:
    void Snapshot();
    void Restore(const std::string& text);
    void ShowFaults();
    std::string LastGoodText() const;

    std::map<std::string, const StoryElement*> loading_;
    std::vector<StorySlate*> slates_;
    StorySlate* selected_ = nullptr;
    std::weak_ptr<void> selectedAlive_;
    std::vector<EditorFault> faults_;
    double lastValidationMs_ = 0;
    bool dirty_ = false;
    bool restoring_ = false;
    bool refreshNextFrame_ = false;
    std::vector<std::string> undo_, redo_;
    std::string current_;     // the story as last recorded
    std::string openedFile_;  // the file this canvas was opened from or saved to
    std::function<void()> dialogAction_;
};

}  // namespace lk
