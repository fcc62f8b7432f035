/*
 * Runs the main dialog for one printer. The constructor resolves each service from an explicit
 * one, the app's, or a default, and builds the page host. Run shows the modal dialog, whose
 * procedure Proc dispatches. On WM_INITDIALOG, OnInit fills the tabs, connects to the status
 * manager, reads the status, registers for change notifications, lays out the banner, strip and
 * page host, and starts the status watch. Status-manager and VLM_* messages update the shared
 * context_ and are posted on to the page host. Leaving a tab or closing is guarded by a running
 * test and by the page's answer. OnDestroy stops the status threads, and the destructor destroys
 * the pages before closing the manager handle.
 */
#include "tool/shell/main_window.h"

#include <algorithm>
#include <cstdio>

#include "common/status_record.h"
#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "platform/text/text.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_support.h"
#include "tool/link/panel_lock.h"
#include "tool/shell/command_line.h"
#include "tool/shell/dialog_resources.h"
#include "tool/shell/help.h"
#include "tool/shell/instance.h"
#include "tool/shell/start_window.h"
#include "tool/shell/status_manager_library.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

constexpr ui::COLORREF kStripColor = ui::RGB(0xE4, 0xEC, 0xF4);
constexpr ui::COLORREF kStripEdgeColor = ui::RGB(0xA0, 0xB4, 0xC8);
// Read as wide characters, so OnPrinterNameChanged takes at most 520 / 2 = 260 characters.
constexpr std::uint32_t kPrinterNameBytes = 520;
constexpr std::uint32_t kPortBytes = 516;

// Precedence: the explicitly given object first, then the app's, then the fallback.
template <class T>
T& Pick(T* given, T* from_app, T& fallback) {
    if (given) return *given;
    if (from_app) return *from_app;
    return fallback;
}

// The first 32-bit value of a status buffer.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes) {
    return status::ReadU32(bytes, 0);
}

// Maps a child's rectangle from screen coordinates (window 0) into the parent's client
// coordinates.
ui::RECT ClientRectOf(ui::HWND parent, ui::HWND child) {
    ui::RECT r{};
    ui::GetWindowRect(child, &r);
    ui::MapWindowRect(0, parent, &r);
    return r;
}

// The keys that scroll the shown page (VLM_SCROLL_KEY).
bool IsPageScrollKey(ui::LPARAM key) {
    // Arrow keys are not included, so they always stay with the focused control.
    return key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_END || key == ui::VK_HOME;
}

// Whether `control` uses the scrolling key `vk` itself: a control that wants
// every key (a multi-line edit); a list or combo box, which moves its
// selection, or its open list, by rows and pages; and a control that takes
// typing (an edit, date or address field), whose caret goes to its start or
// end on Home and End.
bool ControlUsesKey(ui::HWND control, ui::UINT vk) {
    // The key goes as wParam so the control can answer for that key in particular. Lists and combo
    // boxes claim all four keys whatever the code says. A control that takes characters claims
    // only Home and End, so Page Up in a single-line edit still scrolls the page.
    const ui::LRESULT code = ui::SendMessage(control, ui::WM_GETDLGCODE, vk, 0);
    if (code & ui::DLGC_WANTALLKEYS) return true;
    switch (ui::GetControlKind(control)) {
        case ui::ControlKind::ListView:
        case ui::ControlKind::ComboBox:
        case ui::ControlKind::DropDownList:
            return true;
        default:
            return (code & ui::DLGC_WANTCHARS) && (vk == ui::VK_HOME || vk == ui::VK_END);
    }
}

}  // namespace

// At 96 dpi or less the width is 770. At 120 dpi it is 120 * 770 / 100 = 924. The minimum height
// is capped by the work area and then scaled, while the maximum is capped but not scaled. At 192
// dpi with a 1040-pixel work area this gives a minimum of 600 * 192 / 100 = 1152 and a maximum of
// 1000. WM_GETMINMAXINFO therefore takes the larger of the two as the maximum.
WindowSizeRules MainWindowSize(int dpi, int work_height) {
    WindowSizeRules r;
    r.width = dpi <= 96 ? 770 : dpi * 770 / 100;
    r.min_height = std::min(work_height, 600);
    if (dpi > 96) r.min_height = r.min_height * dpi / 100;
    r.max_height = std::min(work_height, 1000);
    return r;
}

