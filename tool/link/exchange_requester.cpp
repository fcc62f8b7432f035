/*
 * Links a requester to a hidden bridge window on the user-interface thread and keeps its
 * dialog-less worker threads. A worker sends a bridge message. BridgeProc then finds the requester
 * through the window's user data, which was stored at creation from the pointer that EnsureBridge
 * passes, and does the refresh, the tray-configuration read or the panel-lock check on that
 * thread. Results are copied out through the pointer in lParam. The destructor waits for the
 * workers first, handling their sent messages, then clears the user data before destroying the
 * bridge, so any later message falls through to DefWindowProc.
 */
#include "tool/link/exchange_requester.h"

#include <algorithm>
#include <mutex>

#include "platform/ui/window.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_support.h"

namespace ov::link {

namespace {

constexpr std::u16string_view kBridgeClass = u"OVLinkBridge";

// Null before WM_CREATE and after the destructor has cleared the user data.
ExchangeRequester* RequesterOf(ui::HWND hwnd) {
    return reinterpret_cast<ExchangeRequester*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
}

// The bridge runs what a worker asks of the user-interface thread.
ui::LRESULT BridgeProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == ui::WM_CREATE) {
        ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, lParam);
        return 0;
    }
    ExchangeRequester* requester = RequesterOf(hwnd);
    if (!requester) return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    vantrel::PrinterContext& ctx = requester->context();
    switch (msg) {
        // The send to the main window returns only after that window has started the refresh and
        // stored the thread in the context, so the handle copied next is the new thread. A 0
        // answer means there is no main window.
        case kBridgeRefresh: {
            const ui::HWND owner = ctx.owner_window.load();
            if (!owner) return 0;
            ui::SendMessage(owner, vantrel::VLM_REQUEST_REFRESH);
            if (auto* out = reinterpret_cast<sync::Thread*>(lParam)) *out = ctx.refresh_thread;
            return 1;
        }
        // As for the refresh: the configuration copied out is the one the main window has just
        // re-read.
        case kBridgeTrayConfig: {
            const ui::HWND owner = ctx.owner_window.load();
            if (!owner) return 0;
            ui::SendMessage(owner, vantrel::VLM_BIN_CONFIG_CHANGED);
            if (auto* out = reinterpret_cast<std::vector<std::uint8_t>*>(lParam))
                *out = ctx.tray_configuration;
            return 1;
        }
        case kBridgePanelCheck:
            return CheckPanelLock(*requester) ? 1 : 0;
        default:
            return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Registered once per process, at the first bridge, even if several threads race to it.
void RegisterBridgeClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::WNDCLASS wc;
        wc.name = std::u16string(kBridgeClass);
        wc.proc = BridgeProc;
        ui::RegisterClass(wc);
    });
}

}  // namespace

ExchangeRequester::ExchangeRequester(vantrel::PrinterContext& context, LinkServices services)
    : context_(&context), services_(services) {
    // The reply list and the bridge's answers travel as pointers: those
    // messages must never reach or come from another process.
    ui::KeepMessagesInProcess(
        {vantrel::VLM_PJL_REPLY, kBridgeRefresh, kBridgeTrayConfig, kBridgePanelCheck});
}

ExchangeRequester::~ExchangeRequester() {
    WaitForWorkers();
    // exchange(0) makes bridge() report 0 from here on.
    if (const ui::HWND b = bridge_.exchange(0)) {
        ui::SetWindowLongPtr(b, ui::GWLP_USERDATA, 0);
        ui::DestroyWindow(b);
    }
}

void ExchangeRequester::EnsureBridge() {
    const ui::HWND current = bridge_.load();
    // A bridge that was destroyed elsewhere fails IsWindow and is replaced. The new one belongs to
    // the calling thread, so its messages run there.
    if (current && ui::IsWindow(current)) return;
    RegisterBridgeClass();
    const ui::HWND b = ui::CreateWindowEx(0, kBridgeClass, u"", ui::WS_POPUP, 0, 0, 0, 0, 0, 0,
                                          reinterpret_cast<ui::LPARAM>(this));
    bridge_.store(b);
}

// Dropping ended threads first keeps the list from growing by one with each direct exchange. An
// empty handle is not kept.
void ExchangeRequester::AdoptWorker(sync::Thread thread) {
    // Forget the threads that have ended; their handles join at once.
    std::erase_if(workers_, [](const sync::Thread& t) { return t.Ended(); });
    if (thread) workers_.push_back(std::move(thread));
}

void ExchangeRequester::WaitForWorkers() {
    // Each thread is waited for in turn, with no time limit.
    for (const sync::Thread& t : workers_)
        WaitForThreadHandlingSent(t, kInfinite);
    workers_.clear();
}

}  // namespace ov::link
