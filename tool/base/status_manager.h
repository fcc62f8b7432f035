#pragma once
// The Vantrel's binding of the status manager library.
//
// The library is loaded by name and its entries are looked up one by one; the
// Vantrel needs twenty of them (every entry of common/ovsrm_api.h except
// RegSetValueHKLM). The binding is all or nothing: when one entry is missing
// nothing is bound, and every call through the object then returns -1, as a
// call through an unbound entry does.
//
// Bind before the object is shared between threads; the calls themselves only
// read the bound pointers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/ovsrm_api.h"

namespace ov::vantrel {

// Finds an entry of the loaded library by name (dlsym); null when missing.
using SymbolLookup = std::function<void*(const char* name)>;

class StatusManager {
  public:
    static constexpr std::size_t kEntryCount = 20;
    // The names bound, in binding order.
    static const std::array<const char*, kEntryCount>& EntryNames();

    StatusManager() = default;

    // Binds every entry through `lookup`. Returns false, and leaves the object
    // unbound, when any entry is missing (or `lookup` is empty).
    bool Bind(const SymbolLookup& lookup);
    void Unbind();
    bool IsBound() const { return bound_; }
    // The first name that the last failed Bind did not find; empty otherwise.
    std::string_view MissingEntry() const { return missing_; }

    int OpenManagerExW(const char16_t* printer, std::uint32_t reserved, std::uint32_t mode,
                       OVSRM_HANDLE* handle) const;
    int OpenManagerExA(const char* printer, std::uint32_t reserved, std::uint32_t mode,
                       OVSRM_HANDLE* handle) const;
    int CloseManager(OVSRM_HANDLE handle) const;
    int GetPrinterStatusW(OVSRM_HANDLE handle, const char16_t* key, void* buffer,
                          std::uint32_t size, std::uint32_t* needed) const;
    int GetPrinterStatusA(OVSRM_HANDLE handle, const char* key, void* buffer, std::uint32_t size,
                          std::uint32_t* needed) const;
    int GetPrinterStatusDirectA(OVSRM_HANDLE handle, const char* key, void* buffer,
                                std::uint32_t size, std::uint32_t* needed) const;
    int SetPrinterStatusDirectW(OVSRM_HANDLE handle, const char16_t* key, const void* data,
                                std::uint32_t size) const;
    int SetPrinterStatusDirectA(OVSRM_HANDLE handle, const char* key, const void* data,
                                std::uint32_t size) const;
    int SetReqPrinterStatusEventW(OVSRM_HANDLE handle, const char16_t* request,
                                  const char16_t* keys, std::uint32_t keys_bytes, OVSRM_EVENT event,
                                  std::uint32_t* request_id) const;
    int SetReqPrinterStatusEventA(OVSRM_HANDLE handle, const char* request, const char* keys,
                                  std::uint32_t keys_bytes, OVSRM_EVENT event,
                                  std::uint32_t* request_id) const;
    int SetReqPrinterStatusMsgW(OVSRM_HANDLE handle, const char16_t* request, const char16_t* keys,
                                std::uint32_t keys_bytes, OVSRM_HWND window, std::uint32_t message,
                                std::uint32_t* request_id) const;
    int SetReqPrinterStatusMsgA(OVSRM_HANDLE handle, const char* request, const char* keys,
                                std::uint32_t keys_bytes, OVSRM_HWND window, std::uint32_t message,
                                std::uint32_t* request_id) const;
    int ResSetPrinterStatus(OVSRM_HANDLE handle, std::uint32_t request_id, std::uint32_t* reserved1,
                            std::uint32_t* reserved2) const;
    int SetNotificationMsgExW(OVSRM_HANDLE handle, std::uint32_t count, const char16_t* keys,
                              OVSRM_HWND window, const std::uint32_t* messages,
                              std::uint32_t* notification_id) const;
    int SetNotificationMsgExA(OVSRM_HANDLE handle, std::uint32_t count, const char* keys,
                              OVSRM_HWND window, const std::uint32_t* messages,
                              std::uint32_t* notification_id) const;
    int SetNotificationMsgW(OVSRM_HANDLE handle, const char16_t* key, OVSRM_HWND window,
                            std::uint32_t message, std::uint32_t* notification_id) const;
    int SetNotificationMsgA(OVSRM_HANDLE handle, const char* key, OVSRM_HWND window,
                            std::uint32_t message, std::uint32_t* notification_id) const;
    int KillNotificationMsg(OVSRM_HANDLE handle, std::uint32_t notification_id) const;
    int UpdatePrinterStatusW(OVSRM_HANDLE handle, const char16_t* key) const;
    int UpdatePrinterStatusA(OVSRM_HANDLE handle, const char* key) const;

  private:
    struct Entries {
        PFN_OpenManagerExW open_w = nullptr;
        PFN_OpenManagerExA open_a = nullptr;
        PFN_CloseManager close = nullptr;
        PFN_GetPrinterStatusW get_w = nullptr;
        PFN_GetPrinterStatusA get_a = nullptr;
        PFN_GetPrinterStatusDirectA get_direct_a = nullptr;
        PFN_SetPrinterStatusDirectW set_direct_w = nullptr;
        PFN_SetPrinterStatusDirectA set_direct_a = nullptr;
        PFN_SetReqPrinterStatusEventW req_event_w = nullptr;
        PFN_SetReqPrinterStatusEventA req_event_a = nullptr;
        PFN_SetReqPrinterStatusMsgW req_msg_w = nullptr;
        PFN_SetReqPrinterStatusMsgA req_msg_a = nullptr;
        PFN_ResSetPrinterStatus res_set = nullptr;
        PFN_SetNotificationMsgExW notify_ex_w = nullptr;
        PFN_SetNotificationMsgExA notify_ex_a = nullptr;
        PFN_SetNotificationMsgW notify_w = nullptr;
        PFN_SetNotificationMsgA notify_a = nullptr;
        PFN_KillNotificationMsg kill_notify = nullptr;
        PFN_UpdatePrinterStatusW update_w = nullptr;
        PFN_UpdatePrinterStatusA update_a = nullptr;
    };

    Entries e_{};
    bool bound_ = false;
    std::string_view missing_;
};

}  // namespace ov::vantrel
