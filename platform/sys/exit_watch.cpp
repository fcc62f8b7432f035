// The bounded watch over a started opener's exit status.

#include "platform/sys/exit_watch.h"

namespace ov::sys {

ExitWatch::ExitWatch(Process process, std::uint32_t bound_ms, Failed failed) {
    if (!process || !failed) return;
    thread_ = std::thread([this, process, bound_ms, failed = std::move(failed)] {
        // Polls in kPollMs steps: a bound of 1000 gives at most 20 waits, and stop_ is checked
        // before each.
        for (std::uint32_t waited = 0; waited < bound_ms && !stop_.load(); waited += kPollMs) {
            if (!process.Wait(kPollMs)) continue;
            const auto code = process.ExitCode();
            // Exit code 0, or a stop requested meanwhile, ends the watch without a callback.
            if (code && *code != 0 && !stop_.load()) failed(*code);
            return;
        }
    });
}

ExitWatch::~ExitWatch() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
}

}  // namespace ov::sys
