/*
 * Runs the story canvas: it keeps the list of slates, turns them into a Story and back, and
 * handles saving, faults, undo, dialogs and the view. GatherStory collects the elements through
 * OnSave, and LoadStory clears the canvas and rebuilds it from a Story. An edit calls Changed,
 * which sets dirty_; at the end of the frame Settle takes one undo snapshot and validates. Undo
 * and Redo load such a snapshot with restoring_ set, so that the rebuild does not count as an
 * edit. Wires are refreshed in the next Update after RefreshAllConnections asks for it.
 */
#include "story/editor/StoryEditor.h"

#include "engine/core/Log.h"
#include "engine/platform/FileAside.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/Paths.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFinder.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Keys.h"
#include "engine/ui/Widgets.h"
#include "story/StoryGraph.h"
#include "story/editor/CameraController.h"
#include "story/editor/ConnectorNode.h"
#include "story/editor/EditorFiles.h"
#include "story/editor/EditorLook.h"
#include "story/editor/MultiLineField.h"
#include "story/editor/StoryContextMenu.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace lk {

using namespace editorlook;

namespace {
// Each undo step is the text of the whole story, so this also bounds the memory the history takes.
constexpr size_t kMaxUndo = 200;
// The farthest a loaded story is shown: slates at 85% of their drawn size.
constexpr float kFrameMostSize = 150;
}  // namespace

// ---- ids ----

std::string StoryEditor::GetNewUniqueID() {
    return NewStoryElementId(Ctx().random, usedIDs);
}

void StoryEditor::AddID(const std::string& id) {
    usedIDs.insert(id);
}

// ---- slates ----

StorySlate* StoryEditor::GetSlate(const std::string& id) const {
    if (id.empty()) return nullptr;
    // A destroyed slate can still be in the list for a while, so it is passed over here.
    for (StorySlate* s : slates_)
        if (s->id == id && !s->GetNode().IsDestroyed()) return s;
    return nullptr;
}

void StoryEditor::RegisterSlate(StorySlate* s) {
    if (std::find(slates_.begin(), slates_.end(), s) == slates_.end()) slates_.push_back(s);
}

void StoryEditor::ForgetSlate(StorySlate* s) {
    slates_.erase(std::remove(slates_.begin(), slates_.end(), s), slates_.end());
    if (selected_ == s) selected_ = nullptr;
}

StorySlate* StoryEditor::Selected() const {
    // The order of the tests matters: selected_ may point to freed memory, and the alive token
    // must be checked before the pointer is followed.
    return selected_ && !selectedAlive_.expired() && !selected_->GetNode().IsDestroyed() ? selected_
                                                                                         : nullptr;
}

void StoryEditor::Select(StorySlate* s) {
    StorySlate* before = Selected();
    selected_ = s;
    selectedAlive_ = s ? s->GetNode().AliveToken() : std::weak_ptr<void>();
    // ShowFault gets the state each slate already has; the call is there to redraw it. selected_
    // is set before that, so a slate that asks Selected() while drawing gets the new answer.
    if (before && before != s) before->ShowFault(before->Faulty());
    if (s) s->ShowFault(s->Faulty());
}

StorySlate* StoryEditor::SpawnSlate(SlateKind kind, Vec2 worldPosition) {
    StorySlate* s = MakeSlate(kind);
    s->Setup(worldPosition);
    Select(s);
    Changed();
    return s;
}

// ---- menus ----

void StoryEditor::OpenDefaultMenu(Vec2 screenPosition) {
    // The place is fixed when the menu opens, so the new slate lands where the click was even if
    // the camera moves before an entry is chosen.
    const Vec2 at = ScreenToWorld(screenPosition);
    auto spawn = [this, at](SlateKind k) { return [this, at, k] { SpawnSlate(k, at); }; };
    OpenContextMenu({{"New Choice Slate", spawn(SlateKind::Choice)},
                     {"New Randomiser", spawn(SlateKind::Randomiser)},
                     {"New Reward Slate", spawn(SlateKind::Reward)},
                     {"New Exit Slate", spawn(SlateKind::Exit)}},
                    screenPosition);
}

