/*
 * Hosts one status window per watched local print queue, created and driven through the loaded
 * library in lib_, and gives the user a list window with a Show button and a notification-area
 * icon to bring any of them up. FindWatchedQueues picks the queues whose driver has a registry
 * entry; Start then creates the list window, the status windows and the tray icon in that order,
 * and can show one queue and tour its tabs. Handle answers show and activate requests, tray
 * clicks, the Show button, list double-clicks and the tour timer, while RunLoop passes every
 * message through filters, accelerators and dialog navigation until a stop request or WM_QUIT. Row
 * i of the list always belongs to windows_[i], which ShowSelected relies on; End undoes what Start
 * built.
 */
#include "outside/vigilor-host/host.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/res/res.h"
#include "platform/sync/atoms.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/tray.h"
#include "resources/statuswnd_ids.h"

namespace ov::vigilor {

namespace ids = res::statuswnd;

namespace {

// Child ids of the list view and the Show button, matched in Handle to their notifications.
constexpr int kListId = 100;
constexpr int kShowButtonId = 101;
// With OV_SCREENSHOT_DIR set, the window shown by --show is left on each of
// its tabs in turn for a while, so that a picture of each is taken.
constexpr std::uint64_t kTabTourTimer = 1;
constexpr std::uint32_t kTabTourStepMs = 700;
// The size the icon is shown at in the notification area.
constexpr int kTrayIconSize = 16;

// Null when the image resource is missing; the tray icon is then added with no image.
ui::ImagePtr LoadIcon(std::uint16_t lang) {
    const auto blob =
        res::FindBlob("statuswnd", res::BlobKind::kImage, lang, ids::img::kWindowIcon);
    if (!blob) return nullptr;
    auto image = std::make_shared<ui::Image>();
    image->kind = ui::Image::Kind::Icon;
    image->resource_id = ids::img::kWindowIcon;
    image->width = kTrayIconSize;
    image->height = kTrayIconSize;
    image->data.assign(blob->begin(), blob->end());
    return image;
}

}  // namespace

// A missing string gives an empty text, not a failure, so a caption or column just shows blank.
std::u16string Text(std::uint16_t lang, std::uint32_t id) {
    const auto s = res::FindString("statuswnd", lang, id);
    return s ? std::u16string(*s) : std::u16string();
}

// Substitutes `arg` into the message string and writes it as UTF-8 to stderr.
void PrintError(std::uint16_t lang, std::uint32_t id, std::u16string_view arg) {
    std::fprintf(stderr, "vigilor-host: %s\n",
                 text::ToUtf8(text::Format(Text(lang, id), {arg})).c_str());
}

// Only one "--show NAME" with a non-empty name is accepted; any other argument clears `valid` and
// parsing goes on, so "--show A --show B" keeps A and marks both "--show" and "B" invalid.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cmd;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--show" && i + 1 < args.size() && !args[i + 1].empty() && !cmd.show) {
            cmd.show = text::FromUtf8(args[++i]);
            continue;
        }
        cmd.valid = false;
    }
    return cmd;
}

std::vector<WatchedQueue> FindWatchedQueues(spool::Spooler& spooler, reg::Registry& registry) {
    std::vector<WatchedQueue> watched;
    auto queues = spooler.EnumPrintersW(spool::kPrinterEnumLocal);
    if (!queues) return watched;
    for (const spool::PrinterInfo2& q : *queues) {
        // Skipped are queues without a driver and names that change on a round trip through ANSI,
        // as CreateStatusWindows hands the name to the library as ANSI text.
        if (q.driver_name.empty() || text::FromAnsi(text::ToAnsi(q.printer_name)) != q.printer_name)
            continue;
        reg::UniqueKey key;
        if (reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE,
                         u"SOFTWARE\\Orvo\\Vigilor\\Printers\\" + q.driver_name, reg::KEY_READ,
                         &key) != reg::ERROR_SUCCESS)
            continue;
        std::u16string model;
        // A failed query or an empty value falls back to the driver name as the model.
        if (reg::QueryString(registry, key.get(), u"PrinterModel", 520, &model) !=
                reg::ERROR_SUCCESS ||
            model.empty())
            model = q.driver_name;
        watched.push_back({q.printer_name, model});
    }
    return watched;
}

