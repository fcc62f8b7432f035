// vigilor-host: which queues it watches, its command line, and the program
// itself with a status manager library that serves fixed values: a second
// invocation hands "--show" to the running host, and a stop signal ends the
// host after it ended its status windows.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "outside/vigilor-host/host.h"
#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/registry/memory_registry.h"
#include "platform/spooler/memory_spooler.h"
#include "platform/spooler/spooler_config.h"
#include "platform/text/text.h"
#include "tests/statuswnd/fakes.h"
#include "tests/ui/testing/harness.h"

// Passed to posix_spawn in Start, so the host sees the OV_FAKE_SRM_* variables that SetUp adds
// with setenv.
extern char** environ;

namespace ov::vigilor {
namespace {

namespace fs = std::filesystem;

// Queues with this driver are the ones expected to be watched, because the tests write a model
// value under this driver's key.
constexpr char16_t kDriver[] = u"Orvo 7730cx Color Printer PCL6";
// No model value is written for this driver, so its queues are expected to be left out.
constexpr char16_t kOtherDriver[] = u"Generic Text Only";

// Each case gives the arguments after the program name; `show` is checked only when the line is
// valid.
TEST(HostCommandLineTest, ShowTakesOneQueue) {
    const struct {
        std::vector<std::string> args;
        bool valid;
        std::optional<std::u16string> show;
    } cases[] = {
        {{}, true, std::nullopt},
        {{"--show", "Office"}, true, u"Office"},
        {{"--show", "Bürodrucker"}, true, u"Bürodrucker"},
        {{"--show"}, false, std::nullopt},
        {{"--show", ""}, false, std::nullopt},
        {{"--show", "A", "--show", "B"}, false, u"A"},
        {{"Office"}, false, std::nullopt},
        {{"--help"}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const CommandLine cmd = ParseCommandLine(c.args);
        EXPECT_EQ(cmd.valid, c.valid) << ::testing::PrintToString(c.args);
        // Because of this check, the u"A" given for the doubled "--show" case is never compared.
        if (c.valid) {
            EXPECT_EQ(cmd.show, c.show) << ::testing::PrintToString(c.args);
        }
    }
}

// Four queues on one port: three use the supported driver and one does not. The Cyrillic name is
// expected to be left out anyway.
TEST(HostQueuesTest, QueuesOfSupportedModelsOnly) {
    spool::MemorySpooler spooler;
    reg::MemoryRegistry registry;
    spooler.AddLocalPort(u"USB001");
    auto add = [&](std::u16string name, std::u16string driver) {
        spool::PrinterInfo2 q;
        q.printer_name = std::move(name);
        q.driver_name = std::move(driver);
        q.port_name = u"USB001";
        spooler.AddQueue(q);
    };
    add(u"Office", kDriver);
    add(u"Lobby", kOtherDriver);
    add(u"Büro", kDriver);
    add(u"Печать", kDriver);  // no ANSI name: the library could not be given it
    // The model value sits under the driver's key, so each queue using that driver is expected to
    // report "Orvo 7730cx" as its model.
    ASSERT_EQ(reg::WriteString(registry, reg::HKEY_LOCAL_MACHINE,
                               std::u16string(u"SOFTWARE\\Orvo\\Vigilor\\Printers\\") + kDriver,
                               u"PrinterModel", u"Orvo 7730cx"),
              reg::ERROR_SUCCESS);
    const auto watched = FindWatchedQueues(spooler, registry);
    std::vector<std::u16string> names;
    for (const auto& w : watched) {
        names.push_back(w.name);
        EXPECT_EQ(w.model, u"Orvo 7730cx");
    }
    // The order in which FindWatchedQueues returns queues is not asserted, so the names are sorted
    // before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Büro", u"Office"}));
}

// ------------------------------------------------------------------ the program

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        // High nibble first, then low; for example, byte 0x7A becomes "7a", so each byte yields
        // exactly two characters.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

class HostProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The build output folder comes from OV_TEST_BIN; the binary and both libraries are taken
        // from under it.
        const fs::path build = std::getenv("OV_TEST_BIN");
        // The program finds the libraries in the lib folder next to its own:
        // the status window library of this build and the status manager
        // stand-in.
        app_ = scope_.root() / "app";
        fs::create_directories(app_ / "bin");
        fs::create_directories(app_ / "lib");
        fs::copy_file(build / "bin" / "vigilor-host", app_ / "bin" / "vigilor-host");
        // Linked under the lib folder next to the copied program, so the host loads this build's
        // window library and the fake-srm library instead of installed ones.
        fs::create_symlink(build / "lib" / "libovsw27z.so", app_ / "lib" / "libovsw27z.so");
        fs::create_symlink(build / "tests" / "fake-srm" / "libovsrm.so",
                           app_ / "lib" / "libovsrm.so");

        // Three queues on USB001: Office and Back Room use the supported driver and Lobby does
        // not. The lambda returns the first failing Status, so `.ok()` reports any step that
        // failed.
        ASSERT_TRUE(spool::UpdateSpoolerConfig(paths::SpoolerDir(), [](spool::SpoolerConfig& c) {
                        spool::PortConfig port;
                        port.name = u"USB001";
                        if (auto s = c.SetPort(port); !s) return s;
                        for (auto [name, driver] :
                             {std::pair{u"Office", kDriver}, std::pair{u"Lobby", kOtherDriver},
                              std::pair{u"Back Room", kDriver}}) {
                            spool::PrinterInfo2 q;
                            q.printer_name = name;
                            q.driver_name = driver;
                            q.port_name = u"USB001";
                            if (auto s = c.SetQueue(q); !s) return s;
                        }
                        return spool::Status::Ok();
                    }).ok());
        // Written to the default registry, which the spawned host reads, unlike the MemoryRegistry
        // in the queue test.
        ASSERT_EQ(reg::WriteString(reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE,
                                   std::u16string(u"SOFTWARE\\Orvo\\Vigilor\\Printers\\") + kDriver,
                                   u"PrinterModel", u"Orvo 7730cx"),
                  reg::ERROR_SUCCESS);

        values_ = scope_.root() / "values.txt";
        log_ = scope_.root() / "srm.log";
        // The values file is written before the variables point to it, so the file exists before
        // any host starts. Authority 1 lets windows be shown unless a test calls ServeValues(0).
        ServeValues(1);
        ::setenv("OV_FAKE_SRM_VALUES", values_.c_str(), 1);
        ::setenv("OV_FAKE_SRM_LOG", log_.c_str(), 1);
    }

