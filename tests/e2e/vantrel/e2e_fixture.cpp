/*
 * Builds the end-to-end stage. Start launches the simulated printer with QuickPrinter's settings
 * and waits for the service's first refresh. It then loads the status manager library, opens a
 * Vantrel-mode handle on the queue, fills the PrinterContext, and creates the main window and then
 * the recording page, which both use that context. LiveMainWindow routes the engine's messages to
 * the refresh thread, the status computation and the bin configuration read. The remaining helpers
 * drive the simulator through Ctl and parse its text replies, or show a page in a child area of
 * the main window and pump messages until a read is taken. The destructor tears these down in
 * reverse order.
 */
#include "tests/e2e/vantrel/e2e_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/ovsrm_api.h"
#include "platform/spooler/spooler.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_support.h"
#include "tool/link/testing/requests.h"
#include "tool/pages/page_factory.h"
#include "tool/shell/status_line.h"

namespace ov::e2e {

namespace {

// Registered once per process; later fixtures find the class through GetClassInfo.
constexpr std::u16string_view kMainClass = u"E2eMainWindow";
// Uses two calls: the first, with no buffer, must report BUFFER_TOO_SMALL with the size needed,
// and any other result, including OK for an empty value, gives an empty vector. An empty result
// therefore means failure. If the second call reports fewer bytes than were allocated (for example
// 10 of 12), the vector is trimmed to 10.
std::vector<std::uint8_t> ReadValue(vantrel::StatusManagerConnection c, const char16_t* name) {
    std::uint32_t needed = 0;
    if (c.manager->GetPrinterStatusW(c.handle, name, nullptr, 0, &needed) != OVSRM_BUFFER_TOO_SMALL)
        return {};
    std::vector<std::uint8_t> bytes(needed);
    if (c.manager->GetPrinterStatusW(c.handle, name, bytes.data(), needed, &needed) != OVSRM_OK)
        return {};
    bytes.resize(std::min<std::size_t>(needed, bytes.size()));
    return bytes;
}

}  // namespace

// The three shortened timings come first, and the caller's settings follow them in order.
std::vector<std::string> QuickPrinter(std::vector<std::string> more) {
    std::vector<std::string> s = {"reboot_offline_ms = 1000", "warmup_ms = 2000",
                                  "maintenance_ms = 2000"};
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// ------------------------------------------------------------------ main window

LiveMainWindow::LiveMainWindow(vantrel::PrinterContext& ctx) : ctx_(ctx) {
    ui::WNDCLASS wc;
    if (!ui::GetClassInfo(kMainClass, &wc)) {
        wc.name = std::u16string(kMainClass);
        wc.proc = &LiveMainWindow::Proc;
        ui::RegisterClass(wc);
    }
    // Passes `this` as the creation parameter; Proc stores it on WM_CREATE so later messages reach
    // Handle.
    hwnd_ = ui::CreateWindowEx(0, kMainClass, u"Vantrel", ui::WS_POPUP, 0, 0, 400, 300, 0, 0,
                               reinterpret_cast<ui::LPARAM>(this));
}

// Stops the refresh first, then clears the stored pointer so messages sent while the window is
// destroyed go to DefWindowProc rather than to this object.
LiveMainWindow::~LiveMainWindow() {
    refresh_.Stop();
    ui::SetWindowLongPtr(hwnd_, ui::GWLP_USERDATA, 0);
    ui::DestroyWindow(hwnd_);
}

ui::LRESULT LiveMainWindow::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam,
                                 ui::LPARAM lParam) {
    // WM_CREATE's lParam is the pointer given to CreateWindowEx above.
    if (msg == ui::WM_CREATE) {
        ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, lParam);
        return 0;
    }
    auto* self = reinterpret_cast<LiveMainWindow*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
    // Covers messages before WM_CREATE and after the destructor cleared the pointer.
    if (!self) return ui::DefWindowProc(hwnd, msg, wParam, lParam);
    return self->Handle(msg);
}

// Message parameters are ignored, and every message returns 0.
ui::LRESULT LiveMainWindow::Handle(ui::UINT msg) {
    switch (msg) {
        case vantrel::VLM_REQUEST_REFRESH:
            // A thread is stored only when Start returned one, so a refresh already running keeps
            // its handle in the context.
            if (sync::Thread started = refresh_.Start(
                    *ctx_.status_manager.manager, ctx_.status_manager.handle, ctx_.monitor_busy))
                ctx_.refresh_thread = std::move(started);
            return 0;
        case vantrel::VLM_STATUS_CHANGED: {
            shell::ManagerStatusReader reader(ctx_, spool::DefaultSpooler());
            // Stored atomically because other threads read status_text_id.
            ctx_.status_text_id.store(shell::ComputeStatusText(reader, ctx_));
            return 0;
        }
        case vantrel::VLM_BIN_CONFIG_CHANGED:
            // A failed read keeps the configuration read before.
            if (auto config = ReadValue(ctx_.status_manager, u"PrinterBinConfig"); !config.empty())
                ctx_.tray_configuration = std::move(config);
            return 0;
        default:
            return 0;
    }
}

