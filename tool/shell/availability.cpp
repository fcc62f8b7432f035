/*
 * Decides whether a printer can be served by reading status values through the status manager on a
 * connection it opens and closes itself. IsPrinterAvailable opens that connection, and CheckOpened
 * reads "SpoolerStatus", "CurrentStatus", "DualLM" and then "PrinterExtStatus", stopping as soon
 * as a value settles the answer. Only when "PrinterExtStatus" is not ready does it call
 * RefreshOneValue and read that value once more. RefreshOneValue takes the polling mutex without
 * waiting, gives the manager a manual-reset event, waits for a bounded time, then releases the
 * request, the event and the mutex in that order.
 */
#include "tool/shell/availability.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/sync/event.h"
#include "platform/sync/named_mutex.h"

namespace ov::shell {

namespace {

// Bits of the values read.
constexpr std::uint32_t kSpoolerReady = 0x8;                    // "SpoolerStatus"
constexpr std::uint32_t kWord2Unavailable = 0x400;              // "CurrentStatus" word 2
constexpr std::uint32_t kDualLmAvailable = 0x1;                 // "DualLM"
constexpr std::uint32_t kExtStatusReadyBits = 0x1 | 0x2 | 0x4;  // "PrinterExtStatus" low byte

// Reads a value into `buffer` (cleared first); returns the size the manager
// reported.
std::uint32_t ReadValue(const vantrel::StatusManager& srm, OVSRM_HANDLE handle, const char16_t* key,
                        void* buffer, std::uint32_t size) {
    // Because the buffer is cleared first, a failed or short read leaves zero bits, and every bit
    // test below then reads as not set.
    std::memset(buffer, 0, size);
    std::uint32_t needed = 0;
    // The call's own result is ignored: callers judge the read by the reported size alone, testing
    // it against zero or the buffer size.
    srm.GetPrinterStatusW(handle, key, buffer, size, &needed);
    return needed;
}

bool ExtStatusReady(const vantrel::StatusManager& srm, OVSRM_HANDLE handle) {
    std::uint32_t value = 0;
    const std::uint32_t size = ReadValue(srm, handle, u"PrinterExtStatus", &value, sizeof value);
    // Needs a full four-byte value with all three low bits set: 0x07 and 0x1F pass, while 0x05
    // fails because bit 0x2 is missing.
    return size >= sizeof value && (value & 0xFF & kExtStatusReadyBits) == kExtStatusReadyBits;
}

bool CheckOpened(const vantrel::StatusManager& srm, OVSRM_HANDLE handle,
                 std::uint32_t refresh_wait_ms) {
    std::uint32_t spooler = 0;
    // A reported size of zero, or a missing 0x8 bit, ends the check as unavailable.
    if (ReadValue(srm, handle, u"SpoolerStatus", &spooler, sizeof spooler) == 0 ||
        !(spooler & kSpoolerReady))
        return false;
    std::array<std::uint32_t, 6> status{};
    // The size is not checked here, and index 1 is the second of the six words; a short read
    // leaves that word cleared, so it passes this test.
    ReadValue(srm, handle, u"CurrentStatus", status.data(), sizeof status);
    if (status[1] & kWord2Unavailable) return false;
    std::uint32_t dual = 0;
    ReadValue(srm, handle, u"DualLM", &dual, sizeof dual);
    // A set DualLM bit settles availability without consulting "PrinterExtStatus".
    if (dual & kDualLmAvailable) return true;
    if (ExtStatusReady(srm, handle)) return true;
    // The refresh outcome is ignored: whether the manager answered, timed out, was busy or failed,
    // the value is read again and that read decides.
    RefreshOneValue(srm, handle, u"PrinterExtStatus", refresh_wait_ms);
    return ExtStatusReady(srm, handle);
}

}  // namespace

RefreshOutcome RefreshOneValue(const vantrel::StatusManager& srm, OVSRM_HANDLE handle,
                               std::u16string_view value_name, std::uint32_t wait_ms) {
    sync::NamedMutex mutex = sync::NamedMutex::Create(kPollingMutexName);
    if (!mutex) return RefreshOutcome::kFailed;
    // Take(0) never blocks: if another client holds the mutex the result is kMutexBusy and nothing
    // is requested.
    const sync::WaitResult taken = mutex.Take(0);
    if (taken == sync::WaitResult::kTimedOut) return RefreshOutcome::kMutexBusy;
    if (taken == sync::WaitResult::kFailed) return RefreshOutcome::kFailed;

    // The event is manual-reset and starts unsignaled, so once set it stays signaled for the wait
    // below.
    sync::Event event = sync::Event::Create(sync::EventKind::kManualReset, false);
    if (!event) {
        mutex.Release();
        return RefreshOutcome::kFailed;
    }
    const std::u16string keys(value_name);
    // The byte count includes the terminating null at two bytes per char16_t, so
    // "PrinterExtStatus" (16 characters) gives 34.
    const auto keys_bytes = static_cast<std::uint32_t>(2 * (keys.size() + 1));
    std::uint32_t request = 0;
    const int result = srm.SetReqPrinterStatusEventW(handle, srm::kRefreshRequest, keys.c_str(),
                                                     keys_bytes, &event, &request);
    // When the manager rejects the request or returns no id, the event is set here, so the wait
    // returns at once and the outcome is kAnswered.
    if (result != OVSRM_OK || request == 0) event.Set();

    const sync::WaitResult answered = event.Wait(wait_ms);
    // Only a request the manager issued is released, and this happens before the event is closed.
    if (request != 0) {
        std::uint32_t reserved1 = 0, reserved2 = 0;
        srm.ResSetPrinterStatus(handle, request, &reserved1, &reserved2);
    }
    event.Close();
    mutex.Release();
    mutex.Close();
    // Any wait result other than kSignaled, a failed wait included, is reported as kTimedOut.
    return answered == sync::WaitResult::kSignaled ? RefreshOutcome::kAnswered
                                                   : RefreshOutcome::kTimedOut;
}

bool IsPrinterAvailable(const vantrel::StatusManager& srm, std::u16string_view printer,
                        std::uint32_t refresh_wait_ms) {
    const std::u16string name(printer);
    OVSRM_HANDLE handle = nullptr;
    const int opened = srm.OpenManagerExW(name.c_str(), 0, OVSRM_MODE_VANTREL, &handle);
    const bool available =
        opened == OVSRM_OK && handle && CheckOpened(srm, handle, refresh_wait_ms);
    // The handle is closed whenever one came back, even when the open call reported an error.
    if (handle) srm.CloseManager(handle);
    return available;
}

}  // namespace ov::shell
