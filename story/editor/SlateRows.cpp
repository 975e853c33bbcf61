/*
 * Turns typed digits into checked numbers and gives slate rows their ids, wires and saved form.
 * Text typed in the InputField goes through Typed and Parse to value_, and onValue reports each
 * new value. A row starts fresh, is read from a story element or is cloned from another row, and
 * GetStoryElement turns it back into an element. A row that is read queues its wire in the
 * LoadCompletion list instead of connecting at once.
 */
#include "story/editor/SlateRows.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputField.h"
#include "story/editor/ConnectorNode.h"
#include "story/editor/StoryEditor.h"
#include "story/editor/StorySlate.h"

#include <charconv>

namespace lk {

// ---- NumberField ----

NumberField* NumberField::Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size, float fontSize) {
    InputField* f = InputField::Create(parent, name, pos, size, fontSize);
    f->padding = 12;
    f->SetCharacterLimit(9);
    auto* n = f->GetNode().AddComponent<NumberField>();
    n->field = f;
    // Awake returns early while field is null, so it is called by hand once field is set. Its
    // subscription count keeps a further call from subscribing twice.
    n->Awake();
    return n;
}

void NumberField::Awake() {
    if (!field || subs.Count() > 0) return;
    subs.Add(field->onChange, [this](const std::string& t) { Typed(t); });
    subs.Add(field->onEndEdit, [this](const std::string&) { Ended(); });
}

