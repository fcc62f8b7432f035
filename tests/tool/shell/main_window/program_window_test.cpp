// The program started for a queue: real processes of build/bin/ovtb27z with a
// spooler configuration written here, beside a stand-in status manager.

#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths/paths.h"
#include "platform/sync/atoms.h"
#include "tests/tool/shell/test_support.h"
#include "tests/platform/ui/testing/harness.h"
#include "tool/base/messages.h"

namespace ov::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::Program;
using testing::PumpUntil;
using testing::VantrelWindows;

constexpr char kSpoolerConfig[] = R"(
[port USB001]
type = local

[queue Office Printer]
driver = Orvo 7730cx Color Printer PCL6
port = USB001
attributes = 0x00000A40
)";

class ProgramWindowTest : public ::testing::Test {
  protected:
    ProgramWindowTest() {
        const fs::path spooler = paths::SpoolerDir();
        fs::create_directories(spooler);
        std::ofstream(spooler / "printers.conf") << kSpoolerConfig;
    }

    // A copy of the program next to the stand-in status manager library.
    fs::path ProgramWithStatusManager() {
        const fs::path bin = scope_.root() / "bin";
        const fs::path lib = scope_.root() / "lib";
        fs::create_directories(bin);
        fs::create_directories(lib);
        fs::copy_file(Program::BinaryPath(), bin / "ovtb27z");
        fs::copy_file(
            Program::BinaryPath().parent_path().parent_path() / "tests" / "fakesrm" / "libovsrm.so",
            lib / "libovsrm.so");
        return bin / "ovtb27z";
    }

    ui::testing::UiTestScope scope_;
};

TEST_F(ProgramWindowTest, OpensTheMainWindowAndEndsWhenItsQueueIsGone) {
    Program p({"/P:Office Printer"}, ProgramWithStatusManager());
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(PumpUntil([&] { return VantrelWindows(p.pid()).size() == 1; }));
    const ui::HWND window = VantrelWindows(p.pid())[0];
    auto& atoms = sync::SystemAtoms();
    const auto atom = atoms.GlobalAddAtomW(u"office printer");
    EXPECT_EQ(ui::SendMessage(window, vantrel::VLM_QUERY_PRINTER, atom, 0), 1);
    atoms.GlobalDeleteAtom(atom);

    // An outside sender asks the window to check its queue: still there.
    EXPECT_EQ(ui::SendMessage(window, vantrel::VLM_CHECK_PRINTER, 0, 0), 1);
    EXPECT_FALSE(p.Wait(200));

    // The queue is deleted: the next check ends the program without a question.
    std::ofstream(paths::SpoolerDir() / "printers.conf") << "[port USB001]\ntype = local\n";
    ui::PostMessage(window, vantrel::VLM_CHECK_PRINTER);
    ASSERT_TRUE(p.Wait()) << p.Stderr();
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.Stderr(), "");
}

TEST_F(ProgramWindowTest, WithoutTheStatusServiceTheProgramSaysSoAndEnds) {
    // The real status manager library finds no status service here.
    Program p({"/P:Office Printer"});
    ASSERT_TRUE(p.Wait());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_THAT(p.Stderr(), HasSubstr("Supported printers are not installed in the system."));
    EXPECT_TRUE(VantrelWindows(p.pid()).empty());
}

}  // namespace
}  // namespace ov::shell
