#pragma once
#include "engine/scene/Component.h"

#include <string>

namespace lk {

class DailyReward;
class Image;
class Node;
class Text;

// One day of the calendar: its picture and title, a checkmark once claimed, a glow while it is
// today's and waiting, a grey cover on days still to come.
class DailyRewardTile : public Component {
  public:
    Image* icon = nullptr;
    Text* text = nullptr;
    Node* checkmark = nullptr;
    Node* grey = nullptr;
    Node* glow = nullptr;
    Node* outline = nullptr;
    int index = 0;
    DailyReward* controller = nullptr;
    float iconSize = 100;  // the picture's size at scale 1

    // Shows the tile as the calendar stands.
    void Refresh();
    // A press on the tile: its popup.
    void Select();
    bool Claimed() const;
    bool IsToday() const;
    std::string TypeName() const override { return "DailyRewardTile"; }
};

}  // namespace lk