void StoryEditor::OpenContextMenu(const std::vector<ContextOption>& entries, Vec2 screenPosition) {
    if (contextMenu) contextMenu->Setup(entries, screenPosition);
}

// ---- texts ----

void StoryEditor::EditTextSlate(StoryTextSlate* slate) {
    if (!slate || !editWindow) return;
    currentTargetSlate = slate;
    if (titleInput) titleInput->SetText(slate->title, false);
    if (bodyInput) bodyInput->SetText(slate->body);
    editWindow->SetActive(true);
    editWindow->SetAsLastSibling();
    if (titleInput) titleInput->Focus();
}

void StoryEditor::ApplyTextSlate() {
    StoryTextSlate* target = currentTargetSlate;
    if (!target) return;
    // The target is cleared and the window closed before the slate is tested, so a slate deleted
    // in the meantime does not leave the window open.
    currentTargetSlate = nullptr;
    if (editWindow) editWindow->SetActive(false);
    if (target->GetNode().IsDestroyed()) return;
    target->SetTitle(titleInput ? titleInput->GetText() : target->title);
    target->SetBodyText(bodyInput ? bodyInput->GetText() : target->body);
    Changed();
}

void StoryEditor::CancelTextSlate() {
    currentTargetSlate = nullptr;
    if (editWindow) editWindow->SetActive(false);
}

// ---- the story ----

Story StoryEditor::GatherStory() const {
    std::vector<std::shared_ptr<StoryElement>> list;
    // The listeners of OnSave add their elements to the list, so its order is the order in which
    // they run. The cast is needed because raising the event is not a const operation.
    const_cast<StoryEditor*>(this)->OnSave.Raise(list);
    Story story;
    story.storyName = nameInput ? nameInput->GetText() : std::string("Untitled");
    story.startID = entryNode ? entryNode->LinkedID() : std::string();
    story.storyElements = std::move(list);
    return story;
}

// Empties the canvas without calling Changed itself and without touching the undo lists, which
// lets Restore go through it by way of LoadStory. The text window is cancelled first, so that
// currentTargetSlate does not outlive its slate.
void StoryEditor::New() {
    CancelTextSlate();
    if (contextMenu) contextMenu->CloseList();
    OnClearAll.Raise();
    slates_.clear();
    selected_ = nullptr;
    if (entryNode) entryNode->ClearConnection();
    // The ids of the old story are free again; rows read from the next one put theirs back through
    // AddID.
    usedIDs.clear();
    if (nameInput) nameInput->SetText("Untitled", false);
}

// Returns false both when there is nothing to write and when the folder or file cannot be written;
// failures go to the log, not to the status line.
bool StoryEditor::Autosave() {
    const Story story = GatherStory();
    if (story.storyElements.empty()) return false;  // an earlier autosave stays as it is
    const std::string folder = EditorAutosaveFolder(options.dataDir);
    std::string error;
    if (!DesktopPaths::EnsureFolder(folder, error)) {
        Ctx().log.Error("Cannot make the story folder " + folder + ": " + error);
        return false;
    }
    const std::string path = EditorAutosavePath(options.dataDir);
    if (!WriteFileAtomic(path, WriteStoryJson(story, true), error)) {
        Ctx().log.Error("Cannot write the autosave " + path + ": " + error);
        return false;
    }
    return true;
}

void StoryEditor::Autoload() {
    const std::string folder = EditorAutosaveFolder(options.dataDir);
    std::string error;
    DesktopPaths::EnsureFolder(folder, error);
    const std::string path = EditorAutosavePath(options.dataDir);
    RemoveDeadTemporaries(path);
    if (!PathExists(path)) return;
    std::string text;
    Story story;
    const bool read = ReadRegularFile(path, kMaxStoryFileBytes, text, error);
    // The canvas is cleared before the result is looked at, so an unreadable autosave leaves an
    // empty story and not a half-built one.
    New();
    if (!read || !ReadStoryJson(text, story, error)) {
        // The author's work is not lost to the next quit: it is kept under a name of its own.
        const std::string kept = SetFileAside(path, "unreadable");
        Ctx().log.Error("The autosave " + path + " could not be read (" + error + ")" +
                        (kept.empty() ? std::string() : "; kept as " + kept));
        SetStatus("The autosave could not be read (" + error + "); it is kept as " +
                      std::filesystem::path(kept).filename().string(),
                  true);
        return;
    }
    LoadStory(story);
}

