#pragma once
#include "engine/core/Math.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lk {

// A position written to a story file as three plain numbers (an element card's place in the
// editor); the game itself ignores it.
struct PseudoVector3 {
    float x = 0, y = 0, z = 0;
    PseudoVector3() = default;
    PseudoVector3(float px, float py, float pz) : x(px), y(py), z(pz) {}
    explicit PseudoVector3(Vec3 v) : x(v.x), y(v.y), z(v.z) {}
    Vec3 ToVector() const { return {x, y, z}; }
    bool operator==(const PseudoVector3&) const = default;
};

// A free key and value an element carries through loading and saving; nothing reads it.
struct StoryMetaData {
    std::string id, value;
    bool operator==(const StoryMetaData&) const = default;
};

enum class RewardType { Gold = 0, Gems = 1 };

// Gems: a number of gems. Gold: minutes of the player's total gold income at the time. Zero or
// less: none of that kind.
struct Reward {
    RewardType rewardType = RewardType::Gold;
    float magnitude = 0;
    bool operator==(const Reward&) const = default;
};

// Every kind of element a story file may hold, for the reader's table and for checks.
enum class StoryKind {
    Element,
    Text,
    Choice,
    End,
    Reward,
    Decision,
    Linked,
    Option,
    WeightedLink,
    Cost,
    Condition,
    Challenge
};

class StoryElement {
  public:
    std::string id;
    PseudoVector3 editorPos;
    std::optional<std::vector<StoryMetaData>> metadata;  // null when the file says null

    StoryElement() = default;
    explicit StoryElement(std::string elementId) : id(std::move(elementId)) {}
    virtual ~StoryElement() = default;
    virtual StoryKind Kind() const { return StoryKind::Element; }
    // One line for logs.
    virtual std::string ToString() const { return id; }
};

class TextElement : public StoryElement {
  public:
    std::string title, bodyText;
    TextElement() = default;
    TextElement(std::string elementId, std::string t, std::string body)
        : StoryElement(std::move(elementId)), title(std::move(t)), bodyText(std::move(body)) {}
    StoryKind Kind() const override { return StoryKind::Text; }
    std::string ToString() const override;
};

// A page that ends with one button per option.
class ChoiceElement : public TextElement {
  public:
    std::optional<std::vector<std::string>> options;  // ids of OptionElements
    ChoiceElement() = default;
    ChoiceElement(std::string elementId, std::string t, std::string body, std::vector<std::string> opts)
        : TextElement(std::move(elementId), std::move(t), std::move(body)), options(std::move(opts)) {}
    StoryKind Kind() const override { return StoryKind::Choice; }
    std::string ToString() const override;
    // As stored: empty for a null list.
    std::vector<std::string> GetOptions() const { return options ? *options : std::vector<std::string>{}; }
};

// A last page, closed with its button.
class EndElement : public TextElement {
  public:
    using TextElement::TextElement;
    StoryKind Kind() const override { return StoryKind::End; }
};

// A last page that pays.
class RewardElement : public EndElement {
  public:
    std::optional<std::vector<Reward>> rewards;
    std::string uniqueReward;  // a reward the game defines by id; empty for none
    RewardElement() = default;
    RewardElement(std::string elementId, std::string t, std::string body, std::vector<Reward> r,
                  std::string unique)
        : EndElement(std::move(elementId), std::move(t), std::move(body)),
          rewards(std::move(r)),
          uniqueReward(std::move(unique)) {}
    StoryKind Kind() const override { return StoryKind::Reward; }
};

// An invisible random branch between weighted links.
class DecisionElement : public StoryElement {
  public:
    std::optional<std::vector<std::string>> options;  // ids of WeightedLinks
    DecisionElement() = default;
    DecisionElement(std::string elementId, std::vector<std::string> opts)
        : StoryElement(std::move(elementId)), options(std::move(opts)) {}
    StoryKind Kind() const override { return StoryKind::Decision; }
    std::string ToString() const override;
    std::vector<std::string> GetOptions() const { return options ? *options : std::vector<std::string>{}; }
};

class LinkedElement : public StoryElement {
  public:
    std::string linkedID;
    LinkedElement() = default;
    LinkedElement(std::string elementId, std::string linked)
        : StoryElement(std::move(elementId)), linkedID(std::move(linked)) {}
    StoryKind Kind() const override { return StoryKind::Linked; }
    std::string ToString() const override;
};

// One button of a choice.
class OptionElement : public LinkedElement {
  public:
    std::string title;
    OptionElement() = default;
    OptionElement(std::string elementId, std::string t, std::string linked)
        : LinkedElement(std::move(elementId), std::move(linked)), title(std::move(t)) {}
    StoryKind Kind() const override { return StoryKind::Option; }
    std::string ToString() const override;
};

// One branch of a decision, with its weight.
class WeightedLink : public LinkedElement {
  public:
    int probability = 1;
    WeightedLink() = default;
    WeightedLink(std::string elementId, int weight, std::string linked)
        : LinkedElement(std::move(elementId), std::move(linked)), probability(weight) {}
    StoryKind Kind() const override { return StoryKind::WeightedLink; }
    std::string ToString() const override;
};

// The three kinds below are part of the file format but nothing runs them yet.
class CostElement : public LinkedElement {
  public:
    int cost = 0;
    CostElement() = default;
    CostElement(std::string elementId, int c, std::string linked)
        : LinkedElement(std::move(elementId), std::move(linked)), cost(c) {}
    StoryKind Kind() const override { return StoryKind::Cost; }
};

class ConditionElement : public StoryElement {
  public:
    enum class VarCondition {
        Equal = 0,
        LessThan = 1,
        LessThanEqual = 2,
        GreaterThan = 3,
        GreaterThanEqual = 4
    };
    std::string variableID;
    VarCondition condition = VarCondition::Equal;
    int checkValue = 0;
    bool variableDriven = false;
    std::string checkVarID;
    using StoryElement::StoryElement;
    StoryKind Kind() const override { return StoryKind::Condition; }
};

class ChallengeElement : public StoryElement {
  public:
    std::string playerVar, enemyVar;
    bool playerUseVar = false, enemyUseVar = false;
    int playerCount = 0, enemyCount = 0;
    std::string successID, failID, retreatID;
    using StoryElement::StoryElement;
    StoryKind Kind() const override { return StoryKind::Challenge; }
};

struct Story {
    std::string storyName;
    std::string startID;
    std::vector<std::shared_ptr<StoryElement>> storyElements;
};

// The element as a kind, or null when it is not one (nor derived from one).
template <class T>
const T* StoryAs(const StoryElement* e) {
    return dynamic_cast<const T*>(e);
}

}  // namespace lk
