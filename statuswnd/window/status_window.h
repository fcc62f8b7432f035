#pragma once
// The life of a status window as the exports drive it: creation with the
// status manager bound and the record read, showing on request or by the
// pop-up rules, hiding, and the end. Also the table of live windows, through
// which every export and procedure finds its context from a handle.

#include <cstdint>

#include "platform/ui/window.h"
#include "statuswnd/window/context.h"

namespace ov::sw {

int InitializeStatusWindow(const char* printer, void* host, ui::HWND* main_window,
                           ui::HWND* window_pair, const ui::AccelTable** accelerators,
                           std::uint32_t* error_code);
int DisplayStatusWindow(ui::HWND main_window, int kind);
int CloseStatusWindow(ui::HWND main_window, int by_user);
int DestroyStatusWindow(ui::HWND main_window);

// The context of a live status window, by its main window; null for any
// other handle.
StatusWindowContext* FindContext(ui::HWND main_window);
// True while `ctx` belongs to a live status window.
bool IsLiveContext(const StatusWindowContext* ctx);

// The printer name the host hands over: ANSI text, at most 259 characters.
std::u16string PrinterNameFromAnsi(const char* printer);

}  // namespace ov::sw
