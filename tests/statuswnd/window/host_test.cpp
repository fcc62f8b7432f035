// vigilor-host: which queues it watches, its command line, and the program
// itself with a status manager library that serves fixed values: a second
// invocation hands "--show" to the running host, and a stop signal ends the
// host after it ended its status windows. The host's icon in the notification
// area is driven in this process, with a stand-in for the library.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "outside/vigilor-host/host.h"
#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/registry/memory_registry.h"
#include "platform/res/language.h"
#include "platform/spooler/memory_spooler.h"
#include "platform/spooler/spooler_config.h"
#include "platform/text/text.h"
#include "platform/ui/tray.h"
#include "tests/platform/ui/testing/harness.h"
#include "tests/statuswnd/fakes.h"
#include "tests/support/tied_spawn.h"

// Start passes this environment to the spawned host, so the variables that SetUp sets with setenv
// reach the status manager library loaded in the child.
extern char** environ;

namespace ov::vigilor {
namespace {

namespace fs = std::filesystem;

// The registry in these tests gives this driver a model, so queues that use it are watched.
constexpr char16_t kDriver[] = u"Orvo 7730cx Color Printer PCL6";
// No model key is ever written for this driver, so its queues are left out.
constexpr char16_t kOtherDriver[] = u"Generic Text Only";

// A name after "--show" comes back as UTF-16, including non-ASCII text; a missing or empty name, a
// repeated "--show", a bare argument or an unknown option makes the line invalid.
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
        // For invalid lines only validity is checked, so the expected show value of those cases is
        // not compared.
        if (c.valid) {
            EXPECT_EQ(cmd.show, c.show) << ::testing::PrintToString(c.args);
        }
    }
}

// Of four queues, only those whose driver has a PrinterModel value are watched, and each carries
// that model as its model.
TEST(HostQueuesTest, QueuesOfSupportedModelsOnly) {
    spool::MemorySpooler spooler;
    reg::MemoryRegistry registry;
    // Every queue added below names this port as its port.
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
    // FindWatchedQueues looks the model up under the driver's key, so this single value admits
    // three of the four queues before the name rule leaves one more out.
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
    // The order FindWatchedQueues returns is not part of what is checked, so the names are sorted
    // before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Büro", u"Office"}));
}

// ------------------------------------------------------------------ the host's icon

// A status window library whose windows are plain hidden windows titled with
// the printer's name; it records what the host asks of it.
struct StandInLibrary {
    // Static because the host calls these entries as plain function pointers with no object; only
    // displays and destroys are recorded, never initializations or closes.
    static inline std::vector<std::string> calls;
    static inline std::set<std::string> failing;  // printers whose initialization fails

    // The title is the printer name that Initialize gave the window, so every record names its
    // printer.
    static std::string Name(OVSW_HWND hwnd) { return text::ToUtf8(ui::GetWindowText(hwnd)); }
    // The window is made and returned even for a failing printer; only the return code tells the
    // host that the initialization failed.
    static int Initialize(const char* printer, std::uint32_t, void*, OVSW_HWND* main,
                          OVSW_HWND* pair, const ui::AccelTable** accelerators, std::uint32_t*) {
        *main = ui::CreateWindow(u"StandInStatusWindow", text::FromAnsi(printer), ui::WS_CAPTION, 0,
                                 0, 200, 100, 0, 0);
        // The window is its own pair entry and there is no accelerator table, so the host has
        // nothing else to route keys to.
        pair[0] = *main;
        *accelerators = nullptr;
        return failing.count(printer) ? OVSW_ERR_OPEN_MANAGER : 0;
    }
    static int Display(OVSW_HWND hwnd, int kind) {
        // Recorded as "display <printer> <kind>", for example "display Office 1", which is the
        // form the click cases expect.
        calls.push_back("display " + Name(hwnd) + " " + std::to_string(kind));
        ui::ShowWindow(hwnd, ui::SW_SHOWNORMAL);
        return 0;
    }
    // Close only hides the window and leaves no record, so the call lists show displays and
    // destroys alone.
    static int Close(OVSW_HWND hwnd, int) {
        ui::ShowWindow(hwnd, ui::SW_HIDE);
        return 0;
    }
    static int Destroy(OVSW_HWND hwnd) {
        // The name is read before DestroyWindow, while the window still has its title.
        calls.push_back("destroy " + Name(hwnd));
        ui::DestroyWindow(hwnd);
        return 0;
    }
};

