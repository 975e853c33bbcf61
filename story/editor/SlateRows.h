#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "story/StoryModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lk {

class ConnectorNode;
class InputField;
class StoryEditor;

// Steps queued while a story loads, run once every slate exists (a row may lead to a slate made
// after it).
using LoadCompletion = std::vector<std::function<void()>>;

// A field holding a whole number from minValue to maxValue. Text that is not one (letters,
// a sign, a number out of range) turns the field red and keeps the last good value; when the
// editing ends the field shows that value again.
class NumberField : public Component {
  public:
    InputField* field = nullptr;
    int minValue = 0, maxValue = 1000000;
    // The value after every change to a good one.
    Event<int> onValue;

    static NumberField* Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size, float fontSize);
    int CurrentValue() const { return value_; }
    void SetValue(int v, bool notify = true);
    bool Faulty() const { return faulty_; }
    // Reads text as the field would: a whole number in range, or nothing.
    static std::optional<int> Parse(const std::string& text, int minValue, int maxValue);
    std::string TypeName() const override { return "NumberField"; }

  protected:
    void Awake() override;

  private:
    void Typed(const std::string& text);
    void Ended();
    void ShowFault(bool fault);
    int value_ = 0;
    bool faulty_ = false;
};

// What every row shares: an id that never moves to another row, the connector of its wire, and
// the place it was read at.
class SlateRow : public Component {
  public:
    StoryEditor* editor = nullptr;
    ConnectorNode* node = nullptr;
    std::string id;
    const std::string& ID() const { return id; }
    bool InUse() const;
    // editorPos as read, relative to the slate; kept so that a story read and written back is
    // the same text. None for a row made here, which writes where it is drawn.
    std::optional<Vec3> loadedOffset;
    PseudoVector3 EditorPos() const;
    void DisableOption();
    void SetupConnection(const std::string& linkedId);
    std::string TypeName() const override { return "SlateRow"; }

  protected:
    // Takes a fresh id when it has none.
    void FreshId();
    void ReadId(const StoryElement& e, LoadCompletion& completion, const std::string& linkedId);
};

// One option of a choice slate: its caption and where it leads.
class ButtonOption : public SlateRow {
  public:
    InputField* buttonText = nullptr;
    void Setup();
    void Setup(const OptionElement& e, LoadCompletion& completion);
    void Clone(const ButtonOption& other);
    std::shared_ptr<OptionElement> GetStoryElement() const;
    std::string TypeName() const override { return "ButtonOption"; }
};

// One branch of a randomiser: its weight and where it leads.
class WeightedOption : public SlateRow {
  public:
    NumberField* valueText = nullptr;
    int CurrentValue() const;
    void Setup();
    void Setup(const WeightedLink& e, LoadCompletion& completion);
    void Clone(const WeightedOption& other);
    void IncrementWeight();
    void DecrementWeight();
    std::shared_ptr<WeightedLink> GetStoryElement() const;
    std::string TypeName() const override { return "WeightedOption"; }
};

// One amount of a reward slate (gold minutes or gems).
class StoryRewardSlot : public Component {
  public:
    NumberField* valueText = nullptr;
    int CurrentValue() const;
    void SetValue(int v);
    void IncrementValue();
    void DecrementValue();
    std::string TypeName() const override { return "StoryRewardSlot"; }
};

}  // namespace lk
