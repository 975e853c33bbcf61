#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "engine/run/Frame.h"
#include "game/board/GameManager.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/HunterAvatar.h"
#include "game/combat/HunterSlot.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A full board fighting five hunters, spells and coins in flight.
void BM_FightFrame(benchmark::State& state) {
    lk::TestDriver d{9};
    std::string error;
    if (!lk::BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, lk::GameSceneOptions{}, error)) std::abort();
    auto* gm = lk::GameManager::Instance(d.Ctx());
    auto* enemies = lk::EnemyManager::Instance(d.Ctx());
    lk::Node* hunters = d.FindByName("Hunters");
    for (int i = 0; i < 2; ++i) {
        lk::Node* pos = hunters->AddChild("Extra" + std::to_string(i));
        pos->position = {-300.0f + 600 * i, 60};
        auto* slot = pos->AddComponent<lk::HunterSlot>();
        slot->hunterAvatar = lk::HunterAvatar::Create(d.Ctx(), pos);
        enemies->slots.push_back(slot);
    }
    for (auto* s : gm->AllSlots()) s->SetupEmpty(true);
    for (auto* s : gm->AllSlots()) gm->AddMonsterToSlot(s, 6);
    enemies->Init();
    d.Step(60 * 12);  // everyone has walked in and the fight is on
    for (auto _ : state) lk::RunFrame(d.Ctx(), 1.0f / 60.0f, nullptr);
    state.counters["kills"] = enemies->kills;
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
