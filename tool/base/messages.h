#pragma once
// The Vantrel's own window messages, each defined here and nowhere else: what
// the main window, the page host, the pages, the progress dialog and the
// printer link's threads send one another, and what other processes (a second
// Vantrel, the status manager) send the main window.
//
// The numbers are fixed: other processes send some of them, so they must
// never change. VLM_PJL_REPLY carries a pointer and is kept inside the
// process (KeepMessagesInProcess at start).

#include "platform/ui/types.h"

namespace ov::vantrel {

// ---------------------------------------------------------------------------
// To the main window.

// From outside senders: is the served queue still there?
inline constexpr ui::UINT VLM_CHECK_PRINTER = 1126;
// The printer is gone: shut down without a question.
inline constexpr ui::UINT VLM_PRINTER_LOST = 1127;
// Status manager notifications: "CurrentStatus", "PrinterName", "PortEx"
// changed; a spare value that is accepted and ignored; "PrinterBinConfig" to
// be read again.
inline constexpr ui::UINT VLM_STATUS_CHANGED = 1224;
inline constexpr ui::UINT VLM_PRINTER_NAME_CHANGED = 1225;
inline constexpr ui::UINT VLM_PORT_CHANGED = 1226;
inline constexpr ui::UINT VLM_STATUS_SPARE = 1227;
inline constexpr ui::UINT VLM_BIN_CONFIG_CHANGED = 1228;
// The key filter: wParam is the message to pass on (VLM_SHOW_FOCUSED).
inline constexpr ui::UINT VLM_KEY_ACTIVITY = 1329;
// Start a status refresh and store its thread in the printer context.
inline constexpr ui::UINT VLM_REQUEST_REFRESH = 1333;
// The program started to open the help ended with a failure (no browser);
// wParam is its exit status.
inline constexpr ui::UINT VLM_HELP_NOT_OPENED = 1334;
// Another Vantrel's command line; wParam is a global atom holding it.
inline constexpr ui::UINT VLM_FORWARD_COMMAND_LINE = 1524;
// Another Vantrel asks whose printer this is; wParam is an atom of a printer
// name, the answer nonzero when it is this window's.
inline constexpr ui::UINT VLM_QUERY_PRINTER = 1525;

// ---------------------------------------------------------------------------
// To the page host.

// The printer's address changed: the shown page reads again.
inline constexpr ui::UINT VLM_ADDRESS_CHANGED = 1332;
// The status line and the service tag are to be shown again.
inline constexpr ui::UINT VLM_UPDATE_STATUS_TEXT = 1424;
// Hide or show the page list row whose text id is wParam.
inline constexpr ui::UINT VLM_HIDE_PAGE_ENTRY = 1625;
inline constexpr ui::UINT VLM_SHOW_PAGE_ENTRY = 1626;

// ---------------------------------------------------------------------------
// To a page.

// Sent by the exchange engine: wParam a const link::ReplyList* (valid during
// the call, null when there is none), lParam 0 or VERIFY_PASS. The answer is
// a ReplyAnswer.
inline constexpr ui::UINT VLM_PJL_REPLY = 1324;
// Read the page's settings.
inline constexpr ui::UINT VLM_PAGE_RELOAD = 1325;
// Scroll the focused control into view.
inline constexpr ui::UINT VLM_SHOW_FOCUSED = 1330;
// lParam: VK_PRIOR, VK_NEXT, VK_END or VK_HOME.
inline constexpr ui::UINT VLM_SCROLL_KEY = 1331;
// Posted when a dialog-less exchange ends; wParam: its link::Outcome.
inline constexpr ui::UINT VLM_EXCHANGE_DONE = 1425;
// The second read of a two-phase read, without or with the auto power-off
// settings, and the pause before it.
inline constexpr ui::UINT VLM_READ_WITHOUT_AUTOOFF = 1627;
inline constexpr ui::UINT VLM_READ_WITH_AUTOOFF = 1628;
inline constexpr ui::UINT VLM_DEFER_READ_WITHOUT_AUTOOFF = 1629;
inline constexpr ui::UINT VLM_DEFER_READ_WITH_AUTOOFF = 1630;

// lParam of VLM_PJL_REPLY for the read-back after an apply.
inline constexpr ui::LPARAM VERIFY_PASS = 0x10000000;

// A page's answer to VLM_PJL_REPLY.
enum class ReplyAnswer : ui::LRESULT {
    kAccepted = 0,      // the exchange succeeds
    kNothingToDo = 1,   // there was no reply list
    kIncomplete = -1,   // keep reading
    kVerifyFailed = 2,  // the read-back differs from what was sent
};
inline constexpr ui::LRESULT ToResult(ReplyAnswer a) {
    return static_cast<ui::LRESULT>(a);
}

// ---------------------------------------------------------------------------
// To the progress dialog.

// wParam: first step, lParam: last step.
inline constexpr ui::UINT VLM_PROGRESS_INIT = 1326;
// wParam: a link::ProgressStep.
inline constexpr ui::UINT VLM_PROGRESS_STEP = 1327;
// wParam: the exchange's outcome.
inline constexpr ui::UINT VLM_PROGRESS_END = 1328;

// ---------------------------------------------------------------------------
// To the Select Printer dialog: a click on its printer list.
inline constexpr ui::UINT VLM_LIST_ACTIVATE = 1624;

}  // namespace ov::vantrel
