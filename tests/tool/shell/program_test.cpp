// The program itself: real processes of build/bin/ovtb27z sharing a state
// folder with a spooler configuration and a registry written here.

#include <pthread.h>
#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths/paths.h"
#include "platform/registry/file_registry.h"
#include "platform/spooler/spooler_config.h"
#include "platform/sync/atoms.h"
#include "platform/sync/named_mutex.h"
#include "platform/text/text.h"
#include "tests/platform/ui/testing/harness.h"
#include "tests/tool/shell/test_support.h"
#include "tool/base/messages.h"
#include "tool/shell/instance.h"
#include "tool/shell/vigilor_registry.h"

namespace ov::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Program;
using testing::PumpUntil;
using testing::VantrelWindows;

constexpr std::uint32_t kBidi = spool::kPrinterAttributeEnableBidi;

constexpr char kSpoolerConfig[] = R"(
[port USB001]
type = local

[port IP_LAB]
type = tcp
host = 192.0.2.10

[queue Office Printer]
driver = Orvo 7730cx Color Printer PCL6
port = USB001
attributes = 0x00000A40

# Siblings on the same port: one with bidirectional support, one without.
[queue Office Copy]
driver = Orvo 7730cx Color Printer PS
port = usb001
attributes = 0x00000A40

[queue Office Old]
driver = Orvo 7730cx Color Printer PS
port = USB001
attributes = 0x00000240

[queue Lab]
driver = Orvo 5100 Mono
port = IP_LAB
attributes = 0x00000A40
)";

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest() {
        const fs::path spooler = paths::SpoolerDir();
        fs::create_directories(spooler);
        std::ofstream(spooler / "printers.conf") << kSpoolerConfig;
        reg::FileRegistry registry(paths::RegistryDir());
        reg::WriteString(registry, reg::HKEY_LOCAL_MACHINE, ModelKeyPath(testing::kDriver),
                         u"PrinterModel", u"Model X");
    }

    static std::uint32_t Attributes(std::u16string_view queue) {
        auto config = spool::LoadSpoolerConfig(paths::SpoolerDir());
        return config ? config->FindQueue(queue)->attributes : 0;
    }

    // A copy of the program next to a status manager library that reports
    // every printer ready (the main window needs a status manager).
    fs::path ProgramBesideFakeStatusManager() {
        const fs::path bin = scope_.root() / "bin";
        const fs::path lib = scope_.root() / "lib";
        if (!fs::exists(bin / "ovtb27z")) {
            fs::create_directories(bin);
            fs::create_directories(lib);
            fs::copy_file(Program::BinaryPath(), bin / "ovtb27z");
            fs::copy_file(Program::BinaryPath().parent_path().parent_path() / "tests" / "fakesrm" /
                              "libovsrm.so",
                          lib / "libovsrm.so");
        }
        return bin / "ovtb27z";
    }

    // Starts the program for a printer and waits for its window.
    std::unique_ptr<Program> StartServing(const std::string& printer) {
        auto p = std::make_unique<Program>(std::vector<std::string>{"/P:" + printer},
                                           ProgramBesideFakeStatusManager());
        EXPECT_TRUE(p->started());
        EXPECT_TRUE(PumpUntil([&] { return VantrelWindows(p->pid()).size() == 1; }))
            << "no window for " << printer;
        return p;
    }

    static ui::LRESULT Query(ui::HWND window, std::u16string_view printer) {
        auto& atoms = sync::SystemAtoms();
        const auto atom = atoms.GlobalAddAtomW(printer);
        const auto r = ui::SendMessage(window, vantrel::VLM_QUERY_PRINTER, atom, 0);
        atoms.GlobalDeleteAtom(atom);
        return r;
    }

    ui::testing::UiTestScope scope_;
};

TEST_F(ProgramTest, StartsWithoutAPrinterEndSilently) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"/T:1"}}) {
        Program p(args);
        ASSERT_TRUE(p.Wait());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.Stdout(), "");
        EXPECT_EQ(p.Stderr(), "");
    }
}

// Asked for help, it says how to start it, on standard output, and ends.
TEST_F(ProgramTest, HelpPrintsTheUsageLine) {
    for (const char* ask : {"--help", "-h"}) {
        Program p({ask});
        ASSERT_TRUE(p.Wait()) << ask;
        EXPECT_EQ(p.exit_code(), 0) << ask;
        EXPECT_EQ(p.Stdout(), "Usage: ovtb27z /P:PRINTER | /G:MODEL [/T:TAB] [/D:PAGE]\n") << ask;
        EXPECT_EQ(p.Stderr(), "") << ask;
    }
}

