#pragma once
// The PJL exchange engine: how a page asks for an exchange with the printer.
//
//   bool RequestExchange(page, mode, readiness class, restart now, flags,
//                        command text, follow-up text)
//
// on the user-interface thread. Modes 0 to 3 disable the main window and the
// page, run the progress dialog modally with its worker thread, and return
// when it has closed: true on success, false on failure or refusal (the user
// has then seen a message; a failed query also resets the context's cached
// printer texts). Mode 4 starts the dialog-less exchange on its own thread and
// returns true at once; its outcome arrives as VLM_EXCHANGE_DONE (1425) with
// wParam 1 done, 0 failed or refused, 2 the Vigilor service busy.
//
// One progress dialog per printer: a second progress request while one is
// open (the named event "OVT::ShowProgressEvent-<printer>" exists) does
// nothing but interrupt the running exchange, which stops and reports a
// failure; it returns true.
//
// The page answers VLM_PJL_REPLY (1324, sent; wParam a const ReplyList*,
// valid during the call; lParam 0 or VERIFY_PASS) with 0 (accepted), -1 (not
// complete yet, keep reading) or any other value (failed). The main window
// answers VLM_REQUEST_REFRESH (1333) by starting a status refresh thread and
// storing it in the context before it returns, VLM_STATUS_CHANGED (1224) by
// recomputing the context's firmware status and status copy, and
// VLM_BIN_CONFIG_CHANGED (1228) by re-reading the tray configuration.

#include <cstdint>
#include <string_view>

#include "tool/link/exchange_requester.h"
#include "tool/link/exchange_types.h"

namespace ov::link {

bool RequestExchange(ExchangeRequester& page, int mode, int readiness_class, int restart_now,
                     std::uint32_t flags, std::u16string_view command,
                     std::u16string_view follow_up);

}  // namespace ov::link