    void TearDown() override {
        // host_ stays nonzero only while a started host is unreaped. Killing it and then waiting
        // reaps it, so no host outlives the test.
        if (host_ > 0) {
            ::kill(host_, SIGKILL);
            Wait(host_);
        }
        ::unsetenv("OV_FAKE_SRM_VALUES");
        ::unsetenv("OV_FAKE_SRM_LOG");
    }

    // A printer on USB whose status is available; the user may see it when
    // `authority` is 1.
    void ServeValues(std::uint32_t authority) {
        using namespace sw::testing;
        // Truncates the file on each call, so a later ServeValues fully replaces the earlier
        // values.
        std::ofstream out(values_);
        out << "PrinterExtStatus " << Hex(U32(7)) << "\n";
        // The only line that varies between tests.
        out << "UserAuthority " << Hex(U32(authority)) << "\n";
        out << "Port " << Hex(Port(u"USB001")) << "\n";
        out << "CurrentStatus " << Hex(Words(0, 0, 1, 0, 0, 0)) << "\n";
    }

    // The program path is put first as argv[0]. The char pointers point into `args`, which lives
    // until posix_spawn returns. Returns 0 when the spawn fails, and callers treat that as not
    // started.
    pid_t Start(std::vector<std::string> args) {
        const std::string program = (app_ / "bin" / "vigilor-host").string();
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return 0;
        return pid;
    }