// Answers only while SetupSlates runs inside LoadStory. The map holds plain pointers into the
// story being loaded and is emptied right after, so the result must not be kept.
const StoryElement* StoryEditor::LoadingElement(const std::string& id) const {
    auto it = loading_.find(id);
    return it == loading_.end() ? nullptr : it->second;
}

void StoryEditor::LoadStory(const Story& story) {
    New();
    if (nameInput) nameInput->SetText(story.storyName, false);
    std::vector<std::shared_ptr<StoryElement>> ordered;
    loading_.clear();
    // Null elements are dropped, and of several elements with the same id the first one wins,
    // since emplace refuses the later ones.
    for (const auto& e : story.storyElements)
        if (e && loading_.emplace(e->id, e.get()).second) ordered.push_back(e);
    SetupSlates(ordered);
    loading_.clear();
    // The start can be looked up only now, after SetupSlates has made the slates. When it names
    // none, the marker goes beside the first slate, and on an empty canvas it stays where it is.
    StorySlate* start = GetSlate(story.startID);
    if (entryMarker) {
        if (start) {
            entryMarker->position = start->GetNode().position + Vec2{-kSlateWidth / 2 - 190, 22};
        } else if (!slates_.empty()) {
            entryMarker->position = slates_.front()->GetNode().position + Vec2{-kSlateWidth / 2 - 190, 22};
        }
    }
    if (entryNode) entryNode->SetupConnection(start);
    // Undo and redo leave the camera where the author has it.
    if (!restoring_) FrameSlates();
    RefreshAllConnections();
}

void StoryEditor::SetupSlates(const std::vector<std::shared_ptr<StoryElement>>& ordered) {
    LoadCompletion completion;
    for (const auto& e : ordered) {
        SlateKind kind;
        switch (e->Kind()) {
            case StoryKind::Choice:
                kind = SlateKind::Choice;
                break;
            case StoryKind::Reward:
                kind = SlateKind::Reward;
                break;
            case StoryKind::End:
                kind = SlateKind::Exit;
                break;
            case StoryKind::Decision:
                kind = SlateKind::Randomiser;
                break;
            default:
                continue;  // options and branches are rows; the other kinds have no slate
        }
        StorySlate* s = MakeSlate(kind);
        s->Setup(*e, completion);
        s->Layout();
    }
    Ctx().log.Info("Completed Load");
    // The queued steps connect the rows by id through GetSlate. Run inside the loop above, a row
    // of the first slate that leads to the third would find nothing.
    for (auto& step : completion) step();
    RefreshAllConnections();
}

std::string StoryEditor::SavePath() const {
    return StoryFilePath(options.storiesDir, nameInput ? nameInput->GetText() : std::string());
}

// Up to two questions come before the file is written: one about faults, then one about replacing
// another story. Answering yes to the first runs replaceCheck, which may ask the second; closing
// either dialog ends the save.
void StoryEditor::Save() {
    Settle();
    Validate();  // the question below tells the faults as they stand
    if (GatherStory().storyElements.empty()) {
        SetStatus("Nothing to save: the canvas is empty", true);
        return;
    }
    const std::string path = SavePath();
    const std::string file = std::filesystem::path(path).filename().string();
    auto replaceCheck = [this, path, file] {
        // The file last opened or saved here is replaced without a question; another file that
        // already has this name is not.
        if (PathExists(path) && path != openedFile_)
            Ask("A story is already saved as " + file + ". Replace it?", "Replace", [this] { SaveNamed(); });
        else
            SaveNamed();
    };
    const int faults = FaultCount();
    if (faults > 0) {
        std::string first;
        for (const EditorFault& f : faults_)
            if (!f.warningOnly) {
                first = f.message;
                break;
            }
        Ask("This story has " + std::to_string(faults) + (faults == 1 ? " fault" : " faults") +
                " and would leave a player stuck:\n" + first + "\nSave it anyway?",
            "Save anyway", replaceCheck);
        return;
    }
    replaceCheck();
}

