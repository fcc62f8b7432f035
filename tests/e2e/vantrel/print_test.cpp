// A chart print file (mode 3) in the paper size of the trays, through the
// spooler's queue to the simulated printer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/spooler/spooler.h"
#include "platform/text/text.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/link/platform_spooler.h"

namespace ov::e2e {
namespace {

// One case: the paper sizes the simulated printer reports for its two trays, and the chart version
// whose job the printer must log.
struct PrintCase {
    const char* name;
    const char* tray1;  // INTRAY1SIZE
    const char* tray2;  // INTRAY2SIZE
    const char* chart;  // the version that must be printed
};

class PrintTest : public E2eTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTest, TheChartOfTheTraysPaperIsPrinted) {
    const PrintCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    Ctl({"set", "INTRAY1SIZE", c.tray1});
    Ctl({"set", "INTRAY2SIZE", c.tray2});
    link::PlatformSpooler spooler(spool::DefaultSpooler());
    // The test page is built with the platform spooler among its services, so the file goes
    // through the spooler's queue to the printer.
    page_ =
        std::make_unique<link::testing::TestPage>(ctx_, link::LinkServices{.spooler = &spooler});
    link::testing::PasswordTyper no_password({});

    EXPECT_TRUE(Request(link::ExchangeMode::kSendFile, 0,
                        link::kFlagSpoolFile | link::kFlagChoosePaperSize | link::kFlagNoPanelLock,
                        WriteCharts(), u"Chart"));

    EXPECT_TRUE(BoxTexts().empty());
    std::string jobs;
    // The job reaches the printer only after the spooler passes it on, so the job list is polled
    // until a chart job appears.
    EXPECT_TRUE(srm::testing::Eventually([&] {
        jobs = Ctl({"jobs"});
        return jobs.find("name=chart") != std::string::npos;
    }));
    // The space and newline around the version match the whole field; for LetterInTray2 the
    // expected line is "name=chart LT".
    EXPECT_NE(jobs.find(std::string("name=chart ") + c.chart + "\n"), std::string::npos) << jobs;
    // A search from one past the first match finds any second chart job; only one chart may be
    // printed.
    EXPECT_EQ(jobs.find("name=chart", jobs.find("name=chart") + 1), std::string::npos)
        << "one chart: " << jobs;
}

INSTANTIATE_TEST_SUITE_P(E2e, PrintTest,
                         ::testing::Values(PrintCase{"LetterInTray1", "LETTER", "A4", "LT"},
                                           PrintCase{"A4InTray1", "A4", "LETTER", "A4"},
                                           // Tray 1 holds neither; Tray 2 decides.
                                           PrintCase{"LetterInTray2", "A5", "LETTER", "LT"}),
                         [](const ::testing::TestParamInfo<PrintCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ov::e2e
