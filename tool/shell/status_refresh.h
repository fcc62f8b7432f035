#pragma once
// StatusRefreshThread: asks the status manager once for fresh values of the
// status line's record ("RefreshStatus"). The refreshed values then arrive
// as change notifications like any other change.
//
// At most one refresh is under way per window. Whoever has a refresh request
// outstanding holds the session's polling mutex (the status service and the
// Status Windows take it too); the refresh never waits for it: when another
// holder has it, nothing is asked and the monitor-busy flag is set. The wait
// for the status manager's answer is bounded; when it runs out the request
// is released as if it had been answered without news.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "common/ovsrm_api.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "tool/base/status_manager.h"

namespace ov::shell {

// The values a refresh asks for.
inline constexpr std::u16string_view kRefreshValueNames =
    u"CurrentStatus;PrinterDisplay;ServiceTag;DisplayLang;PrinterBinConfig";

class StatusRefresh {
  public:
    // `mutex_name`: the polling mutex; `wait_ms`: longest wait for the answer.
    StatusRefresh(std::u16string mutex_name, std::uint32_t wait_ms);
    ~StatusRefresh();
    StatusRefresh(const StatusRefresh&) = delete;
    StatusRefresh& operator=(const StatusRefresh&) = delete;

    // Starts a refresh on its own thread for the connection `handle` of
    // `manager` (both must stay valid until Stop()). Returns the new thread,
    // or an empty handle when a refresh is already under way, the window is
    // stopping, or no thread could be started. `monitor_busy` is set when
    // another holder has the polling mutex and cleared when the request is
    // made.
    sync::Thread Start(const vantrel::StatusManager& manager, OVSRM_HANDLE handle,
                       std::atomic<bool>& monitor_busy);

    // True while a refresh runs (between Start and the release of the mutex).
    bool under_way() const { return under_way_.load(); }

    // Ends a waiting refresh at once and waits until its thread has ended;
    // no refresh starts afterwards.
    void Stop();

  private:
    std::uint32_t Body(const vantrel::StatusManager& manager, OVSRM_HANDLE handle,
                       std::atomic<bool>& monitor_busy);

    const std::u16string mutex_name_;
    const std::uint32_t wait_ms_;
    std::atomic<bool> under_way_{false};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;    // guards answer_ and thread_
    sync::Event answer_;  // the event of the request now outstanding
    sync::Thread thread_;
};

}  // namespace ov::shell
