#pragma once
// The status manager calls the Status Window makes for its printer, and the
// named mutex it shares with every other status client of the session.
//
// StatusManager mirrors the manager's W entries with the manager handle bound;
// SrmEntryManager forwards to the entry points of the loaded library.

#include <cstdint>
#include <string_view>

#include "common/ovsrm_api.h"
#include "platform/sync/named_mutex.h"

namespace ov::sw {

class StatusManager {
  public:
    virtual ~StatusManager() = default;

    // GetPrinterStatusW: copies value `key` into `buffer` (`size` bytes; null
    // and 0 ask only for the size) and returns its size through `needed`.
    virtual int GetPrinterStatus(const char16_t* key, void* buffer, std::uint32_t size,
                                 std::uint32_t* needed) = 0;
    // SetNotificationMsgExW: `keys` is `count` names joined by ';'; the value
    // named i-th is announced by posting messages[i] to `window`.
    virtual int SetNotificationMsgEx(std::uint32_t count, const char16_t* keys, OVSRM_HWND window,
                                     const std::uint32_t* messages,
                                     std::uint32_t* registration) = 0;
    virtual int KillNotificationMsg(std::uint32_t registration) = 0;
    // SetReqPrinterStatusMsgW: asks for a fresh read of `keys`; `message` is
    // posted to `window` when it is done.
    virtual int SetReqPrinterStatusMsg(const char16_t* request, const char16_t* keys,
                                       std::uint32_t keys_bytes, OVSRM_HWND window,
                                       std::uint32_t message, std::uint32_t* request_id) = 0;
    // ResSetPrinterStatus: ends request `request_id`.
    virtual int ResSetPrinterStatus(std::uint32_t request_id, std::uint32_t* reserved1,
                                    std::uint32_t* reserved2) = 0;
};

// The entry points bound from the status manager library and the handle the
// manager was opened with. An entry that is null fails with OVSRM_FAILED.
struct SrmEntries {
    OVSRM_HANDLE handle = nullptr;
    PFN_GetPrinterStatusW get_printer_status = nullptr;
    PFN_SetNotificationMsgExW set_notification_msg_ex = nullptr;
    PFN_KillNotificationMsg kill_notification_msg = nullptr;
    PFN_SetReqPrinterStatusMsgW set_req_printer_status_msg = nullptr;
    PFN_ResSetPrinterStatus res_set_printer_status = nullptr;
};

class SrmEntryManager final : public StatusManager {
  public:
    explicit SrmEntryManager(const SrmEntries& entries) : e_(entries) {}

    int GetPrinterStatus(const char16_t* key, void* buffer, std::uint32_t size,
                         std::uint32_t* needed) override;
    int SetNotificationMsgEx(std::uint32_t count, const char16_t* keys, OVSRM_HWND window,
                             const std::uint32_t* messages, std::uint32_t* registration) override;
    int KillNotificationMsg(std::uint32_t registration) override;
    int SetReqPrinterStatusMsg(const char16_t* request, const char16_t* keys,
                               std::uint32_t keys_bytes, OVSRM_HWND window, std::uint32_t message,
                               std::uint32_t* request_id) override;
    int ResSetPrinterStatus(std::uint32_t request_id, std::uint32_t* reserved1,
                            std::uint32_t* reserved2) override;

  private:
    SrmEntries e_;
};

// A named mutex shared across processes (CreateMutexW not owned, a wait of 0
// to take it, ReleaseMutex). Ownership belongs to the taking thread.
class NamedMutexApi {
  public:
    virtual ~NamedMutexApi() = default;
    // Creates or opens the mutex `name`; false when it cannot be had.
    virtual bool Open(std::u16string_view name) = 0;
    // Takes the opened mutex without waiting; false when another holder has it
    // or nothing is open.
    virtual bool TryTake() = 0;
    virtual void Release() = 0;
};

// The session-wide named mutex of the platform. Taking it a second time on
// the owning thread succeeds (the mutex is recursive), so callers keep track
// of what they hold.
class SystemNamedMutex final : public NamedMutexApi {
  public:
    bool Open(std::u16string_view name) override;
    bool TryTake() override;
    void Release() override;

  private:
    sync::NamedMutex mutex_;
};

}  // namespace ov::sw
