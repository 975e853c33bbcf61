#pragma once

namespace lk {

// While one lives, SIGTERM, SIGINT and SIGHUP (a shutdown, Ctrl+C, a closed terminal or a logout)
// no longer end the process on the spot: they are noted, and the run's loop ends through its
// normal path, which saves. The handlers before are put back when it goes.
class QuitSignals {
  public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The first signal received, or 0.
    static int Received();
    // The exit code for a run that a signal ended: 128 + the signal, as shells report it.
    static int ExitCode() { return Received() ? 128 + Received() : 0; }
};

}  // namespace lk