bool StoryEditor::SaveNamed() {
    const Story story = GatherStory();
    std::string error;
    if (!DesktopPaths::EnsureFolder(options.storiesDir, error)) {
        SetStatus("Cannot make the stories folder: " + error, true);
        return false;
    }
    const std::string path = SavePath();
    if (!WriteFileAtomic(path, WriteStoryJson(story, true), error)) {
        SetStatus("Could not save " + std::filesystem::path(path).filename().string() + ": " + error, true);
        return false;
    }
    // Set only after the write has succeeded, because Save skips the replace question for this
    // path.
    openedFile_ = path;
    SetStatus("Saved " + std::filesystem::path(path).filename().string() +
              (FaultCount() > 0 ? " (with faults)" : ""));
    return true;
}

bool StoryEditor::Open(const std::string& fileName) {
    // Only a bare name from the folder's list: nothing reaches outside it.
    if (fileName.empty() || fileName.find('/') != std::string::npos ||
        fileName.find('\\') != std::string::npos || fileName == "." || fileName == "..") {
        SetStatus("Not a story of the folder: " + fileName, true);
        return false;
    }
    const std::string path = (std::filesystem::path(options.storiesDir) / fileName).string();
    std::string text, error;
    Story story;
    // The file is read and parsed in full before the canvas is touched, so a failure leaves the
    // current story as it was.
    if (!ReadRegularFile(path, kMaxStoryFileBytes, text, error) || !ReadStoryJson(text, story, error)) {
        SetStatus("Could not open " + fileName + ": " + error, true);
        return false;
    }
    // Edits still pending go into the history before the canvas is replaced. The Changed call
    // after the load then makes the opening a step of its own, so Undo brings back the earlier
    // story.
    Settle();
    LoadStory(story);
    openedFile_ = path;
    Changed();
    SetStatus("Opened " + fileName);
    return true;
}

// ---- faults ----

int StoryEditor::FaultCount() const {
    return static_cast<int>(
        std::count_if(faults_.begin(), faults_.end(), [](const EditorFault& f) { return !f.warningOnly; }));
}

