#include "app/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace lk {
namespace {

// The game notes a request to quit and saves before it goes; a copy of the process forked to show
// the system's alert must not outlive the request, or the game would wait on it for ever.
TEST(QuitSignals, TheGameNotesAQuitAndAForkedCopyEndsAtOnce) {
    QuitSignals signals;
    ASSERT_EQ(QuitSignals::Received(), 0);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The alert's helper: it waits, as one does for the player's answer.
        char one = 1;
        (void)!write(ready[1], &one, 1);
        for (;;) pause();
    }
    char one = 0;
    ASSERT_EQ(read(ready[0], &one, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);

    // The game itself only notes it, to save and leave through its own loop.
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(QuitSignals::Received(), SIGTERM);
}

}  // namespace
}  // namespace lk
