#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"
#include "story/StoryModel.h"
#include "story/editor/SlateRows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class Button;
class Group;
class Image;
class InputField;
class StoryEditor;
class Text;

// One entry of a pop-up menu.
struct ContextOption {
    std::string displayTag;
    std::function<void()> onClickAction;
    ContextOption(std::string tag, std::function<void()> action)
        : displayTag(std::move(tag)), onClickAction(std::move(action)) {}
};

enum class SlateKind { Choice, Randomiser, Reward, Exit };

// A card on the canvas standing for one element of the story. The node's origin is the middle of
// its top edge; its position is the element's editorPos.
class StorySlate : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerClickHandler {
  public:
    StoryEditor* editor = nullptr;
    Node* inputNode = nullptr;  // where incoming wires end
    Image* background = nullptr;
    Image* badge = nullptr;  // the fault badge
    Group* group = nullptr;  // dims a slate no path reaches
    bool dragging = false;
    std::string id;
    Vec2 offset;

    const std::string& ID() const { return id; }
    Vec2 NodePosition() const;  // world point of inputNode
    virtual SlateKind Kind() const = 0;

    virtual std::shared_ptr<StoryElement> GetStoryElement() const;
    virtual void Setup(const StoryElement& e, LoadCompletion& completion);
    virtual void Setup();
    void Setup(Vec2 worldPosition);
    virtual void CompileAllElements(std::vector<std::shared_ptr<StoryElement>>& list) const;
    virtual void OnLeftClick(Vec2 position);
    void OnRightClick(Vec2 position);
    virtual void CompileContextOptions(std::vector<ContextOption>& options);
    void Delete();
    // Places the rows and sizes the card after its content changed.
    virtual void Layout() {}
    // The look of a fault (red outline and badge) and of a slate no path reaches (dimmed).
    void ShowFault(bool fault, const std::string& tip = "");
    void ShowReached(bool reached);
    // Out of the view: drawn and hit-tested not at all, so a large story costs what is seen.
    void SetCulled(bool culled);
    bool Culled() const { return culled_; }
    bool Faulty() const { return faulty_; }
    std::string Caption() const;  // how messages name the slate

    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void OnPointerEnter(PointerEvent& e) override;
    void OnPointerExit(PointerEvent& e) override;
    void OnPointerClick(PointerEvent& e) override;
    std::string TypeName() const override { return "StorySlate"; }

  protected:
    void OnEnable() override;
    void OnDestroy() override;
    bool faulty_ = false;
    float depth_ = 0;  // editorPos.z as read, written back unchanged
    bool reached_ = true;
    bool culled_ = false;
    bool listening_ = false;
    bool panning_ = false;  // a drag of another button, handed to the camera
};

class StoryTextSlate : public StorySlate {
  public:
    Text* titleText = nullptr;
    Text* bodyText = nullptr;
    std::string title, body;  // as typed; the displays show them shortened
    void SetTitle(const std::string& text);
    void SetBodyText(const std::string& text);
    void Edit();
    std::shared_ptr<StoryElement> GetStoryElement() const override;
    void Setup(const StoryElement& e, LoadCompletion& completion) override;
    void CompileContextOptions(std::vector<ContextOption>& options) override;
    void OnLeftClick(Vec2 position) override;
};

// Rows shared by choice and randomiser slates.
template <class Row>
struct SlateRowList {
    std::vector<Row*> allOptions;
    Button* addButton = nullptr;
    int ActiveOptions() const;
};

class StoryChoiceSlate : public StoryTextSlate {
  public:
    SlateRowList<ButtonOption> rows;
    std::vector<ButtonOption*>& allOptions = rows.allOptions;
    SlateKind Kind() const override { return SlateKind::Choice; }
    void Setup() override;
    void Setup(const StoryElement& e, LoadCompletion& completion) override;
    void CompileAllElements(std::vector<std::shared_ptr<StoryElement>>& list) const override;
    std::shared_ptr<StoryElement> GetStoryElement() const override;
    void AddOption();
    void RemoveOption(int index);
    int ActiveOptions() const { return rows.ActiveOptions(); }
    std::vector<std::string> GetOptions() const;
    void Layout() override;
};

class StoryExitSlate : public StoryTextSlate {
  public:
    SlateKind Kind() const override { return SlateKind::Exit; }
    std::shared_ptr<StoryElement> GetStoryElement() const override;
    void Layout() override;
};

class StoryRewardSlate : public StoryExitSlate {
  public:
    StoryRewardSlot* goldSlot = nullptr;
    StoryRewardSlot* gemSlot = nullptr;
    InputField* uniqueReward = nullptr;
    SlateKind Kind() const override { return SlateKind::Reward; }
    void Setup() override;
    void Setup(const StoryElement& e, LoadCompletion& completion) override;
    std::shared_ptr<StoryElement> GetStoryElement() const override;
    void Layout() override;
};

class StoryRandSlate : public StorySlate {
  public:
    SlateRowList<WeightedOption> rows;
    std::vector<WeightedOption*>& allOptions = rows.allOptions;
    SlateKind Kind() const override { return SlateKind::Randomiser; }
    void Setup() override;
    void Setup(const StoryElement& e, LoadCompletion& completion) override;
    void CompileAllElements(std::vector<std::shared_ptr<StoryElement>>& list) const override;
    std::shared_ptr<StoryElement> GetStoryElement() const override;
    void AddOption();
    void RemoveOption(int index);
    int ActiveOptions() const { return rows.ActiveOptions(); }
    std::vector<std::string> GetOptions() const;
    void Layout() override;
};

}  // namespace lk
