/*
 * Shared helpers for the exchange code. They cover time-sliced waits that check a stop condition
 * every 20 ms, the per-printer event names, reads of the context's status and status manager, and
 * the packing of an Outcome into a message parameter. They also cover lookups of link texts and
 * dialog templates and the calls that must run on the user-interface thread. Those calls send to
 * the requester's bridge when it has one; otherwise they do the same work in place, because the
 * caller is then that thread.
 */
#include "tool/link/exchange_support.h"

#include <algorithm>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/res/res.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_requester.h"
#include "tool/link/exchange_types.h"

namespace ov::link {

namespace ids = res::vantrel;

namespace {

// How often the stop condition of a wait is looked at (system milliseconds).
constexpr std::uint32_t kSliceMs = 20;

// The resource module that link strings and dialog templates are looked up in.
constexpr std::string_view kModule = "vantrel";

// Length of the next sleep: the time left until `end`, capped at kSliceMs, and 0 once `end` has
// passed. With end 1000: now 990 gives 10, now 950 gives 20, now 1005 gives 0.
std::uint32_t Remaining(std::uint64_t end, std::uint64_t now) {
    return now >= end ? 0
                      : static_cast<std::uint32_t>(std::min<std::uint64_t>(end - now, kSliceMs));
}

}  // namespace

// Without a stop check the whole wait is a single sleep and returns true. With one, the check
// comes before each slice, so a stop already set returns false without sleeping. A 50 ms pause
// sleeps 20, 20 and 10, then returns true.
bool Pause(std::uint32_t ms, const StopCheck& stop) {
    Clock& clock = SystemClock();
    if (!stop) {
        clock.SleepMs(ms);
        return true;
    }
    const std::uint64_t end = clock.NowMs() + ms;
    for (;;) {
        if (stop()) return false;
        const std::uint32_t slice = Remaining(end, clock.NowMs());
        if (slice == 0) return true;
        clock.SleepMs(slice);
    }
}

// The thread is polled before the stop check, so a thread that has already ended returns true even
// with `ms` 0 or a stop set. kInfinite means no deadline, only 20 ms slices. A deadline and a stop
// both give false, so callers cannot tell them apart.
bool WaitForThread(const sync::Thread& thread, std::uint32_t ms, const StopCheck& stop) {
    if (!thread) return true;
    Clock& clock = SystemClock();
    const bool bounded = ms != kInfinite;
    const std::uint64_t end = bounded ? clock.NowMs() + ms : 0;
    for (;;) {
        if (thread.Wait(0) == sync::WaitResult::kSignaled) return true;
        if (stop && stop()) return false;
        const std::uint32_t slice = bounded ? Remaining(end, clock.NowMs()) : kSliceMs;
        if (slice == 0) return false;
        if (thread.Wait(slice) == sync::WaitResult::kSignaled) return true;
    }
}

bool WaitForThreadHandlingSent(const sync::Thread& thread, std::uint32_t ms) {
    if (!thread) return true;
    Clock& clock = SystemClock();
    const bool bounded = ms != kInfinite;
    const std::uint64_t end = bounded ? clock.NowMs() + ms : 0;
    for (;;) {
        // Handles the messages sent to this thread; posted ones stay queued.
        ui::MSG msg;
        ui::PeekMessage(&msg, 0, 0, 0, ui::PM_NOREMOVE);
        if (thread.Wait(0) == sync::WaitResult::kSignaled) return true;
        const std::uint32_t slice = bounded ? Remaining(end, clock.NowMs()) : kSliceMs;
        if (slice == 0) return false;
        // The 2 ms cap keeps the gap between peeks short. A worker blocked sending to this thread
        // is answered within about that time, not after a whole slice.
        if (thread.Wait(std::min<std::uint32_t>(slice, 2)) == sync::WaitResult::kSignaled)
            return true;
    }
}

std::u16string ProgressEventName(std::u16string_view printer) {
    std::u16string name = u"OVT::ShowProgressEvent-";
    name.append(printer);
    return name;
}

std::u16string DataEventName(std::u16string_view printer) {
    std::u16string name = u"OVT::GetPjlDataThreadEx-";
    name.append(printer);
    return name;
}

// The reset matters when the named event already existed and was left signalled by an exchange
// that ended: this exchange then reads as open again.
sync::Event OpenExchangeEvent(std::u16string_view printer) {
    sync::Event event =
        sync::Event::CreateNamed(DataEventName(printer), sync::EventKind::kManualReset, false);
    event.Reset();
    return event;
}

bool HasStatusManager(const vantrel::PrinterContext& ctx) {
    return ctx.status_manager.manager != nullptr;
}

// A context without a status manager gets a relay over a default-built static StatusManager, so a
// Relay is always returned.
Relay RelayOf(const vantrel::PrinterContext& ctx) {
    static const vantrel::StatusManager kUnbound;
    const vantrel::StatusManager* srm = ctx.status_manager.manager;
    return Relay(srm ? *srm : kUnbound, ctx.status_manager.handle);
}

// Each word is loaded on its own, so the words may come from different updates.
StatusWords StatusOf(const vantrel::PrinterContext& ctx) {
    StatusWords w{};
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = ctx.status_copy[i].load();
    return w;
}

// Anything other than OVSRM_OK, including an answer that needs more than 4 bytes, leaves all bytes
// zero.
ErrSupplies ReadSupplyErrors(const vantrel::PrinterContext& ctx) {
    ErrSupplies bytes{};
    const vantrel::StatusManager* srm = ctx.status_manager.manager;
    if (!srm || !ctx.status_manager.handle) return bytes;
    std::array<std::uint8_t, 4> buffer{};
    std::uint32_t needed = 0;
    if (srm->GetPrinterStatusW(ctx.status_manager.handle, u"ErrSupplies", buffer.data(),
                               static_cast<std::uint32_t>(buffer.size()), &needed) == OVSRM_OK)
        bytes = buffer;
    return bytes;
}

// Supply errors are read only when the class and firmware status call for them; otherwise zeros
// are passed.
bool PrinterReady(const vantrel::PrinterContext& ctx, ReadinessClass readiness_class) {
    const std::uint32_t fw = ctx.firmware_status.load();
    const ErrSupplies supplies =
        NeedsSupplyErrors(readiness_class, fw) ? ReadSupplyErrors(ctx) : ErrSupplies{};
    return IsReady(readiness_class, fw, supplies);
}

// A refusal is encoded as its own flags word. Closing is all ones in 32 bits.
ui::WPARAM Outcome::ToParam() const {
    switch (kind_) {
        case Kind::kDone:
            return 1;
        case Kind::kBusy:
            return 2;
        case Kind::kRefused:
            return flags_;
        case Kind::kClosing:
            return static_cast<ui::WPARAM>(static_cast<std::uint32_t>(-1));
        case Kind::kFailed:
            break;
    }
    return 0;
}

// Only the low 32 bits count. For example, 0x80000 gives Refused(0x80000), 5 gives Failed and
// 0x20000 gives Refused.
Outcome Outcome::FromParam(ui::WPARAM param) {
    const auto word = static_cast<std::uint32_t>(param);
    switch (word) {
        case 0:
            return Failed();
        case 1:
            return Done();
        case 2:
            return Busy();
        case 0xFFFFFFFFu:
            return Closing();
        default:
            // A refusal carries request flags; anything below the lowest
            // flag is a failure.
            return word >= kFlagRefuseSsfPaper ? Refused(word) : Failed();
    }
}

// Every other write outcome, a stop included, becomes Failed.
Outcome WriteResultCode(const WriteResult& r) {
    switch (r.outcome) {
        case WriteOutcome::kDone:
            return Outcome::Done();
        case WriteOutcome::kBusy:
            return Outcome::Busy();
        default:
            return Outcome::Failed();
    }
}

// A negative id returns empty without a lookup, as does a string that is missing.
std::u16string LinkText(std::uint16_t lang_id, int id) {
    if (id < 0) return {};
    const auto text = res::FindString(kModule, lang_id, static_cast<std::uint32_t>(id));
    return text ? std::u16string(*text) : std::u16string();
}

// The template resource is read as text and parsed. A negative id or a missing resource gives
// nullopt.
std::optional<ui::DialogTemplate> LinkDialog(std::uint16_t lang_id, int id) {
    if (id < 0) return std::nullopt;
    const auto blob =
        res::FindBlob(kModule, res::BlobKind::kDialog, lang_id, static_cast<std::uint32_t>(id));
    if (!blob) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(blob->data()), blob->size());
    return ui::ParseDialogTemplate(text).dialog;
}

