#pragma once
// The PJL exchange engine: how a page asks for an exchange with the printer.
//
//   ExchangeResult RequestExchange(page, request)
//
// on the user-interface thread. Modes 0 to 3 disable the main window and the
// page, run the progress dialog modally with its worker thread, and return
// when it has closed: kDone on success, kFailed on failure or refusal (the
// user has then seen a message). The engine only reports: what the page or
// the printer context make of a failure is theirs to change. Mode 4 starts
// the dialog-less exchange on its own thread and returns kDone at once; its
// Outcome (done, failed or refused, the Vigilor service busy) arrives as
// VLM_EXCHANGE_DONE.
//
// One progress dialog per printer: a second progress request while one is
// open (the named event "OVT::ShowProgressEvent-<printer>" exists) does
// nothing but interrupt the running exchange, which stops and reports a
// failure; it returns kNotRun, so that its caller knows nothing was read.
//
// The page answers VLM_PJL_REPLY (sent; wParam a const ReplyList*,
// valid during the call; lParam 0 or VERIFY_PASS) with 0 (accepted), -1 (not
// complete yet, keep reading) or any other value (failed). The main window
// answers VLM_REQUEST_REFRESH by starting a status refresh thread and
// storing it in the context before it returns, VLM_STATUS_CHANGED by
// recomputing the context's firmware status and status copy, and
// VLM_BIN_CONFIG_CHANGED by re-reading the tray configuration.

#include <cstdint>
#include <string_view>

#include "tool/link/exchange_requester.h"
#include "tool/link/exchange_types.h"

namespace ov::link {

ExchangeResult RequestExchange(ExchangeRequester& page, const ExchangeRequest& request);

}  // namespace ov::link
