// vigilor-host: a Vigilor host for the Printer Status Window (see host.h).
//
//   vigilor-host [--show QUEUE]
//
// Exit status of the host: 0 when it was stopped, 1 when it could not start.
// Of a second invocation, which hands its request to the running host: 0
// done; 1 the running host does not answer; 3 no watched printer has that
// name; 4 the window could not be shown now (the user may not see it, or the
// printer's status is not available). 2 for a bad command line.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "outside/vigilor-host/host.h"
#include "platform/clock/clock.h"
#include "platform/registry/registry.h"
#include "platform/res/language.h"
#include "platform/res/res.h"
#include "platform/sync/atoms.h"
#include "platform/sync/named_mutex.h"
#include "platform/sys/library.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "statuswnd/ovsw_api.h"
#include "statuswnd/window/user_language.h"

namespace ov::vigilor {
namespace {

constexpr std::u16string_view kInstanceMutex = u"Vigilor::HostInstance";
// Posted to the loop's thread when a stop signal arrived.
constexpr ui::UINT kStopRequest = ui::WM_APP + 1;
// How long a second vigilor-host waits for the running one's window.
constexpr std::uint32_t kFindHostMs = 10000;
constexpr std::uint32_t kAnswerMs = 15000;

// Strings of the library's table.
constexpr std::uint32_t kStrCaption = 1901;
constexpr std::uint32_t kStrPrinterColumn = 1902;
constexpr std::uint32_t kStrModelColumn = 1903;
constexpr std::uint32_t kStrShow = 1904;
constexpr std::uint32_t kStrUsage = 1905;
constexpr std::uint32_t kStrNoSuchPrinter = 1906;
constexpr std::uint32_t kStrNoAnswer = 1907;
constexpr std::uint32_t kStrNotShown = 1908;

constexpr int kListId = 100;
constexpr int kShowButtonId = 101;

struct Library {
    sys::ModuleHandle module;
    PFN_InitializeStatusWindowEx initialize = nullptr;
    PFN_DisplayStatusWindow display = nullptr;
    PFN_CloseStatusWindow close = nullptr;
    PFN_DestroyStatusWindow destroy = nullptr;
};

struct StatusWindow {
    WatchedQueue queue;
    ui::HWND main = 0;
    const ui::AccelTable* accelerators = nullptr;
};

std::uint16_t g_lang = res::kEnglish;

std::u16string Text(std::uint32_t id) {
    const auto s = res::FindString("statuswnd", g_lang, id);
    return s ? std::u16string(*s) : std::u16string();
}

void PrintError(std::uint32_t id, std::u16string_view arg) {
    std::fprintf(stderr, "vigilor-host: %s\n", text::ToUtf8(text::Format(Text(id), {arg})).c_str());
}

// The host's language: the one Vigilor is set to for all models, else the
// user's.
std::uint16_t HostLanguage() {
    reg::Registry& registry = reg::DefaultRegistry();
    return res::ChooseStatusWindowLanguage(
        {},
        [&] {
            reg::UniqueKey key;
            if (reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Vigilor",
                             reg::KEY_READ, &key) != reg::ERROR_SUCCESS)
                return res::LangIdRead::NoKey();
            reg::DWORD value = 0;
            if (reg::QueryDword(registry, key.get(), u"LangID", &value) != reg::ERROR_SUCCESS)
                return res::LangIdRead::NoValue();
            return res::LangIdRead::Value(value);
        },
        [] { return sw::UserDefaultUiLanguage(); });
}

bool LoadStatusWindowLibrary(Library* lib) {
    sys::LibraryLoader& loader = sys::DefaultLibraryLoader();
    auto loaded = loader.LoadLibraryW(u"OVSW27Z.DLL");
    if (!loaded) {
        std::fprintf(stderr, "vigilor-host: OVSW27Z.DLL (%u)\n", loaded.error());
        return false;
    }
    lib->module = *loaded;
    auto bind = [&](auto& entry, const char* name) {
        auto proc = loader.GetProcAddress(lib->module, name);
        entry = proc ? reinterpret_cast<std::remove_reference_t<decltype(entry)>>(*proc) : nullptr;
        return entry != nullptr;
    };
    if (bind(lib->initialize, "InitializeStatusWindowEx") &&
        bind(lib->display, "DisplayStatusWindow") && bind(lib->close, "CloseStatusWindow") &&
        bind(lib->destroy, "DestroyStatusWindow"))
        return true;
    std::fprintf(stderr, "vigilor-host: OVSW27Z.DLL (%u)\n", sys::kErrorProcNotFound);
    return false;
}

// ------------------------------------------------------------------ a second vigilor-host

ui::HWND FindRunningHost() {
    const std::uint64_t deadline = SystemClock().NowMs() + kFindHostMs;
    for (;;) {
        ui::HWND found = 0;
        ui::EnumWindows(
            [&](ui::HWND h, ui::LPARAM) {
                if (ui::GetClassName(h) != kHostWindowClass) return true;
                found = h;
                return false;
            },
            0);
        if (found || SystemClock().NowMs() >= deadline) return found;
        SystemClock().SleepMs(100);
    }
}

int Forward(const CommandLine& cmd) {
    const ui::HWND host = FindRunningHost();
    if (!host) {
        PrintError(kStrNoAnswer, {});
        return kExitFailed;
    }
    ui::LRESULT answer = 0;
    if (!cmd.show) {
        if (!ui::SendMessageTimeout(host, kActivateRequest, 0, 0, ui::SMTO_NORMAL, kAnswerMs,
                                    &answer)) {
            PrintError(kStrNoAnswer, {});
            return kExitFailed;
        }
        return kExitOk;
    }
    sync::GlobalAtoms& atoms = sync::SystemAtoms();
    const sync::Atom atom = atoms.GlobalAddAtomW(*cmd.show);
    if (atom == 0) {
        PrintError(kStrNoSuchPrinter, *cmd.show);
        return kExitNoSuchQueue;
    }
    const bool answered =
        ui::SendMessageTimeout(host, kShowRequest, atom, 0, ui::SMTO_NORMAL, kAnswerMs, &answer);
    atoms.GlobalDeleteAtom(atom);
    if (!answered) {
        PrintError(kStrNoAnswer, {});
        return kExitFailed;
    }
    if (answer == 1) return kExitOk;
    if (answer == 2) {
        PrintError(kStrNotShown, *cmd.show);
        return kExitNotShown;
    }
    PrintError(kStrNoSuchPrinter, *cmd.show);
    return kExitNoSuchQueue;
}

// ------------------------------------------------------------------ the host

class Host {
  public:
    explicit Host(const Library& lib) : lib_(lib) {}

