#include "engine/platform/Paths.h"
#include "persistence/SaveFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lk {
namespace {

namespace fs = std::filesystem;

// What a played game's save looks like in size, with a counter that every save moves on.
SaveDictionary GameAt(int32_t counter) {
    SaveDictionary d;
    d["counter"] = counter;
    d["gold"] = counter * 1.5;
    d["w0_levelData"] = std::string("5,4,4,3,-1,2,2,1,0,-1,-1,0,1,2,3");
    for (int i = 0; i < 120; ++i) d["stat_" + std::to_string(i)] = static_cast<double>(counter + i);
    return d;
}

// The child saves as fast as it can and, after each save returns, reports the counter it wrote.
[[noreturn]] void SaveForever(const std::string& path, int32_t from, int reportFd) {
    SaveFile file(path);
    for (int32_t c = from;; ++c) {
        if (!file.Write(GameAt(c))) _exit(3);
        if (::write(reportFd, &c, sizeof c) != static_cast<ssize_t>(sizeof c)) _exit(4);
    }
}

// Kills a saving process at random moments, hundreds of times: every time, the game loads, and
// it holds the last save that was reported done, or the one being written when the kill came.
TEST(SaveCrash, AKillAtAnyMomentLosesNothingBeforeTheLastCompletedSave) {
    const std::string folder = DesktopPaths::MakeTempDataFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/Monster1/gameData.txt";
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> pause(0, 4000);  // microseconds before the kill

    int32_t next = 1;
    int fromBackup = 0, loaded = 0;
    constexpr int kKills = 240;
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SaveForever(path, next, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << status;

        int32_t lastDone = next - 1, value = 0;
        while (::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) lastDone = value;
        ::close(fds[0]);

        SaveFile file(path);
        SaveLoadResult r = file.Load();
        if (lastDone == 0 && r.source == SaveSource::None) continue;  // killed before any save finished
        ASSERT_NE(r.source, SaveSource::None) << "round " << round;
        ASSERT_FALSE(r.damaged) << "round " << round;
        fromBackup += r.source == SaveSource::Backup;
        ++loaded;
        const int32_t got = std::get<int32_t>(r.entries.at("counter"));
        ASSERT_GE(got, lastDone) << "round " << round << ": a completed save was lost";
        ASSERT_LE(got, lastDone + 1) << "round " << round;
        EXPECT_EQ(r.entries, GameAt(got));
        next = got + 1;
    }
    EXPECT_GE(loaded, 200);    // only the first rounds may die before any save is done
    EXPECT_EQ(fromBackup, 0);  // the save itself is never missing or half written
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace lk