class HostTrayTest : public ::testing::Test {
  protected:
    // The class must exist before StandInLibrary::Initialize calls CreateWindow with it. The
    // static call lists are cleared because they outlive each test.
    void SetUp() override {
        ui::WNDCLASS wc;
        wc.name = u"StandInStatusWindow";
        ASSERT_NE(ui::RegisterClass(wc), 0);
        lib_.initialize = &StandInLibrary::Initialize;
        lib_.display = &StandInLibrary::Display;
        lib_.close = &StandInLibrary::Close;
        lib_.destroy = &StandInLibrary::Destroy;
        StandInLibrary::calls.clear();
        StandInLibrary::failing.clear();
    }
    void TearDown() override {
        // A test that turns the notification area off must not leave it off for the next test.
        ui::SetNoNotificationAreaForTesting(false);
        ui::UnregisterClass(u"StandInStatusWindow");
    }

    // Every queue gets the same model, so the tray tests vary only the names.
    static std::vector<WatchedQueue> Queues(std::vector<std::u16string> names) {
        std::vector<WatchedQueue> queues;
        for (auto& n : names)
            queues.push_back({std::move(n), u"Orvo 7730cx"});
        return queues;
    }
    // The displays asked of the library so far.
    static std::vector<std::string> Displays() {
        std::vector<std::string> d;
        for (const auto& c : StandInLibrary::calls)
            if (c.rfind("display ", 0) == 0) d.push_back(c);
        return d;
    }

    ui::testing::UiTestScope scope_;
    Library lib_;
};

// Start with one queue puts one icon in the notification area, owned by the list window and
// carrying the host's id, message and the window title as its tip. End takes the icon away again.
TEST_F(HostTrayTest, TheIconIsTheHostsUntilItEnds) {
    Host host(lib_, res::kEnglish);
    ASSERT_TRUE(host.Start(Queues({u"Office"}), {}));
    EXPECT_TRUE(host.has_tray_icon());
    auto icons = ui::GetTrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, host.list_window());
    EXPECT_EQ(icons[0].id, kTrayIconId);
    EXPECT_EQ(icons[0].callback_message, kTrayMessage);
    EXPECT_EQ(icons[0].tip, ui::GetWindowText(host.list_window()));
    EXPECT_FALSE(icons[0].tip.empty());
    EXPECT_NE(icons[0].icon, nullptr);

    host.End();
    EXPECT_TRUE(ui::GetTrayIcons().empty());
    // Start without --show displays nothing, so the only recorded call is the destroy that End
    // makes for Office.
    EXPECT_EQ(StandInLibrary::calls, (std::vector<std::string>{"destroy Office"}));
}

TEST_F(HostTrayTest, AClickShowsThePrintersWindowOrTheList) {
    const struct {
        const char* what;
        std::vector<std::u16string> queues;
        std::set<std::string> failing;
        ui::UINT mouse;
        std::vector<std::string> displays;
        bool list_shown;
    } cases[] = {
        {"one printer, click", {u"Office"}, {}, ui::WM_LBUTTONUP, {"display Office 1"}, false},
        {"one printer, double click",
         {u"Office"},
         {},
         ui::WM_LBUTTONDBLCLK,
         {"display Office 1"},
         false},
        {"one printer, right click", {u"Office"}, {}, ui::WM_RBUTTONUP, {}, true},
        {"two printers, click", {u"Office", u"Back Room"}, {}, ui::WM_LBUTTONUP, {}, true},
        {"two printers, double click",
         {u"Office", u"Back Room"},
         {},
         ui::WM_LBUTTONDBLCLK,
         {},
         true},
        // A printer whose window could not be made is not one of the host's.
        {"two printers, one left out",
         {u"Office", u"Back Room"},
         {"Office"},
         ui::WM_LBUTTONUP,
         {"display Back Room 1"},
         false},
        {"no printer, click", {}, {}, ui::WM_LBUTTONUP, {}, true},
    };
    // Each case gets a fresh host. The call list is cleared and the failing set is filled before
    // Start, because Initialize consults it while Start runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandInLibrary::calls.clear();
        StandInLibrary::failing = c.failing;
        Host host(lib_, res::kEnglish);
        ASSERT_TRUE(host.Start(Queues(c.queues), {}));
        ASSERT_TRUE(host.has_tray_icon());
        // The list is hidden and the queue drained first, so a visible list afterwards can only
        // come from the click.
        ui::ShowWindow(host.list_window(), ui::SW_HIDE);
        ui::PumpPending();

        // For example, with Office failing only Back Room is the host's, so a left click displays
        // "display Back Room 1" and the list stays hidden. With no printer, or two, a click shows
        // the list instead.
        ASSERT_TRUE(ui::ClickTrayIcon(host.list_window(), kTrayIconId, c.mouse));
        ui::PumpPending();
        EXPECT_EQ(Displays(), c.displays);
        EXPECT_EQ(ui::IsWindowVisible(host.list_window()), c.list_shown);
        host.End();
        // End takes the icon away in every case, including the right-click case that showed the
        // list.
        EXPECT_TRUE(ui::GetTrayIcons().empty());
    }
}