// link_services_ points into this object (link_spooler_, resolver_, spooler_), so the page factory
// and its pages depend on this window outliving them. The panel key and driver name come from the
// app's model key, with defaults without an app. With no page maker, every page is an empty page.
MainWindow::MainWindow(StartValues start, UiLanguage language, MainWindowServices services,
                       const PageFactoryMaker& pages)
    : start_(std::move(start)),
      language_(std::move(language)),
      services_(std::move(services)),
      spooler_(Pick(services_.spooler, services_.app ? &services_.app->spooler() : nullptr,
                    spool::DefaultSpooler())),
      resolver_(Pick(services_.resolver, services_.app ? &services_.app->resolver() : nullptr,
                     net::DefaultResolver())),
      shell_(Pick<sys::Shell>(services_.shell, nullptr, sys::DefaultShell())),
      link_spooler_(spooler_),
      refresh_(services_.polling_mutex, services_.refresh_wait_ms) {
    VantrelApp* app = services_.app;
    reg::Registry& registry =
        Pick(services_.registry, app ? &app->registry() : nullptr, reg::DefaultRegistry());
    link_services_.lang_id = language_.LangId();
    link_services_.spooler = &link_spooler_;
    link_services_.panel_key =
        app ? link::ReadPanelKey(registry, app->model_key()) : link::kDefaultPanelKey;
    link_services_.driver_name = app ? app->model_key() : std::u16string();
    link_services_.resolver = &resolver_;
    link_services_.ports = &spooler_;
    link_services_.launcher =
        services_.launcher ? services_.launcher : &sys::DefaultProcessLauncher();

    std::u16string configured = services_.help_file;
    if (configured.empty() && app) configured = app->help_file_path();
    help_file_ = HelpFileFor(configured, language_.LangId());

    PageFactory factory = pages ? pages(link_services_) : PageFactory(MakeEmptyPage);
    host_ = std::make_unique<PageHost>(context_, language_, std::move(factory));
}

// Order matters: the status threads stop first, then notifications are killed while the handle is
// still open, then the window goes. The context's references to the refresh thread and the manager
// are dropped only after the pages are gone, and the handle is closed last.
MainWindow::~MainWindow() {
    if (watch_) watch_->Stop();
    refresh_.Stop();
    help_watch_.reset();
    KillNotifications();
    if (hwnd_ && ui::IsWindow(hwnd_)) ui::DestroyWindow(hwnd_);
    // The pages (and the exchanges they run) go before the connection does.
    host_.reset();
    context_.refresh_thread = {};
    context_.status_manager = {};
    if (srm_ && handle_) srm_->CloseManager(handle_);
    handle_ = nullptr;
}

// The watch and the status reader fetch the name through this getter, and name changes write it
// under the same mutex.
std::u16string MainWindow::ServedName() const {
    std::lock_guard lock(name_mutex_);
    return served_name_;
}

// The class is registered before the dialog is created, and a failed registration does not stop
// the dialog. The dialog's result is returned.
ui::INT_PTR MainWindow::Run(const ui::DialogTemplate& tmpl) {
    RegisterVantrelWindowClass(LoadImage(language_, ids::img::kAppIcon, ui::Image::Kind::Icon));
    return ui::DialogBoxIndirectParam(
        tmpl, DialogResourcesFor(language_), 0,
        [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) { return Proc(h, m, w, l); });
}

// The text id is formatted with `arg`, converted to UTF-8, and flushed at once so it is not lost
// if the program ends.
void MainWindow::TellWhyNotConnected(std::uint32_t text_id, std::u16string_view arg) const {
    // The message box only says that no printer is supported; the cause goes
    // to standard error, where whoever started the program can see it.
    const std::u16string why = text::Format(language_.LoadString(text_id), {arg});
    std::fprintf(stderr, "ovtb27z: %s\n", text::ToUtf8(why).c_str());
    std::fflush(stderr);
}

// Takes the explicit status manager, otherwise the app's. An unbound library reports the library's
// name. A failed open names the printer only for OVSRM_NO_PRINTER and reports other failures
// generically. handle_ and the context's manager are set only on success.
bool MainWindow::Connect() {
    srm_ = services_.status_manager;
    if (!srm_ && services_.app) srm_ = &services_.app->status_manager();
    if (!srm_ || !srm_->IsBound()) {
        TellWhyNotConnected(ids::str::kStatusManagerMissing, kStatusManagerLibrary);
        return false;
    }
    OVSRM_HANDLE handle = nullptr;
    const int opened =
        srm_->OpenManagerExW(context_.printer_name.c_str(), 0, OVSRM_MODE_VANTREL, &handle);
    if (opened != OVSRM_OK || !handle) {
        if (opened == OVSRM_NO_PRINTER)
            TellWhyNotConnected(ids::str::kStatusServiceNoPrinter, context_.printer_name);
        else
            TellWhyNotConnected(ids::str::kStatusServiceSilent, {});
        return false;
    }
    handle_ = handle;
    context_.status_manager = {srm_, handle_};
    return true;
}

