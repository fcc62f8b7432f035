#pragma once
// What every end-to-end test of the Printer Status Window sets up: a
// temporary state root with its registry and queues, the simulated printer
// behind a USB-style port, the status service watching it, and the status
// window library loaded by name as a host loads it, with the helpers that
// make, show, pump and end its window.
//
// The clock runs a hundred times faster than real time (unless a test says
// otherwise) for this process and the programs it starts: a poll interval of
// 100 s of system time is one second of real time.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/ui/window.h"
#include "statuswnd/ovsw_api.h"
#include "tests/outside/srm/support/srm_env.h"

namespace ov::sw::e2e {

using srm::testing::Env;
using srm::testing::Eventually;
using srm::testing::ServiceArgs;
using srm::testing::SimPrinter;

inline constexpr char kQueue[] = "Office";
inline constexpr char16_t kQueueW[] = u"Office";
inline constexpr char16_t kReady[] = u"Ready to print";

// The build's folder (bin, lib, data).
std::filesystem::path BuildDir();

// Service arguments with a look at the printers every `ms` system milliseconds.
ServiceArgs PollEvery(std::uint32_t ms);

// The login name of the user running the test (the owner of "own" jobs).
std::string LoginName();

// A control of one of the window's pages (pages are dialogs under the base
// dialog of the main window); 0 when there is none.
ui::HWND PageControl(ui::HWND main, int page, int id);

// Runs this thread's messages (the service's news arrive as posted messages)
// until `done` holds; false when it never did within the guard.
bool PumpUntil(const std::function<bool()>& done);

// The status window library as a host holds it: loaded by its file, its
// exports bound by name. It stays loaded for the rest of the process, as a
// host keeps it: a program it started is reaped by a thread whose code is the
// library's.
class StatusWindowLibrary {
  public:
    StatusWindowLibrary();
    bool ok() const { return initialize && display && close && destroy; }
    const std::string& why() const { return why_; }

    PFN_InitializeStatusWindowEx initialize = nullptr;
    PFN_DisplayStatusWindow display = nullptr;
    PFN_CloseStatusWindow close = nullptr;
    PFN_DestroyStatusWindow destroy = nullptr;

  private:
    std::string why_;
};

// One window made as a host makes it.
struct HostedWindow {
    int result = -1;
    ui::HWND main = 0;
    ui::HWND alert = 0;  // the toner alert, the second of the window pair
};

class StatusWindowE2eTest : public ::testing::Test {
  protected:
    // `real_ms_per_ms`: real milliseconds per millisecond of system time, for
    // this process and the programs it starts.
    explicit StatusWindowE2eTest(double real_ms_per_ms = 0.01) : clock_(real_ms_per_ms) {}

    // Starts the simulator (with extra "key = value" lines of its printer's
    // section), the service looking at it every `poll_ms` system milliseconds,
    // and the library; the test stops at the first failure.
    void StartEnvironment(std::uint32_t poll_ms,
                          const std::vector<std::string>& printer_settings = {});
    Env& env() { return *env_; }
    const StatusWindowLibrary& lib() const { return lib_; }
    // The path of vigilor-host in this build.
    static std::filesystem::path HostProgram();

    // InitializeStatusWindowEx for kQueue.
    HostedWindow Initialize();
    // DestroyStatusWindow, and the quit request the window's end leaves.
    void Destroy(ui::HWND main);
    // Pumps until the window's status text reads `want`: the system
    // milliseconds that took, or -1 when it never did.
    std::int64_t PumpUntilStatusText(ui::HWND main, std::u16string_view want);
    // Writes a 32-bit value of the user's pop-up settings (HKCU
    // "Software\Orvo\Vigilor\PSW").
    void SetPopUpSetting(std::u16string_view name, std::uint32_t value);

  private:
    ScopedScaledClock clock_;
    std::unique_ptr<Env> env_;
    StatusWindowLibrary lib_;
};

}  // namespace ov::sw::e2e
