#pragma once
#include "engine/scene/Component.h"
#include "game/rewards/Chest.h"

namespace lk {

class Image;

// The chest on the chest screen: its closed picture, then its open one.
class ChestDisplay : public Component {
  public:
    Image* picture = nullptr;
    Chest chest;

    void Setup(const Chest& c);
    void OpenChest();
    void CloseChest();
    std::string TypeName() const override { return "ChestDisplay"; }
};

}  // namespace lk