// The count 3 must match both the message array and the value names in kNotifiedValues, pairwise
// and in order. On failure notification_ stays 0, so KillNotifications has nothing to undo.
void MainWindow::RegisterNotifications() {
    const std::u16string names(kNotifiedValues);
    const std::uint32_t messages[] = {vantrel::VLM_STATUS_CHANGED,
                                      vantrel::VLM_PRINTER_NAME_CHANGED, vantrel::VLM_PORT_CHANGED};
    std::uint32_t id = 0;
    if (srm_->SetNotificationMsgExW(handle_, 3, names.c_str(), hwnd_, messages, &id) == OVSRM_OK)
        notification_ = id;
}

// Zeroing the id makes repeat calls harmless. OnPrinterLost, OnDestroy and the destructor all call
// this.
void MainWindow::KillNotifications() {
    if (notification_ && connected()) srm_->KillNotificationMsg(handle_, notification_);
    notification_ = 0;
}

// Returning false makes Proc end the dialog. The context is filled before Connect because Connect
// opens the manager by context_.printer_name. OnStatusChanged runs once before the notifications
// are registered, so a status is there from the start. The reader is created only if none exists.
bool MainWindow::OnInit(ui::HWND hwnd) {
    hwnd_ = hwnd;
    if (auto icon = LoadImage(language_, ids::img::kAppIcon, ui::Image::Kind::Icon))
        ui::SetWindowIcon(hwnd, ui::ICON_BIG, std::move(icon));
    context_.printer_name = start_.printer_name;
    context_.address = start_.address;
    context_.port_kind = start_.port_kind;
    context_.owner_window.store(hwnd);
    {
        std::lock_guard lock(name_mutex_);
        served_name_ = start_.printer_name;
    }

    tabs_ = ui::GetDlgItem(hwnd, ids::ctl::kTabControl);
    for (int t = 0; t < kTabCount; ++t)
        if (!tabs_ || ui::tab::InsertItem(tabs_, t, language_.LoadString(kTabTextIds[t])) < 0)
            return false;
    // Only a tab above 0 is applied, since tab 0 is selected by default. It is then cleared to -1
    // so it is used once.
    if (start_.initial_tab > 0) {
        ui::tab::SetCurSel(tabs_, start_.initial_tab);
        start_.initial_tab = -1;
    }

    if (!Connect()) {
        ui::MessageBox(hwnd, language_.LoadString(ids::str::kNoSupportedPrinters),
                       language_.LoadString(ids::str::kVantrelCaption), ui::MB_ICONWARNING);
        return false;
    }
    if (!reader_)
        reader_ = std::make_unique<ManagerStatusReader>(context_, spooler_,
                                                        [this] { return ServedName(); });
    OnStatusChanged();
    RegisterNotifications();

    ui::SetWindowText(hwnd, MainWindowTitle(context_.printer_name, context_.address));
    banner_ = LoadImage(language_, ids::img::kBanner, ui::Image::Kind::Bitmap);
    strip_left_ = LoadImage(language_, ids::img::kStripLeft, ui::Image::Kind::Bitmap);
    strip_right_ = LoadImage(language_, ids::img::kStripRight, ui::Image::Kind::Bitmap);
    help_icon_ = LoadImage(language_, ids::img::kHelpIcon, ui::Image::Kind::Icon);
    if (banner_) {
        // The banner's height, and below it the strip's, come from their PNG sizes. Layout stacks
        // the tabs under both.
        if (auto size = PngSize(banner_->data)) banner_height_ = size->cy;
        if (ui::HWND banner = ui::GetDlgItem(hwnd, ids::ctl::kBanner))
            ui::stat::SetImage(banner, banner_);
    }
    if (strip_left_)
        if (auto size = PngSize(strip_left_->data)) strip_height_ = size->cy;
    // Black text on a transparent background with a hand cursor. Its clicks arrive as STN_CLICKED
    // in WM_COMMAND.
    if (ui::HWND link = ui::GetDlgItem(hwnd, ids::ctl::kHelpLink)) {
        ui::SetWindowText(link, language_.LoadString(ids::str::kHelpLink));
        ui::WindowColors colors;
        colors.text = ui::RGB(0, 0, 0);
        colors.transparent_background = true;
        ui::SetWindowColors(link, colors);
        ui::SetWindowCursor(link, ui::Cursor::Hand);
    }
    // The previous procedure lives in a shared pointer because the lambda is built before
    // SubclassWindow returns it. The lambda reads it through the shared pointer at call time. The
    // click point is mapped to dialog coordinates, the same coordinates Layout uses for
    // help_link_.
    if (ui::HWND strip = ui::GetDlgItem(hwnd, ids::ctl::kStrip)) {
        // A click on the help icon, which the strip draws, opens the help too.
        auto previous = std::make_shared<ui::WNDPROC>();
        *previous = ui::SubclassWindow(
            strip, [this, previous](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) {
                if (m == ui::WM_LBUTTONUP) {
                    ui::POINT p{ui::GET_X_LPARAM(l), ui::GET_Y_LPARAM(l)};
                    ui::MapWindowPoints(h, hwnd_, &p, 1);
                    if (IsHelpClick(p, help_link_)) {
                        OpenHelp();
                        return ui::LRESULT{0};
                    }
                }
                return ui::CallWindowProc(*previous, h, m, w, l);
            });
    }

    // Must be set before the host is created so the first page shown is this one. It is then
    // cleared to -1.
    if (start_.initial_page > 0) {
        host_->SetInitialPage(start_.initial_page);
        start_.initial_page = -1;
    }
    // A tab control with no selection reports -1, and the host then starts on tab 0.
    ui::HWND page_host = host_->Create(hwnd, std::max(0, ui::tab::GetCurSel(tabs_)));
    if (!page_host) return false;
    host_window_.store(page_host);
    PlaceInitially();
    if (services_.app) services_.app->SetMainWindow(hwnd);
    StartStatusWatch();
    return true;
}

