/*
 * Loads the status manager library through the injected loader and resolves its entry points into
 * typed function pointers, keeping the module and the opened manager handle until Release. Bind
 * must succeed before Open can open anything, and Entries passes the handle and the bound pointers
 * on to the status record; the destructor runs Release.
 */
#include "statuswnd/window/srm_binding.h"

#include <string>
#include <type_traits>

namespace ov::sw {

SrmBinding::~SrmBinding() {
    Release();
}

int SrmBinding::Bind() {
    // A module already loaded is reused, so a second Bind only resolves the entries again.
    if (!module_) {
        auto loaded = loader_.LoadLibraryW(kStatusManagerLibrary);
        if (!loaded) return 1;
        module_ = *loaded;
    }
    // Each bind call advances position from 2, and missing keeps only the first gap: with
    // GetPrinterStatusW and SetNotificationMsgW both absent, Bind returns 4.
    int position = 2;
    int missing = 0;
    auto bind = [&](auto& entry, std::string_view name) {
        auto proc = loader_.GetProcAddress(module_, name);
        entry = proc ? reinterpret_cast<std::remove_reference_t<decltype(entry)>>(*proc) : nullptr;
        if (!entry && missing == 0) missing = position;
        ++position;
    };
    bind(open_manager_, "OpenManagerExW");
    bind(close_manager_, "CloseManager");
    bind(get_printer_status_, "GetPrinterStatusW");
    bind(set_printer_status_direct_, "SetPrinterStatusDirectW");
    bind(set_req_printer_status_msg_, "SetReqPrinterStatusMsgW");
    bind(res_set_printer_status_, "ResSetPrinterStatus");
    bind(update_printer_status_, "UpdatePrinterStatusW");
    bind(set_notification_msg_, "SetNotificationMsgW");
    bind(set_notification_msg_ex_, "SetNotificationMsgExW");
    bind(kill_notification_msg_, "KillNotificationMsg");
    if (missing != 0) return missing;
    // The optional entry is looked up only after every required one was found, and its absence is
    // not an error.
    auto optional = loader_.GetProcAddress(module_, "RegSetValueHKLM");
    reg_set_value_hklm_ = optional ? reinterpret_cast<PFN_RegSetValueHKLM>(*optional) : nullptr;
    return 0;
}

bool SrmBinding::Open(std::u16string_view printer) {
    // Without OpenManagerExW nothing is opened; a handle already open is kept and reported as
    // success, so repeated calls open once.
    if (!open_manager_ || handle_) return handle_ != nullptr;
    const std::u16string name(printer);
    OVSRM_HANDLE handle = nullptr;
    if (open_manager_(name.c_str(), 0, OVSRM_MODE_STATUS_WINDOW, &handle) != OVSRM_OK) return false;
    handle_ = handle;
    return handle_ != nullptr;
}

void SrmBinding::Release() {
    // The manager is closed before the library is freed, because close_manager_ points into that
    // library.
    if (handle_ && close_manager_) close_manager_(handle_);
    handle_ = nullptr;
    if (module_) loader_.FreeLibrary(module_);
    module_ = {};
    open_manager_ = nullptr;
    close_manager_ = nullptr;
    get_printer_status_ = nullptr;
    set_printer_status_direct_ = nullptr;
    set_req_printer_status_msg_ = nullptr;
    res_set_printer_status_ = nullptr;
    update_printer_status_ = nullptr;
    set_notification_msg_ = nullptr;
    set_notification_msg_ex_ = nullptr;
    kill_notification_msg_ = nullptr;
    reg_set_value_hklm_ = nullptr;
}

SrmEntries SrmBinding::Entries() const {
    SrmEntries e;
    e.handle = handle_;
    e.get_printer_status = get_printer_status_;
    e.set_notification_msg_ex = set_notification_msg_ex_;
    e.kill_notification_msg = kill_notification_msg_;
    e.set_req_printer_status_msg = set_req_printer_status_msg_;
    e.res_set_printer_status = res_set_printer_status_;
    return e;
}

}  // namespace ov::sw
