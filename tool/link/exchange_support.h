#pragma once
// Pieces the exchange workers and dialogs share: waits that stop early when
// the Vantrel closes, the named events per printer, the relay of the served
// printer, status words, texts and dialog templates of the printer link, and
// the calls that the workers make on the user-interface thread through a
// requester's bridge.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/ui/dialog.h"
#include "tool/base/printer_context.h"
#include "tool/link/exchange_types.h"
#include "tool/link/readiness.h"
#include "tool/link/relay.h"

namespace ov::link {

class ExchangeRequester;

// Messages of a requester's bridge window (a window of its own class).
// lParam: sync::Thread* that receives the refresh thread.
inline constexpr ui::UINT kBridgeRefresh = ui::WM_USER + 1;
// lParam: std::vector<std::uint8_t>* that receives the tray configuration.
inline constexpr ui::UINT kBridgeTrayConfig = ui::WM_USER + 2;
// Runs the panel-lock check; answers 1 when it passed.
inline constexpr ui::UINT kBridgePanelCheck = ui::WM_USER + 3;

// A condition that ends a wait early (the Vantrel closes, the exchange is
// interrupted).
using StopCheck = std::function<bool()>;

// Waits `ms` of system time; returns false at once when `stop` holds (it is
// looked at every few milliseconds). A stop met during the wait only ends the
// wait early; the caller tests its flags afterwards as it would have.
bool Pause(std::uint32_t ms, const StopCheck& stop);
// Waits up to `ms` for `thread` to end, giving up early when `stop` holds.
// True when the thread has ended (an empty handle counts as ended).
bool WaitForThread(const sync::Thread& thread, std::uint32_t ms, const StopCheck& stop);
// The same on the user-interface thread: messages sent to this thread are
// handled while it waits, so a worker that sends to it can finish.
bool WaitForThreadHandlingSent(const sync::Thread& thread, std::uint32_t ms);

// "OVT::ShowProgressEvent-<printer>": exists while a progress dialog is open.
std::u16string ProgressEventName(std::u16string_view printer);
// "OVT::GetPjlDataThreadEx-<printer>": exists, not signalled, while an
// exchange is open; signalled when it ends.
std::u16string DataEventName(std::u16string_view printer);
// Creates that event (manual reset) for an exchange that opens now; an event
// of that name still held by someone is reset.
sync::Event OpenExchangeEvent(std::u16string_view printer);

bool HasStatusManager(const vantrel::PrinterContext& ctx);
Relay RelayOf(const vantrel::PrinterContext& ctx);
// The status copy of the context.
StatusWords StatusOf(const vantrel::PrinterContext& ctx);
// "ErrSupplies" as the status manager holds it; zero bytes when unreadable.
ErrSupplies ReadSupplyErrors(const vantrel::PrinterContext& ctx);
// The readiness table entry of `readiness_class` against the context's
// firmware status (supply errors read when the class-1 exception needs them).
bool PrinterReady(const vantrel::PrinterContext& ctx, ReadinessClass readiness_class);

// 1 done, 2 busy, 0 failed or stopped.
Outcome WriteResultCode(const WriteResult& r);

// Texts and templates of the printer link in a language.
std::u16string LinkText(std::uint16_t lang_id, int id);
std::optional<ui::DialogTemplate> LinkDialog(std::uint16_t lang_id, int id);
ui::DialogResources LinkDialogResources(std::uint16_t lang_id);
// A warning box titled "Vantrel" with text `id`.
int ShowLinkMessage(ui::HWND owner, std::uint16_t lang_id, int id, ui::UINT flags);

// Calls on the user-interface thread through the requester's bridge (directly
// when the caller is that thread).
//
// Sends VLM_REQUEST_REFRESH to the main window and hands back the refresh
// thread it started; false when the main window is gone.
bool RequestStatusRefresh(ExchangeRequester& requester, sync::Thread* refresh_thread);
// Sends VLM_BIN_CONFIG_CHANGED to the main window and hands back the tray
// configuration it read; false when the main window is gone.
bool RefreshTrayConfiguration(ExchangeRequester& requester, std::vector<std::uint8_t>* config);
// Runs the panel-lock check (the Password dialog) for the requester.
bool RunPanelLockCheck(ExchangeRequester& requester);

// Refresh and wait: sends the refresh request and waits up to `ms` for the
// refresh thread, stopping early with `stop`. False when the main window is
// gone.
bool RefreshStatusAndWait(ExchangeRequester& requester, std::uint32_t ms, const StopCheck& stop);

}  // namespace ov::link