// Without a usable state folder the printer cannot be claimed: the program
// says why and fails, instead of ending as if another Vantrel served it.
TEST_F(ProgramTest, AnUnusableStateFolderIsNamed) {
    const fs::path program = ProgramBesideFakeStatusManager();
    const fs::path root = scope_.root() / "broken";
    fs::create_directories(root);
    fs::copy(paths::SpoolerDir(), root / "spooler", fs::copy_options::recursive);
    fs::copy(paths::RegistryDir(), root / "registry", fs::copy_options::recursive);
    std::ofstream(root / "run") << "not a folder\n";
    const std::string own_root = paths::Root().string();
    ::setenv("OVROOT", root.c_str(), 1);  // for the program only
    Program p({"/P:Office Printer"}, program);
    ::setenv("OVROOT", own_root.c_str(), 1);
    ASSERT_TRUE(p.Wait());
    EXPECT_EQ(p.exit_code(), 1);
    EXPECT_EQ(p.Stderr(), "ovtb27z: The state folder " + (root / "run").string() +
                              " cannot be used: Not a directory\n");
}

// A hive that cannot be read is named with its file and line before the
// program goes on as it can.
TEST_F(ProgramTest, ABrokenHiveIsNamedWithItsFileAndLine) {
    const fs::path hive = paths::RegistryDir() / "HKEY_CURRENT_USER.reg";
    std::ofstream(hive) << "Windows Registry Editor Version 5.00\nnot a line of a hive\n";
    Program p({"/P:No Such Printer"});
    ASSERT_TRUE(p.Wait());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_THAT(p.Stderr(), ::testing::StartsWith("ovtb27z: The registry file cannot be read: " +
                                                  hive.string() + ":2: "));
    EXPECT_THAT(p.Stderr(),
                ::testing::EndsWith("MessageBox[Vantrel|warning]: Supported printers are not "
                                    "installed in the system.\n"));
}

// Without the status service the user sees the usual message box, and
// standard error says what is missing.
TEST_F(ProgramTest, WithoutTheStatusServiceTheCauseIsSaid) {
    Program p({"/P:Office Printer"});
    ASSERT_TRUE(p.Wait());
    EXPECT_EQ(p.Stderr(),
              "ovtb27z: The printer status service is not running or does not answer.\n"
              "MessageBox[Vantrel|warning]: Supported printers are not installed in the system.\n");
}

TEST_F(ProgramTest, AnUnknownPrinterIsReportedOnce) {
    Program p({"/P:No Such Printer"});
    ASSERT_TRUE(p.Wait());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.Stdout(), "");
    EXPECT_EQ(p.Stderr(),
              "MessageBox[Vantrel|warning]: Supported printers are not installed in the system.\n");
}

TEST_F(ProgramTest, TheSecondNameIsTheSameProgram) {
    Program p({"/P:No Such Printer"}, Program::BinaryPath().parent_path() / "vantrel");
    ASSERT_TRUE(p.Wait());
    EXPECT_THAT(p.Stderr(), ::testing::HasSubstr("Supported printers are not installed"));
}

TEST_F(ProgramTest, TheSamePrinterTwiceLeavesOneWindow) {
    auto first = StartServing("Office Printer");
    // Another spelling of the same queue.
    Program second({"/P:office printer"});
    ASSERT_TRUE(second.Wait());
    EXPECT_EQ(second.exit_code(), 0);
    EXPECT_EQ(second.Stderr(), "");
    const auto windows = VantrelWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(ui::GetWindowProcessId(windows[0]), static_cast<std::uint32_t>(first->pid()));
    EXPECT_EQ(Query(windows[0], u"OFFICE PRINTER"), 1);
    first->Signal(SIGTERM);
    ASSERT_TRUE(first->Wait());
}

TEST_F(ProgramTest, TwoPrintersGiveTwoWindows) {
    auto office = StartServing("Office Printer");
    auto lab = StartServing("Lab");
    const auto office_window = VantrelWindows(office->pid());
    const auto lab_window = VantrelWindows(lab->pid());
    ASSERT_EQ(office_window.size(), 1u);
    ASSERT_EQ(lab_window.size(), 1u);
    EXPECT_EQ(Query(office_window[0], u"Office Printer"), 1);
    EXPECT_EQ(Query(office_window[0], u"Lab"), 0);
    EXPECT_EQ(Query(lab_window[0], u"Lab"), 1);
    office->Signal(SIGTERM);
    lab->Signal(SIGTERM);
    EXPECT_TRUE(office->Wait());
    EXPECT_TRUE(lab->Wait());
}

