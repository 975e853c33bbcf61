#pragma once
#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "game/board/GameManager.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/HunterAvatar.h"
#include "game/combat/HunterSlot.h"

#include <cstdlib>
#include <string>

namespace lk {

// The busiest board there is: every slot filled at level 6, five hunters walked in and fighting,
// spells and coins in flight.
struct FightingBoard {
    TestDriver d{9};
    EnemyManager* enemies = nullptr;
    FightingBoard() {
        std::string error;
        if (!BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, GameSceneOptions{false, true, false}, error))
            std::abort();
        auto* gm = GameManager::Instance(d.Ctx());
        enemies = EnemyManager::Instance(d.Ctx());
        Node* hunters = d.FindByName("Hunters");
        for (int i = 0; i < 2; ++i) {
            Node* pos = hunters->AddChild("Extra" + std::to_string(i));
            pos->position = {-300.0f + 600 * i, 60};
            auto* slot = pos->AddComponent<HunterSlot>();
            slot->hunterAvatar = HunterAvatar::Create(d.Ctx(), pos);
            enemies->slots.push_back(slot);
        }
        for (auto* s : gm->AllSlots()) s->SetupEmpty(true);
        for (auto* s : gm->AllSlots()) gm->AddMonsterToSlot(s, 6);
        enemies->Init();
        d.Step(60 * 12);  // everyone has walked in and the fight is on
    }
};

}  // namespace lk
