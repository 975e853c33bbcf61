#include "engine/platform/FolderLock.h"
#include "engine/platform/Paths.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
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

// The counter of a whole game in `file`, or -1 when it is missing or does not read as one.
int32_t CounterIn(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    std::stringstream ss;
    ss << in.rdbuf();
    SaveDictionary d;
    std::string why;
    if (!SaveCodec::Decode(ss.str(), d, why)) return -1;
    auto it = d.find("counter");
    if (it == d.end() || !std::holds_alternative<int32_t>(it->second)) return -1;
    const int32_t c = std::get<int32_t>(it->second);
    return d == GameAt(c) ? c : -1;
}

// The child saves as fast as it can and, after each save returns, reports the counter it wrote.
[[noreturn]] void SaveForever(const std::string& path, int32_t from, int reportFd) {
    SaveFile file(path);
    for (int32_t c = from;; ++c) {
        if (!file.Write(GameAt(c))) _exit(3);
        if (::write(reportFd, &c, sizeof c) != static_cast<ssize_t>(sizeof c)) _exit(4);
    }
}

// Kills a saving game at random moments, hundreds of times: every time, the game loads, and it
// holds the last save that was reported done, or the one being written when the kill came; once
// two saves are done, the backup reads too. Each game holds the folder's lock as a real one does;
// in some rounds a second game is started on the same folder meanwhile and must leave at once, and
// the lock of every killed game must not stop the next one.
TEST(SaveCrash, AKillAtAnyMomentLosesNothingBeforeTheLastCompletedSave) {
    const std::string folder = DesktopPaths::MakeTempDataFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/Monster1/gameData.txt";
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> pause(0, 4000);  // microseconds before the kill

    int32_t next = 1;
    int fromBackup = 0, loaded = 0, backupsRead = 0, secondGames = 0;
    constexpr int kKills = 400;
    for (int round = 0; round < kKills; ++round) {
        int fds[2], locked[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::pipe(locked), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            ::close(locked[0]);
            FolderLock lock;
            if (lock.Acquire(folder) != FolderLock::Result::Held) _exit(5);
            const char one = 1;
            if (::write(locked[1], &one, 1) != 1) _exit(4);
            SaveForever(path, next, fds[1]);
        }
        ::close(fds[1]);
        ::close(locked[1]);
        if (round % 4 == 1) {
            // Once the first game has the folder, a second one is started on it.
            char one = 0;
            ASSERT_EQ(::read(locked[0], &one, 1), 1)
                << "round " << round << ": the game never got its folder";
            pid_t second = ::fork();
            ASSERT_GE(second, 0);
            if (second == 0) {
                FolderLock lock;
                const FolderLock::Result r = lock.Acquire(folder);
                if (r == FolderLock::Result::Held) SaveForever(path, 1000000, -1);  // what the lock prevents
                _exit(r == FolderLock::Result::Busy ? 2 : 6);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(second, &status, 0), second);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2)
                << "round " << round << ": the second game did not leave the folder alone: " << status;
            ++secondGames;
        }
        ::close(locked[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "round " << round << ": the saving game stopped by itself: " << status;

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
        if (got >= 2) {
            // The backup is the save before, or already the one that was about to replace it.
            const int32_t backup = CounterIn(file.BackupPath());
            ASSERT_TRUE(backup == got - 1 || backup == got)
                << "round " << round << ": save " << got << " has backup " << backup;
            ++backupsRead;
        }
        next = got + 1;
    }
    EXPECT_GE(loaded, 350);    // only the first rounds may die before any save is done
    EXPECT_EQ(fromBackup, 0);  // the save itself is never missing or half written
    EXPECT_GT(backupsRead, 300);
    std::printf("[ kill loop ] %d kills, %d with a second game, %d loads, %d backups read, %d saves\n",
                kKills, secondGames, loaded, backupsRead, next - 1);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Stops a saving game at each of its system calls in turn and kills it there: after every one of
// these kills the save and its backup both read.
TEST(SaveCrash, AKillAtEveryStepOfASaveLeavesASaveAndABackupThatRead) {
    const std::string folder = DesktopPaths::MakeTempDataFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/Monster1/gameData.txt";
    int points = 0;
    for (int stopAt = 1;; ++stopAt) {
        ASSERT_LT(stopAt, 10000) << "the save never ends";
        std::error_code ec;
        fs::remove_all(folder + "/Monster1", ec);
        {
            SaveFile before(path);
            ASSERT_TRUE(before.Write(GameAt(1)));
            ASSERT_TRUE(before.Write(GameAt(2)));
        }
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SaveFile file(path);
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::raise(SIGSTOP);
            _exit(file.Write(GameAt(3)) ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                     reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            GTEST_SKIP() << "no tracing of child processes here";
        }
        int stops = 0, signal = 0;
        bool finished = false;
        for (;;) {
            ASSERT_EQ(
                ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))),
                0);
            signal = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                finished = true;
                break;
            }
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                signal = WSTOPSIG(status);  // the child's own signal, passed on
                continue;
            }
            // Every stop, before and after each call, is a moment the power could go.
            if (++stops == stopAt) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
        }
        if (finished) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            ASSERT_EQ(CounterIn(path), 3);
            break;
        }
        ++points;
        const int32_t save = CounterIn(path), backup = CounterIn(path + ".bak");
        ASSERT_TRUE(save == 2 || save == 3) << "killed at step " << stopAt << ": the save reads as " << save;
        ASSERT_TRUE(backup == save - 1 || backup == save)
            << "killed at step " << stopAt << ": save " << save << " has backup " << backup;
    }
    EXPECT_GE(points, 10);
    std::printf("[ kill steps ] a save killed at each of its %d steps\n", points);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Two games that save the same file at once (no lock between them) never trip over each other's
// temporary file: every save succeeds and the file is always one whole save.
TEST(SaveCrash, TwoProcessesSavingOneFileAtOnceBothSucceed) {
    const std::string folder = DesktopPaths::MakeTempDataFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/Monster1/gameData.txt";
    ASSERT_TRUE(SaveFile(path).Write(GameAt(1)));
    std::fflush(nullptr);
    pid_t games[2];
    for (int g = 0; g < 2; ++g) {
        games[g] = ::fork();
        ASSERT_GE(games[g], 0);
        if (games[g] == 0) {
            SaveFile file(path);
            for (int32_t c = 0; c < 300; ++c)
                if (!file.Write(GameAt(10 + g * 1000 + c))) _exit(3);
            _exit(0);
        }
    }
    for (pid_t pid : games) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed: " << status;
    }
    EXPECT_GE(CounterIn(path), 10);
    EXPECT_GE(CounterIn(path + ".bak"), 10);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace lk