// With no notification area, Start still succeeds without an icon. The list window is shown, and
// "--show" still picks its queue, here matching "back room" to "Back Room" without regard to case.
TEST_F(HostTrayTest, WithoutANotificationAreaTheHostGoesOnAsBefore) {
    ui::SetNoNotificationAreaForTesting(true);
    Host host(lib_, res::kEnglish);
    CommandLine cmd;
    cmd.show = u"back room";
    ASSERT_TRUE(host.Start(Queues({u"Office", u"Back Room"}), cmd));
    EXPECT_FALSE(host.has_tray_icon());
    EXPECT_TRUE(ui::GetTrayIcons().empty());
    EXPECT_TRUE(ui::IsWindowVisible(host.list_window()));
    EXPECT_EQ(Displays(), (std::vector<std::string>{"display Back Room 1"}));
    host.End();
    // Three calls: the display of Back Room from Start, then End's destroy of Office and of Back
    // Room.
    EXPECT_EQ(StandInLibrary::calls.size(), 3u);
}

// ------------------------------------------------------------------ the program

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Each byte becomes two lowercase digits, high nibble first, so the bytes {0x07, 0x00} give
    // "0700".
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Runs the built program as a separate process against an on-disk spooler configuration and
// registry, plus a values file and a log shared with the status manager library it loads.
class HostProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path build = std::getenv("OV_TEST_BIN");
        // The program finds the libraries in the lib folder next to its own:
        // the status window library of this build and the status manager
        // stand-in.
        app_ = scope_.root() / "app";
        // The program finds its libraries through this bin/lib layout under app_.
        fs::create_directories(app_ / "bin");
        fs::create_directories(app_ / "lib");
        fs::copy_file(build / "bin" / "vigilor-host", app_ / "bin" / "vigilor-host");
        fs::create_symlink(build / "lib" / "libovsw27z.so", app_ / "lib" / "libovsw27z.so");
        fs::create_symlink(build / "tests" / "fake-srm" / "libovsrm.so",
                           app_ / "lib" / "libovsrm.so");

        // Written to the spooler folder so that the spawned host sees Office and Back Room with
        // the supported driver and Lobby with the other one.
        ASSERT_TRUE(spool::UpdateSpoolerConfig(paths::SpoolerDir(), [](spool::SpoolerConfig& c) {
                        spool::PortConfig port;
                        port.name = u"USB001";
                        // Each step hands back its failing status at once, so ok() is false when
                        // the port or any queue could not be set.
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
        // The model goes into the default registry, which the child process reads, and not into a
        // registry held in memory here.
        ASSERT_EQ(reg::WriteString(reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE,
                                   std::u16string(u"SOFTWARE\\Orvo\\Vigilor\\Printers\\") + kDriver,
                                   u"PrinterModel", u"Orvo 7730cx"),
                  reg::ERROR_SUCCESS);

        values_ = scope_.root() / "values.txt";
        log_ = scope_.root() / "srm.log";
        // The values file must exist before any host starts, and the environment names it and the
        // log to the child.
        ServeValues(1);
        ::setenv("OV_FAKE_SRM_VALUES", values_.c_str(), 1);
        ::setenv("OV_FAKE_SRM_LOG", log_.c_str(), 1);
    }

    void TearDown() override {
        // host_ stays positive only while the started host has not been reaped. SIGKILL followed
        // by Wait ensures no host outlives the test or is left unreaped.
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
        // The stream truncates, so a later call such as ServeValues(0) replaces every value
        // written in SetUp.
        std::ofstream out(values_);
        // Each line holds a value name and its bytes in hex.
        out << "PrinterExtStatus " << Hex(U32(7)) << "\n";
        out << "UserAuthority " << Hex(U32(authority)) << "\n";
        out << "Port " << Hex(Port(u"USB001")) << "\n";
        out << "CurrentStatus " << Hex(Words(0, 0, 1, 0, 0, 0)) << "\n";
    }

    // Starts the host; its standard error goes to `err` when one is given.
    pid_t Start(std::vector<std::string> args, const fs::path& err = {}) {
        const std::string program = (app_ / "bin" / "vigilor-host").string();
        // The program path becomes argv[0].
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        // The pointers point into args, which lives until the spawn returns.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::ov::testproc::SpawnActions actions;
        // Only when a file is given is descriptor 2 of the child opened on it, truncated and
        // created with mode 0600.
        if (!err.empty()) actions.Open(2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned =
            ::ov::testproc::SpawnTied(&pid, program.c_str(), &actions, argv.data(), environ);
        // 0 means the spawn failed; callers treat any pid of 0 or less that way.
        return spawned == 0 ? pid : 0;
    }

    // The exit status, or -1 when it did not end within 20 s.
    int Wait(pid_t pid) {
        // 400 polls of 50 ms make the 20 s bound.
        for (int i = 0; i < 400; ++i) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                // Reaping the started host clears host_, so TearDown does not signal a pid that is
                // already gone.
                if (pid == host_) host_ = 0;
                // A death by signal is reported as 128 plus the signal, so SIGKILL (9) gives 137
                // and cannot be confused with the program's own exit codes.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            SystemClock().SleepMs(50);
        }
        return -1;
    }

    int Run(std::vector<std::string> args) {
        const pid_t pid = Start(std::move(args));
        // -1 when the spawn failed or the program did not end within the bound.
        return pid > 0 ? Wait(pid) : -1;
    }

    // Starts the host and waits until its list window is there.
    bool StartHost(std::vector<std::string> args = {}) {
        // host_ is set before the wait, so a host whose window never appears is still killed in
        // TearDown.
        host_ = Start(std::move(args));
        if (host_ <= 0) return false;
        for (int i = 0; i < 400; ++i) {
            bool found = false;
            ui::EnumWindows(
                [&](ui::HWND h, ui::LPARAM) {
                    // A window counts only when it belongs to the started process and has the
                    // host's class.
                    found = ui::GetWindowProcessId(h) == static_cast<std::uint32_t>(host_) &&
                            ui::GetClassName(h) == kHostWindowClass;
                    // Returning false stops the enumeration at the first match.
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
        // One line for each call recorded by the status manager library; empty when no log was
        // written yet.
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    ui::testing::UiTestScope scope_;
    fs::path app_;
    fs::path values_;
    fs::path log_;
    pid_t host_ = 0;
};

TEST_F(HostProgramTest, ASecondInvocationHasTheRunningHostShowAWindow) {
    ASSERT_TRUE(StartHost());
    // A second invocation hands the request to the running host and ends with the host's answer:
    // kExitOk for a watched queue, and a match for "back room" despite the case.
    EXPECT_EQ(Run({"--show", "Office"}), kExitOk);
    EXPECT_EQ(Run({"--show", "back room"}), kExitOk);
    // Lobby is a queue, but not one of the watched ones, so the running host answers
    // kExitNoSuchQueue.
    EXPECT_EQ(Run({"--show", "Lobby"}), kExitNoSuchQueue);
    EXPECT_EQ(Run({}), kExitOk);  // brings the list to the front
    // A bad command line is a usage error even while a host runs.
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
    // One manager closed and one request killed for each of the two watched queues.
    EXPECT_EQ(std::count(end.begin(), end.end(), "kill"), 2);
    EXPECT_EQ(std::count(end.begin(), end.end(), "close"), 2);
    // Each window wrote where it stood.
    reg::DWORD x = 0;
    // Only Office's saved X position is checked for the positions written as the windows ended.
    EXPECT_EQ(reg::ReadDword(reg::DefaultRegistry(), reg::HKEY_CURRENT_USER,
                             u"Software\\Orvo\\Vigilor\\Office\\PSW", u"PSWPosX", &x),
              reg::ERROR_SUCCESS);
}

TEST_F(HostProgramTest, AWindowTheUserMayNotSeeIsNotShown) {
    // The values are replaced before the host starts, so every manager it opens reports an
    // authority of 0.
    ServeValues(0);
    ASSERT_TRUE(StartHost({"--show", "Office"}));
    // The running host refuses to show the window and the second invocation returns kExitNotShown.
    EXPECT_EQ(Run({"--show", "Office"}), kExitNotShown);
    // SIGINT ends the host in the same way as SIGTERM.
    ASSERT_EQ(::kill(host_, SIGINT), 0);
    EXPECT_EQ(Wait(host_), kExitOk);
}

// A hive that cannot be read is named with its file and line at the start,
// before anything else the host says.
TEST_F(HostProgramTest, ABrokenHiveIsNamedWithItsFileAndLine) {
    const fs::path hive = paths::RegistryDir() / "HKEY_CURRENT_USER.reg";
    std::ofstream(hive) << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\n";
    const fs::path err = scope_.root() / "host.err";
    // An invalid command line still exits with kExitUsage, so the unreadable hive is reported but
    // does not change the outcome.
    const pid_t pid = Start({"--bogus"}, err);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), kExitUsage);
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(said, ::testing::StartsWith("vigilor-host: The registry file cannot be read: " +
                                            hive.string() + ":3: "));
}

// A state folder that cannot hold the host's lock is named as the cause,
// whether this is meant as the first host or a second invocation; it is not
// taken for a running host that does not answer.
TEST_F(HostProgramTest, AnUnusableStateFolderIsNamedAtOnce) {
    // The same set-up, but "run" is a file where the state folder should be.
    const fs::path root = scope_.root() / "broken";
    // A second root that holds the same registry and spooler folders, so the state folder is the
    // only thing that differs.
    fs::create_directories(root);
    for (const char* part : {"registry", "spooler"})
        if (fs::exists(scope_.root() / part))
            fs::copy(scope_.root() / part, root / part, fs::copy_options::recursive);
    // A plain file takes the state folder's name.
    std::ofstream(root / "run") << "not a folder\n";
    const fs::path err = scope_.root() / "host.err";
    const std::string program = (app_ / "bin" / "vigilor-host").string();

    // Run once as a first host and once as a second invocation; both must fail in the same way.
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, std::vector<std::string>{"--show", "Office"}}) {
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The broken root and the headless UI come first and appear only once; every other
        // variable of this process is passed on.
        std::vector<std::string> env_text = {"OVROOT=" + root.string(), "OV_UI=headless"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "OVROOT=", 7) != 0 && std::strncmp(*e, "OV_UI=", 6) != 0)
                env_text.emplace_back(*e);
        std::vector<char*> env;
        for (auto& e : env_text)
            env.push_back(e.data());
        env.push_back(nullptr);
        ::ov::testproc::SpawnActions actions;
        actions.Open(2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        ASSERT_EQ(
            ::ov::testproc::SpawnTied(&pid, program.c_str(), &actions, argv.data(), env.data()), 0);
        // The argument count tells the two runs apart in a failure: 1 for the first host, 3 for
        // the --show run.
        EXPECT_EQ(Wait(pid), kExitFailed) << args.size();
        std::ifstream in(err);
        const std::string said((std::istreambuf_iterator<char>(in)), {});
        // The whole of standard error is this one line, ending in the system's text for ENOTDIR.
        EXPECT_EQ(said, "vigilor-host: The state folder " + (root / "run").string() +
                            " cannot be used: Not a directory\n")
            << args.size();
    }
}

}  // namespace
}  // namespace ov::vigilor
