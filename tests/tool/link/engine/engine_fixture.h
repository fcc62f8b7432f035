#pragma once
// The stage of the exchange tests: a scaled clock, the headless window
// system, the fake status manager with a small printer behind it, a main
// window that answers the engine's status messages from a scripted status,
// and pages that record what the engine hands them.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "tests/platform/ui/testing/harness.h"
#include "tool/base/printer_context.h"
#include "tool/base/status_manager.h"
#include "tool/link/exchange_engine.h"
#include "tool/link/exchange_requester.h"
#include "tool/link/pjl_reply.h"
#include "tool/link/testing/fake_status_manager.h"

namespace ov::link::testing {

inline constexpr char16_t kPrinter[] = u"Orvo 7730cx Color Printer PCL6";

// A printer behind the fake relay: answers each query line of a request with
// one reply block, the panel-lock query and password submissions included.
struct TestPrinter {
    // Body of each query line ("@PJL DINQUIRE TIMEOUT\r\n" -> "15").
    std::map<std::u16string, std::string> bodies;
    bool panel_locked = false;
    // The four digits that unlock the panel.
    std::string pin = "1234";
    // Password submissions received.
    std::vector<std::u16string> submissions;

    std::vector<std::string> Respond(const std::u16string& framed);
};

// One reply block as the printer sends it.
std::string Block(std::string_view header, std::string_view body);

// The main window: answers VLM_REQUEST_REFRESH with a refresh thread,
// VLM_STATUS_CHANGED with the scripted status, VLM_BIN_CONFIG_CHANGED with
// the scripted tray configuration. Lives on the test's thread.
class FakeMainWindow {
  public:
    explicit FakeMainWindow(vantrel::PrinterContext& ctx);
    ~FakeMainWindow();
    ui::HWND hwnd() const { return hwnd_; }

    // The status the next VLM_STATUS_CHANGED copies (index 0 = word 1).
    std::array<std::uint32_t, 6> status{};
    std::uint32_t firmware = 0;
    std::vector<std::uint8_t> bin_config;
    // Called before each status copy with the number of the copy (1, 2, ...).
    std::function<void(int)> on_status_changed;
    // Refresh threads wait for this event while it is held.
    void HoldRefresh(bool hold);

    int refreshes = 0;
    int status_changes = 0;
    int bin_config_reads = 0;

  private:
    static ui::LRESULT Proc(ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM);
    ui::LRESULT Handle(ui::UINT msg);

    vantrel::PrinterContext& ctx_;
    ui::HWND hwnd_ = 0;
    sync::Event release_;
};

// A page: a window with a requester that records the replies and outcomes
// the engine delivers and answers the replies through `answer`.
class TestPage {
  public:
    TestPage(vantrel::PrinterContext& ctx, LinkServices services = {});
    ~TestPage();

    ExchangeRequester& requester() { return *requester_; }
    ui::HWND hwnd() const { return hwnd_; }

    // Answer to VLM_PJL_REPLY (default: 0, accepted).
    std::function<ui::LRESULT(const ReplyList&, ui::LPARAM)> answer;
    // Called with each VLM_EXCHANGE_DONE outcome.
    std::function<void(Outcome)> on_done;

    struct Delivery {
        std::vector<ReplyEntry> entries;
        ui::LPARAM lparam = 0;
    };
    std::vector<Delivery> deliveries;
    std::vector<Outcome> done;

  private:
    static ui::LRESULT Proc(ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM);
    ui::LRESULT Handle(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);

    ui::HWND hwnd_ = 0;
    std::unique_ptr<ExchangeRequester> requester_;
};

// Answers a reply as the Machine Check page does: -1 (keep reading) while the
// check runs, that is at the printer's answer 0 to the command and at progress
// reports with DIAGSTATUS 6 or 7; 0 at any other answer or report.
ui::LRESULT AnswerAsMachineCheck(const ReplyList& list);

// Acts in the Password dialog whenever it waits for input: types the next
// entry and presses OK (an empty entry presses Cancel).
class PasswordTyper {
  public:
    explicit PasswordTyper(std::vector<std::u16string> entries);
    ~PasswordTyper();
    // How often the dialog was seen waiting for input.
    int shown() const { return shown_; }
    std::size_t typed() const { return next_; }

  private:
    std::vector<std::u16string> entries_;
    std::size_t next_ = 0;
    int shown_ = 0;
};

class EngineTest : public ::testing::Test {
  protected:
    EngineTest();
    ~EngineTest() override;

    // Handles what is pending on this thread until `done` holds (bounded by
    // real time; false when it did not).
    bool PumpUntil(const std::function<bool()>& done, int real_ms = 20000);

    // The texts of the message boxes shown, in English.
    std::vector<std::u16string> BoxTexts() const;
    static std::u16string Text(int id);
    // The framed requests the relay received.
    std::vector<std::u16string> Requests() const;
    // Status manager calls with this relay key (SetPrinterStatusDirectW).
    std::size_t Writes(std::u16string_view key) const;

    ScopedScaledClock clock_{0.001};
    ui::testing::UiTestScope ui_scope_;
    FakeStatusManager fake_;
    vantrel::StatusManager srm_;
    OVSRM_HANDLE handle_ = nullptr;
    vantrel::PrinterContext ctx_;
    TestPrinter printer_;
    std::unique_ptr<FakeMainWindow> main_;
    std::unique_ptr<TestPage> page_;
};

}  // namespace ov::link::testing
