#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "story/editor/StorySlate.h"

#include <vector>

namespace lk {

class Button;

// The one pop-up menu of the editor: a column of entries at the pointer. It closes at the next
// click anywhere; a click on an entry runs the entry first.
class StoryContextMenu : public Component {
  public:
    Node* entriesParent = nullptr;
    std::vector<Button*> currentOptions;
    float entryWidth = 380, entryHeight = 64;

    void Setup(const std::vector<ContextOption>& entries, Vec2 screenPosition);
    void CloseList();
    bool IsOpen() const;
    std::vector<std::string> Captions() const;
    std::string TypeName() const override { return "StoryContextMenu"; }

  protected:
    void Update(float dt) override;

  private:
    int64_t openedFrame_ = -1;
};

}  // namespace lk
