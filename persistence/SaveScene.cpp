#include "persistence/SaveScene.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "game/board/GameManager.h"
#include "persistence/SaveManager.h"

namespace lk {

SaveManager* BuildSaveManager(GameContext&, Node* managers) {
    return managers->AddChild("SaveManager")->AddComponent<SaveManager>();
}

void BindReturnToGame(GameContext& ctx, GameManager* gm) {
    if (!gm) return;
    std::weak_ptr<void> alive = gm->GetNode().AliveToken();
    SaveManager::OnReturnToGame(ctx).Subscribe([gm, alive](double seconds, bool firstTimeOpen) {
        if (!alive.expired()) gm->HandleReturnToGame(seconds, firstTimeOpen);
    });
}

}  // namespace lk
