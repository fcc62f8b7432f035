#pragma once
// The stage of the end-to-end exchange tests: a simulated printer "P1", the
// status service watching it, the status manager library loaded by name and
// opened on the queue as the Vantrel's main window opens it, a stand-in main
// window that answers the engine's status messages through that library, and
// a recording page (the engine tests' TestPage) that asks for exchanges.
// The page tests show the Vantrel's own pages in a page area of that window
// and drive them as the user does (PageE2eTest, ShownPage).
//
// Everything runs on a scaled clock that the child processes share, so the
// engine's own waits (seconds of system time) pass in milliseconds.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "tests/outside/srm/support/srm_env.h"
#include "tests/platform/ui/testing/harness.h"
#include "tests/tool/link/engine/engine_fixture.h"
#include "tool/base/printer_context.h"
#include "tool/link/exchange_engine.h"
#include "tool/link/exchange_types.h"
#include "tool/pages/settings_page.h"
#include "tool/shell/availability.h"
#include "tool/shell/page_host.h"
#include "tool/shell/status_manager_library.h"
#include "tool/shell/status_refresh.h"

namespace ov::link {
// Reply entries in failure messages.
inline void PrintTo(const ReplyEntry& e, std::ostream* os) {
    *os << '{' << ::testing::PrintToString(e.key) << ", " << ::testing::PrintToString(e.value)
        << '}';
}
}  // namespace ov::link

namespace ov::e2e {

inline constexpr char kQueue[] = "P1";
inline constexpr char16_t kQueue16[] = u"P1";

// Real milliseconds per system millisecond in these tests. The simulated
// printer and the service answer in real time, while the Vantrel gives an
// answer a few seconds of system time before it calls the exchange failed
// (five seconds at the least); at this pace that is half a second or more of
// real time, which a loaded machine needs at the most.
inline constexpr double kClockScale = 0.1;

// Printer settings that keep restarts and warm-ups short.
std::vector<std::string> QuickPrinter(std::vector<std::string> more = {});

// The Vantrel's main window as far as the engine needs it, with the Vantrel's
// own pieces: VLM_REQUEST_REFRESH starts the status refresh thread (which asks
// the service for a fresh status and waits for it); VLM_STATUS_CHANGED runs
// the status computation; VLM_BIN_CONFIG_CHANGED reads "PrinterBinConfig".
class LiveMainWindow {
  public:
    explicit LiveMainWindow(vantrel::PrinterContext& ctx);
    ~LiveMainWindow();
    LiveMainWindow(const LiveMainWindow&) = delete;
    LiveMainWindow& operator=(const LiveMainWindow&) = delete;
    ui::HWND hwnd() const { return hwnd_; }

  private:
    static ui::LRESULT Proc(ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM);
    ui::LRESULT Handle(ui::UINT msg);

    vantrel::PrinterContext& ctx_;
    ui::HWND hwnd_ = 0;
    shell::StatusRefresh refresh_{std::u16string(shell::kPollingMutexName), shell::kRefreshWaitMs};
};

// A page the factory makes, shown in a page area of the main window: the
// page, the same as the settings page it is, and the driver of its controls.
struct ShownPage {
    std::unique_ptr<shell::HostedPage> made;
    pages::SettingsPage* page = nullptr;
    ui::testing::DialogDriver d;
};

class E2eTest : public ::testing::Test {
  protected:
    E2eTest();
    ~E2eTest() override;

    // Starts the printer with these settings (QuickPrinter's and more), the
    // service, the library connection, the main window and the page. Fails
    // the test when something does not start.
    void Start(std::vector<std::string> printer_settings = {},
               srm::testing::ServiceArgs service = {});

    bool Request(link::ExchangeMode mode, int restart_now, std::uint32_t flags,
                 std::u16string_view command, std::u16string_view follow_up = u"",
                 link::ReadinessClass readiness_class = link::ReadinessClass::kAnyState);

    // printersim ctl on P1; fails the test when refused.
    std::string Ctl(const std::vector<std::string>& words);
    // "chart_LT.prn" and "chart_A4.prn" (small PJL jobs named after their
    // size) in the environment's folder; the path pattern with "%s".
    std::u16string WriteCharts();
    // The printer's event lines that contain `what`.
    std::vector<std::string> Events(const std::string& what);
    // A variable of the printer as the panel shows it.
    std::string Setting(const std::string& name);
    // Sets the printer's clock as its panel does ("YEAR=2014", ...); nothing
    // without words.
    void SetClock(std::vector<std::string> words);
    // The names of the jobs the printer stored, in order.
    std::vector<std::string> JobNames();
    // The DEFAULT lines the printer took, as "VARIABLE=value", in order (the
    // lines it refused or ignored left out).
    std::vector<std::string> TakenDefaults();

    // Shows `page` in a page area of the main window (`width` x `height`),
    // as the page host does; the page's window, or 0.
    ui::HWND ShowInPageArea(shell::HostedPage& page, int width, int height);
    // Asks the page `hwnd` for a read as the main window does and waits until
    // `taken` says its reply was taken and the page takes input again.
    static bool ReadPage(ui::HWND hwnd, const std::function<bool()>& taken);
    // A read of `page`, which counts the replies it took in `reads`; true
    // once it took one more.
    template <class CountingPage>
    static bool ReadCounted(CountingPage& page) {
        const int before = page.reads;
        return ReadPage(page.hwnd(), [&] { return page.reads > before; });
    }

    // Shows `page` in a page area and points `d` at it; fails the test when
    // the page shows no window.
    void DrivePage(shell::HostedPage& page, ui::testing::DialogDriver& d, int width = 600,
                   int height = 400);
    // Makes the page of `dialog_id` (given `services`) into `shown`, shows it
    // in a page area and waits for its first read; fails the test when one of
    // them fails.
    void OpenPage(ShownPage& shown, int dialog_id, const link::LinkServices& services = {},
                  int width = 600, int height = 400);
    // Clicks `button` of the page `d` drives, with no message box left from
    // before, and lets the page handle what the click has posted; the boxes
    // shown meanwhile are BoxTexts().
    static bool Click(ui::testing::DialogDriver& d, int button);

    // English message-box texts shown so far.
    static std::vector<std::u16string> BoxTexts();
    static std::u16string Text(int id);

    ScopedScaledClock clock_{kClockScale};
    ui::testing::UiTestScope ui_scope_;
    std::unique_ptr<srm::testing::Env> env_;
    shell::StatusManagerLibrary library_;
    OVSRM_HANDLE handle_ = nullptr;
    vantrel::PrinterContext ctx_;
    std::unique_ptr<LiveMainWindow> main_;
    std::unique_ptr<link::testing::TestPage> page_;
};

// The stage with one page the factory makes, which the tests drive through
// `d` and ask through `page`. A fixture whose members the page uses (a
// spooler, say) resets `made` in its own destructor, before they go.
class PageE2eTest : public E2eTest, public ShownPage {
  protected:
    using E2eTest::Click;
    using E2eTest::OpenPage;

    // Shows the page of `dialog_id` and waits for its first read (after
    // Start).
    void OpenPage(int dialog_id, const link::LinkServices& services = {}, int width = 600,
                  int height = 400) {
        OpenPage(*this, dialog_id, services, width, height);
    }
    bool Click(int button) { return Click(d, button); }
};

}  // namespace ov::e2e
