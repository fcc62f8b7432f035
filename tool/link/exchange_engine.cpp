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
    DirectRequest snapshot = SnapshotRequest(page);
    const ui::HWND window = snapshot.window;
    sync::Thread thread =
        sync::Thread::Start([&page, snapshot = std::move(snapshot)]() mutable -> std::uint32_t {
            return static_cast<std::uint32_t>(RunDirectExchange(page, std::move(snapshot)));
        });
    if (!thread) {
        ui::PostMessage(window, vantrel::VLM_EXCHANGE_DONE, kOutcomeFailed);
        return;
    }
    page.AdoptWorker(std::move(thread));
}

}  // namespace

bool RequestExchange(ExchangeRequester& page, int mode, int readiness_class, int restart_now,
                     std::uint32_t flags, std::u16string_view command,
                     std::u16string_view follow_up) {
    ExchangeRequest& request = page.request();
    request.command.assign(command);
    request.follow_up.assign(follow_up);
    request.mode = mode;
    request.readiness_class = readiness_class;
    request.restart_now = restart_now;
    request.flags = flags;
    page.EnsureBridge();
    vantrel::PrinterContext& ctx = page.context();

    if (mode == kModeDirect) {
        StartDirectExchange(page);
        return true;
    }

    bool existed = false;
    sync::Event shown = sync::Event::CreateNamed(ProgressEventName(ctx.printer_name),
                                                 sync::EventKind::kAutoReset, false, &existed);
    if (!shown || existed) {
        // A progress dialog is open for this printer: stop its exchange.
        shown.Close();
        ctx.interrupted.store(true);
        return true;
    }
    const ui::HWND main = ctx.owner_window.load();
    if (!main) return true;

    const ui::HWND page_window = page.window();
    ui::EnableWindow(main, false);
    if (page_window) ui::EnableWindow(page_window, false);
    ProgressDialog dialog(page, request, page.restart_advised());
    ctx.skip_reachability_check.store(true);
    const ui::INT_PTR result = dialog.Run(page_window);
    ctx.skip_reachability_check.store(false);
    ctx.progress_window.store(0);

    page.SetRestartAdvised(false);
    shown.Close();
    ui::EnableWindow(main, true);
    if (page_window) ui::EnableWindow(page_window, true);
    if (result == ui::IDOK) return true;
    if (mode == kModeQuery) {
        ctx.service_tag.clear();
        ctx.printer_options.clear();
        ctx.auto_power_off = u"OFF";
    }
    return false;
}

}  // namespace ov::link
