#include "app/QuitSignals.h"

#include <csignal>
#include <unistd.h>

namespace lk {

namespace {

// A signal handler may only set a flag; this one is the process's, as signals are.
volatile std::sig_atomic_t received = 0;
// The process that set the handlers. A copy forked from it (the system alert's helper is one)
// carries the handlers too, but has no game loop to look at the flag: it ends at once instead of
// living on, and keeping the game waiting for it, past a request to quit.
pid_t owner = 0;

void Note(int signal) {
    if (getpid() != owner) _exit(128 + signal);
    if (received == 0) received = signal;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[3];

}  // namespace

QuitSignals::QuitSignals() {
    received = 0;
    owner = getpid();
    struct sigaction action {};
    action.sa_handler = Note;
    action.sa_flags = SA_RESTART;  // a save being written when the signal comes is not cut short
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

int QuitSignals::Received() {
    return received;
}

}  // namespace lk
