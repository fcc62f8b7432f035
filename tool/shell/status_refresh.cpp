/*
 * Runs one status refresh at a time on its own thread. Start claims under_way_ and starts Body,
 * which takes the named polling mutex without waiting, files a refresh request with an event to
 * answer it, waits up to wait_ms_, then releases the request and the mutex. Stop sets stopping_
 * and the outstanding event under mutex_, so a waiting Body ends at once.
 */
#include "tool/shell/status_refresh.h"

#include "platform/clock/clock.h"
#include "platform/sync/named_mutex.h"

namespace ov::shell {

StatusRefresh::StatusRefresh(std::u16string mutex_name, std::uint32_t wait_ms)
    : mutex_name_(std::move(mutex_name)), wait_ms_(wait_ms) {}

StatusRefresh::~StatusRefresh() {
    Stop();
}

sync::Thread StatusRefresh::Start(const vantrel::StatusManager& manager, OVSRM_HANDLE handle,
                                  std::atomic<bool>& monitor_busy) {
    if (stopping_.load()) return {};
    bool idle = false;
    // Only the caller that flips under_way_ from false to true starts a thread.
    if (!under_way_.compare_exchange_strong(idle, true)) return {};
    std::lock_guard lock(mutex_);
    thread_ = sync::Thread::Start(
        [this, &manager, handle, &monitor_busy] { return Body(manager, handle, monitor_busy); });
    if (!thread_) under_way_.store(false);
    return thread_;
}

void StatusRefresh::Stop() {
    stopping_.store(true);
    sync::Thread running;
    {
        std::lock_guard lock(mutex_);
        if (answer_) answer_.Set();
        running = thread_;
    }
    if (running && !running.IsCurrent()) running.Wait(kInfinite);
}

std::uint32_t StatusRefresh::Body(const vantrel::StatusManager& manager, OVSRM_HANDLE handle,
                                  std::atomic<bool>& monitor_busy) {
    // Clears under_way_ on every return path of Body.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag.store(false); }
    } done{under_way_};

    sync::NamedMutex polling = sync::NamedMutex::Create(mutex_name_);
    if (!polling) return 0;
    const sync::WaitResult taken = polling.Take(0);
    if (taken == sync::WaitResult::kTimedOut) {
        // The service (or a Status Window) is polling: ask nothing now.
        monitor_busy.store(true);
        return 0;
    }
    if (taken == sync::WaitResult::kFailed) return 0;
    monitor_busy.store(false);

    sync::Event answer = sync::Event::Create(sync::EventKind::kManualReset, false);
    if (!answer) {
        polling.Release();
        return 0;
    }
    {
        std::lock_guard lock(mutex_);
        // A Stop that came before answer_ was published had nothing to set, so the event is set
        // here and the wait ends at once.
        if (stopping_.load()) answer.Set();
        answer_ = answer;
    }
    const std::u16string names(kRefreshValueNames);
    // Byte count including the terminator, two bytes per character: a 3-character list gives 8.
    const auto names_bytes = static_cast<std::uint32_t>(2 * (names.size() + 1));
    std::uint32_t request = 0;
    const int result = manager.SetReqPrinterStatusEventW(
        handle, srm::kRefreshRequest, names.c_str(), names_bytes, &answer, &request);
    // A failed request sets the event itself, so the wait does not run the full wait_ms_.
    if (result != OVSRM_OK || request == 0) answer.Set();
    answer.Wait(wait_ms_);
    if (request != 0) {
        std::uint32_t reserved1 = 0, reserved2 = 0;
        manager.ResSetPrinterStatus(handle, request, &reserved1, &reserved2);
    }
    {
        std::lock_guard lock(mutex_);
        answer_ = {};
    }
    answer.Close();
    polling.Release();
    polling.Close();
    return 0;
}

}  // namespace ov::shell
