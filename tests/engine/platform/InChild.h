#pragma once
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lk::testing_support {

// Runs `body` in a forked child and gives back "" when it returned "" within `seconds`, else what
// went wrong: its own message, an exception, a hang, a crash. A file that makes the game block or
// read without end fails the one test instead of stopping the whole run; memory is capped so that
// an endless read ends in a failure, not in a machine out of memory.
inline std::string InChild(const std::function<std::string()>& body, unsigned seconds = 20,
                           long capMegabytes = 1024) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(seconds);
        std::thread([capMegabytes] {
            for (;;) {
                long pages = 0, resident = 0;
                if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
                    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
                    std::fclose(f);
                }
                if (resident * ::sysconf(_SC_PAGESIZE) > capMegabytes * 1024 * 1024) ::_exit(7);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }).detach();
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("threw ") + e.what();
        } catch (...) {
            result = "threw something";
        }
        size_t off = 0;
        while (off < result.size()) {
            ssize_t n = ::write(fds[1], result.data() + off, result.size() - off);
            if (n <= 0) break;
            off += static_cast<size_t>(n);
        }
        ::_exit(result.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string message;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) message.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "it hung"
                                           : "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 7) return "it kept reading: over the memory cap";
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && message.empty())
        return "exited with " + std::to_string(WEXITSTATUS(status));
    return message;
}

}  // namespace lk::testing_support
