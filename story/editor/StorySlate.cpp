/*
 * Implements the cards on the story canvas: each one turns a story element into an editable slate
 * and back again. Loading or creating goes through a Setup overload, which fills the fields and
 * rows; saving runs the other way, when the editor raises OnSave and the slate appends its
 * elements to the shared list. Slates never talk to each other: they raise the editor's events,
 * and call its Changed when an edit should be recorded. Choice and randomiser slates share the row
 * templates in the middle, which switch a fixed set of ready-made rows on and off instead of
 * creating them.
 */
#include "story/editor/StorySlate.h"

#include "engine/core/Log.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Widgets.h"
#include "story/editor/CameraController.h"
#include "story/editor/ConnectorNode.h"
#include "story/editor/EditorLook.h"
#include "story/editor/StoryEditor.h"

#include <algorithm>

namespace lk {

using namespace editorlook;

// ---- StorySlate ----

Vec2 StorySlate::NodePosition() const {
    // The input node's position is an offset within the slate, so a slate without one answers with
    // its own position.
    const Node& n = GetNode();
    return n.position + (inputNode ? inputNode->position : Vec2{});
}

std::shared_ptr<StoryElement> StorySlate::GetStoryElement() const {
    auto e = std::make_shared<StoryElement>(id);
    // The z value has no effect on placement here; it is kept in depth_ so that loading and saving
    // a story returns it unchanged.
    e->editorPos = {GetNode().position.x, GetNode().position.y, depth_};
    return e;
}

// A loaded slate keeps its saved id, because other elements refer to it by that id, and reports it
// to the editor's record of ids. Contrast the overload below, which asks for a new one.
void StorySlate::Setup(const StoryElement& e, LoadCompletion&) {
    id = e.id;
    GetNode().position = {e.editorPos.x, e.editorPos.y};
    depth_ = e.editorPos.z;
    if (editor) editor->AddID(id);
}

void StorySlate::Setup() {
    if (editor) id = editor->GetNewUniqueID();
}

// Position and layout are settled before OnMove goes out, so listeners see the slate where and as
// large as it will be.
void StorySlate::Setup(Vec2 worldPosition) {
    Setup();
    GetNode().position = worldPosition;
    Layout();
    if (editor) editor->OnMove.Raise(this);
}

void StorySlate::CompileAllElements(std::vector<std::shared_ptr<StoryElement>>& list) const {
    list.push_back(GetStoryElement());
}

void StorySlate::OnLeftClick(Vec2) {}

void StorySlate::OnRightClick(Vec2 position) {
    std::vector<ContextOption> options;
    CompileContextOptions(options);
    if (!options.empty() && editor) editor->OpenContextMenu(options, position);
}

void StorySlate::CompileContextOptions(std::vector<ContextOption>& options) {
    // The menu entry can outlive the slate, so the callback holds a token of the node and tests it
    // before touching the captured pointer.
    options.emplace_back("Delete", [this, alive = GetNode().AliveToken()] {
        if (!alive.expired()) Delete();
    });
}

// OnDelete is raised first, while the slate is still registered and whole, and the node is
// destroyed last. The check at the top makes a second call harmless to the undo record.
// ForgetSlate is called here and again from OnDestroy, so it has to accept a slate it no longer
// holds.
void StorySlate::Delete() {
    if (GetNode().IsDestroyed()) return;
    if (editor) {
        editor->OnDelete.Raise(this);
        editor->ForgetSlate(this);
        if (editor->currentTargetSlate == this) editor->CancelTextSlate();
        editor->Changed();
    }
    GetNode().Destroy();
}

// A fault outranks selection: a selected slate with a fault gets kFault at width 8, a selected one
// without gets kSelected at width 8, any other kOutline at width 5. The selection is read only at
// this moment, so the outline follows a new selection only when this is called again.
void StorySlate::ShowFault(bool fault, const std::string&) {
    faulty_ = fault;
    if (badge) badge->GetNode().SetActive(fault);
    if (background) {
        const bool selected = editor && editor->Selected() == this;
        background->outlineColor = fault ? kFault : selected ? kSelected : kOutline;
        background->outlineWidth = fault || selected ? 8 : 5;
    }
}

void StorySlate::ShowReached(bool reached) {
    reached_ = reached;
    if (group) group->alpha = culled_ ? 0.0f : reached_ ? 1.0f : 0.55f;
}

void StorySlate::SetCulled(bool culled) {
    if (culled == culled_) return;
    culled_ = culled;
    ShowReached(reached_);
}

// A text slate titled Gate with id 7 reads 'Gate' (7). An untitled one falls through to the
// wording for its kind.
std::string StorySlate::Caption() const {
    if (auto* t = dynamic_cast<const StoryTextSlate*>(this); t && !t->title.empty())
        return "'" + Shorten(t->title, 28) + "' (" + id + ")";
    switch (Kind()) {
        case SlateKind::Randomiser:
            return "randomiser " + id;
        default:
            return "slate " + id;
    }
}

// Enabling can happen more than once, and a second pass would subscribe twice and write the slate
// twice on save; listening_ prevents that. With no editor yet the flag stays false, so a later
// enable can still register.
void StorySlate::OnEnable() {
    if (listening_ || !editor) return;
    listening_ = true;
    editor->RegisterSlate(this);
    // A slate already marked destroyed may still be subscribed, and must not end up in the saved
    // story.
    subs.Add(editor->OnSave, [this](std::vector<std::shared_ptr<StoryElement>>& list) {
        if (!GetNode().IsDestroyed()) CompileAllElements(list);
    });
    // Clearing destroys the node directly instead of calling Delete, so it raises no OnDelete and
    // records no edit per slate.
    subs.Add(editor->OnClearAll, [this] { GetNode().Destroy(); });
}

void StorySlate::OnDestroy() {
    if (editor) editor->ForgetSlate(this);
    subs.Clear();
}

void StorySlate::OnBeginDrag(PointerEvent& e) {
    if (e.button != PointerButton::Primary) {
        // A pan that starts on a slate is still a pan.
        if (editor && editor->camera) {
            // Remembers that this drag belongs to the camera, so OnDrag and OnEndDrag pass their
            // events on until it ends.
            panning_ = true;
            editor->camera->OnBeginDrag(e);
        }
        return;
    }
    if (!editor) return;
    dragging = true;
    GetNode().SetAsLastSibling();
    editor->Select(this);
    // Keeps the grabbed point under the pointer. A slate at (100, 50) pressed at world (90, 40)
    // gets offset (10, 10); with the pointer at (190, 40) it moves to (200, 50). The press
    // position is used because the pointer may already have moved when the drag begins.
    offset = GetNode().position - editor->ScreenToWorld(e.pressPosition);
}

void StorySlate::OnDrag(PointerEvent& e) {
    if (panning_) {
        if (editor && editor->camera) editor->camera->OnDrag(e);
        return;
    }
    if (e.button != PointerButton::Primary || !dragging || !editor) return;
    GetNode().position = editor->ScreenToWorld(e.position) + offset;
    // Raised on every step so listeners can follow the slate, while Changed waits for OnEndDrag; a
    // whole drag is thus reported as one edit.
    editor->OnMove.Raise(this);
}

void StorySlate::OnEndDrag(PointerEvent& e) {
    if (panning_) {
        panning_ = false;
        if (editor && editor->camera) editor->camera->OnEndDrag(e);
        return;
    }
    if (e.button != PointerButton::Primary || !dragging) return;
    dragging = false;
    if (editor) editor->Changed();
}

void StorySlate::OnPointerEnter(PointerEvent&) {
    if (editor) editor->OnRollOver.Raise(this);
}

void StorySlate::OnPointerExit(PointerEvent&) {
    if (editor) editor->OnRollOff.Raise(this);
}

void StorySlate::OnPointerClick(PointerEvent& e) {
    // The release that finishes a drag must not also count as a click, which would open the text
    // window on a text slate.
    if (dragging || e.dragging) return;
    // A press on one of the slate's own controls (a field, a button, a wire's dot) is theirs.
    for (Node* n = e.pressNode; n && n != &GetNode(); n = n->Parent())
        if (n->GetComponent<InputField>() || n->GetComponent<Button>() || n->GetComponent<ConnectorNode>())
            return;
    const Vec2 at = e.position;
    if (e.button == PointerButton::Primary) {
        if (editor) editor->Select(this);
        OnLeftClick(at);
    } else if (e.button == PointerButton::Secondary) {
        OnRightClick(at);
    }
}

// ---- StoryTextSlate ----

void StoryTextSlate::SetTitle(const std::string& text) {
    // The full title is kept for saving; only the label is cut to 40 characters. An empty title
    // shows a placeholder that is never stored.
    title = text;
    if (titleText) {
        titleText->text = title.empty() ? "<color=#9a8a75>(no title)</color>" : Plain(Shorten(title, 40));
    }
}

void StoryTextSlate::SetBodyText(const std::string& text) {
    body = text;
    if (bodyText)
        bodyText->text = body.empty() ? "<color=#9a8a75>(no text)</color>" : Plain(Shorten(body, 150));
    // The label has changed, so the card is laid out again before OnMove tells listeners. Changed
    // is not called here, so recording the edit is up to the caller.
    Layout();
    if (editor) editor->OnMove.Raise(this);
}

void StoryTextSlate::Edit() {
    if (editor) editor->EditTextSlate(this);
}

std::shared_ptr<StoryElement> StoryTextSlate::GetStoryElement() const {
    // This builds its own element without calling the base method, so the editor position has to
    // be copied again, as in the other slate kinds.
    auto e = std::make_shared<TextElement>(id, title, body);
    e->editorPos = {GetNode().position.x, GetNode().position.y, depth_};
    return e;
}

void StoryTextSlate::Setup(const StoryElement& e, LoadCompletion& completion) {
    StorySlate::Setup(e, completion);
    if (auto* t = StoryAs<TextElement>(&e)) {
        SetTitle(t->title);
        // Set directly instead of through SetBodyText, which would lay out the card and raise
        // OnMove in the middle of a load. Choice and reward slates call Layout themselves once
        // their own parts are filled.
        body = t->bodyText;
        if (bodyText)
            bodyText->text = body.empty() ? "<color=#9a8a75>(no text)</color>" : Plain(Shorten(body, 150));
    }
}

void StoryTextSlate::CompileContextOptions(std::vector<ContextOption>& options) {
    // The base entries go in first, so Delete stands above Edit in the menu.
    StorySlate::CompileContextOptions(options);
    options.emplace_back("Edit...", [this, alive = GetNode().AliveToken()] {
        if (!alive.expired()) Edit();
    });
}

void StoryTextSlate::OnLeftClick(Vec2) {
    Edit();
}

// ---- rows of choices and randomisers ----

template <class Row>
int SlateRowList<Row>::ActiveOptions() const {
    int n = 0;
    for (const Row* r : allOptions)
        if (r->InUse()) ++n;
    return n;
}

// The slates' inline wrappers call this from other files; an optimised build inlines it here and
// would emit no copy of its own without these.
template struct SlateRowList<ButtonOption>;
// A further row type needs its own line here, or calls to ActiveOptions from other files will not
// link.
template struct SlateRowList<WeightedOption>;

namespace {

// A new slate starts with two blank rows; the remaining ones are disabled and wait for AddRow.
template <class Row>
void SetupRows(SlateRowList<Row>& rows) {
    for (size_t i = 0; i < rows.allOptions.size(); ++i) {
        Row* r = rows.allOptions[i];
        if (i < 2) {
            r->GetNode().SetActive(true);
            r->Setup();
        } else {
            r->DisableOption();
        }
    }
}

template <class Row, class Element>
void SetupRowsFrom(SlateRowList<Row>& rows, const std::vector<const Element*>& elements,
                   LoadCompletion& completion) {
    // Elements fill the rows from the front in their own order, and rows beyond them are disabled.
    // With no elements at all, the first row is still shown blank, so the slate has one row to
    // work with, not the two of a new slate.
    for (size_t i = 0; i < rows.allOptions.size(); ++i) {
        Row* r = rows.allOptions[i];
        if (i < elements.size()) {
            r->GetNode().SetActive(true);
            r->Setup(*elements[i], completion);
        } else if (i == 0 && elements.empty()) {
            r->GetNode().SetActive(true);
            r->Setup();
        } else {
            r->DisableOption();
        }
    }
}

// Takes the first row not in use, which keeps the used rows together at the front. When all are in
// use nothing happens.
template <class Row>
void AddRow(SlateRowList<Row>& rows) {
    for (Row* r : rows.allOptions)
        if (!r->InUse()) {
            r->GetNode().SetActive(true);
            r->Setup();
            break;
        }
}

template <class Row>
void RemoveRow(SlateRowList<Row>& rows, int index) {
    // Relies on the used rows being the first n. Contents move up while the row objects stay in
    // place: removing index 1 from A, B, C clones C into row 1 and disables row 2, leaving A, C.
    // The last row needs no cloning, and an index outside 0 to n - 1 is ignored.
    const int n = rows.ActiveOptions();
    if (index < 0 || index >= n) return;
    if (index != n - 1)
        for (int r = index; r <= n - 2; ++r)
            if (rows.allOptions[static_cast<size_t>(r + 1)]->InUse())
                rows.allOptions[static_cast<size_t>(r)]->Clone(*rows.allOptions[static_cast<size_t>(r + 1)]);
    rows.allOptions[static_cast<size_t>(n - 1)]->DisableOption();
}

template <class Row>
void AfterRows(StorySlate& slate, SlateRowList<Row>& rows) {
    // The button must be shown or hidden before Layout, because PlaceRows reserves space for it
    // only when it is active.
    if (rows.addButton)
        rows.addButton->GetNode().SetActive(rows.ActiveOptions() < static_cast<int>(rows.allOptions.size()));
    slate.Layout();
    if (slate.editor) {
        slate.editor->OnMove.Raise(&slate);
        slate.editor->RefreshAllConnections();  // once more next frame, when the rows have settled
        slate.editor->Changed();
    }
}

template <class Row>
std::vector<std::string> RowIds(const SlateRowList<Row>& rows) {
    // The ids come out in row order, which becomes the order of the options in the saved element.
    std::vector<std::string> ids;
    for (const Row* r : rows.allOptions)
        if (r->InUse()) ids.push_back(r->ID());
    return ids;
}

// Rows sit one under the other, in array order, the hidden ones left out.
template <class Row>
float PlaceRows(SlateRowList<Row>& rows, float top) {
    // y is the top edge of the next free strip, and each row is centred in its own. Two used rows
    // and a visible button put the button at top + 2 * kRowHeight + 30 and return top + 2 *
    // kRowHeight + 62, from which the caller derives the card's height.
    float y = top;
    for (Row* r : rows.allOptions) {
        if (!r->InUse()) continue;
        r->GetNode().position = {0, y + kRowHeight / 2};
        y += kRowHeight;
    }
    if (rows.addButton && rows.addButton->GetNode().ActiveSelf()) {
        rows.addButton->GetNode().position = {0, y + 30};
        y += 62;
    }
    return y;
}

// The background is a separate node and does not follow the card by itself, so both get the same
// size.
void SizeCard(StorySlate& s, float height) {
    Node& n = s.GetNode();
    n.size = {kSlateWidth, height};
    if (s.background) s.background->GetNode().size = n.size;
}

}  // namespace

// ---- StoryChoiceSlate ----

void StoryChoiceSlate::Setup() {
    StorySlate::Setup();
    SetupRows(rows);
    if (editor) editor->Ctx().log.Info("Setup here");
}

void StoryChoiceSlate::Setup(const StoryElement& e, LoadCompletion& completion) {
    StoryTextSlate::Setup(e, completion);
    // The choice stores only ids, and LoadingElement resolves them only while a story loads. An id
    // that is not found or names another type of element is skipped and the rest close up: for a,
    // b, c with b missing, a and c take rows 0 and 1.
    std::vector<const OptionElement*> opts;
    if (auto* c = StoryAs<ChoiceElement>(&e); c && editor)
        for (const std::string& oid : c->GetOptions())
            if (auto* o = dynamic_cast<const OptionElement*>(editor->LoadingElement(oid))) opts.push_back(o);
    SetupRowsFrom(rows, opts, completion);
    // The same button-then-Layout order as AfterRows, which is not used here because it would
    // report the load as an edit.
    if (rows.addButton)
        rows.addButton->GetNode().SetActive(ActiveOptions() < static_cast<int>(allOptions.size()));
    Layout();
}

void StoryChoiceSlate::CompileAllElements(std::vector<std::shared_ptr<StoryElement>>& list) const {
    // The slate's element lists its rows by id only, so each used row must be written as an
    // element of its own for loading to find it.
    list.push_back(GetStoryElement());
    for (const ButtonOption* r : allOptions)
        if (r->InUse()) list.push_back(r->GetStoryElement());
}

std::shared_ptr<StoryElement> StoryChoiceSlate::GetStoryElement() const {
    auto e = std::make_shared<ChoiceElement>(id, title, body, GetOptions());
    e->editorPos = {GetNode().position.x, GetNode().position.y, depth_};
    return e;
}

void StoryChoiceSlate::AddOption() {
    AddRow(rows);
    AfterRows(*this, rows);
}

void StoryChoiceSlate::RemoveOption(int index) {
    RemoveRow(rows, index);
    AfterRows(*this, rows);
}

std::vector<std::string> StoryChoiceSlate::GetOptions() const {
    return RowIds(rows);
}

void StoryChoiceSlate::Layout() {
    SizeCard(*this, PlaceRows(rows, kRowsTopText) + 14);
}

// ---- StoryExitSlate ----

std::shared_ptr<StoryElement> StoryExitSlate::GetStoryElement() const {
    auto e = std::make_shared<EndElement>(id, title, body);
    e->editorPos = {GetNode().position.x, GetNode().position.y, depth_};
    return e;
}

void StoryExitSlate::Layout() {
    // There are no rows to place, so the height is fixed whatever the length of the body.
    SizeCard(*this, kBodyTop + kBodyHeight + 16);
}

// ---- StoryRewardSlate ----

void StoryRewardSlate::Setup() {
    StorySlate::Setup();
    // A new reward slate starts at one gold and one gem, with no unique reward.
    if (goldSlot) goldSlot->SetValue(1);
    if (gemSlot) gemSlot->SetValue(1);
    if (uniqueReward) uniqueReward->SetText("", false);
}

void StoryRewardSlate::Setup(const StoryElement& e, LoadCompletion& completion) {
    StoryTextSlate::Setup(e, completion);
    if (auto* r = StoryAs<RewardElement>(&e)) {
        if (r->rewards)
            for (const Reward& w : *r->rewards) {
                // Whole amounts only, cut toward zero; a later reward of a kind wins.
                const float m = std::clamp(w.magnitude, -1e6f, 1e6f);
                // The clamp runs before the cast so the value fits an int, and the max removes
                // negatives: 2.9 gives 2, -5 gives 0 and 5000000 gives 1000000.
                const int v = std::max(0, static_cast<int>(m));
                if (w.rewardType == RewardType::Gold && goldSlot) goldSlot->SetValue(v);
                if (w.rewardType == RewardType::Gems && gemSlot) gemSlot->SetValue(v);
            }
        if (uniqueReward) uniqueReward->SetText(r->uniqueReward, false);
    }
    Layout();
}

std::shared_ptr<StoryElement> StoryRewardSlate::GetStoryElement() const {
    // Both kinds are written even when their amount is 0, and a missing slot counts as 0.
    std::vector<Reward> rewards{
        {RewardType::Gems, static_cast<float>(gemSlot ? gemSlot->CurrentValue() : 0)},
        {RewardType::Gold, static_cast<float>(goldSlot ? goldSlot->CurrentValue() : 0)}};
    auto e = std::make_shared<RewardElement>(id, title, body, std::move(rewards),
                                             uniqueReward ? uniqueReward->GetText() : std::string());
    e->editorPos = {GetNode().position.x, GetNode().position.y, depth_};
    return e;
}

void StoryRewardSlate::Layout() {
    // Reserves three row heights regardless of the values, so the card never changes size.
    SizeCard(*this, kRowsTopText + 3 * kRowHeight + 14);
}

// ---- StoryRandSlate ----

void StoryRandSlate::Setup() {
    StorySlate::Setup();
    SetupRows(rows);
}

void StoryRandSlate::Setup(const StoryElement& e, LoadCompletion& completion) {
    StorySlate::Setup(e, completion);
    // Resolved as in the choice slate, but only weighted links are accepted as rows.
    std::vector<const WeightedLink*> links;
    if (auto* d = StoryAs<DecisionElement>(&e); d && editor)
        for (const std::string& lid : d->GetOptions())
            if (auto* w = dynamic_cast<const WeightedLink*>(editor->LoadingElement(lid))) links.push_back(w);
    SetupRowsFrom(rows, links, completion);
    if (rows.addButton)
        rows.addButton->GetNode().SetActive(ActiveOptions() < static_cast<int>(allOptions.size()));
    Layout();
}

void StoryRandSlate::CompileAllElements(std::vector<std::shared_ptr<StoryElement>>& list) const {
    // As with choices, the decision holds just the ids, so its weighted links follow it as
    // separate elements.
    list.push_back(GetStoryElement());
    for (const WeightedOption* r : allOptions)
        if (r->InUse()) list.push_back(r->GetStoryElement());
}

std::shared_ptr<StoryElement> StoryRandSlate::GetStoryElement() const {
    auto e = std::make_shared<DecisionElement>(id, GetOptions());
    e->editorPos = {GetNode().position.x, GetNode().position.y, depth_};
    return e;
}

void StoryRandSlate::AddOption() {
    AddRow(rows);
    AfterRows(*this, rows);
}

void StoryRandSlate::RemoveOption(int index) {
    RemoveRow(rows, index);
    AfterRows(*this, rows);
}

std::vector<std::string> StoryRandSlate::GetOptions() const {
    return RowIds(rows);
}

void StoryRandSlate::Layout() {
    // Rows start at kRowsTopRand, not kRowsTopText, since this slate's element carries no title or
    // body.
    SizeCard(*this, PlaceRows(rows, kRowsTopRand) + 14);
}

}  // namespace lk
