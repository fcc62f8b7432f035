// The library's exports: the five functions a Vigilor host calls, and the
// window and dialog procedures under their own names. Everything else in the
// library is hidden.

#include <dlfcn.h>

#include "statuswnd/ovsw_api.h"
#include "statuswnd/status_table.h"
#include "statuswnd/window/procedures.h"
#include "statuswnd/window/status_window.h"

// Gives each export C linkage and default visibility, so a host can find it under its plain name
// even though the library's other symbols are hidden.
#define OVSW_EXPORT extern "C" __attribute__((visibility("default")))

using ov::ui::HWND;
using ov::ui::INT_PTR;
using ov::ui::LPARAM;
using ov::ui::LRESULT;
using ov::ui::UINT;
using ov::ui::WPARAM;

OVSW_EXPORT int InitializeStatusWindowEx(const char* printer, std::uint32_t /*reserved*/,
                                         void* host, OVSW_HWND* main_window, OVSW_HWND* window_pair,
                                         const ov::ui::AccelTable** accelerators,
                                         std::uint32_t* error_code) {
    // Forwards every argument but the reserved word, in the same order.
    return ov::sw::InitializeStatusWindow(printer, host, main_window, window_pair, accelerators,
                                          error_code);
}

OVSW_EXPORT int DisplayStatusWindow(OVSW_HWND main_window, int kind) {
    return ov::sw::DisplayStatusWindow(main_window, kind);
}

OVSW_EXPORT int CloseStatusWindow(OVSW_HWND main_window, int by_user) {
    return ov::sw::CloseStatusWindow(main_window, by_user);
}

OVSW_EXPORT int DestroyStatusWindow(OVSW_HWND main_window) {
    return ov::sw::DestroyStatusWindow(main_window);
}

// Fills only the out-pointers that are not null, and returns 0 in every case.
OVSW_EXPORT int GetPSWStatusTable(void** module, const ov::sw::StatusRow** table,
                                  std::uint32_t* row_count, std::uint32_t* reserved) {
    if (module) {
        // The handle the host's dlopen gave: asking for the loaded library
        // by its file takes one more reference, which goes straight back.
        *module = nullptr;
        // Looking up this function's own address gives the file of this library.
        Dl_info info{};
        if (dladdr(reinterpret_cast<const void*>(&GetPSWStatusTable), &info) != 0 &&
            info.dli_fname) {
            // RTLD_NOLOAD yields a handle only if the library is already loaded and never loads
            // it; the dlclose gives back the reference this adds. On any failure *module stays
            // null.
            if (void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD)) {
                *module = self;
                dlclose(self);
            }
        }
    }
    // The row count goes with this table, so a host reads exactly kStatusRowCount rows.
    if (table) *table = ov::sw::kStatusTable;
    if (row_count) *row_count = ov::sw::kStatusRowCount;
    if (reserved) *reserved = 0;
    return 0;
}

// Each window procedure is exported under its own name and passes its four arguments unchanged to
// its ov::sw implementation.
OVSW_EXPORT LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::MainWindowProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT LRESULT LinkBtnWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::LinkButtonProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT LRESULT LogoBmpWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::LogoWindowProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT LRESULT StsBmpWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::PictureWindowProc(hwnd, msg, wParam, lParam);
}
// The dialog procedures forward the same way but return INT_PTR, as dialog procedures do.
OVSW_EXPORT INT_PTR BaseDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::BaseDialogProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT INT_PTR StsDlgProc01(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::StatusPageProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT INT_PTR StsDlgProc02(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::MessagePageProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT INT_PTR StsDlgProc03(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::OrderingPageProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT INT_PTR StsDlgProc04(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::RecoveryPageProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT INT_PTR CsmDlgProc01(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::ConsumablesPageProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT INT_PTR BtnDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::ButtonBarProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT INT_PTR TonerAlertDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::TonerAlertProc(hwnd, msg, wParam, lParam);
}
OVSW_EXPORT INT_PTR UGNotInstWarDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ov::sw::GuideWarningProc(hwnd, msg, wParam, lParam);
}
