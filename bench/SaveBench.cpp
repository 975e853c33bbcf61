#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "engine/platform/Paths.h"
#include "game/board/GameManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/economy/UpgradeManager.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

const lk::DateTime kStart{2024, 5, 1, 9, 0, 0};

// The game as a player leaves it after a session: upgrades bought, the board full and merged,
// statistics counted, saved in its data folder.
struct PlayedGame {
    std::string folder = lk::DesktopPaths::MakeTempDataFolder();
    std::unique_ptr<lk::TestDriver> d;
    lk::SaveManager* save = nullptr;

    explicit PlayedGame(bool play = true) { Boot(kStart, play); }
    ~PlayedGame() {
        d.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Boot(const lk::DateTime& now, bool play) {
        d.reset();
        d = std::make_unique<lk::TestDriver>(5);
        d->Device().dataFolder = folder;
        d->Clock().Set(now);
        std::string error;
        if (!lk::BootGame(d->Ctx(), LAIRKEEP_CONTENT_DIR, lk::GameSceneOptions{false, true, false}, error))
            std::abort();
        save = lk::SaveManager::Instance(d->Ctx());
        if (!save) std::abort();
        if (!play) return;
        lk::GameContext& c = d->Ctx();
        auto* gm = lk::GameManager::Instance(c);
        lk::CurrencyController::Instance(c)->AddCurrency(5e7, lk::CurrencyType::Gold);
        for (int i = 0; i < 4; ++i) lk::UpgradeManager::Instance(c)->AutoUpgrade();
        for (int minute = 0; minute < 5; ++minute) {
            d->Advance(60);
            for (size_t i = 0; i < gm->mergeSlots.size(); ++i)
                for (size_t j = i + 1; j < gm->mergeSlots.size(); ++j) {
                    auto* a = gm->mergeSlots[i];
                    auto* b = gm->mergeSlots[j];
                    if (a->IsActive() && b->IsActive() && a->ItemIndex() == b->ItemIndex())
                        gm->Merge(a, b, true, false);
                }
            d->Advance(1);
        }
        lk::StatTracker::Instance(c)->IncrementStat("killHunters", 1234);
        if (!save->Save()) std::abort();
    }
    std::string SavePath() const { return folder + "/Monster1/gameData.txt"; }
};

// One full save: every manager's entries gathered, encoded, written durably with the backup kept.
void BM_SaveFull(benchmark::State& state) {
    PlayedGame g;
    for (auto _ : state) benchmark::DoNotOptimize(g.save->Save());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(g.SavePath()));
}
BENCHMARK(BM_SaveFull)->Unit(benchmark::kMicrosecond);

// The same without the disk: gathering and encoding only.
void BM_SaveGatherAndEncode(benchmark::State& state) {
    PlayedGame g;
    size_t keys = 0;
    for (auto _ : state) {
        lk::SaveDictionary all;
        for (lk::ISaveLoad* m : lk::SaveManager::Gather(g.d->Ctx())) m->Save(all);
        benchmark::DoNotOptimize(lk::SaveCodec::Encode(all));
        keys = all.size();
    }
    state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_SaveGatherAndEncode)->Unit(benchmark::kMicrosecond);

// One full load of that game into a freshly built scene: the file read and checked, every
// manager loaded, the board rebuilt with its figures. Timed by the save manager itself, so the
// building of the scene around it is left out.
void BM_LoadFull(benchmark::State& state) {
    PlayedGame g;
    const lk::DateTime savedAt = g.d->Clock().now;
    for (auto _ : state) {
        g.Boot(savedAt, false);
        if (g.save->LoadedFrom() != lk::SaveSource::Main) std::abort();
        state.SetIterationTime(g.save->LoadSeconds());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(g.SavePath()));
}
BENCHMARK(BM_LoadFull)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

// Reading and checking the file alone.
void BM_LoadReadAndDecode(benchmark::State& state) {
    PlayedGame g;
    lk::SaveFile file(g.SavePath());
    for (auto _ : state) benchmark::DoNotOptimize(file.Load().entries.size());
}
BENCHMARK(BM_LoadReadAndDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