// ------------------------------------------------------------------ fixture

E2eTest::E2eTest() = default;

// The page goes first because it uses the context. owner_window is cleared so nothing more is
// posted to the main window, and the refresh thread is awaited because it calls the manager handle
// that CloseManager ends. The service environment goes last, since the handle and the window talk
// to it.
E2eTest::~E2eTest() {
    page_.reset();
    ctx_.owner_window.store(0);
    if (ctx_.refresh_thread) ctx_.refresh_thread.Wait(kInfinite);
    ctx_.refresh_thread = sync::Thread();
    main_.reset();
    if (handle_) library_.manager().CloseManager(handle_);
    env_.reset();
}

void E2eTest::Start(std::vector<std::string> printer_settings, srm::testing::ServiceArgs service) {
    // One simulated printer on queue P1, with the quick timings plus the test's own settings.
    env_ = std::make_unique<srm::testing::Env>(
        std::vector<srm::testing::SimPrinter>{{kQueue, QuickPrinter(std::move(printer_settings))}},
        service);
    // Without a working environment, none of the later steps can run.
    ASSERT_TRUE(env_->ok()) << env_->why();
    // The service's first look at the printer is over once a refresh has
    // completed; the status values are known from then on.
    ASSERT_TRUE(srm::testing::Handle(env_->srm(), kQueue16).RefreshAndWait());

    // The library is loaded and opened only after the service has a known status to report.
    ASSERT_TRUE(library_.Load());
    ASSERT_EQ(library_.manager().OpenManagerExW(kQueue16, 0, OVSRM_MODE_VANTREL, &handle_),
              OVSRM_OK);
    ctx_.printer_name = kQueue16;
    ctx_.port_kind = vantrel::PortKind::Network;
    ctx_.status_manager = {&library_.manager(), handle_};
    main_ = std::make_unique<LiveMainWindow>(ctx_);
    // Published only after the window exists, because the engine posts its status messages to
    // owner_window.
    ctx_.owner_window.store(main_->hwnd());
    // Created last, since the page reads the context filled above.
    page_ = std::make_unique<link::testing::TestPage>(ctx_);
}

bool E2eTest::Request(link::ExchangeMode mode, int restart_now, std::uint32_t flags,
                      std::u16string_view command, std::u16string_view follow_up,
                      link::ReadinessClass readiness_class) {
    // True only when the exchange ends as kDone; every other result counts as failure.
    return link::RequestExchange(page_->requester(),
                                 link::testing::MakeRequest(mode, readiness_class, restart_now,
                                                            flags, command, follow_up)) ==
           link::ExchangeResult::kDone;
}

std::string E2eTest::Ctl(const std::vector<std::string>& words) {
    std::string text;
    // `words` must not be empty, because words[0] names the refused command in the failure
    // message; the printed text is returned even on failure.
    EXPECT_TRUE(env_->sim().Ctl(kQueue, words, &text)) << words[0] << ": " << text;
    return text;
}

ui::HWND E2eTest::ShowInPageArea(shell::HostedPage& page, int width, int height) {
    constexpr std::u16string_view kAreaClass = u"E2ePageArea";
    ui::WNDCLASS wc;
    if (!ui::GetClassInfo(kAreaClass, &wc)) {
        wc.name = std::u16string(kAreaClass);
        ui::RegisterClass(wc);
    }
    // The area is a visible child of the main window with the requested size, and the page builds
    // its own window inside it.
    const ui::HWND area = ui::CreateWindowEx(0, kAreaClass, u"", ui::WS_CHILD | ui::WS_VISIBLE, 0,
                                             0, width, height, main_->hwnd(), 0);
    const ui::HWND hwnd = page.CreatePageWindow(area, ctx_, shell::UiLanguage());
    if (!hwnd) return 0;
    // On screen, where the user edits it.
    ui::ShowWindow(main_->hwnd(), ui::SW_SHOW);
    ui::ShowWindow(hwnd, ui::SW_SHOW);
    return hwnd;
}