// Checks the story as it would be saved and ties each problem back to what is on the canvas. A
// problem's element id is looked up among the rows first, then among the slates; an empty id
// concerns the start of the story. The marks on slates and connectors are then all set again, so
// those of mended faults go away.
void StoryEditor::Validate() {
    const auto t0 = std::chrono::steady_clock::now();
    const Story story = GatherStory();
    const std::vector<StoryProblem> problems = ValidateStory(story);
    faults_.clear();
    // Rows by id, with what a message calls them.
    struct RowInfo {
        StorySlate* slate;
        ConnectorNode* node;
        const ButtonOption* option;  // or the branch's number
        int branch;
        std::string Name() const {
            if (option)
                return "Option '" + Shorten(option->buttonText ? option->buttonText->GetText() : "", 24) +
                       "' of " + slate->Caption();
            return "Branch " + std::to_string(branch) + " of " + slate->Caption();
        }
    };
    std::unordered_map<std::string, RowInfo> rows;
    std::unordered_map<std::string, StorySlate*> byId;
    rows.reserve(slates_.size() * 3);
    byId.reserve(slates_.size());
    for (StorySlate* s : slates_) {
        if (s->GetNode().IsDestroyed()) continue;
        byId.emplace(s->id, s);
        if (auto* c = dynamic_cast<StoryChoiceSlate*>(s)) {
            for (ButtonOption* r : c->allOptions)
                if (r->InUse()) rows.emplace(r->id, RowInfo{s, r->node, r, 0});
        } else if (auto* d = dynamic_cast<StoryRandSlate*>(s)) {
            // Branches are numbered from 1 and rows not in use are skipped, so with the second of
            // three rows disabled the third is called Branch 2.
            int i = 0;
            for (WeightedOption* r : d->allOptions)
                if (r->InUse()) rows.emplace(r->id, RowInfo{s, r->node, nullptr, ++i});
        }
    }
    std::unordered_set<StorySlate*> faultySlates;
    std::unordered_set<ConnectorNode*> faultyNodes;
    bool startFault = false;
    for (const StoryProblem& p : problems) {
        EditorFault f;
        f.warningOnly = p.warningOnly;
        if (p.elementId.empty()) {
            f.message = story.startID.empty() ? "The Start marker leads nowhere: wire it to the first page"
                                              : "Story start: " + p.what;
            startFault = !p.warningOnly;
        } else if (auto r = rows.find(p.elementId); r != rows.end()) {
            f.slateId = r->second.slate->id;
            f.rowId = p.elementId;
            f.message =
                r->second.Name() + (p.what == "the link names no element" ? " leads nowhere" : ": " + p.what);
            if (!p.warningOnly) {
                faultySlates.insert(r->second.slate);
                faultyNodes.insert(r->second.node);
            }
        } else if (auto s = byId.find(p.elementId); s != byId.end()) {
            f.slateId = p.elementId;
            std::string caption = s->second->Caption();
            // std::toupper is undefined for negative values, which a plain char can hold for a
            // byte of UTF-8 text, hence the cast to unsigned char.
            caption[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(caption[0])));
            f.message = caption + ": " + p.what;
            if (!p.warningOnly) faultySlates.insert(s->second);
        } else {
            f.message = p.elementId + ": " + p.what;
        }
        faults_.push_back(std::move(f));
    }
    // Faults first, then the warnings.
    std::stable_sort(faults_.begin(), faults_.end(), [](const EditorFault& a, const EditorFault& b) {
        return !a.warningOnly && b.warningOnly;
    });
    // What the start reaches, slate to slate.
    std::unordered_set<StorySlate*> reached;
    reached.reserve(slates_.size());
    std::vector<StorySlate*> todo;
    auto visit = [&](StorySlate* s) {
        // A slate enters the list only when it is first inserted into reached, so a story that
        // loops back on itself still comes to an end.
        if (s && reached.insert(s).second) todo.push_back(s);
    };
    visit(entryNode ? entryNode->TargetSlate() : nullptr);
    while (!todo.empty()) {
        StorySlate* s = todo.back();
        todo.pop_back();
        if (auto* c = dynamic_cast<StoryChoiceSlate*>(s))
            for (ButtonOption* r : c->allOptions)
                if (r->InUse() && r->node) visit(r->node->TargetSlate());
        if (auto* d = dynamic_cast<StoryRandSlate*>(s))
            for (WeightedOption* r : d->allOptions)
                if (r->InUse() && r->node) visit(r->node->TargetSlate());
    }
    for (StorySlate* s : slates_) {
        s->ShowFault(faultySlates.count(s) > 0);
        // While the Start marker leads to no slate, each slate counts as reached; otherwise the
        // whole canvas would be shown as cut off.
        s->ShowReached(reached.count(s) > 0 || !entryNode || !entryNode->TargetSlate());
        auto mark = [&](ConnectorNode* n) {
            if (n) n->SetFault(faultyNodes.count(n) > 0);
        };
        // Rows not in use are marked as well, which clears a fault left on a row that has since
        // been disabled.
        if (auto* c = dynamic_cast<StoryChoiceSlate*>(s))
            for (ButtonOption* r : c->allOptions) mark(r->node);
        if (auto* d = dynamic_cast<StoryRandSlate*>(s))
            for (WeightedOption* r : d->allOptions) mark(r->node);
    }
    if (entryNode) entryNode->SetFault(startFault);
    lastValidationMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ShowFaults();
}