// Only string lookup is provided, bound to this language.
ui::DialogResources LinkDialogResources(std::uint16_t lang_id) {
    ui::DialogResources r;
    r.strings = [lang_id](int id) { return LinkText(lang_id, id); };
    return r;
}

int ShowLinkMessage(ui::HWND owner, std::uint16_t lang_id, int id, ui::UINT flags) {
    return ui::MessageBox(owner, LinkText(lang_id, id),
                          LinkText(lang_id, ids::str::kVantrelCaption), flags);
}

// Through the bridge, the send blocks until the user-interface thread has done the work, so
// *refresh_thread is set before this returns. An answer of 0 (no main window) gives false.
bool RequestStatusRefresh(ExchangeRequester& requester, sync::Thread* refresh_thread) {
    if (const ui::HWND bridge = requester.bridge())
        return ui::SendMessage(bridge, kBridgeRefresh, 0,
                               reinterpret_cast<ui::LPARAM>(refresh_thread)) != 0;
    // Without a bridge the caller is the user-interface thread itself.
    vantrel::PrinterContext& ctx = requester.context();
    const ui::HWND owner = ctx.owner_window.load();
    if (!owner) return false;
    ui::SendMessage(owner, vantrel::VLM_REQUEST_REFRESH);
    if (refresh_thread) *refresh_thread = ctx.refresh_thread;
    return true;
}

// Same route as the refresh: `config` receives a copy of the context's tray configuration, and may
// be null.
bool RefreshTrayConfiguration(ExchangeRequester& requester, std::vector<std::uint8_t>* config) {
    if (const ui::HWND bridge = requester.bridge())
        return ui::SendMessage(bridge, kBridgeTrayConfig, 0,
                               reinterpret_cast<ui::LPARAM>(config)) != 0;
    vantrel::PrinterContext& ctx = requester.context();
    const ui::HWND owner = ctx.owner_window.load();
    if (!owner) return false;
    ui::SendMessage(owner, vantrel::VLM_BIN_CONFIG_CHANGED);
    if (config) *config = ctx.tray_configuration;
    return true;
}

bool RunPanelLockCheck(ExchangeRequester& requester) {
    // The bridge answers 1 only when the check passed.
    if (const ui::HWND bridge = requester.bridge())
        return ui::SendMessage(bridge, kBridgePanelCheck) != 0;
    return CheckPanelLock(requester);
}

// True as soon as the request is made, whether the wait then finished, timed out or stopped. An
// empty refresh handle counts as ended, so the wait returns at once.
bool RefreshStatusAndWait(ExchangeRequester& requester, std::uint32_t ms, const StopCheck& stop) {
    sync::Thread refresh;
    if (!RequestStatusRefresh(requester, &refresh)) return false;
    WaitForThread(refresh, ms, stop);
    return true;
}

}  // namespace ov::link