    int Run(const CommandLine& cmd);

  private:
    static ui::LRESULT Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT Handle(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);

    bool CreateListWindow();
    void CreateStatusWindows();
    // 1 shown, 2 not shown, 0 no such window.
    int Show(std::u16string_view queue);
    void ShowSelected();
    void RunLoop();
    void End();

    const Library& lib_;
    ui::HWND list_window_ = 0;
    ui::HWND list_ = 0;
    std::vector<StatusWindow> windows_;
};

Host* g_host = nullptr;

ui::LRESULT Host::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    return g_host ? g_host->Handle(hwnd, msg, wParam, lParam)
                  : ui::DefWindowProc(hwnd, msg, wParam, lParam);
}

ui::LRESULT Host::Handle(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
        case kShowRequest: {
            const std::u16string name =
                sync::SystemAtoms().GlobalGetAtomNameW(static_cast<sync::Atom>(wParam));
            return name.empty() ? 0 : Show(name);
        }
        case kActivateRequest:
            ui::ShowWindow(hwnd, ui::SW_RESTORE);
            ui::SetForegroundWindow(hwnd);
            return 1;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == kShowButtonId) ShowSelected();
            return 0;
        case ui::WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
            if (hdr && hdr->idFrom == kListId && hdr->code == ui::NM_DBLCLK) ShowSelected();
            return 0;
        }
        case ui::WM_CLOSE:
            ui::PostQuitMessage(0);
            return 0;
        default:
            return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool Host::CreateListWindow() {
    ui::WNDCLASS wc;
    wc.name = std::u16string(kHostWindowClass);
    wc.proc = Proc;
    if (!ui::RegisterClass(wc)) return false;
    // Sized in characters of the dialog font.
    const ui::FontMetrics fm = ui::GetFontMetrics(ui::FontSpec{});
    const int cw = fm.avg_char_width, ch = fm.char_height;
    const int width = 60 * cw, list_height = 12 * ch, button_height = 2 * ch;
    ui::RECT frame{0, 0, width + 2 * cw, list_height + button_height + 3 * cw};
    const ui::DWORD style = ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_MINIMIZEBOX;
    ui::AdjustWindowRectEx(&frame, style, 0);
    list_window_ = ui::CreateWindowEx(0, kHostWindowClass, Text(kStrCaption), style, 80, 80,
                                      frame.Width(), frame.Height(), 0, 0);
    if (!list_window_) return false;
    list_ = ui::CreateWindowEx(ui::WS_EX_CLIENTEDGE, ui::kListViewClass, u"",
                               ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::LVS_REPORT |
                                   ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS,
                               cw, cw, width, list_height, list_window_, kListId);
    ui::listview::SetExtendedStyle(list_, ui::LVS_EX_FULLROWSELECT);
    ui::listview::InsertColumn(list_, 0, Text(kStrPrinterColumn), width / 2);
    ui::listview::InsertColumn(list_, 1, Text(kStrModelColumn), width / 2 - cw);
    const int button_width = 12 * cw;
    ui::CreateWindowEx(0, ui::kButtonClass, Text(kStrShow),
                       ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_DEFPUSHBUTTON,
                       cw + width - button_width, 2 * cw + list_height, button_width, button_height,
                       list_window_, kShowButtonId);
    for (const ui::HWND child : ui::GetChildren(list_window_))
        ui::SetWindowFont(child, ui::FontSpec{});
    return true;
}