// The watch fetches the served name through a callback, so a later name change applies without
// restarting it.
void MainWindow::StartStatusWatch() {
    watch_ = std::make_unique<StatusWatch>(
        spooler_, [this] { return ServedName(); }, [this] { OnStatusChanged(); });
    watch_->Start();
}

// Centres the window at its minimum height on the primary monitor's work area, or on the whole
// monitor when the work area has no width. With a 1920 x 1040 work area at 96 dpi, the window is
// 770 x 600 at (575, 220).
void MainWindow::PlaceInitially() {
    const ui::MonitorInfo monitor = ui::GetPrimaryMonitor();
    const ui::RECT work = monitor.work_area.Width() > 0 ? monitor.work_area : monitor.area;
    const WindowSizeRules size = MainWindowSize(ui::GetScreenDpi(), work.Height());
    const int x = work.left + (work.Width() - size.width) / 2;
    const int y = work.top + (work.Height() - size.min_height) / 2;
    ui::SetWindowPos(hwnd_, 0, x, y, size.width, size.min_height, ui::SWP_NOZORDER);
    ui::RECT client{};
    ui::GetClientRect(hwnd_, &client);
    Layout(client.Width(), client.Height());
}

// Stacks the banner, the strip and then the tabs. The tabs leave a frame width plus 3 pixels below
// and are never given a negative height. The help link sits 16 pixels from the right edge with its
// bottom 8 pixels above the tabs, which places it in the strip. help_link_ records this spot for
// DrawStrip and the strip's click test, so the strip is repainted. The page host fills the tab's
// display area from x = 1 with width - 4.
void MainWindow::Layout(int width, int height) {
    if (!tabs_) return;
    const int top = banner_height_ + strip_height_;
    if (ui::HWND banner = ui::GetDlgItem(hwnd_, ids::ctl::kBanner))
        ui::MoveWindow(banner, 0, 0, width, banner_height_);
    if (ui::HWND strip = ui::GetDlgItem(hwnd_, ids::ctl::kStrip))
        ui::MoveWindow(strip, 0, banner_height_, width, strip_height_);
    ui::MoveWindow(tabs_, 0, top, width,
                   std::max(0, height - top - ui::GetSystemMetrics(ui::SM_CXFRAME) - 3));
    if (ui::HWND link = ui::GetDlgItem(hwnd_, ids::ctl::kHelpLink)) {
        const ui::SIZE text = ui::GetTextExtent(link, ui::GetWindowText(link));
        const int x = width - 16 - text.cx;
        const int y = top - 8 - text.cy;
        ui::MoveWindow(link, x, y, text.cx, text.cy);
        help_link_ = {x, y, x + text.cx, y + text.cy};
        ui::InvalidateRect(ui::GetDlgItem(hwnd_, ids::ctl::kStrip));
    }
    if (ui::HWND page_host = host_->hwnd()) {
        ui::RECT area = ClientRectOf(hwnd_, tabs_);
        ui::tab::AdjustRect(tabs_, false, &area);
        ui::MoveWindow(page_host, 1, area.top, width - 4, std::max(0, area.Height()));
        ui::ShowWindow(page_host, ui::SW_SHOW);
    }
}

