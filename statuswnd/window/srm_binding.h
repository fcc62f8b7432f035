#pragma once
// The status manager library as the status window binds it: loaded by name
// ("OVSRM.DLL", libovsrm.so here), its W entries taken one by one in a fixed
// order so that a missing one is reported by its position, and the manager
// opened for one printer.

#include <cstdint>
#include <string_view>

#include "common/ovsrm_api.h"
#include "platform/sys/library.h"
#include "statuswnd/status_manager.h"

namespace ov::sw {

inline constexpr std::u16string_view kStatusManagerLibrary = u"OVSRM.DLL";

class SrmBinding {
  public:
    explicit SrmBinding(sys::LibraryLoader& loader) : loader_(loader) {}
    // Closes the manager and frees the library.
    ~SrmBinding();
    SrmBinding(const SrmBinding&) = delete;
    SrmBinding& operator=(const SrmBinding&) = delete;

    // Loads the library and binds its entries: 0 when all are there, 1 when
    // the library cannot be loaded, 2..11 for the first missing entry
    // (OpenManagerExW 2, CloseManager 3, GetPrinterStatusW 4,
    // SetPrinterStatusDirectW 5, SetReqPrinterStatusMsgW 6,
    // ResSetPrinterStatus 7, UpdatePrinterStatusW 8, SetNotificationMsgW 9,
    // SetNotificationMsgExW 10, KillNotificationMsg 11). RegSetValueHKLM is
    // bound when it is there. The library stays loaded whatever the result.
    int Bind();

    // Opens the manager for `printer` in the status window's mode. False when
    // it fails or hands back no handle.
    bool Open(std::u16string_view printer);
    // CloseManager once, then frees the library.
    void Release();

    bool opened() const { return handle_ != nullptr; }
    // The entries for the printer status record.
    SrmEntries Entries() const;
    PFN_UpdatePrinterStatusW update_printer_status() const { return update_printer_status_; }
    PFN_SetPrinterStatusDirectW set_printer_status_direct() const {
        return set_printer_status_direct_;
    }
    PFN_RegSetValueHKLM reg_set_value_hklm() const { return reg_set_value_hklm_; }

  private:
    sys::LibraryLoader& loader_;
    sys::ModuleHandle module_;
    OVSRM_HANDLE handle_ = nullptr;
    PFN_OpenManagerExW open_manager_ = nullptr;
    PFN_CloseManager close_manager_ = nullptr;
    PFN_GetPrinterStatusW get_printer_status_ = nullptr;
    PFN_SetPrinterStatusDirectW set_printer_status_direct_ = nullptr;
    PFN_SetReqPrinterStatusMsgW set_req_printer_status_msg_ = nullptr;
    PFN_ResSetPrinterStatus res_set_printer_status_ = nullptr;
    PFN_UpdatePrinterStatusW update_printer_status_ = nullptr;
    PFN_SetNotificationMsgW set_notification_msg_ = nullptr;
    PFN_SetNotificationMsgExW set_notification_msg_ex_ = nullptr;
    PFN_KillNotificationMsg kill_notification_msg_ = nullptr;
    PFN_RegSetValueHKLM reg_set_value_hklm_ = nullptr;
};

}  // namespace ov::sw
