#include "app/QuitSignals.h"

#include <csignal>

namespace lk {

namespace {

// A signal handler may only set a flag; this one is the process's, as signals are.
volatile std::sig_atomic_t received = 0;

void Note(int signal) {
    if (received == 0) received = signal;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[3];

}  // namespace

QuitSignals::QuitSignals() {
    received = 0;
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