// Paints the strip background, a one-pixel edge along its bottom, the left image at the left edge
// and the right image flush with the right edge.
void MainWindow::DrawStrip(const ui::DRAWITEMSTRUCT& item) {
    if (!item.canvas) return;
    ui::Canvas& canvas = *item.canvas;
    const ui::RECT& r = item.rcItem;
    canvas.FillRect(r, kStripColor);
    canvas.DrawLine({r.left, r.bottom - 1}, {r.right, r.bottom - 1}, kStripEdgeColor);
    if (strip_left_) canvas.DrawImage(strip_left_, r.left, r.top);
    if (strip_right_) {
        const int w = PngSize(strip_right_->data).value_or(ui::SIZE{}).cx;
        canvas.DrawImage(strip_right_, r.right - w, r.top);
    }
    if (help_icon_) {
        // Left of the Help link, vertically centred in the strip.
        ui::POINT link{help_link_.left, help_link_.top};
        // help_link_ is in dialog coordinates, so it is mapped into the strip's coordinates before
        // the icon is placed 4 pixels left of the link.
        ui::MapWindowPoints(hwnd_, item.hwndItem, &link, 1);
        canvas.DrawImage(help_icon_, link.x - kHelpIconSize - 4,
                         r.top + (r.Height() - kHelpIconSize) / 2, kHelpIconSize, kHelpIconSize);
    }
}

// A running test always blocks, with a warning. Otherwise the page decides, and any verdict except
// Stay lets the tab change.
bool MainWindow::MayLeaveTab() {
    if (context_.test_running.load()) {
        ui::MessageBox(hwnd_, language_.LoadString(ids::str::kTestRunning),
                       language_.LoadString(ids::str::kVantrelCaption), ui::MB_ICONWARNING);
        return false;
    }
    return host_->AskLeave() != LeaveVerdict::Stay;
}

ui::INT_PTR MainWindow::OnTabNotify(const ui::NMHDR& hdr) {
    // Returning 1 to TCN_SELCHANGING cancels the tab change.
    if (hdr.code == ui::TCN_SELCHANGING) return MayLeaveTab() ? 0 : 1;
    if (hdr.code == ui::TCN_SELCHANGE) host_->ShowTab(ui::tab::GetCurSel(tabs_));
    return 0;
}

// `message` is the kind of key activity to forward. Without a current page there is nowhere to
// send it.
void MainWindow::OnKeyActivity(ui::UINT message, ui::LPARAM key) {
    const ui::HWND page = host_->current_page_window();
    if (!page) return;
    // A scrolling key pressed inside the page scrolls it, unless the focused
    // control uses the key itself. The page is then not asked to show its
    // focused control as well: that would undo the scroll.
    if (message == kKeyActivityForward && IsPageScrollKey(key)) {
        const ui::HWND focus = ui::GetFocus();
        const bool in_page = focus && (focus == page || ui::IsChild(page, focus));
        if (in_page && !ControlUsesKey(focus, static_cast<ui::UINT>(key))) {
            ui::PostMessage(page, vantrel::VLM_SCROLL_KEY, 0, key);
            return;
        }
    }
    ui::PostMessage(page, message, 0, key);
}

// The text id is stored atomically in the context, and the host is asked to redraw it.
// host_window_ is 0 before the host exists and after OnDestroy, so no post is made then.
void MainWindow::OnStatusChanged() {
    if (!reader_) return;
    context_.status_text_id.store(ComputeStatusText(*reader_, context_));
    if (const ui::HWND host = host_window_.load())
        ui::PostMessage(host, vantrel::VLM_UPDATE_STATUS_TEXT);
}

// The buffer is zero-filled to `capacity`, then cut to the reported size but never grown beyond
// capacity. With capacity 4 and 6 bytes needed, 4 bytes are returned. No connection or a failed
// call gives nullopt.
std::optional<std::vector<std::uint8_t>> MainWindow::ReadValue(std::u16string_view name,
                                                               std::uint32_t capacity) {
    if (!connected()) return std::nullopt;
    const std::u16string key(name);
    std::vector<std::uint8_t> bytes(capacity, 0);
    std::uint32_t needed = 0;
    if (srm_->GetPrinterStatusW(handle_, key.c_str(), bytes.data(), capacity, &needed) != OVSRM_OK)
        return std::nullopt;
    bytes.resize(std::min(needed, capacity));
    return bytes;
}

void MainWindow::OnRequestRefresh() {
    if (!connected()) return;
    // The context keeps the refresh thread only when Start hands one back.
    if (sync::Thread started = refresh_.Start(*srm_, handle_, context_.monitor_busy))
        context_.refresh_thread = std::move(started);
}