std::optional<int> NumberField::Parse(const std::string& text, int lo, int hi) {
    // Nine digits at most keep the value within a 32-bit int. The digit check also refuses a minus
    // sign, which from_chars alone would accept. With a range of 0 to 100, "007" gives 7, while
    // "101" and "-5" give nothing.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

// A value out of range is clamped, not refused: 120 in a field of 1 to 100 becomes 100. With
// notify, onValue is raised even when the value stays the same, unlike in Typed.
void NumberField::SetValue(int v, bool notify) {
    value_ = std::clamp(v, minValue, maxValue);
    if (field) field->SetText(std::to_string(value_), false);
    ShowFault(false);
    if (notify) onValue.Raise(value_);
}

void NumberField::Typed(const std::string& text) {
    if (auto v = Parse(text, minValue, maxValue)) {
        ShowFault(false);
        if (*v != value_) {
            value_ = *v;
            onValue.Raise(value_);
        }
    } else {
        ShowFault(true);  // the value stays the last good one
    }
}

// Text that parsed but is not in its plain form is rewritten too: "007" counts as 7 while typed
// and becomes "7" here. No event is raised, as Typed has already reported the value.
void NumberField::Ended() {
    if (faulty_ || !field || field->GetText() != std::to_string(value_)) SetValue(value_, false);
}

void NumberField::ShowFault(bool fault) {
    faulty_ = fault;
    if (!field || !field->background) return;
    field->background->color = fault ? Color::RGB(0xffd6d2) : Color::RGB(0xfffaf0);
    field->idleOutline = fault ? Color::RGB(0xe2493f) : Color::RGB(0x1a1020);
    field->focusedOutline = fault ? Color::RGB(0xe2493f) : Color::RGB(0x4fd1ff);
    field->background->outlineColor = fault                ? Color::RGB(0xe2493f)
                                      : field->IsFocused() ? field->focusedOutline
                                                           : field->idleOutline;
}

// ---- SlateRow ----

bool SlateRow::InUse() const {
    return GetNode().ActiveSelf();
}

// A row read at (130, 240) in a slate at (100, 200) holds the offset (30, 40); once the slate is
// moved to (300, 200), the row is written at (330, 240).
PseudoVector3 SlateRow::EditorPos() const {
    const Node* slate = GetNode().Parent();
    if (loadedOffset && slate)
        return {slate->position.x + loadedOffset->x, slate->position.y + loadedOffset->y, loadedOffset->z};
    const Vec2 local = slate ? slate->position + GetNode().position : GetNode().position;
    return {local.x, local.y, 0};
}

void SlateRow::DisableOption() {
    if (node) node->ClearConnection();
    GetNode().SetActive(false);
}

void SlateRow::SetupConnection(const std::string& linkedId) {
    if (node && editor) node->SetupConnection(editor->GetSlate(linkedId));
}

void SlateRow::FreshId() {
    // A row taken back into use after DisableOption keeps the id it had.
    if (id.empty() && editor) id = editor->GetNewUniqueID();
}

void SlateRow::ReadId(const StoryElement& e, LoadCompletion& completion, const std::string& linkedId) {
    id = e.id;
    if (editor) editor->AddID(id);
    const Node* slate = GetNode().Parent();
    const Vec2 at = slate ? slate->position : Vec2{};
    // The slate must already stand at its own loaded position, or EditorPos would not give back
    // what was read.
    loadedOffset = Vec3{e.editorPos.x - at.x, e.editorPos.y - at.y, e.editorPos.z};
    if (!linkedId.empty())
        completion.push_back([this, linkedId, alive = GetNode().AliveToken()] {
            // The row may be destroyed before the queue runs, and this would then dangle.
            if (!alive.expired()) SetupConnection(linkedId);
        });
}

// ---- ButtonOption ----

void ButtonOption::Setup() {
    FreshId();
    // Drops the place of an earlier load, so that a reused row is written where it is drawn.
    loadedOffset.reset();
    if (buttonText) buttonText->SetText("Option", false);
}

void ButtonOption::Setup(const OptionElement& e, LoadCompletion& completion) {
    ReadId(e, completion, e.linkedID);
    if (buttonText) buttonText->SetText(e.title, false);
}

void ButtonOption::Clone(const ButtonOption& other) {
    if (buttonText && other.buttonText) buttonText->SetText(other.buttonText->GetText(), false);
    SetupConnection(other.node ? other.node->LinkedID() : std::string());
}

std::shared_ptr<OptionElement> ButtonOption::GetStoryElement() const {
    auto e = std::make_shared<OptionElement>(id, buttonText ? buttonText->GetText() : std::string(),
                                             node ? node->LinkedID() : std::string());
    e->editorPos = EditorPos();
    return e;
}

// ---- WeightedOption ----

int WeightedOption::CurrentValue() const {
    return valueText ? valueText->CurrentValue() : 0;
}

void WeightedOption::Setup() {
    FreshId();
    loadedOffset.reset();
    if (valueText) valueText->SetValue(1, false);
}

void WeightedOption::Setup(const WeightedLink& e, LoadCompletion& completion) {
    ReadId(e, completion, e.linkedID);
    if (valueText) valueText->SetValue(e.probability, false);
}

void WeightedOption::Clone(const WeightedOption& other) {
    if (valueText) valueText->SetValue(other.CurrentValue(), false);
    SetupConnection(other.node ? other.node->LinkedID() : std::string());
}

void WeightedOption::IncrementWeight() {
    // Stepping up ends at 9999, even where the field's own range lets a larger number be typed.
    if (valueText && CurrentValue() <= 9998) valueText->SetValue(CurrentValue() + 1);
}

void WeightedOption::DecrementWeight() {
    if (valueText && CurrentValue() > 1) valueText->SetValue(CurrentValue() - 1);
}

std::shared_ptr<WeightedLink> WeightedOption::GetStoryElement() const {
    auto e = std::make_shared<WeightedLink>(id, CurrentValue(), node ? node->LinkedID() : std::string());
    e->editorPos = EditorPos();
    return e;
}

// ---- StoryRewardSlot ----

int StoryRewardSlot::CurrentValue() const {
    return valueText ? valueText->CurrentValue() : 0;
}

void StoryRewardSlot::SetValue(int v) {
    if (valueText) valueText->SetValue(v, false);
}

void StoryRewardSlot::IncrementValue() {
    if (valueText && CurrentValue() <= 9998) valueText->SetValue(CurrentValue() + 1);
}

void StoryRewardSlot::DecrementValue() {
    if (valueText && CurrentValue() > 1) valueText->SetValue(CurrentValue() - 1);
}

}  // namespace lk
