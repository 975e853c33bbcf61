/*
 * Gives the save component its own child node and returns it, leaving Load() to the caller.
 */
#include "persistence/SaveScene.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "persistence/SaveManager.h"

namespace lk {

SaveManager* BuildSaveManager(GameContext&, Node* managers) {
    return managers->AddChild("SaveManager")->AddComponent<SaveManager>();
}

}  // namespace lk