void MainWindow::OnPrinterNameChanged() {
    auto value = ReadValue(u"PrinterName", kPrinterNameBytes);
    if (!value) return;
    const std::u16string name = status::ReadWide(*value, 0, kPrinterNameBytes / 2);
    // An empty name names no queue; the served one stays.
    if (name.empty()) return;
    // The served name changes before the single-instance check, so any later status reads use the
    // new queue even if this window then closes.
    context_.printer_name = name;
    {
        std::lock_guard lock(name_mutex_);
        served_name_ = name;
    }
    if (!services_.app || services_.app->CheckSingleInstance(name)) {
        ui::SetWindowText(hwnd_, MainWindowTitle(context_.printer_name, context_.address));
        return;
    }
    // Another Vantrel serves a queue of that name and is in front now.
    RequestClose();
}

// Reads the three status values as 4-byte fields. The extended status is complete when its low
// three bits are all set, as with 0x7 or 0xF. When bit 0 of DualLM is set and the extended status
// is not complete, bit 3 of the spooler status decides instead.
bool MainWindow::PrinterReachable() {
    if (context_.skip_reachability_check.load()) return true;
    const auto dual = ReadValue(u"DualLM", 4);
    const auto ext = ReadValue(u"PrinterExtStatus", 4);
    const bool ext_complete = ext && ext->size() >= 4 && (U32At(*ext) & 0x7) == 0x7;
    if (dual && (U32At(*dual) & 0x1) && !ext_complete) {
        const auto spooler = ReadValue(u"SpoolerStatus", 4);
        return spooler && !spooler->empty() && (U32At(*spooler) & 0x8);
    }
    return ext_complete;
}

// The new address is stored even when it turns out unchanged. The settle sleep blocks this thread
// for kPortSettleMs. An unreachable printer is treated as lost.
void MainWindow::OnPortChanged() {
    auto value = ReadValue(u"Port", kPortBytes);
    if (!value) return;
    const std::u16string port = status::PortName(*value);
    const std::u16string previous = context_.address;
    context_.address = link::PortAddressText(spooler_, resolver_, port);

    // The printer needs a moment on its new port before it answers.
    SystemClock().SleepMs(kPortSettleMs);
    if (!PrinterReachable()) {
        OnPrinterLost();
        return;
    }
    const ui::HWND host = host_->hwnd();
    // Nothing more happens without a page host or when the address differs only in case.
    if (!host || text::EqualsIgnoreCase(context_.address, previous)) return;

    ui::SetWindowText(hwnd_, MainWindowTitle(context_.printer_name, context_.address));
    // Cached values that belong to the old address are dropped, and the pages are told to reload.
    context_.printer_options.clear();
    context_.auto_power_off.clear();
    context_.address_changed.store(true);
    ui::PostMessage(host, vantrel::VLM_ADDRESS_CHANGED);

    const auto kind = link::GetPortKind(spooler_, port);
    // Only a change of port kind shows or hides the network settings entry.
    if (!kind || *kind == context_.port_kind) return;
    context_.port_kind = *kind;
    ui::PostMessage(host,
                    *kind == vantrel::PortKind::Network ? vantrel::VLM_SHOW_PAGE_ENTRY
                                                        : vantrel::VLM_HIDE_PAGE_ENTRY,
                    ids::str::kNetworkSettings);
}

// A first call with no buffer learns the size. OVSRM_BUFFER_TOO_SMALL counts as an answer here.
// Sizes of 0 or above kMaxTrayConfigurationBytes, or a failed second read, leave the previous
// configuration in place.
void MainWindow::OnBinConfigChanged() {
    if (!connected()) return;
    std::uint32_t needed = 0;
    const int asked = srm_->GetPrinterStatusW(handle_, u"PrinterBinConfig", nullptr, 0, &needed);
    if ((asked != OVSRM_OK && asked != OVSRM_BUFFER_TOO_SMALL) || needed == 0 ||
        needed > kMaxTrayConfigurationBytes)
        return;
    std::vector<std::uint8_t> buffer(needed, 0);
    std::uint32_t got = 0;
    if (srm_->GetPrinterStatusW(handle_, u"PrinterBinConfig", buffer.data(), needed, &got) !=
        OVSRM_OK)
        return;
    context_.tray_configuration = std::move(buffer);
}

// Opens the printer by name only to learn that it still exists, then closes it again.
void MainWindow::OnCheckPrinter() {
    auto printer = spooler_.OpenPrinterW(context_.printer_name);
    if (!printer) {
        OnPrinterLost();
        return;
    }
    spooler_.ClosePrinter(printer.value());
}

void MainWindow::OnPrinterLost() {
    // closing is set first, so RequestClose below ends the dialog without asking, even while a
    // test runs.
    context_.closing.store(true);
    context_.owner_window.store(0);
    if (const ui::HWND progress = context_.progress_window.load())
        ui::SendMessage(progress, vantrel::VLM_PROGRESS_END, link::Outcome::Closing().ToParam());
    // A running exchange gets a moment to let go of the printer.
    if (sync::Event busy = sync::Event::OpenNamed(link::DataEventName(context_.printer_name)))
        busy.Wait(kExchangeReleaseWaitMs);
    KillNotifications();
    // Every modal loop of the program ends, message boxes included: nobody
    // is asked anything about a printer that is gone.
    if (services_.app) services_.app->RequestEnd();
    RequestClose();
}

