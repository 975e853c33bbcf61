#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <string>

namespace lk {

// Lays the active children of its node out in rows of `constraintCount` columns, centred, each
// child sized to its cell: one wide button a row for an odd number of options, two for even.
class StoryButtonGrid : public Component {
  public:
    int constraintCount = 1;
    float width = 800;       // the whole row
    float cellHeight = 130;  // a button's height
    Vec2 spacing{30, 26};
    bool resizeCells = true;  // fit each child's content to its cell

    void SetConstraintCount(int count);
    // Places the children now (the runner calls it after showing or hiding any).
    void Arrange();
    std::string TypeName() const override { return "StoryButtonGrid"; }
};

}  // namespace lk
