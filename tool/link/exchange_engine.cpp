/*
 * Sends a page's exchange request down one of two paths: a worker thread for the dialog-less mode,
 * or a modal progress dialog for the others. Before either path, the request is copied into the
 * requester, the delivery flag is cleared and the bridge is made, so that workers can reach the
 * user-interface thread. The dialog path claims a named event per printer. If that event already
 * exists, the running exchange is interrupted instead. While the dialog runs, the main window and
 * the page are disabled and the reachability check is skipped; all of this is undone once the
 * dialog closes.
 */
#include "tool/link/exchange_engine.h"

#include "platform/sync/event.h"
#include "platform/ui/window.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_worker.h"
#include "tool/link/progress_dialog.h"

namespace ov::link {

namespace {

// Starts the dialog-less exchange on its own thread.
void StartDirectExchange(ExchangeRequester& page) {
    // The window is copied out first because the snapshot moves into the lambda, and the failure
    // post below still needs it.
    DirectRequest snapshot = SnapshotRequest(page);
    const ui::HWND window = snapshot.window;
    sync::Thread thread =
        sync::Thread::Start([&page, snapshot = std::move(snapshot)]() mutable -> std::uint32_t {
            return static_cast<std::uint32_t>(
                RunDirectExchange(page, std::move(snapshot)).ToParam());
        });
    // When the thread cannot start, the page still learns the outcome the usual way: a posted
    // VLM_EXCHANGE_DONE whose wParam (0) reads as a failure.
    if (!thread) {
        ui::PostMessage(window, vantrel::VLM_EXCHANGE_DONE, Outcome::Failed().ToParam());
        return;
    }
    // Kept so that the requester's destructor waits for this thread.
    page.AdoptWorker(std::move(thread));
}

}  // namespace

ExchangeResult RequestExchange(ExchangeRequester& page, const ExchangeRequest& request) {
    page.request() = request;
    page.SetCommandsDelivered(false);
    page.EnsureBridge();
    vantrel::PrinterContext& ctx = page.context();

    if (request.mode == ExchangeMode::kDirect) {
        StartDirectExchange(page);
        return ExchangeResult::kDone;
    }

    bool existed = false;
    sync::Event shown = sync::Event::CreateNamed(ProgressEventName(ctx.printer_name),
                                                 sync::EventKind::kAutoReset, false, &existed);
    if (!shown || existed) {
        // A progress dialog is open for this printer: stop its exchange.
        shown.Close();
        ctx.interrupted.store(true);
        return ExchangeResult::kNotRun;
    }
    const ui::HWND main = ctx.owner_window.load();
    // Nothing is disabled yet, so returning here leaves the windows as they were.
    if (!main) return ExchangeResult::kNotRun;

    const ui::HWND page_window = page.window();
    ui::EnableWindow(main, false);
    if (page_window) ui::EnableWindow(page_window, false);
    ProgressDialog dialog(page, page.request(), page.restart_advised());
    ctx.skip_reachability_check.store(true);
    const ui::INT_PTR result = dialog.Run(page_window);
    ctx.skip_reachability_check.store(false);
    ctx.progress_window.store(0);

    page.SetRestartAdvised(false);
    shown.Close();
    ui::EnableWindow(main, true);
    if (page_window) ui::EnableWindow(page_window, true);
    // Only IDOK counts as done; any other dialog result, cancel included, becomes kFailed.
    return result == ui::IDOK ? ExchangeResult::kDone : ExchangeResult::kFailed;
}

}  // namespace ov::link