// A failed start shows the missing-help warning. On success any earlier watch is replaced, and the
// callback posts to the window handle captured by value instead of calling this object.
void MainWindow::OpenHelp() {
    sys::Process opener;
    if (OpenHelpFile(shell_, help_file_, &opener)) {
        // The opener reports a missing browser only by ending with a failure.
        help_watch_.reset();
        help_watch_ =
            std::make_unique<sys::ExitWatch>(opener, kHelpOpenerWatchMs, [hwnd = hwnd_](int code) {
                ui::PostMessage(hwnd, vantrel::VLM_HELP_NOT_OPENED, static_cast<ui::WPARAM>(code),
                                0);
            });
        return;
    }
    ui::MessageBox(hwnd_, language_.LoadString(ids::str::kHelpMissing),
                   language_.LoadString(ids::str::kVantrelCaption), ui::MB_ICONWARNING);
}

// closing is set before the dialog ends, so workers see it before the pages are torn down.
void MainWindow::End() {
    context_.closing.store(true);
    ui::EndDialog(hwnd_, ui::IDCANCEL);
}

// There are three cases. While closing, the dialog ends without a question. While a test runs and
// not closing, a warning is shown and the window stays. Otherwise an OK/Cancel question decides.
// The result is true when the dialog ends.
bool MainWindow::RequestClose() {
    const std::u16string caption = language_.LoadString(ids::str::kVantrelCaption);
    if (context_.test_running.load()) {
        if (context_.closing.load()) {
            End();
            return true;
        }
        ui::MessageBox(hwnd_, language_.LoadString(ids::str::kCloseDuringTest), caption,
                       ui::MB_ICONWARNING);
        return false;
    }
    if (context_.closing.load()) {
        End();
        return true;
    }
    const auto question = text::Format(language_.LoadString(ids::str::kExitQuestion), {caption});
    if (ui::MessageBox(hwnd_, question, caption, ui::MB_ICONQUESTION | ui::MB_OKCANCEL) ==
        ui::IDCANCEL)
        return false;
    End();
    return true;
}

// A tab out of range keeps the current one. The page is then shown on whichever tab is current.
bool MainWindow::ApplyForwardedStart(int tab, int page) {
    // The page list is rebuilt whatever the tab: the shown page goes as on a
    // tab click, so it is guarded the same way.
    if (!MayLeaveTab()) return false;
    host_->SetInitialPage(page);
    if (tab >= 0 && tab < ui::tab::GetItemCount(tabs_)) ui::tab::SetCurSel(tabs_, tab);
    host_->ShowTab(ui::tab::GetCurSel(tabs_));
    return true;
}

void MainWindow::OnDestroy() {
    // However the window goes (its close button, a lost printer, or a
    // WM_QUIT that ended the loop it ran in), every worker still running for
    // a page learns it here, before the pages are destroyed and wait for it.
    context_.closing.store(true);
    // The status threads end before the window is gone; they post to it.
    if (watch_) watch_->Stop();
    refresh_.Stop();
    KillNotifications();
    host_window_.store(0);
    context_.owner_window.store(0);
    // The tray configuration's memory is released, not just emptied.
    context_.tray_configuration.clear();
    context_.tray_configuration.shrink_to_fit();
    // The app's main window is cleared only if it is still this one.
    if (VantrelApp* app = services_.app; app && app->main_window() == hwnd_) app->SetMainWindow(0);
}

