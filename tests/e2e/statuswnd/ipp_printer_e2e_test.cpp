// A printer of another make end to end: an IPP Everywhere printer
// (ippeveprinter) whose raw port answers PJL but not this family's status
// query. The status service takes its state and supply levels from IPP, and
// the Status Window shows them, with "Unknown" for what IPP does not tell.
//
// ippeveprinter's attributes file sets the marker levels; its state reasons
// change through the print command it runs for each job, which reports the
// job's text as "STATE:" lines, as a printer's driver reports a jam.
// ippeveprinter needs a D-Bus system bus for its service announcements: the
// test starts a bus of its own, so nothing is announced.

#include <arpa/inet.h>
#include <cups/cups.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/status_record.h"
#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/spooler/spooler_config.h"
#include "platform/text/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/ovsw_api.h"
#include "tests/outside/srm/support/srm_env.h"

namespace ov::sw::e2e {

namespace ids = res::statuswnd;

namespace {

using srm::testing::Env;
using srm::testing::Eventually;
using srm::testing::Handle;
using srm::testing::ServiceArgs;
using srm::testing::SimPrinter;

constexpr char kQueue[] = "Elsewhere";

// Looks for the program in these four directories in this order and returns the first executable
// path. PATH is not consulted. An empty path means none was found: SetUp skips the test for
// ippeveprinter but fails it for dbus-daemon.
std::filesystem::path FindProgram(const std::string& name) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        const auto p = std::filesystem::path(dir) / name;
        if (::access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

// A helper program that dies with the test, however the test ends.
class Process {
  public:
    // Forks a child that execs the program. The parent returns at once with pid_ set to the
    // child's pid, or -1 when fork fails, which started() then reports as false.
    Process(const std::filesystem::path& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, const std::filesystem::path& output) {
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ != 0) return;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        // putenv keeps pointers into the caller's strings rather than copies. They stay alive in
        // the child's copy of memory until execv replaces it.
        for (const auto& e : env)
            ::putenv(const_cast<char*>(e.c_str()));
        // Sends stdout and stderr to the output file. If the file cannot be opened, the child
        // keeps the test's own streams.
        if (FILE* f = std::fopen(output.c_str(), "w")) {
            ::dup2(fileno(f), 1);
            ::dup2(fileno(f), 2);
        }
        // argv[0] is the program path, followed by the arguments, with the null terminator execv
        // needs.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // Asks the child to stop and blocks until it is reaped. Nothing is done when fork failed or
    // running() has already reaped the child, both of which leave pid_ at -1.
    ~Process() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // Copies are forbidden because two owners would each signal and wait for the same pid.
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool started() const { return pid_ > 0; }
    // Checks for exit with a non-blocking waitpid, where 0 means still alive. Any other result
    // means the child was reaped (or waitpid failed), so pid_ is cleared and the destructor will
    // not signal a pid the system may reuse.
    bool running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }

  private:
    pid_t pid_ = -1;
};

// Binds a loopback socket to port 0 so the kernel picks an unused port, reads that port back, and
// closes the socket. Returns 0 when socket, bind or getsockname fails, which SetUp asserts
// against.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Reads the whole file. A missing file reads as an empty string, so polling loops simply try
// again.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Searches two levels below the main window: for each child, its own children, stopping at the
// first whose dialog template id is the page, then looks up the control there. Returns 0 when no
// page matches.
ui::HWND Control(ui::HWND main, int page, int id) {
    for (ui::HWND base : ui::GetChildren(main))
        for (ui::HWND p : ui::GetChildren(base))
            if (ui::GetDialogTemplateId(p) == page) return ui::GetDlgItem(p, id);
    return 0;
}

// Loads the status window library from OV_TEST_BIN/lib. RTLD_NOW resolves every symbol at load
// time, so an unresolvable dependency shows up as a dlopen failure that dlerror reports.
// RTLD_LOCAL keeps the library's symbols out of the global namespace.
class StatusWindowLibrary {
  public:
    StatusWindowLibrary() {
        const auto lib =
            std::filesystem::path(std::getenv("OV_TEST_BIN")) / "lib" / "libovsw27z.so";
        module_ = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module_) return;
        initialize = reinterpret_cast<PFN_InitializeStatusWindowEx>(
            dlsym(module_, "InitializeStatusWindowEx"));
        destroy = reinterpret_cast<PFN_DestroyStatusWindow>(dlsym(module_, "DestroyStatusWindow"));
    }
    ~StatusWindowLibrary() {
        if (module_) dlclose(module_);
    }
    // Is false when the library failed to load or either export is missing; the tests then print
    // dlerror().
    bool ok() const { return initialize && destroy; }
    PFN_InitializeStatusWindowEx initialize = nullptr;
    PFN_DestroyStatusWindow destroy = nullptr;