// ------------------------------------------------------------------ the host

ui::LRESULT Host::Handle(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
        case kShowRequest: {
            // wParam carries a global atom holding the queue name; an empty name answers 0, else
            // Show's result.
            const std::u16string name =
                sync::SystemAtoms().GlobalGetAtomNameW(static_cast<sync::Atom>(wParam));
            return name.empty() ? 0 : Show(name);
        }
        case kActivateRequest:
            ShowList();
            return 1;
        case kTrayMessage:
            // Only messages about this host's own icon are acted on.
            if (wParam == kTrayIconId) OnTrayClick(lParam);
            return 0;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == kShowButtonId) ShowSelected();
            return 0;
        case ui::WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
            if (hdr && hdr->idFrom == kListId && hdr->code == ui::NM_DBLCLK) ShowSelected();
            return 0;
        }
        case ui::WM_TIMER:
            if (wParam == kTabTourTimer) NextTab();
            return 0;
        case ui::WM_CLOSE:
            ui::PostQuitMessage(0);
            return 0;
        default:
            return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

namespace {

// The first tab control under `hwnd`.
ui::HWND FindTabControl(ui::HWND hwnd) {
    for (ui::HWND child : ui::GetChildren(hwnd)) {
        if (ui::GetClassName(child) == ui::kTabClass) return child;
        if (const ui::HWND found = FindTabControl(child)) return found;
    }
    return 0;
}

}  // namespace

void Host::NextTab() {
    const ui::HWND tab = tour_window_ ? FindTabControl(tour_window_) : 0;
    const int count = tab ? ui::tab::GetItemCount(tab) : 0;
    // The tour ends when the window or its tab control is gone, it was hidden, or every tab had
    // its turn; with 3 tabs the steps select 1, 2, 0 and the fourth tick stops the timer.
    if (!tab || !ui::IsWindowVisible(tour_window_) || tour_step_ >= count) {
        ui::KillTimer(list_window_, kTabTourTimer);
        tour_window_ = 0;
        return;
    }
    // As a click on the tab: the selection, then the notification of its owner.
    ++tour_step_;
    ui::tab::SetCurSel(tab, tour_step_ % count);
    ui::NMHDR hdr;
    hdr.hwndFrom = tab;
    hdr.idFrom = static_cast<std::uint64_t>(ui::GetDlgCtrlID(tab));
    hdr.code = ui::TCN_SELCHANGE;
    // Sent synchronously, so the owner has reacted to the new tab before the next tick.
    ui::SendMessage(ui::GetParent(tab), ui::WM_NOTIFY, static_cast<ui::WPARAM>(hdr.idFrom),
                    reinterpret_cast<ui::LPARAM>(&hdr));
}