// Writes the result of the last Validate into the header and the lines of the fault bar. Lines
// without a fault are hidden, and faults beyond the last line are only counted.
void StoryEditor::ShowFaults() {
    if (!faultHeader) return;
    const int n = FaultCount();
    const size_t warnings = faults_.size() - static_cast<size_t>(n);
    if (slates_.empty()) {
        faultHeader->text = "<color=#c9c0e0>Right-click the canvas to make a slate</color>";
    } else if (n == 0) {
        faultHeader->text = "<color=#5fcf62>No faults: the story plays to its end</color>" +
                            (warnings ? " <color=#f5c542>(" + std::to_string(warnings) +
                                            (warnings == 1 ? " warning)" : " warnings)") + "</color>"
                                      : std::string());
    } else {
        faultHeader->text = "<color=#ff8a80>" + std::to_string(n) + (n == 1 ? " fault" : " faults") +
                            "</color> <color=#c9c0e0>(click one to go to it)</color>";
    }
    // The bar is as tall as the faults it lists, so the canvas keeps the rest of the screen.
    if (faultBar && faultBar->Parent()) {
        const size_t lines = std::min(faults_.size(), faultLines.size());
        // Three faults give h = 50 + 114 + 6 = 170. On a canvas 1080 high the bar's centre is then
        // at 995; measured from that centre, the header sits at -60 and the lines at -16, 22 and
        // 60.
        const float h = 50 + 38.0f * lines + (lines ? 6 : 0);
        const float H = Ctx().screen.canvasHeight;
        faultBar->size.y = h;
        faultBar->position.y = H - h / 2;
        faultHeader->GetNode().position.y = -h / 2 + 25;
        for (size_t i = 0; i < faultLines.size(); ++i)
            faultLines[i]->GetNode().position.y = -h / 2 + 50 + 38 * (i + 0.5f);
    }
    for (size_t i = 0; i < faultLines.size(); ++i) {
        Node& line = faultLines[i]->GetNode();
        line.SetActive(i < faults_.size());
        if (i >= faults_.size()) continue;
        if (auto* t = line.FindChild("Label")->GetComponent<Text>()) {
            const EditorFault& f = faults_[i];
            std::string msg = Plain(Shorten(f.message, 110));
            t->text =
                (f.warningOnly ? "<color=#f5c542>warning</color>  " : "<color=#ff8a80>fault</color>  ") + msg;
        }
    }
    // With 12 faults and 5 lines the last line ends in "(and 7 more)". The loop above writes each
    // shown line anew, so the addition does not pile up over several calls.
    if (faults_.size() > faultLines.size() && !faultLines.empty())
        if (auto* t = faultLines.back()->GetNode().FindChild("Label")->GetComponent<Text>())
            t->text += "  <color=#c9c0e0>(and " + std::to_string(faults_.size() - faultLines.size()) +
                       " more)</color>";
}

void StoryEditor::FocusFault(size_t index) {
    if (index >= faults_.size() || !camera) return;
    if (StorySlate* s = GetSlate(faults_[index].slateId)) {
        // A slate's position is the middle of its top edge, so half its height is added to aim at
        // its centre. A fault tied to no slate goes to the Start marker instead.
        camera->CentreOn(s->GetNode().position + Vec2{0, s->GetNode().size.y / 2});
        Select(s);
    } else if (entryMarker) {
        camera->CentreOn(entryMarker->position);
    }
}

// ---- undo ----

void StoryEditor::Changed() {
    // Only sets a flag, so many edits within one frame become one undo step.
    if (!restoring_) dirty_ = true;
}

// current_ is the story as it stands and is in neither list; undo_ holds the states before it,
// oldest first. With undo_ = [A] and current_ = B, a new state C gives undo_ = [A, B] and current_
// = C. When the text has not changed, no step is added and the redo steps stay.
void StoryEditor::Snapshot() {
    std::string text = WriteStoryJson(GatherStory(), false);
    if (text == current_) return;
    undo_.push_back(std::move(current_));
    if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
    current_ = std::move(text);
    redo_.clear();
}

void StoryEditor::Settle() {
    if (!dirty_) return;
    dirty_ = false;
    Snapshot();
    Validate();
}