  private:
    void* module_ = nullptr;
};

// The printer's marker levels: cyan, magenta and yellow (low at 10 %); it
// names no black marker and no input tray.
constexpr char kAttributes[] = R"(ATTR name marker-names "Cyan Toner","Magenta Toner","Yellow Toner"
ATTR name marker-colors "#00FFFF","#FF00FF","#FFFF00"
ATTR integer marker-levels 80,40,5
ATTR integer marker-low-levels 10,10,10
ATTR keyword marker-types toner,toner,toner
ATTR mimeMediaType document-format-supported text/plain
)";

// Reports each line of the job as a state change ("+media-jam").
constexpr char kCommand[] = R"(#!/bin/sh
while IFS= read -r line; do echo "STATE: $line" >&2; done < "$1"
exit 0
)";

// SetUp runs in this order: find the programs, make a fresh directory, start a private D-Bus
// daemon and read its address, pick a port, start ippeveprinter with that bus, and wait until the
// port accepts connections. TearDown undoes this in reverse.
class IppPrinterEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ippeveprinter_ = FindProgram("ippeveprinter");
        if (ippeveprinter_.empty())
            GTEST_SKIP() << "ippeveprinter is not installed (Debian: cups-ipp-utils)";
        const auto dbus = FindProgram("dbus-daemon");
        ASSERT_FALSE(dbus.empty()) << "ippeveprinter needs dbus-daemon (Debian: dbus-daemon)";

        // The pid in the name keeps concurrent runs apart. remove_all clears anything left behind
        // by an earlier run that had the same pid.
        dir_ =
            std::filesystem::temp_directory_path() / ("ov-ipp-e2e-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "spool");
        std::ofstream(dir_ / "attrs.conf") << kAttributes;
        std::ofstream(dir_ / "state.sh") << kCommand;
        // Sets owner-only read, write and execute, replacing the previous bits, so ippeveprinter
        // can run the script.
        std::filesystem::permissions(dir_ / "state.sh", std::filesystem::perms::owner_all);

        // --nofork keeps the daemon as the forked child itself, so Process's SIGTERM stops it.
        // --print-address=1 writes the address to fd 1, which Process has redirected into bus.txt.
        bus_ = std::make_unique<Process>(
            dbus, std::vector<std::string>{"--session", "--nofork", "--print-address=1"},
            std::vector<std::string>{}, dir_ / "bus.txt");
        ASSERT_TRUE(bus_->started());
        std::string address;
        // The address is complete only once its line ends, so polling continues until a newline
        // appears.
        ASSERT_TRUE(Eventually([&] {
            address = ReadFile(dir_ / "bus.txt");
            return address.find('\n') != std::string::npos;
        })) << "no D-Bus address";
        // Drops the newline and anything after it.
        address.resize(address.find('\n'));

        port_ = FreePort();
        ASSERT_GT(port_, 0);
        // ippeveprinter's system-bus client reads this variable and so connects to the private
        // daemon.
        bus_env_ = "DBUS_SYSTEM_BUS_ADDRESS=" + address;
        // Passes -p for the port, -a for the attributes file, -c for the command run on each job,
        // -d for the spool directory, and the service name last. -r off turns off DNS-SD
        // registration.
        printer_ = std::make_unique<Process>(
            ippeveprinter_,
            std::vector<std::string>{
                "-r", "off", "-p", std::to_string(port_), "-a", (dir_ / "attrs.conf").string(),
                "-c", (dir_ / "state.sh").string(), "-d", (dir_ / "spool").string(), "OtherMake"},
            std::vector<std::string>{bus_env_}, dir_ / "printer.log");
        ASSERT_TRUE(printer_->started());
        uri_ = "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print";
        // A printer that has already exited ends the polling early with true, so the assertion
        // after the loop reports the exit along with the log instead of waiting for a timeout.
        ASSERT_TRUE(Eventually([&] {
            if (!printer_->running()) return true;  // told below
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(port_));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            return up;
        })) << ReadFile(dir_ / "printer.log");
        ASSERT_TRUE(printer_->running()) << ReadFile(dir_ / "printer.log");
    }

    // The printer is stopped before the bus it uses. dir_ is empty when SetUp skipped before
    // creating the directory.
    void TearDown() override {
        printer_.reset();
        bus_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Gives the queue's TCP/IP port the printer's IPP address.
    static bool SetIppAddress(const std::string& uri) {
        // Rewrites the spooler configuration, setting ipp_uri on every TCP port and leaving other
        // transports alone. Each port is a copy, so SetPort is needed to store the change. The
        // first SetPort failure aborts the update and makes this return false.
        return spool::UpdateSpoolerConfig(paths::SpoolerDir(),
                                          [&](spool::SpoolerConfig& c) {
                                              for (auto port : c.Ports()) {
                                                  if (port.transport != spool::PortTransport::kTcp)
                                                      continue;
                                                  port.ipp_uri = uri;
                                                  if (auto st = c.SetPort(port); !st.ok())
                                                      return st;
                                              }
                                              return spool::Status::Ok();
                                          })
            .ok();
    }

    // Prints a job whose lines the printer reports as state changes.
    bool ReportState(const std::string& lines) const {
        // Overwrites job.txt and sends it as a Print-Job over unencrypted HTTP with a 10 000 ms
        // timeout. The job command turns each line into a STATE: line, so "+media-jam" adds the
        // reason and "-media-jam" removes it.
        const auto doc = dir_ / "job.txt";
        std::ofstream(doc) << lines << "\n";
        http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1,
                                    10000, nullptr);
        if (!http) return false;
        ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                     "text/plain");
        ipp_t* response = cupsDoFileRequest(http, request, "/ipp/print", doc.c_str());
        // The job succeeds only with a response whose status is at most
        // successful-ok-conflicting-attributes, which is the range of successful-ok statuses. A
        // missing response counts as failure.
        const bool ok = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
        ippDelete(response);
        httpClose(http);
        return ok;
    }

    // Declared first, so the scaled clock is in place before SetUp starts any program and is the
    // last member destroyed.
    ScopedScaledClock clock_{0.01};
    std::filesystem::path ippeveprinter_;
    std::filesystem::path dir_;
    std::unique_ptr<Process> bus_;
    std::unique_ptr<Process> printer_;
    std::string bus_env_;
    std::string uri_;
    int port_ = 0;
};