bool E2eTest::ReadPage(ui::HWND hwnd, const std::function<bool()>& taken) {
    // The page is expected to refuse input while it reads, so waiting for the window to be enabled
    // again means the read has finished.
    ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
    return srm::testing::Eventually([&] {
        ui::PumpPending();
        return taken() && ui::IsWindowEnabled(hwnd);
    });
}

void E2eTest::DrivePage(shell::HostedPage& page, ui::testing::DialogDriver& d, int width,
                        int height) {
    const ui::HWND hwnd = ShowInPageArea(page, width, height);
    // Non-fatal for the caller's flow, so callers wrap DrivePage in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(hwnd, ui::HWND{0});
    d = ui::testing::DialogDriver(hwnd);
}

void E2eTest::OpenPage(ShownPage& shown, int dialog_id, const link::LinkServices& services,
                       int width, int height) {
    shown.made = pages::MakeVantrelPage(dialog_id, services);
    // Pages that are not SettingsPage give null here and fail the test, reporting the dialog id.
    shown.page = dynamic_cast<pages::SettingsPage*>(shown.made.get());
    ASSERT_NE(shown.page, nullptr) << dialog_id;
    ASSERT_NO_FATAL_FAILURE(DrivePage(*shown.made, shown.d, width, height));
    pages::SettingsPage* page = shown.page;
    // The raw pointer is captured by value; the page lives in `shown.made` during the wait.
    ASSERT_TRUE(ReadPage(shown.d.hwnd(), [page] { return page->data_acquired(); }));
}

bool E2eTest::Click(ui::testing::DialogDriver& d, int button) {
    // Clearing first means BoxTexts afterwards holds only the boxes this click caused.
    ui::testing::ClearBoxes();
    const bool clicked = d.Click(button);
    // Runs the messages the click posted, so synchronous results are visible on return.
    ui::PumpPending();
    return clicked;
}

std::vector<std::string> E2eTest::Events(const std::string& what) {
    std::istringstream in(Ctl({"events"}));
    std::vector<std::string> found;
    // A plain substring match, so Events("MQ_") also matches MQ_ anywhere in a line.
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos) found.push_back(line);
    return found;
}

std::string E2eTest::Setting(const std::string& name) {
    std::string value = Ctl({"get", name});
    // Strips the line ending of the reply, so "A4\r\n" becomes "A4".
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
    return value;
}

void E2eTest::SetClock(std::vector<std::string> words) {
    if (words.empty()) return;
    // The words go after a "clock" command word, so {"X=1"} becomes ctl clock X=1.
    words.insert(words.begin(), "clock");
    Ctl(words);
}

std::vector<std::string> E2eTest::JobNames() {
    std::istringstream in(Ctl({"jobs"}));
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find(" name="); at != std::string::npos)
            names.push_back(line.substr(at + 6));
    return names;
}

std::vector<std::string> E2eTest::TakenDefaults() {
    constexpr std::string_view kTaken = " DEFAULT ";
    std::vector<std::string> out;
    for (const std::string& e : Events(std::string(kTaken))) {
        if (e.find("@PJL") != std::string::npos) continue;  // refused or ignored
        // Keeps the text after " DEFAULT "; "... DEFAULT PAPER=A4" gives "PAPER=A4".
        out.push_back(e.substr(e.find(kTaken) + kTaken.size()));
    }
    return out;
}

std::vector<std::u16string> E2eTest::BoxTexts() {
    std::vector<std::u16string> texts;
    // Texts of the boxes recorded since the last ClearBoxes, in order.
    for (const auto& box : ui::testing::Boxes())
        texts.push_back(box.text);
    return texts;
}

std::u16string E2eTest::Text(int id) {
    // Expectations always use the English resource texts.
    return link::LinkText(res::kEnglish, id);
}

std::u16string E2eTest::WriteCharts() {
    const std::filesystem::path dir = env_->root() / "charts";
    std::filesystem::create_directories(dir);
    for (const char* size : {"LT", "A4"}) {
        // Each file is a small PJL job named after its size, framed by PJL's universal exit
        // sequence.
        std::ofstream(dir / (std::string("chart_") + size + ".prn"), std::ios::binary)
            << "\x1b%-12345X@PJL JOB NAME=\"chart " << size
            << "\"\r\n@PJL ENTER LANGUAGE=PCL\r\nchart data\x1b%-12345X@PJL EOJ\r\n"
               "\x1b%-12345X";
    }
    // Returns the path pattern with "%s" in place of the size, converted to UTF-16.
    return text::FromUtf8((dir / "chart_%s.prn").string());
}

}  // namespace ov::e2e
