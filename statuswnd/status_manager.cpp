/*
 * Forwards each StatusManager call to the bound entry point of the status manager library, passing
 * the stored handle first, and wraps the platform named mutex for the polling lock. A null entry
 * makes its call return OVSRM_FAILED without calling anything. A library without an entry
 * therefore fails only that call.
 */
#include "statuswnd/status_manager.h"

namespace ov::sw {

int SrmEntryManager::GetPrinterStatus(const char16_t* key, void* buffer, std::uint32_t size,
                                      std::uint32_t* needed) {
    if (!e_.get_printer_status) return OVSRM_FAILED;
    return e_.get_printer_status(e_.handle, key, buffer, size, needed);
}

int SrmEntryManager::SetNotificationMsgEx(std::uint32_t count, const char16_t* keys,
                                          OVSRM_HWND window, const std::uint32_t* messages,
                                          std::uint32_t* registration) {
    if (!e_.set_notification_msg_ex) return OVSRM_FAILED;
    return e_.set_notification_msg_ex(e_.handle, count, keys, window, messages, registration);
}

int SrmEntryManager::KillNotificationMsg(std::uint32_t registration) {
    if (!e_.kill_notification_msg) return OVSRM_FAILED;
    return e_.kill_notification_msg(e_.handle, registration);
}

int SrmEntryManager::SetReqPrinterStatusMsg(const char16_t* request, const char16_t* keys,
                                            std::uint32_t keys_bytes, OVSRM_HWND window,
                                            std::uint32_t message, std::uint32_t* request_id) {
    if (!e_.set_req_printer_status_msg) return OVSRM_FAILED;
    return e_.set_req_printer_status_msg(e_.handle, request, keys, keys_bytes, window, message,
                                         request_id);
}

int SrmEntryManager::ResSetPrinterStatus(std::uint32_t request_id, std::uint32_t* reserved1,
                                         std::uint32_t* reserved2) {
    if (!e_.res_set_printer_status) return OVSRM_FAILED;
    return e_.res_set_printer_status(e_.handle, request_id, reserved1, reserved2);
}

bool SystemNamedMutex::Open(std::u16string_view name) {
    // Opening again replaces any earlier mutex object; the result says whether creation produced a
    // usable one.
    mutex_ = sync::NamedMutex::Create(name);
    return static_cast<bool>(mutex_);
}

bool SystemNamedMutex::TryTake() {
    // An abandoned mutex is owned all the same: its last holder ended without
    // giving it back, which must not lock every status client out for good.
    const sync::WaitResult r = mutex_.Take(0);
    // A wait of 0 never blocks: a timeout or any other failure is reported as false, so the caller
    // skips its refresh.
    return r == sync::WaitResult::kSignaled || r == sync::WaitResult::kAbandoned;
}

void SystemNamedMutex::Release() {
    // Releases one ownership; because the mutex is recursive, each successful TryTake needs its
    // own Release.
    mutex_.Release();
}

}  // namespace ov::sw
