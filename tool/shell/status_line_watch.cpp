/*
 * Runs a thread that waits on a spooler change notification for the queue that printer_name names
 * and, after each settings change, waits delay_ms_ and calls on_change_ on that thread. Stop and
 * the thread share stopping_, the stop event and change_, which change_mutex_ guards so that Stop
 * can close the notification the thread is blocked on.
 */
#include "tool/shell/status_line_watch.h"

#include "platform/clock/clock.h"

namespace ov::shell {

StatusWatch::StatusWatch(spool::Spooler& spooler, std::function<std::u16string()> printer_name,
                         std::function<void()> on_change, std::uint32_t delay_ms)
    : spooler_(spooler),
      printer_name_(std::move(printer_name)),
      on_change_(std::move(on_change)),
      delay_ms_(delay_ms),
      stop_(sync::Event::Create(sync::EventKind::kManualReset, false)) {}

StatusWatch::~StatusWatch() {
    Stop();
}

void StatusWatch::Start() {
    // Starts no second thread, and none when the stop event could not be created.
    if (thread_ || !stop_) return;
    thread_ = sync::Thread::Start([this] { return Body(); });
}

void StatusWatch::Stop() {
    // Set first, so the thread, woken by the closed notification, sees it and ends instead of
    // reopening the printer.
    stopping_.store(true);
    if (stop_) stop_.Set();
    // Closing the notification ends the thread's wait at once.
    CloseChange();
    if (thread_) thread_.Wait(kInfinite);
}

void StatusWatch::CloseChange() {
    std::lock_guard lock(change_mutex_);
    if (change_) spooler_.FindClosePrinterChangeNotification(change_);
    change_ = {};
}

std::uint32_t StatusWatch::Body() {
    while (!stopping_.load()) {
        auto printer = spooler_.OpenPrinterW(printer_name_());
        if (!printer) return 0;
        auto change = spooler_.FindFirstPrinterChangeNotification(
            printer.value(), spool::kPrinterChangeSetPrinter | spool::kPrinterChangeDeletePrinter);
        if (!change) {
            spooler_.ClosePrinter(printer.value());
            return 0;
        }
        {
            // Checked under the mutex: either Stop's CloseChange finds change_ to close, or the
            // thread sees the stop here and closes the notification itself.
            std::lock_guard lock(change_mutex_);
            if (stopping_.load()) {
                spooler_.FindClosePrinterChangeNotification(change.value());
                spooler_.ClosePrinter(printer.value());
                return 0;
            }
            change_ = change.value();
        }
        bool reopen = false;
        bool end = false;
        while (!reopen && !end) {
            auto waited = spooler_.WaitForPrinterChange(change.value(), kInfinite);
            if (stopping_.load()) {
                end = true;
                break;
            }
            // A failed wait, like a failed FindNext, reopens the printer in the outer loop.
            if (waited != spool::WaitResult::kSignalled) {
                reopen = true;
                break;
            }
            auto what = spooler_.FindNextPrinterChangeNotification(change.value());
            if (!what) {
                reopen = true;
            } else if (what.value() & spool::kPrinterChangeDeletePrinter) {
                end = true;
            } else if (what.value() & spool::kPrinterChangeSetPrinter) {
                // The stop event cuts the delay short.
                if (stop_.Wait(delay_ms_) == sync::WaitResult::kSignaled) {
                    end = true;
                } else {
                    on_change_();
                }
            }
        }
        // Cleared under the mutex before the printer closes, so Stop never closes the same
        // notification a second time.
        CloseChange();
        spooler_.ClosePrinter(printer.value());
        if (end) return 0;
    }
    return 0;
}

}  // namespace ov::shell