ui::INT_PTR MainWindow::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
        case ui::WM_INITDIALOG:
            // The message is handled even when OnInit fails. The dialog is ended before it is
            // shown.
            if (!OnInit(hwnd)) ui::EndDialog(hwnd, ui::IDCANCEL);
            return 1;
        case ui::WM_SIZE:
            // The low and high words carry the new client width and height.
            Layout(ui::LOWORD(static_cast<std::uint64_t>(lParam)),
                   ui::HIWORD(static_cast<std::uint64_t>(lParam)));
            return 1;
        // The minimum and maximum track widths are equal, so only the height can be resized. The
        // maximum is at least the minimum.
        case ui::WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<ui::MINMAXINFO*>(static_cast<std::uintptr_t>(lParam));
            if (!info) return 0;
            const ui::MonitorInfo monitor = ui::GetPrimaryMonitor();
            const ui::RECT work = monitor.work_area.Height() > 0 ? monitor.work_area : monitor.area;
            const WindowSizeRules size = MainWindowSize(ui::GetScreenDpi(), work.Height());
            info->ptMinTrackSize = {size.width, size.min_height};
            info->ptMaxTrackSize = {size.width, std::max(size.min_height, size.max_height)};
            return 1;
        }
        case ui::WM_DRAWITEM: {
            const auto* item =
                reinterpret_cast<const ui::DRAWITEMSTRUCT*>(static_cast<std::uintptr_t>(lParam));
            if (item && item->CtlID == ids::ctl::kStrip) {
                DrawStrip(*item);
                return 1;
            }
            return 0;
        }
        case ui::WM_HELP:
            OpenHelp();
            return 1;
        case ui::WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
            // Only notifications from the tab control are handled.
            if (hdr && hdr->hwndFrom == tabs_ && tabs_) return OnTabNotify(*hdr);
            return 0;
        }
        case ui::WM_CLOSE:
            RequestClose();
            return 1;
        case ui::WM_COMMAND:
            // The help link reports clicks as STN_CLICKED. IDCANCEL, from Escape or a cancel
            // button, goes through the close check like the close button.
            if (ui::LOWORD(wParam) == ids::ctl::kHelpLink && ui::HIWORD(wParam) == ui::STN_CLICKED)
                OpenHelp();
            else if (ui::LOWORD(wParam) == ui::IDCANCEL)
                RequestClose();
            return 1;  // Enter does nothing
        case vantrel::VLM_STATUS_CHANGED:
            OnStatusChanged();
            return 1;
        case vantrel::VLM_PRINTER_NAME_CHANGED:
            OnPrinterNameChanged();
            return 1;
        case vantrel::VLM_PORT_CHANGED:
            OnPortChanged();
            return 1;
        // This message is consumed with no action.
        case vantrel::VLM_STATUS_SPARE:
            return 1;
        case vantrel::VLM_BIN_CONFIG_CHANGED:
            OnBinConfigChanged();
            return 1;
        case vantrel::VLM_CHECK_PRINTER:
            OnCheckPrinter();
            return 1;
        case vantrel::VLM_PRINTER_LOST:
            OnPrinterLost();
            return 1;
        case vantrel::VLM_REQUEST_REFRESH:
            OnRequestRefresh();
            return 1;
        case vantrel::VLM_HIDE_PAGE_ENTRY:
        case vantrel::VLM_SHOW_PAGE_ENTRY:
        // All three are forwarded with their wParam and lParam unchanged.
        case vantrel::VLM_UPDATE_STATUS_TEXT:
            // Pages address the main window; the page list and status line
            // live in PageHost.
            if (host_->hwnd()) ui::PostMessage(host_->hwnd(), msg, wParam, lParam);
            return 1;
        case vantrel::VLM_KEY_ACTIVITY:
            OnKeyActivity(static_cast<ui::UINT>(wParam), lParam);
            return 1;
        case vantrel::VLM_HELP_NOT_OPENED:
            ui::MessageBox(hwnd_, language_.LoadString(ids::str::kHelpNotOpened),
                           language_.LoadString(ids::str::kVantrelCaption), ui::MB_ICONWARNING);
            return 1;
        // The printer this window serves is the one compared with the asker's name. Without an
        // app, the answer is 0.
        case vantrel::VLM_QUERY_PRINTER:
            return services_.app
                       ? AnswerQueryPrinter(services_.app->atoms(), wParam, context_.printer_name)
                       : 0;
        // A line that does not parse is ignored. The reply is 0 either way.
        case vantrel::VLM_FORWARD_COMMAND_LINE:
            if (services_.app)
                if (auto f = ParseForwardedCommandLine(
                        ReadForwardedLine(services_.app->atoms(), wParam)))
                    ApplyForwardedStart(f->tab, f->page);
            return 0;
        case ui::WM_DESTROY:
            OnDestroy();
            return 0;
        default:
            return 0;
    }
}

// The window lives on this stack frame while the modal dialog runs. Its destructor closes the
// manager after Run returns.
void RunMainWindow(VantrelApp& app, const StartValues& start, const ui::DialogTemplate& tmpl,
                   const PageFactoryMaker& pages) {
    MainWindowServices services;
    services.app = &app;
    MainWindow window(start, app.Language(), std::move(services), pages);
    window.Run(tmpl);
}

// The page maker is moved into the runner, so the runner can be stored and called later.
VantrelApp::MainWindowRunner MainWindowRunner(PageFactoryMaker pages) {
    return [pages = std::move(pages)](VantrelApp& app, const StartValues& start,
                                      const ui::DialogTemplate& tmpl) {
        RunMainWindow(app, start, tmpl, pages);
    };
}

}  // namespace ov::shell
