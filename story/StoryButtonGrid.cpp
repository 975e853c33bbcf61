/*
 * Computes positions around the node's own centre from the count of active children, so hiding a
 * child closes its gap at the next Arrange.
 */
#include "story/StoryButtonGrid.h"

#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "story/StoryDisplayElement.h"

#include <algorithm>
#include <vector>

namespace lk {

void StoryButtonGrid::SetConstraintCount(int count) {
    constraintCount = std::max(1, count);
    Arrange();
}

void StoryButtonGrid::Arrange() {
    std::vector<Node*> shown;
    for (const auto& c : GetNode().Children())
        if (c->ActiveSelf()) shown.push_back(c.get());
    if (shown.empty()) return;
    const int columns = std::max(1, constraintCount);
    // Rounds up: 5 buttons in 2 columns need (5 + 1) / 2 = 3 rows.
    const int rows = (static_cast<int>(shown.size()) + columns - 1) / columns;
    // The gaps come off the width first: 800 with 2 columns and a gap of 30 leaves 385 a cell.
    const Vec2 cell{(width - spacing.x * (columns - 1)) / columns, cellHeight};
    // Centre of the first row. Three rows of 130 with gaps of 26 are 442 high, so it sits at -221
    // + 65 = -156.
    const float top = -(rows * cell.y + (rows - 1) * spacing.y) / 2 + cell.y / 2;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int row = static_cast<int>(i) / columns, col = static_cast<int>(i) % columns;
        // A last row with fewer buttons than columns sits in the middle.
        const int inRow = std::min(columns, static_cast<int>(shown.size()) - row * columns);
        const float rowWidth = inRow * cell.x + (inRow - 1) * spacing.x;
        Node* n = shown[i];
        n->position = {-rowWidth / 2 + cell.x / 2 + col * (cell.x + spacing.x),
                       top + row * (cell.y + spacing.y)};
        if (!resizeCells) continue;
        n->size = cell;
        if (auto* e = n->GetComponent<StoryDisplayElement>(); e && e->objectHolder) {
            e->objectHolder->size = cell;
            // The text stays smaller than its button, leaving 22 at each side and 7 above and
            // below when centred.
            if (e->displayText) e->displayText->GetNode().size = {cell.x - 44, cell.y - 14};
        }
    }
}

}  // namespace lk
