// The Diagnosis pages through the status service to the simulated printer:
// the chart in the size of the tray's paper, a missing chart file, the
// environment sensor's readings, and the developer cleaning refused while
// the feeder holds paper.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/link/platform_spooler.h"
#include "tool/pages/page_factory.h"
#include "tool/pages/settings_page.h"

namespace ov::e2e {
namespace {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
namespace fs = std::filesystem;

using ui::testing::DialogDriver;

// Hosts one factory-made page whose link services point at this fixture's spooler, so the page
// depends on a member this fixture owns.
class DiagE2eTest : public PageE2eTest {
  protected:
    // Members are destroyed before base subobjects, so `spooler` would go before PageE2eTest's
    // `made`; resetting `made` here drops the page while the spooler it was given still exists.
    ~DiagE2eTest() override { made.reset(); }

    // Brings up the whole stage first, then makes the page with the spooler as its link service
    // and waits for its first read; a fatal failure in either step returns at once.
    void Open(int dialog_id) {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(OpenPage(dialog_id, link::LinkServices{.spooler = &spooler}));
    }

    // The simulated printer's job listing as raw text, one job per line.
    std::string Jobs() { return Ctl({"jobs"}); }
    // The chart folder the environment set up (CHARTPATH).
    static fs::path ChartDir() { return fs::path(std::getenv("OVROOT")) / "data" / "chart"; }

    // Handed to the page by address through LinkServices, so it must outlive the page (see the
    // destructor).
    link::PlatformSpooler spooler{spool::DefaultSpooler()};
};

// The same chart button must print a different stored chart depending on the paper size set for
// tray 1.
TEST_F(DiagE2eTest, DrumRefreshChartFollowsTheTraysPaper) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kChartPrintPage));
    // Fails here, rather than as an error box after the click, when the charts were not installed.
    ASSERT_TRUE(fs::exists(ChartDir() / "PHD_A4.PRN")) << "the build's charts are installed";
    struct Case {
        const char* size;
        const char* job;
    };
    // Each case pairs a tray size with the job name its chart carries: A4 expects PHD_A4, LETTER
    // expects PHD_LT.
    for (const Case& c : {Case{"A4", "name=PHD_A4"}, Case{"LETTER", "name=PHD_LT"}}) {
        SCOPED_TRACE(c.size);
        Ctl({"paper", "tray1", "size", c.size});
        ASSERT_TRUE(Click(ctl::kDrumRefreshChartButton));
        std::string jobs;
        // Polls the listing until the job appears; `jobs` keeps the last listing for the failure
        // message.
        EXPECT_TRUE(srm::testing::Eventually([&] {
            jobs = Jobs();
            return jobs.find(c.job) != std::string::npos;
        })) << jobs;
        // Click clears earlier boxes, so this checks only that this case's click showed no error.
        EXPECT_TRUE(BoxTexts().empty());
    }
}

TEST_F(DiagE2eTest, AMissingChartFileStopsBeforeThePrinter) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kChartPrintPage));
    // With this file gone, the MQ chart button should find nothing to print.
    fs::remove(ChartDir() / "MQ_LT.PRN");
    // A snapshot of the listing, so equality afterwards shows that no job was added.
    const std::string before = Jobs();
    ASSERT_TRUE(Click(ctl::kMqChartButton));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kHelpMissing)});
    EXPECT_EQ(Jobs(), before);
    // No printer event mentions an MQ_ chart, so nothing reached the printer.
    EXPECT_TRUE(Events("MQ_").empty());
}

TEST_F(DiagE2eTest, AnEmptyChartFolderOrAnEmptyChartPrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kChartPrintPage));
    const std::string before = Jobs();
    // An empty chart file is found but cannot be printed: the engine's failure.
    fs::resize_file(ChartDir() / "ALIGN_A4.PRN", 0);
    ASSERT_TRUE(Click(ctl::kAlignmentChartButton));
    const auto failed = BoxTexts();
    ASSERT_EQ(failed.size(), 1u);
    // Exactly one box, and not the missing-file text, so the failure came after the file was
    // found.
    EXPECT_NE(failed[0], Text(ids::str::kHelpMissing));
    // An empty folder value finds no file.
    ASSERT_EQ(reg::WriteString(reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE,
                               u"SOFTWARE\\Orvo\\Vigilor\\Printers\\Orvo 7730cx Color Printer PCL6",
                               u"CHARTPATH", u""),
              reg::ERROR_SUCCESS);
    // With CHARTPATH now empty, the pitch chart's file cannot be found.
    ASSERT_TRUE(Click(ctl::kPitchChartButton));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kHelpMissing)});
    // Neither failed print added a job.
    EXPECT_EQ(Jobs(), before);
}

TEST_F(DiagE2eTest, EnvironmentSensorShowsCelsiusFahrenheitAndHumidity) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kEnvironmentSensorInfoPage));
    // Sets the simulated sensor to 21 °C and 55 % humidity.
    Ctl({"env", "21", "55"});
    ASSERT_TRUE(Click(ctl::kGetEnvironmentButton));
    std::u16string shown;
    // The result is filled asynchronously, so this waits until the edit shows any text.
    EXPECT_TRUE(srm::testing::Eventually([&] {
        shown = ui::GetWindowText(d.Item(ctl::kEnvironmentResultEdit));
        return !shown.empty();
    }));
    // 21 °C is 69.8 °F, shown as 70; the two spaces after the slash are part of the expected
    // layout.
    EXPECT_EQ(shown, Text(ids::str::kTemperatureInside) + u" 21 \u00B0C/  70 \u00B0F\r\n" +
                         Text(ids::str::kHumidityInside) + u" 55 %");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DiagE2eTest, CleanDeveloperIsRefusedWhileTheFeederHoldsPaper) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kCleanDeveloperPage));
    // Puts paper into the ssf feeder, which should block developer cleaning.
    Ctl({"paper", "ssf", "load"});
    ASSERT_TRUE(Click(ctl::kCleanDeveloperStartButton));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSsfCleanDeveloper)});
    // No IWACLEANDEVELOPER event, so the refusal happened before any command was sent.
    EXPECT_TRUE(Events("IWACLEANDEVELOPER").empty());
}

}  // namespace
}  // namespace ov::e2e