    // The exit status, or -1 when it did not end within 20 s.
    int Wait(pid_t pid) {
        // 400 polls at 50 ms apart give the 20 s limit.
        for (int i = 0; i < 400; ++i) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                // Clearing host_ keeps TearDown from killing or waiting on a pid that is already
                // reaped.
                if (pid == host_) host_ = 0;
                // A death by signal maps to 128 plus its number; for example, SIGKILL (9) gives
                // 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            SystemClock().SleepMs(50);
        }
        return -1;
    }

    int Run(std::vector<std::string> args) {
        const pid_t pid = Start(std::move(args));
        // -1 covers both a failed start and a run that outlasts 20 s.
        return pid > 0 ? Wait(pid) : -1;
    }

    // Starts the host and waits until its list window is there.
    bool StartHost(std::vector<std::string> args = {}) {
        // host_ is set before polling, so TearDown cleans up even if the window never appears.
        host_ = Start(std::move(args));
        if (host_ <= 0) return false;
        for (int i = 0; i < 400; ++i) {
            bool found = false;
            // The callback returns false on a match, which stops enumeration, so `found` keeps the
            // true value from that window.
            ui::EnumWindows(
                [&](ui::HWND h, ui::LPARAM) {
                    found = ui::GetWindowProcessId(h) == static_cast<std::uint32_t>(host_) &&
                            ui::GetClassName(h) == kHostWindowClass;
                    return !found;
                },
                0);
            if (found) return true;
            SystemClock().SleepMs(50);
        }
        return false;
    }

    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Supplies the root under which app_, values_ and log_ are placed.
    ui::testing::UiTestScope scope_;
    fs::path app_;
    fs::path values_;
    fs::path log_;
    pid_t host_ = 0;
};

TEST_F(HostProgramTest, ASecondInvocationHasTheRunningHostShowAWindow) {
    ASSERT_TRUE(StartHost());
    EXPECT_EQ(Run({"--show", "Office"}), kExitOk);
    // Differs from the configured "Back Room" only in case, and is still expected to succeed.
    EXPECT_EQ(Run({"--show", "back room"}), kExitOk);
    // Lobby exists in the spooler but is not watched, so it counts as no such queue.
    EXPECT_EQ(Run({"--show", "Lobby"}), kExitNoSuchQueue);
    EXPECT_EQ(Run({}), kExitOk);  // brings the list to the front
    EXPECT_EQ(Run({"--bogus"}), kExitUsage);

    // Only the queues of the supported model have a status window.
    const auto log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "open Office 3"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "open Back Room 3"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "open Lobby 3"), log.end());

    // A stop signal ends the windows, their managers and then the host.
    ASSERT_EQ(::kill(host_, SIGTERM), 0);
    EXPECT_EQ(Wait(host_), kExitOk);
    const auto end = Log();
    // Two: one kill and one close for each watched queue, Office and Back Room.
    EXPECT_EQ(std::count(end.begin(), end.end(), "kill"), 2);
    EXPECT_EQ(std::count(end.begin(), end.end(), "close"), 2);
    // Each window wrote where it stood.
    reg::DWORD x = 0;
    EXPECT_EQ(reg::ReadDword(reg::DefaultRegistry(), reg::HKEY_CURRENT_USER,
                             u"Software\\Orvo\\Vigilor\\Office\\PSW", u"PSWPosX", &x),
              reg::ERROR_SUCCESS);
}

TEST_F(HostProgramTest, AWindowTheUserMayNotSeeIsNotShown) {
    // Rewritten before the host starts, so the host only ever reads authority 0.
    ServeValues(0);
    ASSERT_TRUE(StartHost({"--show", "Office"}));
    EXPECT_EQ(Run({"--show", "Office"}), kExitNotShown);
    // SIGINT is expected to end the host as cleanly as SIGTERM does.
    ASSERT_EQ(::kill(host_, SIGINT), 0);
    EXPECT_EQ(Wait(host_), kExitOk);
}

}  // namespace
}  // namespace ov::vigilor
