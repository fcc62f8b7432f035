/*
 * Fills a table of function pointers from a symbol lookup, one per exported entry of the status
 * manager library, and forwards each method through that table. Bind walks the fixed name list in
 * order, stops at the first name the lookup cannot find, records that name in missing_ and
 * installs nothing, so the object is either fully bound or not bound at all. Each method checks
 * bound_ and its entry first, so calls made before a successful Bind or after Unbind return
 * OVSRM_FAILED instead of calling through a null pointer. EntryNames exposes the same list, which
 * test code uses to build a fake library with matching symbols.
 */
#include "tool/base/status_manager.h"

#include <cstring>

namespace ov::vantrel {

namespace {

// The order here must match the order of the next calls in Bind, because Bind takes the names by a
// running index: swapping two names here would store each symbol in the other's slot.
constexpr std::array<const char*, StatusManager::kEntryCount> kNames = {
    "OpenManagerExW",
    "OpenManagerExA",
    "CloseManager",
    "GetPrinterStatusW",
    "GetPrinterStatusA",
    "GetPrinterStatusDirectA",
    "SetPrinterStatusDirectW",
    "SetPrinterStatusDirectA",
    "SetReqPrinterStatusEventW",
    "SetReqPrinterStatusEventA",
    "SetReqPrinterStatusMsgW",
    "SetReqPrinterStatusMsgA",
    "ResSetPrinterStatus",
    "SetNotificationMsgExW",
    "SetNotificationMsgExA",
    "SetNotificationMsgW",
    "SetNotificationMsgA",
    "KillNotificationMsg",
    "UpdatePrinterStatusW",
    "UpdatePrinterStatusA",
};

// The symbol comes back as a data pointer; copying its bytes into the entry's
// function pointer avoids a cast between object and function pointers.
template <class Fn>
bool Resolve(const SymbolLookup& lookup, const char* name, Fn& out) {
    // Copying the bytes is exact only when a function pointer is as wide as a data pointer; the
    // build stops otherwise.
    static_assert(sizeof(Fn) == sizeof(void*));
    void* symbol = lookup(name);
    // On a missing symbol out is left as it was, which in Bind is the null of the zeroed table.
    if (!symbol) return false;
    std::memcpy(&out, &symbol, sizeof out);
    return true;
}

}  // namespace

// Returns the static table itself, which lives as long as the program.
const std::array<const char*, StatusManager::kEntryCount>& StatusManager::EntryNames() {
    return kNames;
}

bool StatusManager::Bind(const SymbolLookup& lookup) {
    // Clearing first means a failed Bind leaves the object unbound rather than holding the entries
    // of an earlier success.
    Unbind();
    // An empty lookup is reported as if the first entry were missing, so after any failed Bind
    // missing_ holds a name.
    if (!lookup) {
        missing_ = kNames[0];
        return false;
    }
    Entries e{};
    std::size_t i = 0;
    // Once a name is missing, later calls neither look up nor advance the index, so missing_ keeps
    // the first absent name: with "CloseManager" absent, open_w and open_a resolve, missing_
    // becomes "CloseManager" and the seventeen later entries are not looked up.
    auto next = [&](auto& slot) {
        if (!missing_.empty()) return;
        const char* name = kNames[i++];
        if (!Resolve(lookup, name, slot)) missing_ = name;
    };
    next(e.open_w);
    next(e.open_a);
    next(e.close);
    next(e.get_w);
    next(e.get_a);
    next(e.get_direct_a);
    next(e.set_direct_w);
    next(e.set_direct_a);
    next(e.req_event_w);
    next(e.req_event_a);
    next(e.req_msg_w);
    next(e.req_msg_a);
    next(e.res_set);
    next(e.notify_ex_w);
    next(e.notify_ex_a);
    next(e.notify_w);
    next(e.notify_a);
    next(e.kill_notify);
    next(e.update_w);
    next(e.update_a);
    if (!missing_.empty()) return false;
    // The table is copied in only after every entry resolved, so e_ never holds a partly filled
    // set.
    e_ = e;
    bound_ = true;
    return true;
}

void StatusManager::Unbind() {
    // Also forgets the name of the last failure, so missing_ is empty right after this call.
    e_ = Entries{};
    bound_ = false;
    missing_ = {};
}

// Every call goes through the bound entry or gives -1.
#define OV_SRM_CALL(member, ...) return bound_ && e_.member ? e_.member(__VA_ARGS__) : OVSRM_FAILED

// Each wrapper passes its arguments on unchanged and in the same order, and returns the library's
// own result when bound.
int StatusManager::OpenManagerExW(const char16_t* printer, std::uint32_t reserved,
                                  std::uint32_t mode, OVSRM_HANDLE* handle) const {
    OV_SRM_CALL(open_w, printer, reserved, mode, handle);
}
int StatusManager::OpenManagerExA(const char* printer, std::uint32_t reserved, std::uint32_t mode,
                                  OVSRM_HANDLE* handle) const {
    OV_SRM_CALL(open_a, printer, reserved, mode, handle);
}
int StatusManager::CloseManager(OVSRM_HANDLE handle) const {
    OV_SRM_CALL(close, handle);
}
int StatusManager::GetPrinterStatusW(OVSRM_HANDLE handle, const char16_t* key, void* buffer,
                                     std::uint32_t size, std::uint32_t* needed) const {
    OV_SRM_CALL(get_w, handle, key, buffer, size, needed);
}
int StatusManager::GetPrinterStatusA(OVSRM_HANDLE handle, const char* key, void* buffer,
                                     std::uint32_t size, std::uint32_t* needed) const {
    OV_SRM_CALL(get_a, handle, key, buffer, size, needed);
}
int StatusManager::GetPrinterStatusDirectA(OVSRM_HANDLE handle, const char* key, void* buffer,
                                           std::uint32_t size, std::uint32_t* needed) const {
    OV_SRM_CALL(get_direct_a, handle, key, buffer, size, needed);
}
int StatusManager::SetPrinterStatusDirectW(OVSRM_HANDLE handle, const char16_t* key,
                                           const void* data, std::uint32_t size) const {
    OV_SRM_CALL(set_direct_w, handle, key, data, size);
}
int StatusManager::SetPrinterStatusDirectA(OVSRM_HANDLE handle, const char* key, const void* data,
                                           std::uint32_t size) const {
    OV_SRM_CALL(set_direct_a, handle, key, data, size);
}
int StatusManager::SetReqPrinterStatusEventW(OVSRM_HANDLE handle, const char16_t* request,
                                             const char16_t* keys, std::uint32_t keys_bytes,
                                             OVSRM_EVENT event, std::uint32_t* request_id) const {
    OV_SRM_CALL(req_event_w, handle, request, keys, keys_bytes, event, request_id);
}
int StatusManager::SetReqPrinterStatusEventA(OVSRM_HANDLE handle, const char* request,
                                             const char* keys, std::uint32_t keys_bytes,
                                             OVSRM_EVENT event, std::uint32_t* request_id) const {
    OV_SRM_CALL(req_event_a, handle, request, keys, keys_bytes, event, request_id);
}
int StatusManager::SetReqPrinterStatusMsgW(OVSRM_HANDLE handle, const char16_t* request,
                                           const char16_t* keys, std::uint32_t keys_bytes,
                                           OVSRM_HWND window, std::uint32_t message,
                                           std::uint32_t* request_id) const {
    OV_SRM_CALL(req_msg_w, handle, request, keys, keys_bytes, window, message, request_id);
}
int StatusManager::SetReqPrinterStatusMsgA(OVSRM_HANDLE handle, const char* request,
                                           const char* keys, std::uint32_t keys_bytes,
                                           OVSRM_HWND window, std::uint32_t message,
                                           std::uint32_t* request_id) const {
    OV_SRM_CALL(req_msg_a, handle, request, keys, keys_bytes, window, message, request_id);
}
int StatusManager::ResSetPrinterStatus(OVSRM_HANDLE handle, std::uint32_t request_id,
                                       std::uint32_t* reserved1, std::uint32_t* reserved2) const {
    OV_SRM_CALL(res_set, handle, request_id, reserved1, reserved2);
}
int StatusManager::SetNotificationMsgExW(OVSRM_HANDLE handle, std::uint32_t count,
                                         const char16_t* keys, OVSRM_HWND window,
                                         const std::uint32_t* messages,
                                         std::uint32_t* notification_id) const {
    OV_SRM_CALL(notify_ex_w, handle, count, keys, window, messages, notification_id);
}
int StatusManager::SetNotificationMsgExA(OVSRM_HANDLE handle, std::uint32_t count, const char* keys,
                                         OVSRM_HWND window, const std::uint32_t* messages,
                                         std::uint32_t* notification_id) const {
    OV_SRM_CALL(notify_ex_a, handle, count, keys, window, messages, notification_id);
}
int StatusManager::SetNotificationMsgW(OVSRM_HANDLE handle, const char16_t* key, OVSRM_HWND window,
                                       std::uint32_t message,
                                       std::uint32_t* notification_id) const {
    OV_SRM_CALL(notify_w, handle, key, window, message, notification_id);
}
int StatusManager::SetNotificationMsgA(OVSRM_HANDLE handle, const char* key, OVSRM_HWND window,
                                       std::uint32_t message,
                                       std::uint32_t* notification_id) const {
    OV_SRM_CALL(notify_a, handle, key, window, message, notification_id);
}
int StatusManager::KillNotificationMsg(OVSRM_HANDLE handle, std::uint32_t notification_id) const {
    OV_SRM_CALL(kill_notify, handle, notification_id);
}
int StatusManager::UpdatePrinterStatusW(OVSRM_HANDLE handle, const char16_t* key) const {
    OV_SRM_CALL(update_w, handle, key);
}
int StatusManager::UpdatePrinterStatusA(OVSRM_HANDLE handle, const char* key) const {
    OV_SRM_CALL(update_a, handle, key);
}

#undef OV_SRM_CALL

}  // namespace ov::vantrel
