#pragma once
// Ending the Vantrel on SIGTERM, SIGINT or SIGHUP as an ordinary end.
//
// The signal handler only writes the signal number to a pipe. A watcher
// thread reads it and calls the handler given to Start, which asks the
// user-interface thread to end its windows; the program then restores what
// it changed (the siblings' bidirectional support, the instance mutex) on
// its normal path. Nothing else runs in the signal handler.

#include <atomic>
#include <functional>
#include <thread>

namespace ov::shell {

class TerminationWatch {
  public:
    TerminationWatch() = default;
    ~TerminationWatch() { Stop(); }
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    // Installs the handlers; `on_signal` runs on the watcher thread once per
    // signal received. The calling thread takes the signals from then on,
    // even when the program was started with them blocked, so one sent
    // before (and pending since) is handled as Start returns. One watch per
    // process. False when it cannot start.
    bool Start(std::function<void(int signal)> on_signal);
    // Puts the previous handlers back and stops the watcher thread.
    void Stop();

    // The last signal received (0: none).
    static int LastSignal();

  private:
    std::thread thread_;
    bool started_ = false;
};

}  // namespace ov::shell
