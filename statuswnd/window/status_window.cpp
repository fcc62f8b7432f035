/*
 * Runs one status window per printer. InitializeStatusWindow builds a context, creates the hidden
 * main window that owns it, binds and opens the status manager, reads the first status and
 * evaluates whether to pop up. MainWindowProc then routes value-change notifications to
 * ValueChanged, which reads the changed value again and updates texts, panels, the picture, the
 * pop-up decision and the toner alert. The exported Display, Close and Destroy calls find the
 * context by window handle through a mutex-guarded map of live windows, and the context is deleted
 * on WM_NCDESTROY.
 */
#include "statuswnd/window/status_window.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <system_error>

#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/sys/browser.h"
#include "platform/sys/library.h"
#include "platform/sys/process.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/job_counters.h"
#include "statuswnd/messages.h"
#include "statuswnd/ovsw_api.h"
#include "statuswnd/popup_rules.h"
#include "statuswnd/status_values.h"
#include "statuswnd/window/help.h"
#include "statuswnd/window/language.h"
#include "statuswnd/window/ordering.h"
#include "statuswnd/window/pages.h"
#include "statuswnd/window/placement.h"
#include "statuswnd/window/print_queue.h"
#include "statuswnd/window/procedures.h"
#include "statuswnd/window/resources.h"
#include "statuswnd/window/settings.h"
#include "statuswnd/window/user_language.h"
#include "statuswnd/window/window_classes.h"