bool Host::CreateListWindow() {
    ui::WNDCLASS wc;
    wc.name = std::u16string(kHostWindowClass);
    // The procedure captures `this`, so the Host must outlive the window.
    wc.proc = [this](ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
        return Handle(hwnd, msg, wParam, lParam);
    };
    if (!ui::RegisterClass(wc)) return false;
    // Recorded so End unregisters the class only after it was registered.
    class_registered_ = true;
    // Sized in characters of the dialog font.
    const ui::FontMetrics fm = ui::GetFontMetrics(ui::FontSpec{});
    const int cw = fm.avg_char_width, ch = fm.char_height;
    const int width = 60 * cw, list_height = 12 * ch, button_height = 2 * ch;
    // Client area: the list and button plus a margin of one average character on each side and
    // between them. With cw 7 and ch 16: width 420, list 192, button 32, client 434 by 245, grown
    // to the outer size below.
    ui::RECT frame{0, 0, width + 2 * cw, list_height + button_height + 3 * cw};
    const ui::DWORD style = ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_MINIMIZEBOX;
    ui::AdjustWindowRectEx(&frame, style, 0);
    list_window_ = ui::CreateWindowEx(0, kHostWindowClass, Text(lang_, ids::str::kHostCaption),
                                      style, 80, 80, frame.Width(), frame.Height(), 0, 0);
    if (!list_window_) return false;
    list_ = ui::CreateWindowEx(ui::WS_EX_CLIENTEDGE, ui::kListViewClass, u"",
                               ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::LVS_REPORT |
                                   ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS,
                               cw, cw, width, list_height, list_window_, kListId);
    ui::listview::SetExtendedStyle(list_, ui::LVS_EX_FULLROWSELECT);
    ui::listview::InsertColumn(list_, 0, Text(lang_, ids::str::kHostPrinterColumn), width / 2);
    // The second column is one character narrower, so both fit inside the list.
    ui::listview::InsertColumn(list_, 1, Text(lang_, ids::str::kHostModelColumn), width / 2 - cw);
    const int button_width = 12 * cw;
    // The button is right-aligned with the list and placed one margin below it.
    ui::CreateWindowEx(0, ui::kButtonClass, Text(lang_, ids::str::kHostShow),
                       ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_DEFPUSHBUTTON,
                       cw + width - button_width, 2 * cw + list_height, button_width, button_height,
                       list_window_, kShowButtonId);
    // Every child is given the dialog font the sizes were computed from.
    for (const ui::HWND child : ui::GetChildren(list_window_))
        ui::SetWindowFont(child, ui::FontSpec{});
    return true;
}

