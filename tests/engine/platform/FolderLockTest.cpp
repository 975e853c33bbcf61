/*
 * Checks that a data folder has one holder at a time and that the lock ends with its holder,
 * whether by Release or by the death of the process. Each test works in a fresh temporary folder,
 * and the lock file staying on disk does not count as the lock being held.
 */
#include "engine/platform/FolderLock.h"
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lk {
namespace {

namespace fs = std::filesystem;

class FolderLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = DesktopPaths::MakeTempDataFolder();
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string folder;
};

TEST_F(FolderLockTest, OneHolderAtATime) {
    FolderLock first, second;
    ASSERT_EQ(first.Acquire(folder), FolderLock::Result::Held);
    EXPECT_EQ(second.Acquire(folder), FolderLock::Result::Busy);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.Acquire(folder), FolderLock::Result::Held);
    EXPECT_TRUE(fs::exists(folder + "/" + FolderLock::kFileName));
}

TEST_F(FolderLockTest, TheLockOfAKilledGameNeverBlocksTheNext) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FolderLock lock;
        const char held = lock.Acquire(folder) == FolderLock::Result::Held ? 1 : 0;
        // The byte tells the parent that Acquire has been tried, so the parent's own attempt
        // cannot come first. The child leaves through _exit so that it never runs the rest of the
        // test program.
        if (::write(ready[1], &held, 1) != 1) _exit(1);
        // Keeps the lock held until the parent kills the process, so no destructor gets to release
        // it.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 1);
    FolderLock lock;
    EXPECT_EQ(lock.Acquire(folder), FolderLock::Result::Busy);
    ::kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone; kill alone only sends the signal, and the next Acquire
    // could come too early.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(fs::exists(folder + "/" + FolderLock::kFileName));  // left behind, and harmless
    // The object that was told Busy can be used again for a new attempt.
    EXPECT_EQ(lock.Acquire(folder), FolderLock::Result::Held);
}

TEST_F(FolderLockTest, AFolderThatIsNotThereCannotBeLocked) {
    FolderLock lock;
    std::string error;
    EXPECT_EQ(lock.Acquire(folder + "/missing", &error), FolderLock::Result::Unavailable);
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace lk