void Host::CreateStatusWindows() {
    for (WatchedQueue& queue : FindWatchedQueues(spool::DefaultSpooler(), reg::DefaultRegistry())) {
        StatusWindow w;
        w.queue = std::move(queue);
        ui::HWND pair[2] = {0, 0};
        std::uint32_t error = 0;
        const std::string ansi = text::ToAnsi(w.queue.name);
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
        const int row =
            ui::listview::InsertItem(list_, ui::listview::GetItemCount(list_), w.queue.name);
        ui::listview::SetItemText(list_, row, 1, w.queue.model);
        windows_.push_back(std::move(w));
    }
    if (!windows_.empty())
        ui::listview::SetItemState(list_, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                                   ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
}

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
    if (row >= 0 && static_cast<std::size_t>(row) < windows_.size())
        lib_.display(windows_[static_cast<std::size_t>(row)].main, OVSW_SHOW_REQUESTED);
}

void Host::RunLoop() {
    ui::MSG msg;
    while (ui::GetMessage(&msg)) {
        if (msg.hwnd == 0 && msg.message == kStopRequest) break;
        if (ui::CallMessageFilter(msg)) continue;
        bool translated = false;
        for (const StatusWindow& w : windows_)
            if (w.accelerators && ui::TranslateAccelerator(w.main, *w.accelerators, &msg)) {
                translated = true;
                break;
            }
        if (translated) continue;
        const ui::HWND root = msg.hwnd ? ui::GetAncestorRoot(msg.hwnd) : 0;
        if (root && ui::IsDialog(root) && ui::IsDialogMessage(root, &msg)) continue;
        ui::TranslateMessage(&msg);
        ui::DispatchMessage(&msg);
    }
}

void Host::End() {
    for (const StatusWindow& w : windows_) {
        lib_.close(w.main, 0);
        lib_.destroy(w.main);
    }
    windows_.clear();
    if (list_window_) ui::DestroyWindow(list_window_);
    list_window_ = 0;
}

int Host::Run(const CommandLine& cmd) {
    if (!CreateListWindow()) return kExitFailed;
    CreateStatusWindows();
    ui::ShowWindow(list_window_, ui::SW_SHOWNORMAL);
    if (cmd.show) {
        const int shown = Show(*cmd.show);
        if (shown != 1) PrintError(shown == 0 ? kStrNoSuchPrinter : kStrNotShown, *cmd.show);
    }
    RunLoop();
    End();
    return kExitOk;
}

// ------------------------------------------------------------------ stop signals

// SIGINT and SIGTERM are taken by one thread with sigwait, which asks the
// loop's thread to stop; blocked everywhere else (set before any thread starts).
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    }
    // Without a host loop to stop, the signals end the process as usual.
    void Default() { pthread_sigmask(SIG_UNBLOCK, &set_, nullptr); }
    void Start(ui::ThreadId loop_thread) {
        thread_ = std::thread([this, loop_thread] {
            int sig = 0;
            sigwait(&set_, &sig);
            if (!stopping_) ui::PostThreadMessage(loop_thread, kStopRequest);
        });
    }
    ~StopSignals() {
        if (!thread_.joinable()) return;
        stopping_ = true;
        pthread_kill(thread_.native_handle(), SIGTERM);
        thread_.join();
    }

  private:
    sigset_t set_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace
}  // namespace ov::vigilor

int main(int argc, char** argv) {
    using namespace ov;
    using namespace ov::vigilor;
    StopSignals signals;

    Library lib;
    if (!LoadStatusWindowLibrary(&lib)) return kExitFailed;
    g_lang = HostLanguage();

    const CommandLine cmd = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!cmd.valid) {
        signals.Default();
        std::fprintf(stderr, "%s\n",
                     text::ToUtf8(text::Format(Text(kStrUsage), {u"vigilor-host"})).c_str());
        return kExitUsage;
    }

    // One host per user: a second one hands its request over.
    sync::NamedMutex instance = sync::NamedMutex::Create(kInstanceMutex);
    const sync::WaitResult taken = instance.Take(0);
    if (taken != sync::WaitResult::kSignaled && taken != sync::WaitResult::kAbandoned) {
        signals.Default();
        return Forward(cmd);
    }

    signals.Start(ui::GetCurrentThreadId());
    Host host(lib);
    g_host = &host;
    const int code = host.Run(cmd);
    g_host = nullptr;
    instance.Release();
    sys::DefaultLibraryLoader().FreeLibrary(lib.module);
    return code;
}
