#pragma once
// The stage of the page window tests: a scaled clock, the headless window
// system, the fake status manager with a printer that answers each query
// line from a table, a main window that records what pages post to it, and
// the page area between the two.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "tests/platform/ui/testing/harness.h"
#include "tool/base/printer_context.h"
#include "tool/base/status_manager.h"
#include "tool/link/testing/fake_status_manager.h"
#include "tool/pages/page_logic.h"
#include "tool/shell/page_host.h"
#include "tool/shell/ui_language.h"

namespace ov::pages::testing {

// The printer: the body of each query line it knows ("@PJL DINQUIRE
// TIMEOUT\r\n" -> "15"); lines it does not know get no answer. The panel is
// never locked.
struct TablePrinter {
    std::map<std::u16string, std::string> bodies;
    std::vector<std::string> Respond(const std::u16string& framed) const;
};

// The main window above the page area: answers the engine's status
// messages and records the messages posted to it.
class RecordingMainWindow {
  public:
    RecordingMainWindow();
    ~RecordingMainWindow();
    ui::HWND hwnd() const { return hwnd_; }
    ui::HWND area() const { return area_; }
    vantrel::PrinterContext* context = nullptr;
    std::vector<PostedMessage> posted;

  private:
    static ui::LRESULT Proc(ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM);
    ui::HWND hwnd_ = 0;
    ui::HWND area_ = 0;
};

class PageWindowTest : public ::testing::Test {
  protected:
    PageWindowTest();
    ~PageWindowTest() override;

    // Shows the page in the page area, as the page host does.
    ui::HWND Show(shell::HostedPage& page, int height = 300,
                  const shell::UiLanguage& language = shell::UiLanguage());
    // Handles what is pending on this thread until `done` holds (bounded by
    // real time; false when it did not).
    bool PumpUntil(const std::function<bool()>& done, int real_ms = 20000);
    void Pump() { ui::PumpPending(); }
    // The messages posted to the main window since the last call.
    std::vector<PostedMessage> TakePosts();
    // Texts of the message boxes shown since the last call.
    std::vector<std::u16string> TakeBoxes();
    // What the printer received one way (settings) since the last
    // ForgetTraffic, unframed, empty texts left out.
    std::vector<std::u16string> OneWay() const;
    // The query texts the printer was asked since the last ForgetTraffic,
    // unframed, the panel-lock query left out.
    std::vector<std::u16string> Queries() const;
    void ForgetTraffic();
    static std::u16string Text(std::uint32_t id);

    ScopedScaledClock clock_{0.001};
    ui::testing::UiTestScope ui_scope_;
    link::testing::FakeStatusManager fake_;
    vantrel::StatusManager srm_;
    OVSRM_HANDLE handle_ = nullptr;
    vantrel::PrinterContext ctx_;
    TablePrinter printer_;
    RecordingMainWindow main_;
    std::size_t one_way_seen_ = 0;
    std::size_t queries_seen_ = 0;
};

// One reply block as the printer sends it.
std::string Block(std::string_view header, std::string_view body);

}  // namespace ov::pages::testing