namespace ov::sw {

namespace ids = res::statuswnd;

using status::ValueId;

namespace {

// ------------------------------------------------------------------ live windows

struct LiveWindows {
    // by_window answers FindContext from a handle and contexts answers IsLiveContext from a
    // pointer; both change together under mutex.
    std::mutex mutex;
    std::map<ui::HWND, StatusWindowContext*> by_window;
    std::set<const StatusWindowContext*> contexts;
};

LiveWindows& Live() {
    // Gone with the library; by then its windows are gone too.
    static LiveWindows live;
    return live;
}

void AddLive(ui::HWND hwnd, StatusWindowContext* ctx) {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    live.by_window[hwnd] = ctx;
    live.contexts.insert(ctx);
}

// Forgets the window; returns its context (null when it had none).
StatusWindowContext* RemoveLive(ui::HWND hwnd) {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    const auto it = live.by_window.find(hwnd);
    if (it == live.by_window.end()) return nullptr;
    StatusWindowContext* ctx = it->second;
    live.by_window.erase(it);
    // Dropping the pointer from contexts makes IsLiveContext false before the caller deletes the
    // context.
    live.contexts.erase(ctx);
    return ctx;
}

// ------------------------------------------------------------------ constants

constexpr ui::DWORD kMainStyle = ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_MINIMIZEBOX;
// The limit applies to the ANSI form of the driver name, counted in bytes.
constexpr std::size_t kMaxDriverNameChars = 67;

// CurrentStatus word 4 bit 3: the service watches the printer.
constexpr int kServiceWord = 4;
constexpr std::uint32_t kServiceBit = 0x8;

// Icons the window keeps (resource id, pixel size).
constexpr std::pair<int, int> kIcons[] = {
    {ids::img::kWindowIcon, 16},       {ids::img::kWindowIcon, 32},
    {ids::img::kErrorIcon, 32},        {ids::img::kWarningIcon, 32},
    {ids::img::kInformationIcon, 32},  {ids::img::kSmallOkIcon, 16},
    {ids::img::kSmallErrorIcon, 16},   {ids::img::kSmallWarningIcon, 16},
    {ids::img::kSmallUnknownIcon, 16}, {ids::img::kGlobeIcon, 48},
    {ids::img::kTelephoneIcon, 48},
};

// Controls whose focus the window remembers while it is inactive.
constexpr int kRememberedControls[] = {
    ids::ctl::kTabControl, ids::ctl::kUsersGuide,  ids::ctl::kTelephoneNumbers,
    ids::ctl::kShowMeHow,  ids::ctl::kOrderOnline, ids::ctl::kViewQueue,
    ids::ctl::kRefresh,    ids::ctl::kClose,       ids::ctl::kHelp};

// ------------------------------------------------------------------ helpers

std::uint32_t Flags(const StatusState& s, ValueId id) {
    return status::ReadU32(s.record().Value(id), 0);
}

// The service polls the printer on its own (a refresh request is not needed).
bool Polling(const StatusState& s) {
    // Only bit 0 counts, of either value: LMStatus 0x2 with CompulsivePolling 0x1 gives true,
    // LMStatus 0x2 alone gives false.
    return ((Flags(s, ValueId::LMStatus) | Flags(s, ValueId::CompulsivePolling)) & 1) != 0;
}

bool ServiceBit(status::Bytes current_status) {
    // Words are numbered from 1, as in StatusWords, so this tests bit 0x8 of the fourth word.
    return (status::StatusWord(current_status, kServiceWord) & kServiceBit) != 0;
}

bool IndexIn(int index, std::initializer_list<int> indexes) {
    for (int i : indexes)
        if (i == index) return true;
    return false;
}

// An empty result means the printer could not be opened, its driver could not be read, or the name
// is over the limit.
std::string ReadDriverName(std::u16string_view printer) {
    spool::Spooler& spooler = spool::DefaultSpooler();
    auto opened = spooler.OpenPrinterW(printer);
    if (!opened) return {};
    spool::ScopedPrinter handle(spooler, *opened);
    auto driver = spooler.GetPrinterDriverW(handle.get());
    if (!driver) return {};
    std::string ansi = text::ToAnsi(driver->name);
    // Longer names do not fit the driver name the window keys its settings by.
    if (ansi.size() > kMaxDriverNameChars) return {};
    return ansi;
}

void LoadIcons(StatusWindowContext& ctx) {
    // Clearing first lets a reload after a display change start afresh; each (id, size) pair is
    // its own entry, so the window icon is kept at both 16 and 32 pixels.
    ctx.icons.clear();
    for (const auto& [id, size] : kIcons)
        ctx.icons[{id, size}] = LoadIcon(ctx.lang_id, id, size);
}

void SetWindowIcons(StatusWindowContext& ctx) {
    ui::SetWindowIcon(ctx.main, ui::ICON_SMALL, ctx.icons[{ids::img::kWindowIcon, 16}]);
    ui::SetWindowIcon(ctx.main, ui::ICON_BIG, ctx.icons[{ids::img::kWindowIcon, 32}]);
}

void SavePosition(StatusWindowContext& ctx) {
    // Until InitializeStatusWindow has read the saved position nothing is written, so WM_MOVE and
    // WM_SIZE during creation cannot overwrite it.
    if (!ctx.position_loaded) return;
    PrinterSettings(reg::DefaultRegistry()).WritePosition(ctx.printer_name, ctx.position);
}

ui::RECT RememberedRect(const StatusWindowContext& ctx) {
    // The saved top-left corner plus the window's size: (100, 50) with 400 x 300 gives (100, 50,
    // 500, 350).
    return ui::RECT{ctx.position.x, ctx.position.y, ctx.position.x + ctx.width,
                    ctx.position.y + ctx.height};
}

// Puts the window at its remembered position, kept on the screen.
void PlaceAtPosition(StatusWindowContext& ctx) {
    const ui::RECT r = KeepOnScreen(RememberedRect(ctx), ui::GetMonitors(), MainFrameMetrics());
    ui::SetWindowPos(ctx.main, ui::HWND_TOP, r.left, r.top, r.Width(), r.Height(),
                     ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

void BringToForeground(ui::HWND hwnd) {
    ui::SetForegroundWindow(hwnd);
}

ui::HWND CloseButton(const StatusWindowContext& ctx) {
    // Null while the button bar page does not exist.
    return ctx.page(StatusPage::kButtonBar)
               ? ui::GetDlgItem(ctx.page(StatusPage::kButtonBar), ids::ctl::kClose)
               : 0;
}

// Focus memory: the remembered control becomes the focused one when it is
// one of the window's buttons or lists, or Close while the window is
// minimized or hidden.
void RememberFocus(StatusWindowContext& ctx) {
    const ui::HWND focus = ui::GetFocus();
    // No focus, or focus outside the main window, leaves the memory as it was.
    if (!focus || !ui::IsChild(ctx.main, focus)) return;
    const int id = ui::GetDlgCtrlID(focus);
    bool remembered = false;
    for (int c : kRememberedControls)
        remembered = remembered || c == id;
    if (!remembered) return;
    if (ui::IsIconic(ctx.main) || !ui::IsWindowVisible(ctx.main)) {
        ctx.focus_memory = CloseButton(ctx);
        if (ctx.page(StatusPage::kButtonBar))
            ui::SetDefaultButton(ctx.page(StatusPage::kButtonBar), ids::ctl::kClose);
    } else {
        ctx.focus_memory = focus;
    }
}

void RestoreFocus(StatusWindowContext& ctx) {
    ui::HWND target = ctx.focus_memory;
    // A remembered control since destroyed falls back to Close; without a button bar the focus is
    // not moved.
    if (!target || !ui::IsWindow(target)) target = CloseButton(ctx);
    if (target) ui::SetFocus(target);
}

// ------------------------------------------------------------------ pop-up

PopUpInputs PopUpInputsOf(const StatusWindowContext& ctx) {
    const StatusState& s = *ctx.state;
    PopUpInputs in;
    in.now = s.jobs().current();
    in.before = s.jobs().previous();
    in.error = s.severity() == kSeverityError;
    in.polling = Polling(s);
    const auto index = static_cast<std::size_t>(s.status_index());
    // An index past the end of kPopupClass, or a negative one that becomes a huge size_t, gives
    // false; otherwise bit 0 of its entry decides.
    in.popup_class_bit = index < kPopupClass.size() && (kPopupClass[index] & 1) != 0;
    in.user_closed = ctx.user_closed;
    return in;
}

// The status evaluation: at initialization, after a queue change whose queue
// was read, and after a change of the status index.
void EvaluatePopUp(StatusWindowContext& ctx, bool after_queue_change) {
    // Without a state there is no status to evaluate: the manager was not opened, or the window is
    // being destroyed.
    if (!ctx.state) return;
    // While a requested display is in effect, the pop-up rules are skipped and only the toner
    // alert is considered.
    if (ctx.display_request) {
        EvaluateTonerAlert(ctx, AlertMode::kShow);
        return;
    }
    StatusState& s = *ctx.state;
    const PopUpInputs in = PopUpInputsOf(ctx);
    // The settings are read from the registry again only when ShouldReloadPopUpSettings says so
    // for the job counts and the error flag; otherwise the copy in ctx is used.
    if (ShouldReloadPopUpSettings(in.now, in.before, in.error))
        ctx.popup_settings = ReadPopUpSettings(reg::DefaultRegistry());
    // A printer that is not connected neither pops the window up nor closes it here.
    if (s.connection_state() != kNotConnected) {
        if (ctx.main && ui::IsWindowVisible(ctx.main)) {
            // by_user 0 makes CloseStatusWindow reset user_closed rather than set it, and its
            // DualLM check may leave the window shown.
            if (DecideClose(ctx.popup_settings, in))
                CloseStatusWindow(ctx.main, 0);
            else
                EvaluateTonerAlert(ctx, AlertMode::kShow);
        } else {
            const PopUpDecision d = DecidePopUp(ctx.popup_settings, in);
            // show_minimized is stored before DisplayStatusWindow runs, which reads it to choose a
            // minimized, non-activating show.
            ctx.show_minimized = d.minimized;
            if (d.show)
                DisplayStatusWindow(ctx.main, 0);
            else if (d.toner_alert)
                EvaluateTonerAlert(ctx, AlertMode::kShow);
        }
    }
    // The window the user closed stays closed until the jobs present then
    // are gone; the window may have gone meanwhile.
    if (after_queue_change && ctx.state)
        ctx.user_closed = UserClosedAfterQueueChange(ctx.user_closed, s.jobs().current());
}

// ------------------------------------------------------------------ status values

void RequestRefresh(StatusWindowContext& ctx) {
    StatusState& s = *ctx.state;
    // Asking only when none is pending keeps a single refresh in flight.
    if (!s.record().refresh_pending()) s.record().RequestRefresh(ctx.main);
}

// What follows a new connection state (messages 1025, 1026, 1053).
void ConnectionConsequences(StatusWindowContext& ctx, ConnectionState state) {
    // Only a visible window reacts: a connection brings up the toner alert, no connection sends
    // WM_CLOSE, which CloseStatusWindow handles as a close by the user.
    if (ui::IsWindowVisible(ctx.main)) {
        if (state != kNotConnected)
            EvaluateTonerAlert(ctx, AlertMode::kShow);
        else
            ui::SendMessage(ctx.main, ui::WM_CLOSE);
    }
    // The toner alert stays open only while the connection state is kLocalUsb.
    if (ctx.alert && ui::IsWindowVisible(ctx.alert) && state != kLocalUsb) CloseTonerAlert(ctx);
}

std::array<std::uint32_t, 6> StatusWords(status::Bytes current_status) {
    // Words 1 to 6 go to elements 0 to 5, hence the kServiceWord - 1 indexing elsewhere.
    std::array<std::uint32_t, 6> words{};
    for (int w = 1; w <= 6; ++w)
        words[static_cast<std::size_t>(w - 1)] = status::StatusWord(current_status, w);
    return words;
}

// What follows a new status, compared with the status this step last acted
// on: whichever of CurrentStatus and the connection-state messages brings a
// new status first acts on it, and the other finds nothing left to do.
void ActOnStatus(StatusWindowContext& ctx, bool status_message) {
    StatusState& s = *ctx.state;
    const int old_index = ctx.acted_index;
    // old_service comes from the words last acted on, not from the record, so each flip of the
    // service bit is seen once.
    const bool old_service = (ctx.acted_words[kServiceWord - 1] & kServiceBit) != 0;
    const int index = s.status_index();
    const std::array<std::uint32_t, 6> words =
        StatusWords(s.record().Value(ValueId::CurrentStatus));
    // A flip of the service bit while the service does not poll needs fresh values: with a refresh
    // already pending the step returns and waits for it, otherwise it requests one and still acts
    // on the status now.
    if (((words[kServiceWord - 1] & kServiceBit) != 0) != old_service && !Polling(s)) {
        // The status is acted on once the refresh brings CurrentStatus again.
        if (s.record().refresh_pending()) return;
        s.record().RequestRefresh(ctx.main);
    }
    // Only the CurrentStatus path updates the job counters here; the connection messages pass
    // false.
    if (status_message) s.UpdateJobCounters(QueueKind::kNone);
    ctx.acted_words = words;
    ctx.acted_index = index;
    // Texts, paper panel and pop-up evaluation follow only an index change; the picture is
    // repainted on every call.
    const bool changed = index != old_index;
    if (changed) {
        UpdateStatusTexts(ctx);
        // The paper panel is refilled on entering no-paper, on leaving any of the three paper
        // states, or on entering either mismatch state; going from kIndexPaperMismatch17 to
        // kIndexPaperMismatch18 refills it.
        if (index == kIndexNoPaper ||
            IndexIn(old_index, {kIndexPaperMismatch17, kIndexPaperMismatch18, kIndexNoPaper}) ||
            IndexIn(index, {kIndexPaperMismatch17, kIndexPaperMismatch18}))
            RefillPaperPanel(ctx);
    }
    RepaintPicture(ctx);
    if (changed) EvaluatePopUp(ctx, false);
}

void StatusChanged(StatusWindowContext& ctx) {
    StatusState& s = *ctx.state;
    // CurrentStatus is read and the index recomputed before ActOnStatus compares them with what it
    // last acted on.
    s.record().Read(ValueId::CurrentStatus);
    s.RecomputeStatusIndex();
    ActOnStatus(ctx, true);
}

// Messages 1025, 1026 and 1053: the connection state, and the status it read.
void ConnectionChanged(StatusWindowContext& ctx) {
    // The connection state is evaluated first because ActOnStatus acts on the status that
    // evaluation read; its consequences come after.
    const ConnectionState state = ctx.state->EvaluateConnectionState();
    ActOnStatus(ctx, false);
    ConnectionConsequences(ctx, state);
}

void PrinterRenamed(StatusWindowContext& ctx) {
    StatusState& s = *ctx.state;
    // The old name is copied before the read, as the settings move needs it after ctx.printer_name
    // has changed.
    const std::u16string old_name = ctx.printer_name;
    s.record().Read(ValueId::PrinterName);
    const std::u16string name = PrinterNameText(s.record().Value(ValueId::PrinterName));
    // A value that could not be read names no printer.
    if (name.empty() || name == old_name) return;
    ctx.printer_name = name;
    ui::SetWindowText(ctx.main, FormatText(ctx.lang_id, ids::str::kWindowTitle, name));
    if (ctx.alert) ui::SetWindowText(ctx.alert, name);
    // The position moves with the name; Move carries the reminder state itself.
    PrinterSettings(reg::DefaultRegistry()).Move(old_name, name, ctx.position);
}

void ValueChanged(StatusWindowContext& ctx, ui::UINT msg) {
    StatusState& s = *ctx.state;
    PrinterStatusRecord& record = s.record();
    // index is taken once, before any value below is read.
    const int index = s.status_index();
    switch (msg) {
        case sw::VLM_VALUE_PORT:
            record.Read(ValueId::Port);
            // A new port asks for a refresh unless the service polls on its own, then the
            // connection state is evaluated again.
            if (!Polling(s)) RequestRefresh(ctx);
            ConnectionChanged(ctx);
            break;
        case sw::VLM_VALUE_PRINTER_EXT_STATUS:
            record.Read(ValueId::PrinterExtStatus);
            ConnectionChanged(ctx);
            break;
        case sw::VLM_VALUE_SPOOLER_STATUS:
            record.Read(ValueId::SpoolerStatus);
            ConnectionChanged(ctx);
            break;
        case sw::VLM_VALUE_SPOOLER_QUEUE:
        case sw::VLM_VALUE_PRINTER_QUEUE:
            // The counters report whether the queue changed; only then is the pop-up evaluated,
            // with after_queue_change set so the closed-by-user state is updated.
            if (s.UpdateJobCounters(msg == sw::VLM_VALUE_SPOOLER_QUEUE ? QueueKind::kSpooler
                                                                       : QueueKind::kPrinter))
                EvaluatePopUp(ctx, true);
            break;
        case sw::VLM_VALUE_SENDING_JOB_INFO:
            record.Read(ValueId::SendingJobInfo);
            break;
        case sw::VLM_VALUE_PRINTING_JOB_INFO:
            record.Read(ValueId::PrintingJobInfo);
            UpdateJobLine(ctx);
            break;
        case sw::VLM_VALUE_PRINTER_BIN_CONFIG:
            record.Read(ValueId::PrinterBinConfig);
            UpdatePictureConfig(ctx);
            RefillPaperPanel(ctx);
            RepaintPicture(ctx);
            break;
        case sw::VLM_VALUE_PRINTER_OPT_CONFIG:
            record.Read(ValueId::PrinterOptConfig);
            UpdatePictureConfig(ctx);
            RepaintPicture(ctx);
            break;
        case sw::VLM_VALUE_USER_AUTHORITY:
            record.Read(ValueId::UserAuthority);
            // Losing bit 0 of UserAuthority hides a visible window as if the user had closed it.
            if ((Flags(s, ValueId::UserAuthority) & 1) == 0 && ui::IsWindowVisible(ctx.main))
                CloseStatusWindow(ctx.main, 1);
            break;
        case sw::VLM_VALUE_PRINTER_NAME:
            PrinterRenamed(ctx);
            break;
        case sw::VLM_VALUE_CURRENT_STATUS:
            StatusChanged(ctx);
            break;
        case sw::VLM_VALUE_COMPULSIVE_POLLING:
            record.Read(ValueId::CompulsivePolling);
            break;
        case sw::VLM_VALUE_LM_STATUS:
            record.Read(ValueId::LMStatus);
            break;
        case sw::VLM_VALUE_SERVICE_TAG:
            record.Read(ValueId::ServiceTag);
            break;
        case sw::VLM_VALUE_DISPLAY_LANG:
            record.Read(ValueId::DisplayLang);
            break;
        case sw::VLM_VALUE_DUAL_LM:
            record.Read(ValueId::DualLM);
            break;
        case sw::VLM_VALUE_TONER_REMAIN:
            record.Read(ValueId::TonerRemain);
            RecomputeAlertLevels(ctx);
            WriteReorderRecord(ctx);
            RefillTonerPanel(ctx);
            if (index == kIndexPrinting) UpdateStatusTexts(ctx);
            // A hidden window still evaluates the toner alert, in background mode.
            EvaluateTonerAlert(
                ctx, ui::IsWindowVisible(ctx.main) ? AlertMode::kShow : AlertMode::kBackground);
            break;
        case sw::VLM_VALUE_ERR_COVER_OPEN:
            record.Read(ValueId::ErrCoverOpen);
            RepaintPicture(ctx);
            break;
        case sw::VLM_VALUE_ERR_PAPER_JAM:
            record.Read(ValueId::ErrPaperJam);
            RepaintPicture(ctx);
            break;
        case sw::VLM_VALUE_ERR_SUPPLIES:
            record.Read(ValueId::ErrSupplies);
            RefillTonerPanel(ctx);
            if (IndexIn(index, {10, 11, 15, 16, 32, 33})) {
                UpdateStatusTexts(ctx);
                RepaintPicture(ctx);
            } else if (index == kIndexPrinting) {
                UpdateStatusTexts(ctx);
            }
            EvaluateTonerAlert(
                ctx, ui::IsWindowVisible(ctx.main) ? AlertMode::kShow : AlertMode::kBackground);
            break;
        case sw::VLM_VALUE_ERR_PERIODIC_CHANGE:
            record.Read(ValueId::ErrPeriodicChange);
            if (IndexIn(index, {10, 11, 12, 15, 32, 33})) {
                UpdateStatusTexts(ctx);
                RepaintPicture(ctx);
            }
            break;
        case sw::VLM_VALUE_CURRENT_FEEDER:
            if (IndexIn(index, {kIndexPaperMismatch17, kIndexPaperMismatch18, kIndexNoPaper})) {
                RefillPaperPanel(ctx);
                RepaintPicture(ctx);
            }
            break;
        case sw::VLM_VALUE_ERR_NO_PAPER2:
            if (IndexIn(index, {kIndexPaperMismatch17, kIndexPaperMismatch18, kIndexNoPaper})) {
                UpdateStatusTexts(ctx);
                RefillPaperPanel(ctx);
                RepaintPicture(ctx);
            }
            break;
        case sw::VLM_VALUE_ERR_HW_ERROR:
            record.Read(ValueId::ErrHWError);
            UpdateStatusTexts(ctx);
            break;
        case sw::VLM_VALUE_ERR_HW_ERROR_DETAIL:
            record.Read(ValueId::ErrHWErrorDetail);
            UpdateStatusTexts(ctx);
            break;
        default:
            break;
    }
}

bool IsValueMessage(ui::UINT msg) {
    // A message is a value notification when a catalogue entry names it; this scan runs for each
    // message that reaches the switch stage of the main window.
    for (const auto& entry : status::kCatalogue)
        if (entry.message == msg) return true;
    return false;
}

// TonerRemain, PrinterBinConfig and CurrentStatus are read again.
void PostRereads(StatusWindowContext& ctx, const std::array<std::uint32_t, 3>& messages,
                 ui::WPARAM wParam, ui::LPARAM lParam) {
    // Posting lets each value be read later as its own value message through ValueChanged, with
    // the wParam and lParam given.
    for (std::uint32_t m : messages)
        ui::PostMessage(ctx.main, m, wParam, lParam);
}

// ------------------------------------------------------------------ main window

void ForwardToDialogs(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam,
                      std::initializer_list<ui::HWND> windows) {
    // Null handles, such as pages not yet created or no alert, are skipped.
    for (ui::HWND h : windows)
        if (h) ui::SendMessage(h, msg, wParam, lParam);
}

void Moved(StatusWindowContext& ctx) {
    // Moves before the position is loaded, and moves of a minimized window, are not remembered.
    if (!ctx.position_loaded || ui::IsIconic(ctx.main)) return;
    ui::RECT r;
    if (!ui::GetWindowRect(ctx.main, &r)) return;
    ctx.previous_position = ctx.position;
    ctx.position = ui::POINT{r.left, r.top};
    SavePosition(ctx);
}

void Sized(StatusWindowContext& ctx, ui::WPARAM kind) {
    if (kind == ui::SIZE_MINIMIZED) {
        // Minimizing parks the window off the screen; that move is never
        // taken as its position, so the position it had stays remembered.
        ctx.was_minimized = true;
        SavePosition(ctx);
    } else if (ctx.was_minimized) {
        ctx.was_minimized = false;
        // On restore the window goes back to the remembered position and its contents are laid out
        // again.
        PlaceAtPosition(ctx);
        LayOut(ctx);
    }
}

void Destroyed(StatusWindowContext& ctx) {
    // An opener still watched tells nothing to a window that is going.
    ctx.opener_watch.reset();
    if (ctx.alert && ui::IsWindow(ctx.alert)) ui::DestroyWindow(ctx.alert);
    ctx.alert = 0;
    if (ctx.state) {
        // Notifications are cancelled before the state they belong to is reset.
        ctx.state->record().CancelNotifications();
        ctx.state.reset();
    }
    ctx.manager.reset();
    // The library is freed only after the state and the entry manager that use its functions are
    // gone.
    if (ctx.srm) ctx.srm->Release();
    ctx.icons.clear();
    ctx.logo_bitmap.reset();
    ctx.bitmaps.clear();
    // Destroying the main window ends the thread's message loop.
    ui::PostQuitMessage(0);
}

void ViewPrintQueue(StatusWindowContext& ctx) {
    const sys::ProcessEnvironment env;
    // A viewer that started ends the command; only when none could be started is the user warned,
    // under the window's title.
    if (ShowPrintQueue(sys::DefaultProcessLauncher(), env, ctx.printer_name) != QueueViewer::kNone)
        return;
    ui::MessageBox(ctx.main, FormatText(ctx.lang_id, ids::str::kNoQueueViewer, ctx.printer_name),
                   FormatText(ctx.lang_id, ids::str::kWindowTitle, ctx.printer_name),
                   ui::MB_ICONWARNING);
}

ui::LRESULT HandleCommand(StatusWindowContext& ctx, ui::HWND hwnd, ui::WPARAM wParam,
                          ui::LPARAM lParam) {
    // Commands are told apart by the control id in the low word of wParam; other ids go to
    // DefWindowProc.
    switch (ui::LOWORD(wParam)) {
        case ids::ctl::kClose:
            ui::SendMessage(hwnd, ui::WM_CLOSE);
            return 0;
        case ids::ctl::kRefresh:
            if (ctx.state) RequestRefresh(ctx);
            return 0;
        case ids::ctl::kHelp:
            // Help is posted, so it runs after the command returns, along the same path as
            // WM_HELP.
            ui::PostMessage(hwnd, sw::VLM_STATUS_WINDOW_HELP);
            return 0;
        case ids::ctl::kViewQueue:
            ViewPrintQueue(ctx);
            return 0;
        case ids::ctl::kOrderOnline:
            Order(ctx);
            return 0;
        case ids::ctl::kShowMeHow:
            // Nothing of the window may be touched once this returns.
            OpenUsersGuide(ctx, GuidePage::kForError);
            return 0;
        case ids::ctl::kUsersGuide:
            OpenUsersGuide(ctx, GuidePage::kFirst);
            return 0;
        default:
            return ui::DefWindowProc(hwnd, ui::WM_COMMAND, wParam, lParam);
    }
}

}  // namespace

// ------------------------------------------------------------------ public

StatusWindowContext::StatusWindowContext() {
    // F5 sends the Refresh command through the accelerator table InitializeStatusWindow hands to
    // the host.
    accelerators.entries.push_back(ui::ACCEL{ui::FVIRTKEY, static_cast<ui::WORD>(ui::VK_F5),
                                             static_cast<ui::WORD>(ids::ctl::kRefresh)});
}

StatusWindowContext::~StatusWindowContext() = default;

StatusWindowContext* FindContext(ui::HWND main_window) {
    // The lookup holds the same mutex as AddLive and RemoveLive; a null handle is rejected before
    // locking.
    if (!main_window) return nullptr;
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    const auto it = live.by_window.find(main_window);
    return it == live.by_window.end() ? nullptr : it->second;
}

bool IsLiveContext(const StatusWindowContext* ctx) {
    if (!ctx) return false;
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    return live.contexts.count(ctx) != 0;
}

std::u16string PrinterNameFromAnsi(const char* printer) {
    std::u16string name = text::FromAnsi(printer ? printer : "");
    // Longer names are cut to kMaxPrinterNameChars UTF-16 code units; a null printer gives an
    // empty name.
    if (name.size() > kMaxPrinterNameChars) name.resize(kMaxPrinterNameChars);
    return name;
}

ui::LRESULT MainWindowProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == ui::WM_CREATE) {
        // A null creation parameter makes creation fail by returning -1 from WM_CREATE.
        auto* ctx = reinterpret_cast<StatusWindowContext*>(lParam);
        if (!ctx) return -1;
        ctx->main = hwnd;
        // The pointer is stored in window slot 0 and in the live map before any later message
        // looks it up.
        ui::SetWindowLongPtr(hwnd, 0, lParam);
        AddLive(hwnd, ctx);
        // Removing SC_SIZE from the system menu keeps the window from being resized there.
        ui::RemoveSystemMenuItem(hwnd, ui::SC_SIZE);
        SetWindowIcons(*ctx);
        return 0;
    }
    if (msg == ui::WM_NCDESTROY) {
        ui::SetWindowLongPtr(hwnd, 0, 0);
        // WM_NCDESTROY is the window's last message: the context leaves the live map and is
        // deleted here.
        delete RemoveLive(hwnd);
        return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Messages before WM_CREATE and after WM_NCDESTROY find no context and go to DefWindowProc.
    StatusWindowContext* ctx = FindContext(hwnd);
    if (!ctx) return ui::DefWindowProc(hwnd, msg, wParam, lParam);

    if (IsValueMessage(msg)) {
        // Value messages arriving while there is no state are swallowed.
        if (ctx->state) ValueChanged(*ctx, msg);
        return 0;
    }
    switch (msg) {
        case ui::WM_DESTROY:
            Destroyed(*ctx);
            return 0;
        case ui::WM_MOVE:
            Moved(*ctx);
            return 0;
        case ui::WM_SIZE:
            Sized(*ctx, wParam);
            return 0;
        case ui::WM_ACTIVATE:
        case ui::WM_KILLFOCUS:
            // Focus is remembered on activation changes and focus loss, then default processing
            // goes on.
            RememberFocus(*ctx);
            return ui::DefWindowProc(hwnd, msg, wParam, lParam);
        case ui::WM_SETFOCUS:
            RestoreFocus(*ctx);
            return 0;
        case ui::WM_SYSCOMMAND:
            // The low four bits of a system command code are masked off before comparing with
            // SC_MINIMIZE.
            if ((wParam & 0xFFF0) == ui::SC_MINIMIZE) RememberFocus(*ctx);
            return ui::DefWindowProc(hwnd, msg, wParam, lParam);
        case ui::WM_CLOSE:
            // The close box hides the window rather than destroying it, marked as closed by the
            // user.
            CloseStatusWindow(hwnd, 1);
            return 0;
        case ui::WM_QUERYENDSESSION:
            SavePosition(*ctx);
            // The position is saved, then 1 lets the session end.
            return 1;
        case ui::WM_SYSCOLORCHANGE:
            ForwardToDialogs(msg, wParam, lParam,
                             {ctx->base, ctx->tab, ctx->page(StatusPage::kStatus),
                              ctx->page(StatusPage::kMessage), ctx->page(StatusPage::kOrdering),
                              ctx->page(StatusPage::kRecovery), ctx->page(StatusPage::kConsumables),
                              ctx->page(StatusPage::kButtonBar), ctx->alert});
            return 0;
        case ui::WM_DISPLAYCHANGE:
            // The icons are loaded again at their fixed pixel sizes and the window icons reset
            // from the new set.
            LoadIcons(*ctx);
            SetWindowIcons(*ctx);
            ForwardToDialogs(msg, wParam, lParam,
                             {ctx->page(StatusPage::kOrdering), ctx->page(StatusPage::kStatus),
                              ctx->page(StatusPage::kConsumables), ctx->alert});
            return 0;
        case ui::WM_HELP:
        case sw::VLM_STATUS_WINDOW_HELP:
            OpenStatusHelp(*ctx);
            return 1;
        case sw::VLM_OPENER_FAILED:
            TellOpenerFailed(*ctx, static_cast<std::uint32_t>(lParam));
            return 0;
        case ui::WM_COMMAND:
            return HandleCommand(*ctx, hwnd, wParam, lParam);
        case sw::VLM_REFRESH_DONE:
            if (ctx->state)
                PostRereads(*ctx, ctx->state->record().RefreshCompleted(), wParam, lParam);
            return 0;
        case sw::VLM_UPDATE_REQUEST:
            // The fixed set from UpdateRequested is posted without touching the state, so this
            // works even while there is none.
            PostRereads(*ctx, PrinterStatusRecord::UpdateRequested(), wParam, lParam);
            return 0;
        default:
            return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

int InitializeStatusWindow(const char* printer, void* host, ui::HWND* main_window,
                           ui::HWND* window_pair, const ui::AccelTable** accelerators,
                           std::uint32_t* error_code) {
    if (!host) return OVSW_ERR_GENERAL;
    // Without window_pair the reason goes to error_code, when given, and 0 is returned with
    // nothing created.
    if (!window_pair) {
        if (error_code) *error_code = OVSW_ERROR_NO_WINDOW_PAIR;
        return 0;
    }
    // nothrow new turns an allocation failure into a null pointer, reported as OVSW_ERR_GENERAL.
    std::unique_ptr<StatusWindowContext> owned(new (std::nothrow) StatusWindowContext);
    if (!owned || !printer) return OVSW_ERR_GENERAL;
    StatusWindowContext& ctx = *owned;

    ctx.printer_name = PrinterNameFromAnsi(printer);
    ctx.user_name = CurrentUserName();
    ctx.driver_name = ReadDriverName(ctx.printer_name);
    // The widened driver name is the suffix of the window class names and the key for the language
    // choice; an empty driver name gives an empty suffix.
    ctx.class_suffix = text::FromAnsi(ctx.driver_name);
    ctx.lang_id = ChooseWindowLanguage(reg::DefaultRegistry(), ctx.class_suffix,
                                       [] { return UserDefaultUiLanguage(); });
    LoadIcons(ctx);
    RegisterWindowClasses(ctx);

    const ui::HWND main =
        ui::CreateWindowEx(0, ClassName(kMainClassPrefix, ctx.class_suffix),
                           FormatText(ctx.lang_id, ids::str::kWindowTitle, ctx.printer_name),
                           kMainStyle, 0, 0, 0, 0, 0, 0, reinterpret_cast<ui::LPARAM>(&ctx));
    if (!main) return OVSW_ERR_GENERAL;
    owned.release();  // the main window owns the context from here on
    if (main_window) *main_window = main;

    // Returns after this point leave the main window alive and owning the context; main_window
    // already carries its handle.
    ctx.srm = std::make_unique<SrmBinding>(sys::DefaultLibraryLoader());
    // Bind's codes 1 to 11 are handed back unchanged as the result.
    if (const int bound = ctx.srm->Bind(); bound != 0) return bound;
    if (!ctx.srm->Open(ctx.printer_name)) return OVSW_ERR_OPEN_MANAGER;
    // Each object is built on the one before: the entries after Open so they carry its handle, the
    // state on the entry manager, then notifications and the first reads.
    ctx.manager = std::make_unique<SrmEntryManager>(ctx.srm->Entries());
    ctx.state = std::make_unique<StatusState>(*ctx.manager, ctx.polling_mutex, ctx.user_name);
    ctx.state->record().RegisterNotifications(main);
    ctx.state->FirstReads();
    UpdatePictureConfig(ctx);
    // The first acted index and words are those just read, so ActOnStatus reacts only to a later
    // change.
    ctx.acted_index = ctx.state->status_index();
    ctx.acted_words = StatusWords(ctx.state->record().Value(ValueId::CurrentStatus));

    CreatePages(ctx);
    // A position never saved comes back as kNoPosition; position_loaded is set after it, which
    // enables SavePosition from then on.
    ctx.position = PrinterSettings(reg::DefaultRegistry()).ReadPosition(ctx.printer_name);
    ctx.previous_position = ctx.position;
    ctx.position_loaded = true;
    LayOut(ctx);
    CreateTonerAlert(ctx);
    InitOrdering(ctx);

    window_pair[0] = main;
    window_pair[1] = ctx.alert;
    if (accelerators) *accelerators = &ctx.accelerators;

    // The library's own folder becomes the process's current folder, as the
    // files it ships with are looked for there.
    Dl_info info{};
    // dladdr on this function's own address gives the path of the shared library holding it.
    if (dladdr(reinterpret_cast<const void*>(&InitializeStatusWindow), &info) != 0 &&
        info.dli_fname) {
        std::error_code ec;
        const auto folder = std::filesystem::absolute(info.dli_fname, ec).parent_path();
        // Errors go to ec rather than being thrown; a failure leaves the current folder as it was.
        if (!ec && !folder.empty()) std::filesystem::current_path(folder, ec);
    }
    ui::ShowWindow(main, ui::SW_HIDE);
    // The first status evaluation, once the window has all it shows: it may
    // pop the window up at once.
    EvaluatePopUp(ctx, false);
    return 0;
}

int DisplayStatusWindow(ui::HWND main_window, int kind) {
    StatusWindowContext* found = FindContext(main_window);
    // 1 means the handle names no live status window; every other path returns 0.
    if (!found) return 1;
    StatusWindowContext& ctx = *found;
    // A window whose status manager could not be opened shows nothing.
    if (!ctx.state) return 0;
    StatusState& s = *ctx.state;
    // Either requested kind counts as an explicit request; any other kind is an automatic pop-up.
    const bool requested = kind == OVSW_SHOW_REQUESTED || kind == OVSW_SHOW_REQUESTED2;

    s.record().Read(ValueId::UserAuthority);
    // Without bit 0 of UserAuthority nothing is shown; for a request, the posted message runs the
    // check again in ValueChanged, which hides a visible window.
    if ((Flags(s, ValueId::UserAuthority) & 1) == 0) {
        if (requested) ui::PostMessage(ctx.main, sw::VLM_VALUE_USER_AUTHORITY);
        return 0;
    }
    // display_request stays set while a requested window is shown, making EvaluatePopUp skip the
    // pop-up rules and CloseStatusWindow keep user_closed.
    ctx.display_request = requested;

    // A request for a window already visible only restores it from minimized at its remembered
    // position and brings it forward.
    if (requested && ui::IsWindowVisible(ctx.main)) {
        if (ui::IsIconic(ctx.main)) {
            PlaceAtPosition(ctx);
            ui::ShowWindow(ctx.main, ui::SW_RESTORE);
        }
        BringToForeground(ctx.main);
        return 0;
    }
    if (requested) {
        // A refresh is posted when the service bit is set and the service does not poll on its
        // own.
        if (!Polling(s) && ServiceBit(s.record().Value(ValueId::CurrentStatus)))
            ui::PostMessage(ctx.main, ui::WM_COMMAND, ui::MAKEWPARAM(ids::ctl::kRefresh, 0));
        const ConnectionState state = s.EvaluateConnectionState();
        ConnectionConsequences(ctx, state);
        // A printer that is not connected cancels the request; ConnectionConsequences has already
        // closed a visible window.
        if (state == kNotConnected) {
            ctx.display_request = false;
            return 0;
        }
        PlaceAtPosition(ctx);
        BringToForeground(ctx.main);
        ui::ShowWindow(ctx.main, ui::SW_RESTORE);
        SelectFirstTab(ctx);
    } else if (ctx.show_minimized) {
        // Shown minimised, the window only appears in the task bar: it leaves
        // the keyboard with the window the user works in.
        ui::ShowWindow(ctx.main, ui::SW_SHOWMINNOACTIVE);
    } else {
        // An automatic pop-up is moved to the point BottomRightIn gives for the window's size
        // within the primary monitor's work area; SWP_NOSIZE keeps the size.
        const ui::POINT corner =
            BottomRightIn(ui::GetPrimaryMonitor().work_area, ui::SIZE{ctx.width, ctx.height});
        if (ui::IsIconic(ctx.main)) ui::ShowWindow(ctx.main, ui::SW_RESTORE);
        ui::SetWindowPos(ctx.main, ui::HWND_TOP, corner.x, corner.y, 0, 0,
                         ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
        ui::ShowWindow(ctx.main, ui::SW_RESTORE);
        BringToForeground(ctx.main);
        SelectFirstTab(ctx);
    }
    // On top of the other windows; a minimised pop-up leaves the keyboard
    // where it is.
    ui::SetWindowPos(ctx.main, ui::HWND_TOP, 0, 0, 0, 0,
                     ui::SWP_NOMOVE | ui::SWP_NOSIZE |
                         (!requested && ctx.show_minimized ? ui::SWP_NOACTIVATE : 0));
    EvaluateTonerAlert(ctx, AlertMode::kShow);
    return 0;
}

int CloseStatusWindow(ui::HWND main_window, int by_user) {
    StatusWindowContext* found = FindContext(main_window);
    if (!found) return 1;
    StatusWindowContext& ctx = *found;
    // A close during a requested display leaves user_closed as it was; otherwise a close by the
    // user sets it to 3 and any other close clears it to 0.
    if (!ctx.display_request) ctx.user_closed = by_user ? 3u : 0u;
    if (!by_user && ctx.state) {
        // The printer is still being looked at by the service on the user's
        // behalf: the pop-up rules leave the window as it is.
        StatusState& s = *ctx.state;
        s.record().Read(ValueId::PrinterExtStatus);
        s.record().Read(ValueId::DualLM);
        // An automatic close does nothing only when extended status is not available and DualLM
        // bit 0 is set: PrinterExtStatus without kExtStatusAvailable and DualLM 0x1 keep the
        // window.
        if ((Flags(s, ValueId::PrinterExtStatus) & status::kExtStatusAvailable) == 0 &&
            (Flags(s, ValueId::DualLM) & 1) != 0)
            return 0;
    }
    if (ctx.page(StatusPage::kButtonBar))
        ui::SetDefaultButton(ctx.page(StatusPage::kButtonBar), ids::ctl::kClose);
    // With no focus memory, RestoreFocus falls back to Close the next time the window gets focus.
    ctx.focus_memory = 0;
    ui::ShowWindow(ctx.main, ui::SW_HIDE);
    ctx.display_request = false;
    return 0;
}

int DestroyStatusWindow(ui::HWND main_window) {
    StatusWindowContext* found = FindContext(main_window);
    if (!found) return 1;
    StatusWindowContext& ctx = *found;
    // Notifications are cancelled and the alert destroyed before the main window, whose WM_DESTROY
    // handler finishes the cleanup.
    if (ctx.state) ctx.state->record().CancelNotifications();
    if (ctx.alert && ui::IsWindow(ctx.alert)) ui::DestroyWindow(ctx.alert);
    ctx.alert = 0;
    if (ctx.guide_warning && ui::IsWindow(ctx.guide_warning))
        ui::EndDialog(ctx.guide_warning, ui::IDCANCEL);
    // The position is saved while the context exists; DestroyWindow ends in WM_NCDESTROY, which
    // deletes ctx, so nothing may use it afterwards.
    SavePosition(ctx);
    ui::DestroyWindow(ctx.main);
    return 0;
}

}  // namespace ov::sw