// LoadStory runs with restoring_ set, so Changed does nothing and Settle has no reason to run;
// Validate is therefore called here. Text that cannot be read leaves the canvas as it is.
void StoryEditor::Restore(const std::string& text) {
    Story story;
    std::string error;
    if (!ReadStoryJson(text, story, error)) {
        Ctx().log.Error("An undo step could not be read: " + error);
        return;
    }
    restoring_ = true;
    LoadStory(story);
    restoring_ = false;
    Validate();
}

bool StoryEditor::Undo() {
    // An edit from this same frame first becomes a step, so that it is the one taken back. With
    // undo_ = [A, B] and current_ = C, the call leaves undo_ = [A], current_ = B and redo_ = [C].
    Settle();
    if (undo_.empty()) return false;
    redo_.push_back(current_);
    current_ = std::move(undo_.back());
    undo_.pop_back();
    Restore(current_);
    SetStatus("Undone");
    return true;
}

bool StoryEditor::Redo() {
    // If a pending edit changed the story, Settle has emptied redo_ and there is nothing to redo.
    Settle();
    if (redo_.empty()) return false;
    undo_.push_back(current_);
    current_ = std::move(redo_.back());
    redo_.pop_back();
    Restore(current_);
    SetStatus("Redone");
    return true;
}

// ---- messages ----

void StoryEditor::SetStatus(const std::string& text, bool problem) {
    if (status) status->text = (problem ? "<color=#ff8a80>" : "<color=#c9f0c0>") + Plain(text) + "</color>";
    if (problem) Ctx().log.Warning(text);
}

void StoryEditor::Ask(const std::string& question, const std::string& yes, std::function<void()> onYes) {
    // Without a dialog the answer counts as yes and the action runs at once.
    if (!dialog) {
        if (onYes) onYes();
        return;
    }
    // There is room for one question: a new one replaces the action of a question still open.
    dialogAction_ = std::move(onYes);
    if (dialogText) dialogText->text = Plain(question);
    if (dialogYes)
        if (auto* l = dialogYes->GetNode().FindChild("Label"))
            if (auto* t = l->GetComponent<Text>()) t->text = yes;
    dialog->SetActive(true);
    dialog->SetAsLastSibling();
}

void StoryEditor::CloseDialog() {
    if (dialog) dialog->SetActive(false);
    dialogAction_ = nullptr;
}

void StoryEditor::AnswerYes() {
    // The action is moved out first because CloseDialog clears dialogAction_. The dialog is closed
    // before the action runs, as the action may ask a question of its own, which closing
    // afterwards would dismiss.
    auto action = std::move(dialogAction_);
    CloseDialog();
    if (action) action();
}

bool StoryEditor::DialogOpen() const {
    return dialog && dialog->ActiveSelf();
}

// ---- camera ----

Vec2 StoryEditor::ScreenToWorld(Vec2 screen) const {
    return camera ? camera->ScreenToWorld(screen) : screen;
}

Vec2 StoryEditor::WorldToScreen(Vec2 world) const {
    return camera ? camera->WorldToScreen(world) : world;
}

