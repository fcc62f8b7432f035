#pragma once
// ExchangeRequester: what a page (or the Password dialog) carries to ask the
// engine for exchanges: its window, the printer context it serves, the
// request fields, the restart advice and the poll limit, and the threads of
// its dialog-less exchanges.
//
// Threads. A requester is made, used and destroyed on the user-interface
// thread. The engine's workers reach that thread through the requester's
// bridge, a hidden window made on the user-interface thread at the first
// request: status refreshes, the tray configuration and the panel-lock check
// are carried out there, so the context's handles and buffers are only ever
// touched by that thread.
//
// Lifetime. The printer context must outlive the requester. Destroying the
// requester waits for its dialog-less exchanges to end (handling the messages
// they send meanwhile); set the context's closing flag first so they stop at
// their next check.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/sync/thread.h"
#include "platform/ui/types.h"
#include "tool/base/printer_context.h"
#include "tool/link/exchange_types.h"

namespace ov::link {

class ExchangeRequester {
  public:
    ExchangeRequester(vantrel::PrinterContext& context, LinkServices services = {});
    virtual ~ExchangeRequester();
    ExchangeRequester(const ExchangeRequester&) = delete;
    ExchangeRequester& operator=(const ExchangeRequester&) = delete;

    vantrel::PrinterContext& context() const { return *context_; }
    const LinkServices& services() const { return services_; }

    // The window that receives VLM_PJL_REPLY (sent) and VLM_EXCHANGE_DONE
    // (posted); 0 while the page has no window.
    void SetWindow(ui::HWND hwnd) { window_.store(hwnd); }
    ui::HWND window() const { return window_.load(); }

    // The fields of the last request; RequestExchange fills them.
    ExchangeRequest& request() { return request_; }
    const ExchangeRequest& request() const { return request_; }

    // Set by the page when its changes take effect only after a restart;
    // handed to the progress dialog and cleared when that dialog ends.
    void SetRestartAdvised(bool advised) { restart_advised_.store(advised); }
    bool restart_advised() const { return restart_advised_.load(); }

    // Whether the command lines of the last apply reached the printer,
    // whatever came of the read-back that verifies them. A page whose lines
    // must never be sent twice (relative corrections) looks at it after a
    // failed apply. RequestExchange clears it.
    void SetCommandsDelivered(bool delivered) { commands_delivered_.store(delivered); }
    bool commands_delivered() const { return commands_delivered_.load(); }

    // Most reply reads of a dialog-less exchange; -1 (the default): no limit.
    // An exchange that exceeds it sets it back to -1.
    void SetPollLimit(int limit) { poll_limit_.store(limit); }
    int poll_limit() const { return poll_limit_.load(); }

    // Makes the bridge on the calling (user-interface) thread when there is
    // none yet. The engine calls it at every request.
    void EnsureBridge();
    ui::HWND bridge() const { return bridge_.load(); }

    // Keeps a dialog-less exchange's thread until it has ended.
    void AdoptWorker(sync::Thread thread);
    // Waits for them, handling the messages sent to this thread meanwhile.
    void WaitForWorkers();

  private:
    vantrel::PrinterContext* context_;
    LinkServices services_;
    std::atomic<ui::HWND> window_{0};
    std::atomic<ui::HWND> bridge_{0};
    ExchangeRequest request_;
    std::atomic<bool> restart_advised_{false};
    std::atomic<bool> commands_delivered_{false};
    std::atomic<int> poll_limit_{-1};
    std::vector<sync::Thread> workers_;
};

}  // namespace ov::link
