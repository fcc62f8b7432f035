#pragma once
// Whether a printer can be served now, as the Select Printer dialog decides
// it from the status manager's values, and the refresh of one value that it
// asks for when the stored values do not settle the question.
//
// The refresh takes the session's polling mutex only when it is free: the
// status service (and every Status Window) holds it while polling, and the
// Vantrel never waits for it. The status manager signals an event when the
// fresh value is stored; the event is handed over as a pointer to an
// ov::sync::Event that stays valid until the request is released with
// ResSetPrinterStatus. The wait for it is bounded: when it runs out the old
// value stands, as if the manager had answered without news.

#include <cstdint>
#include <string_view>

#include "common/ovsrm_api.h"
#include "tool/base/status_manager.h"

namespace ov::shell {

inline constexpr std::u16string_view kPollingMutexName = u"OVPSP:PollingMutex";
// How long the refresh waits for the status manager, in system milliseconds.
inline constexpr std::uint32_t kRefreshWaitMs = 30000;

enum class RefreshOutcome {
    kAnswered,   // the event came (or the request failed and was answered at once)
    kTimedOut,   // no answer within the wait; the old value stands
    kMutexBusy,  // another client holds the polling mutex; nothing was asked
    kFailed,     // the mutex or the event could not be had
};

// Asks the status manager for a fresh read of `value_name` on the open
// connection `handle` and waits up to `wait_ms` for it.
RefreshOutcome RefreshOneValue(const vantrel::StatusManager& srm, OVSRM_HANDLE handle,
                               std::u16string_view value_name,
                               std::uint32_t wait_ms = kRefreshWaitMs);

// The availability check: opens its own connection for `printer` (mode 8),
// reads "SpoolerStatus", "CurrentStatus", "DualLM" and "PrinterExtStatus"
// (refreshing the last once when needed) and closes the connection.
bool IsPrinterAvailable(const vantrel::StatusManager& srm, std::u16string_view printer,
                        std::uint32_t refresh_wait_ms = kRefreshWaitMs);

}  // namespace ov::shell