void Host::CreateStatusWindows(const std::vector<WatchedQueue>& queues) {
    for (const WatchedQueue& queue : queues) {
        StatusWindow w;
        w.queue = queue;
        ui::HWND pair[2] = {0, 0};
        std::uint32_t error = 0;
        const std::string ansi = text::ToAnsi(w.queue.name);
        // The host is passed as the library's owner, and the window's accelerators come back in
        // w.accelerators for RunLoop.
        const int result =
            lib_.initialize(ansi.c_str(), 0, this, &w.main, pair, &w.accelerators, &error);
        if (result != 0) {
            if (w.main) {
                lib_.destroy(w.main);
                // Ending a window ends its thread's loop; this one is not running yet.
                ui::MSG m;
                while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
                    if (m.message == ui::WM_QUIT) break;
            }
            continue;
        }
        // Rows are added only for windows that started, keeping row i and windows_[i] together.
        const int row =
            ui::listview::InsertItem(list_, ui::listview::GetItemCount(list_), w.queue.name);
        ui::listview::SetItemText(list_, row, 1, w.queue.model);
        windows_.push_back(std::move(w));
    }
    // The first row is selected, so Show works without a click first.
    if (!windows_.empty())
        ui::listview::SetItemState(list_, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                                   ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
}

void Host::AddTrayIcon() {
    ui::NOTIFYICONDATAW data;
    data.hWnd = list_window_;
    data.uID = kTrayIconId;
    data.uFlags = ui::NIF_MESSAGE | ui::NIF_ICON | ui::NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = LoadIcon(lang_);
    data.szTip = Text(lang_, ids::str::kHostCaption);
    // Without a notification area the list window and a second invocation
    // are the ways in, as before.
    tray_icon_ = ui::Shell_NotifyIconW(ui::NIM_ADD, data);
}

// Case-insensitive; first matching queue wins. Returns 1 when the window ended up visible, 2 when
// it was asked to show but is not visible, 0 when no queue matches.
int Host::Show(std::u16string_view queue) {
    for (const StatusWindow& w : windows_) {
        if (!text::EqualsIgnoreCase(w.queue.name, queue)) continue;
        lib_.display(w.main, OVSW_SHOW_REQUESTED);
        return ui::IsWindowVisible(w.main) ? 1 : 2;
    }
    return 0;
}

void Host::ShowSelected() {
    const int row = ui::listview::GetNextItem(list_, -1, ui::LVNI_SELECTED);
    // A missing selection or a row past windows_ does nothing.
    if (row >= 0 && static_cast<std::size_t>(row) < windows_.size())
        lib_.display(windows_[static_cast<std::size_t>(row)].main, OVSW_SHOW_REQUESTED);
}

void Host::ShowList() {
    ui::ShowWindow(list_window_, ui::SW_RESTORE);
    ui::SetForegroundWindow(list_window_);
}

// A left click or a double click shows the printer's window when the host
// watches one printer, the list of printers otherwise; a right click always
// shows the list.
void Host::OnTrayClick(ui::LPARAM mouse_message) {
    switch (mouse_message) {
        case ui::WM_LBUTTONUP:
        case ui::WM_LBUTTONDBLCLK:
            if (windows_.size() == 1)
                lib_.display(windows_.front().main, OVSW_SHOW_REQUESTED);
            else
                ShowList();
            break;
        case ui::WM_RBUTTONUP:
            ShowList();
            break;
        default:
            break;
    }
}

void Host::RunLoop() {
    ui::MSG msg;
    while (ui::GetMessage(&msg)) {
        // A thread message of this kind ends the loop just as WM_QUIT does.
        if (msg.hwnd == 0 && msg.message == kStopRequest) break;
        if (ui::CallMessageFilter(msg)) continue;
        bool translated = false;
        // Each status window's accelerator table is tried in turn; the first that translates the
        // message consumes it.
        for (const StatusWindow& w : windows_)
            if (w.accelerators && ui::TranslateAccelerator(w.main, *w.accelerators, &msg)) {
                translated = true;
                break;
            }
        if (translated) continue;
        const ui::HWND root = msg.hwnd ? ui::GetAncestorRoot(msg.hwnd) : 0;
        // Keyboard navigation is handled for messages whose top-level window is a dialog.
        if (root && ui::IsDialog(root) && ui::IsDialogMessage(root, &msg)) continue;
        ui::TranslateMessage(&msg);
        ui::DispatchMessage(&msg);
    }
}

bool Host::Start(const std::vector<WatchedQueue>& queues, const CommandLine& cmd) {
    if (!CreateListWindow()) return false;
    CreateStatusWindows(queues);
    AddTrayIcon();
    ui::ShowWindow(list_window_, ui::SW_SHOWNORMAL);
    if (cmd.show) {
        const int shown = Show(*cmd.show);
        // Not shown and no such printer get different messages, both naming the requested queue.
        if (shown != 1)
            PrintError(lang_, shown == 0 ? ids::str::kHostNoSuchPrinter : ids::str::kHostNotShown,
                       *cmd.show);
        const char* shots = std::getenv("OV_SCREENSHOT_DIR");
        // The tour runs only with a non-empty OV_SCREENSHOT_DIR and a window that is actually
        // visible; the last window matching the name is toured.
        if (shown == 1 && shots && *shots) {
            for (const StatusWindow& w : windows_)
                if (text::EqualsIgnoreCase(w.queue.name, *cmd.show)) tour_window_ = w.main;
            tour_step_ = 0;
            ui::SetTimer(list_window_, kTabTourTimer, kTabTourStepMs);
        }
    }
    return true;
}

void Host::End() {
    for (const StatusWindow& w : windows_) {
        // Each window is closed before it is destroyed.
        lib_.close(w.main, 0);
        lib_.destroy(w.main);
    }
    windows_.clear();
    if (tray_icon_) {
        ui::NOTIFYICONDATAW data;
        data.hWnd = list_window_;
        data.uID = kTrayIconId;
        ui::Shell_NotifyIconW(ui::NIM_DELETE, data);
        tray_icon_ = false;
    }
    if (list_window_) ui::DestroyWindow(list_window_);
    list_window_ = 0;
    list_ = 0;
    // Both flags and handles are reset, so a second End finds nothing left to undo.
    if (class_registered_) ui::UnregisterClass(kHostWindowClass);
    class_registered_ = false;
}

}  // namespace ov::vigilor
