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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
// Beside the whole, the two halves apart: gathering and encoding, and the write to the disk.
void BM_SaveFull(benchmark::State& state) {
    PlayedGame g;
    for (auto _ : state) benchmark::DoNotOptimize(g.save->Save());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(g.SavePath()));
    using Clock = std::chrono::steady_clock;
    Clock::duration gather{}, write{};
    const int rounds = 20;
    lk::SaveFile file(g.SavePath());
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        lk::SaveDictionary all;
        for (lk::ISaveLoad* m : lk::SaveManager::Gather(g.d->Ctx())) m->Save(all);
        const std::string text = lk::SaveCodec::Encode(all);
        const auto t1 = Clock::now();
        if (!file.WriteText(text)) std::abort();
        write += Clock::now() - t1;
        gather += t1 - t0;
    }
    auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / rounds;
    };
    state.counters["gather_encode_us"] = us(gather);
    state.counters["disk_write_us"] = us(write);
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

// What a start-up does with that game: the content read and checked, the scene built, the save
// file read and every manager loaded, the board rebuilt with its figures. The save manager's own
// share is reported apart (save_load_us).
void BM_LoadFull(benchmark::State& state) {
    PlayedGame g;
    const lk::DateTime savedAt = g.d->Clock().now;
    double saveLoad = 0;
    int64_t n = 0;
    for (auto _ : state) {
        g.d.reset();  // the last game's tear-down is no part of a start
        const auto t0 = std::chrono::steady_clock::now();
        g.Boot(savedAt, false);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (g.save->LoadedFrom() != lk::SaveSource::Main) std::abort();
        saveLoad += g.save->LoadSeconds();
        ++n;
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(g.SavePath()));
    state.counters["save_load_us"] = n ? 1e6 * saveLoad / static_cast<double>(n) : 0;
}
BENCHMARK(BM_LoadFull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Reading and checking the file alone.
void BM_LoadReadAndDecode(benchmark::State& state) {
    PlayedGame g;
    lk::SaveFile file(g.SavePath());
    for (auto _ : state) benchmark::DoNotOptimize(file.Load().entries.size());
}
BENCHMARK(BM_LoadReadAndDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
