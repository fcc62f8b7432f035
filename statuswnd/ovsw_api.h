#pragma once
// The exports of the Printer Status Window library ("OVSW27Z.DLL",
// libovsw27z.so here), which a Vigilor host loads by name and drives from one
// thread with a message loop. Every export returns a 32-bit result.
//
// Window handles are the window system's 64-bit handles. The printer name is
// 8-bit text in the ANSI code page (Windows-1252). The accelerator table is
// the window system's table; the host translates keys with it for the main
// window (F5 is Refresh). The module handle is the library's own dlopen
// handle; the status table lies in the library and lives as long as it is
// loaded (its layout is in statuswnd/status_table.h).

#include <cstdint>

namespace ov::ui {
struct AccelTable;
}
namespace ov::sw {
struct StatusRow;
}

extern "C" {

typedef std::uint64_t OVSW_HWND;

// Results of InitializeStatusWindowEx besides 0 (success) and 1 (no host
// value, no printer name, no main window, or no status manager library).
// 2..11: the status manager library lacks an entry, in this order.
enum : int {
    OVSW_ERR_GENERAL = 1,
    OVSW_ERR_OPEN_MANAGER_ENTRY = 2,
    OVSW_ERR_CLOSE_MANAGER_ENTRY = 3,
    OVSW_ERR_GET_STATUS_ENTRY = 4,
    OVSW_ERR_SET_STATUS_DIRECT_ENTRY = 5,
    OVSW_ERR_REQUEST_STATUS_ENTRY = 6,
    OVSW_ERR_RES_SET_STATUS_ENTRY = 7,
    OVSW_ERR_UPDATE_STATUS_ENTRY = 8,
    OVSW_ERR_NOTIFICATION_ENTRY = 9,
    OVSW_ERR_NOTIFICATION_EX_ENTRY = 10,
    OVSW_ERR_KILL_NOTIFICATION_ENTRY = 11,
    OVSW_ERR_OPEN_MANAGER = 16,  // the manager could not be opened for the printer
};

// The error code InitializeStatusWindowEx writes when no window pair was given.
enum : std::uint32_t { OVSW_ERROR_NO_WINDOW_PAIR = 2 };

// DisplayStatusWindow kinds.
enum : int { OVSW_SHOW_AUTOMATIC = 0, OVSW_SHOW_REQUESTED = 1, OVSW_SHOW_REQUESTED2 = 2 };

// Creates the hidden status window of `printer` on the calling thread.
// `host` must not be null. On success `*main_window` and `window_pair[0]`
// receive the main window, `window_pair[1]` the toner-alert dialog and
// `*accelerators` the table. For results 2..16 the main window exists and
// `*main_window` names it; DestroyStatusWindow releases it.
typedef int (*PFN_InitializeStatusWindowEx)(const char* printer, std::uint32_t reserved, void* host,
                                            OVSW_HWND* main_window, OVSW_HWND* window_pair,
                                            const ov::ui::AccelTable** accelerators,
                                            std::uint32_t* error_code);
// Shows the window (kind 0: as the pop-up rules show it; 1 or 2: on request).
// 0; 1 when the handle is null or not a status window.
typedef int (*PFN_DisplayStatusWindow)(OVSW_HWND main_window, int kind);
// Hides the window; `by_user` non-zero when the user closes it.
typedef int (*PFN_CloseStatusWindow)(OVSW_HWND main_window, int by_user);
// Ends the window and everything it holds; its thread's message loop then
// receives a quit message.
typedef int (*PFN_DestroyStatusWindow)(OVSW_HWND main_window);
// The status table: the module handle, the rows, their count (39) and a
// reserved 0. Always 0.
typedef int (*PFN_GetPSWStatusTable)(void** module, const ov::sw::StatusRow** table,
                                     std::uint32_t* row_count, std::uint32_t* reserved);

}  // extern "C"