// Sets zoom and position so that the slates and the Start marker show as well as they can. An
// empty canvas is centred to the lower right of the marker.
void StoryEditor::FrameSlates() {
    if (!camera) return;
    if (slates_.empty()) {
        camera->CentreOn(entryMarker ? entryMarker->position + Vec2{700, 300} : Vec2{});
        return;
    }
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (StorySlate* s : slates_) {
        const Node& n = s->GetNode();
        lo = {std::min(lo.x, n.position.x - n.size.x / 2), std::min(lo.y, n.position.y)};
        hi = {std::max(hi.x, n.position.x + n.size.x / 2), std::max(hi.y, n.position.y + n.size.y)};
    }
    if (entryMarker) lo.x = std::min(lo.x, entryMarker->position.x - 100);
    // The view starts at the drawn size, where every text reads; a story larger than the view
    // starts at its top left.
    // A little smaller when that shows the whole story; never so small that texts do not read.
    const float need = std::max((hi.x - lo.x + 120) / Ctx().screen.canvasWidth,
                                (hi.y - lo.y + 300) / Ctx().screen.canvasHeight);
    // On a canvas 1920 wide, a story 4000 wide needs (4000 + 120) / 1920 = 2.15, which is clamped
    // to 150 / 128 = 1.17. The view is then about 2250 wide, and since the story does not fit, its
    // left edge is placed about 70 units inside the view.
    const float size = CameraConstroller::kDefaultSize * std::clamp(need, 1.0f, kFrameMostSize / 128.0f);
    camera->size = camera->targetZoom = size;
    const float k = size / CameraConstroller::kDefaultSize;
    const Vec2 half = Vec2{Ctx().screen.canvasWidth / 2, Ctx().screen.canvasHeight / 2} * k;
    Vec2 at = (lo + hi) * 0.5f + Vec2{0, 50 * k};
    if (hi.x - lo.x + 120 * k > half.x * 2) at.x = lo.x - 60 * k + half.x;
    if (hi.y - lo.y + 300 * k > half.y * 2) at.y = lo.y - 120 * k + half.y;
    camera->CentreOn(at);
}

void StoryEditor::RefreshAllConnections() {
    refreshNextFrame_ = true;
}

// ---- frame ----

void StoryEditor::Start() {
    // The baseline for undo is taken after Autoload, so the loaded story is the state to return to
    // and Undo cannot go back to the empty canvas before it.
    subs.Add(Ctx().onQuit, [this] { Autosave(); });
    Autoload();
    current_ = WriteStoryJson(GatherStory(), false);
    Validate();
}

void StoryEditor::Update(float) {
    // Comes before the focus test below, so wires are also redrawn while the author types in a
    // field.
    if (refreshNextFrame_) {
        refreshNextFrame_ = false;
        for (ConnectorNode* n : ObjectFinder::FindAll<ConnectorNode>(Ctx())) n->RefreshConnection();
    }
    InputSystem& in = Ctx().Input();
    // While something holds the keyboard focus, these keys belong to it; Backspace in a text must
    // not delete the selected slate.
    if (in.HasFocus()) return;
    // Key codes of letters are their lower-case characters.
    if (in.GetKeyDown('z', keymods::Ctrl)) Undo();
    if (in.GetKeyDown('y', keymods::Ctrl) || in.GetKeyDown('z', keymods::Ctrl | keymods::Shift)) Redo();
    if (in.GetKeyDown('s', keymods::Ctrl) && !DialogOpen()) Save();
    if ((in.GetKeyDown(keys::Delete) || in.GetKeyDown(keys::Backspace)) && !DialogOpen())
        if (StorySlate* s = Selected()) s->Delete();
    // Each press closes one thing, in this order: dialog, story list, text window, context menu.
    if (in.GetBackDown()) {
        if (DialogOpen())
            CloseDialog();
        else if (openList && openList->ActiveSelf())
            openList->SetActive(false);
        else if (currentTargetSlate)
            CancelTextSlate();
        else if (contextMenu && contextMenu->IsOpen())
            contextMenu->CloseList();
    }
}

void StoryEditor::LateUpdate(float) {
    // Runs after the frame's updates, which gathers their edits into one undo step and one
    // validation.
    Settle();
    // Only the slates in view are drawn.
    const Vec2 a = ScreenToWorld({-60, -60});
    const Vec2 b = ScreenToWorld({Ctx().screen.canvasWidth + 60, Ctx().screen.canvasHeight + 60});
    for (StorySlate* s : slates_) {
        const Node& n = s->GetNode();
        // A slate spreads to both sides of position.x but only downwards from position.y. One
        // being dragged is never culled, even when it leaves the view.
        const bool seen = n.position.x + n.size.x / 2 >= a.x && n.position.x - n.size.x / 2 <= b.x &&
                          n.position.y + n.size.y >= a.y && n.position.y <= b.y;
        s->SetCulled(!seen && !s->dragging);
    }
}

}  // namespace lk