TEST_F(ProgramTest, SiblingsGetTheirBidirectionalSupportBackWhenTheProgramIsStopped) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        auto p = StartServing("Office Printer");
        EXPECT_EQ(Attributes(u"Office Copy") & kBidi, 0u);
        EXPECT_EQ(Attributes(u"Office Old") & kBidi, 0u);
        EXPECT_EQ(Attributes(u"Office Printer") & kBidi, kBidi);
        EXPECT_EQ(Attributes(u"Lab") & kBidi, kBidi);

        p->Signal(sig);
        ASSERT_TRUE(p->Wait());
        EXPECT_EQ(p->exit_code(), 0);  // an ordinary end
        EXPECT_EQ(p->Stderr(), "");
        EXPECT_EQ(Attributes(u"Office Copy") & kBidi, kBidi);
        EXPECT_EQ(Attributes(u"Office Old") & kBidi, 0u);  // was off: not touched
        bool exists = true;
        sync::NamedMutex::Create(InstanceMutexName(u"Office Printer"), &exists);
        EXPECT_FALSE(exists);
    }
}

// A stop signal sent before the program can take it still ends it, in the
// ordinary way. Started with the stop signals blocked (a launcher's mask
// survives exec), the program gets SIGTERM at once: it stays pending until
// the program is ready for it, and must not stay pending for ever.
TEST_F(ProgramTest, AStopSignalSentBeforeTheProgramIsReadyEndsIt) {
    const fs::path program = ProgramBesideFakeStatusManager();
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        sigset_t stop, before;
        sigemptyset(&stop);
        sigaddset(&stop, sig);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &stop, &before), 0);
        Program p({"/P:Office Printer"}, program);
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        ASSERT_TRUE(p.started());
        p.Signal(sig);
        ASSERT_TRUE(p.Wait()) << "the program did not end";
        EXPECT_EQ(p.exit_code(), 0);  // an ordinary end
        EXPECT_EQ(p.Stderr(), "");
        EXPECT_EQ(Attributes(u"Office Copy") & kBidi, kBidi) << "a sibling was left switched off";
    }
}

// A Vantrel serving "Office Printer", played by a window of this process.
class PlayedInstance {
  public:
    PlayedInstance() : mutex_(sync::NamedMutex::Create(InstanceMutexName(u"Office Printer"))) {
        ui::WNDCLASS wc;
        wc.name = std::u16string(kVantrelWindowClass) + u".played";
        wc.proc = [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) -> ui::LRESULT {
            if (m == vantrel::VLM_QUERY_PRINTER)
                return AnswerQueryPrinter(sync::SystemAtoms(), w, u"Office Printer");
            if (m == vantrel::VLM_FORWARD_COMMAND_LINE) {
                forwarded_.push_back(ReadForwardedLine(sync::SystemAtoms(), w));
                return 0;
            }
            return ui::DefWindowProc(h, m, w, l);
        };
        ui::RegisterClass(wc);
        hwnd_ = ui::CreateWindow(wc.name, u"Office Printer - USB001",
                                 ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE, 0, 0, 300, 200, 0, 0);
        other_ = ui::CreateWindow(wc.name, u"other", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE, 0, 0,
                                  300, 200, 0, 0);
    }
    ~PlayedInstance() {
        ui::DestroyWindow(hwnd_);
        ui::DestroyWindow(other_);
    }
    ui::HWND hwnd() const { return hwnd_; }
    ui::HWND other() const { return other_; }
    const std::vector<std::u16string>& forwarded() const { return forwarded_; }

  private:
    sync::NamedMutex mutex_;
    ui::HWND hwnd_ = 0;
    ui::HWND other_ = 0;
    std::vector<std::u16string> forwarded_;
};

TEST_F(ProgramTest, ASecondStartBringsTheRunningOneToTheFrontAndForwardsItsRequest) {
    // The program next to a status manager library that reports every printer
    // ready, so that model mode finds the queue available.
    const fs::path program = ProgramBesideFakeStatusManager();

    PlayedInstance running;
    const struct {
        std::string line;
        std::vector<std::u16string> forwarded;
    } cases[] = {
        {"/P:office printer", {}},
        {"/G:Model X /T:1 /D:110", {u"/G:Model X /T:1 /D:110"}},
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ui::SetForegroundWindow(running.other());
        Program second({c.line}, program);
        ASSERT_TRUE(second.Wait());
        EXPECT_EQ(second.exit_code(), 0);
        EXPECT_EQ(second.Stderr(), "");
        EXPECT_TRUE(PumpUntil([&] { return ui::GetForegroundWindow() == running.hwnd(); }));
        const std::vector<std::u16string> now(running.forwarded().begin() + seen,
                                              running.forwarded().end());
        EXPECT_EQ(now, c.forwarded);
        seen = running.forwarded().size();
        EXPECT_THAT(VantrelWindows(static_cast<std::uint32_t>(second.pid())), IsEmpty());
    }
    EXPECT_EQ(Attributes(u"Office Copy") & kBidi, kBidi);  // the second start changed nothing
}

}  // namespace
}  // namespace ov::shell