// Builds four-byte record values for comparison.
std::vector<std::uint8_t> Bytes4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return {a, b, c, d};
}

TEST_F(IppPrinterEndToEndTest, StateAndSupplyLevelsFromIppShowInTheRecordAndTheStatusWindow) {
    // The raw port answers every PJL query with "?", as a printer of another
    // make answers this family's status query.
    ServiceArgs args;
    // Both values are in system milliseconds, so the scaled clock shortens them in real time.
    args.interval_ms = 50'000;
    args.poll_timeout_ms = 200'000;
    // Starts the simulated printer whose raw port answers "?".
    Env env({SimPrinter(kQueue, {"fault = unknown"})}, args);
    ASSERT_TRUE(env.ok()) << env.why();
    // Points the queue's TCP port at ippeveprinter, which makes the service read state and
    // supplies over IPP.
    ASSERT_TRUE(SetIppAddress(uri_));

    // The record: ready, the levels given, black unknown; yellow is low.
    Handle h(env.srm(), text::FromUtf8(kQueue));
    ASSERT_EQ(h.result(), OVSRM_OK);
    std::vector<std::uint8_t> current, remain, supplies, ext;
    // Polls until the record holds its full 24 bytes and byte 8 is 1, the ready state the failure
    // message refers to.
    ASSERT_TRUE(Eventually([&] {
        return h.Read(u"CurrentStatus", &current) == OVSRM_OK && current.size() == 24 &&
               current[8] == 0x1;
    })) << "the printer's IPP state never reached the record";
    ASSERT_EQ(h.Read(u"PrinterExtStatus", &ext), OVSRM_OK);
    // The same value the PJL-only test reads for a ready printer. It turns to all zeros once the
    // printer is gone.
    EXPECT_EQ(ext, Bytes4(7, 0, 0, 0));
    ASSERT_EQ(h.Read(u"TonerRemain", &remain), OVSRM_OK);
    // Traced from the attributes: yellow 5, magenta 40, cyan 80. Black is named by no marker, so
    // its slot is 0xFF.
    EXPECT_EQ(remain, Bytes4(5, 40, 80, 0xFF));  // yellow, magenta, cyan, black
    ASSERT_EQ(h.Read(u"ErrSupplies", &supplies), OVSRM_OK);
    // Only yellow's level of 5 is below its low level of 10, and it is the only slot that is
    // neither 0 nor 0xFF.
    EXPECT_EQ(supplies, Bytes4(3, 0, 0, 0xFF));

    // The window shows the state, the levels and "Unknown" for the rest.
    StatusWindowLibrary lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    // Static, so the address handed to initialize stays valid for the whole test.
    static int host_value = 1;
    ui::HWND main = 0;
    ui::HWND pair[2] = {0, 0};
    const ui::AccelTable* accelerators = nullptr;
    std::uint32_t error = 0;
    // 0 means success. main receives the status window, whose pages Control searches.
    ASSERT_EQ(lib.initialize(kQueue, 0, &host_value, &main, pair, &accelerators, &error), 0);
    const ui::HWND text = Control(main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
    ASSERT_NE(text, 0u);
    // Pumps pending messages on each try so the window can apply updates before its text is
    // compared.
    auto shows = [&](ui::HWND control, std::u16string_view want) {
        return Eventually([&] {
            ui::PumpPending();
            return ui::GetWindowText(control) == want;
        });
    };
    EXPECT_TRUE(shows(text, u"Ready to print")) << text::ToUtf8(ui::GetWindowText(text));
    // Yellow is Low (5 < 10), while magenta (40) and cyan (80) are OK. Black and Tray 1 are
    // Unknown because the attributes name neither.
    const struct {
        int control;
        std::u16string_view text;
    } panel[] = {
        {ids::ctl::kYellowState, u"Low"},    {ids::ctl::kMagentaState, u"OK"},
        {ids::ctl::kCyanState, u"OK"},       {ids::ctl::kBlackState, u"Unknown"},
        {ids::ctl::kTray1State, u"Unknown"},
    };
    for (const auto& p : panel) {
        const ui::HWND control = Control(main, ids::dlg::kConsumablesPage, p.control);
        ASSERT_NE(control, 0u) << p.control;
        EXPECT_TRUE(shows(control, p.text))
            << p.control << ": " << text::ToUtf8(ui::GetWindowText(control));
    }

    // A jam the printer reports reaches the window at the service's next look,
    // and so does its end.
    ASSERT_TRUE(ReportState("+media-jam")) << ReadFile(dir_ / "printer.log");
    // The IPP jam reason carries no tray, unlike the message this family's status query gives for
    // a jam at Tray 1.
    EXPECT_TRUE(shows(text, u"Paper Jam has occurred.")) << text::ToUtf8(ui::GetWindowText(text));
    ASSERT_TRUE(ReportState("-media-jam"));
    EXPECT_TRUE(shows(text, u"Ready to print")) << text::ToUtf8(ui::GetWindowText(text));

    // Without the printer the record says its status is not known.
    printer_.reset();
    // Once the printer is stopped, the service's next look finds nobody, and the record falls to
    // all zeros.
    EXPECT_TRUE(Eventually([&] {
        return h.Read(u"PrinterExtStatus", &ext) == OVSRM_OK && ext == Bytes4(0, 0, 0, 0);
    }));

    // Destroys the window, then drains the queue so that no message it posted is left behind,
    // stopping early at WM_QUIT.
    EXPECT_EQ(lib.destroy(main), 0);
    ui::MSG m;
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
        if (m.message == ui::WM_QUIT) break;
}

// A printer that answers PJL but neither the status query nor IPP: its state
// comes from PJL INFO STATUS; its supplies and trays read as unknown.
TEST(PjlStatusEndToEndTest, APrinterThatOnlyAnswersInfoStatusShowsItsStateAndUnknownSupplies) {
    ScopedScaledClock clock(0.01);
    ServiceArgs args;
    args.interval_ms = 50'000;
    // With the status query turned off, only PJL INFO STATUS is left to answer. A warm-up of 0
    // lets the printer be ready at the first look.
    Env env({SimPrinter(kQueue, {"status_query = off", "warmup_ms = 0"})}, args);
    ASSERT_TRUE(env.ok()) << env.why();
    Handle h(env.srm(), text::FromUtf8(kQueue));
    ASSERT_EQ(h.result(), OVSRM_OK);
    std::vector<std::uint8_t> current, remain, ext;
    // Yields 0 when the read fails or the record is short, so Eventually keeps polling instead of
    // reading a bad record.
    auto word3 = [&] {
        return h.Read(u"CurrentStatus", &current) == OVSRM_OK && current.size() == 24
                   ? status::StatusWord(current, 3)
                   : 0u;
    };
    ASSERT_TRUE(Eventually([&] { return word3() == 0x1; })) << "never ready";
    ASSERT_EQ(h.Read(u"PrinterExtStatus", &ext), OVSRM_OK);
    EXPECT_EQ(ext, Bytes4(7, 0, 0, 0));
    ASSERT_EQ(h.Read(u"TonerRemain", &remain), OVSRM_OK);
    // No supply level is known, so every slot is 0xFF, the value the IPP test gives its unnamed
    // black marker.
    EXPECT_EQ(remain, Bytes4(0xFF, 0xFF, 0xFF, 0xFF));

    StatusWindowLibrary lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    static int host_value = 1;
    ui::HWND main = 0;
    ui::HWND pair[2] = {0, 0};
    const ui::AccelTable* accelerators = nullptr;
    std::uint32_t error = 0;
    ASSERT_EQ(lib.initialize(kQueue, 0, &host_value, &main, pair, &accelerators, &error), 0);
    const ui::HWND text = Control(main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
    auto shows = [&](std::u16string_view want) {
        return Eventually([&] {
            ui::PumpPending();
            return ui::GetWindowText(text) == want;
        });
    };
    EXPECT_TRUE(shows(u"Ready to print")) << text::ToUtf8(ui::GetWindowText(text));
    const ui::HWND black = Control(main, ids::dlg::kConsumablesPage, ids::ctl::kBlackState);
    EXPECT_EQ(ui::GetWindowText(black), u"Unknown");

    // The cover opens and closes, and then a jam follows. Only the jam's text is waited for after
    // the close.
    ASSERT_TRUE(env.sim().Ctl(kQueue, {"cover", "front", "open"}));
    EXPECT_TRUE(shows(u"The cover is open.")) << text::ToUtf8(ui::GetWindowText(text));
    ASSERT_TRUE(env.sim().Ctl(kQueue, {"cover", "front", "close"}));
    ASSERT_TRUE(env.sim().Ctl(kQueue, {"jam", "tray1"}));
    EXPECT_TRUE(shows(u"Paper Jam has occurred.")) << text::ToUtf8(ui::GetWindowText(text));

    EXPECT_EQ(lib.destroy(main), 0);
    ui::MSG m;
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
        if (m.message == ui::WM_QUIT) break;
}

}  // namespace
}  // namespace ov::sw::e2e
