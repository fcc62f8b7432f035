// Machine Check and Paper Wrinkle Check Mode through the status service to
// the simulated printer: a check's progress reports fill the result until the
// printer says it has finished, a failure code shows as NG(n), a long check
// is not cut off between its reports, a printer falling silent mid-check
// ends it as a failure, and the wrinkle-check job arrives with its PJL lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/diag/machine_check_page.h"
#include "tool/diag/paper_wrinkle_page.h"
#include "tool/pages/page_factory.h"

namespace ov::e2e {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using ui::testing::DialogDriver;

class DiagnosisE2eTest : public PageE2eTest {
  protected:
    void Open(int dialog_id, std::vector<std::string> printer = {}) {
        ASSERT_NO_FATAL_FAILURE(Start(std::move(printer)));
        ASSERT_NO_FATAL_FAILURE(OpenPage(dialog_id));
    }

    // Starts the selected check and waits until it has ended.
    bool RunCheck() {
        ui::testing::ClearBoxes();
        if (!d.Click(ctl::kMachineCheckStart)) return false;
        return WaitFor([&] { return !ctx_.test_running.load(); });
    }

    static bool WaitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (ui::PumpPending() == 0) SystemClock().SleepMs(10);
        }
        return true;
    }

    // The lines of the result edit.
    std::vector<std::string> ResultLines() {
        std::vector<std::string> lines;
        std::istringstream in(text::ToUtf8(d.Text(ctl::kMachineCheckResult)));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST_F(DiagnosisE2eTest, MainMotorCheckShowsTheProgressUntilItFinishes) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kMachineCheckPage, {"iot_step_ms = 200"}));
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(BoxTexts().empty());
    const auto lines = ResultLines();
    EXPECT_EQ(Count(lines, "DIAGSTATUS=6"), 2) << d.Text(ctl::kMachineCheckResult).size();
    EXPECT_EQ(Count(lines, "DIAGSTATUS=1"), 1);
    EXPECT_EQ(Count(lines, "FUNCTION=MAINMTR"), 3);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(d.Enabled(ctl::kMachineCheckStart));
    EXPECT_EQ(Events("IWAIOTCHECK").size(), 1u);

    // The printer falls silent after the first report: the check fails as
    // for a lost printer, with the result cleared and the tabs free again.
    Ctl({"iotsilent", "1"});
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
    EXPECT_EQ(d.Text(ctl::kMachineCheckResult), u"");
    EXPECT_TRUE(d.Enabled(ctl::kMachineCheckStart));
    EXPECT_EQ(Events("fault silent").size(), 1u);

    // Once it answers again the page runs the next check: a failure code of
    // the printer ends it at once.
    Ctl({"fault", "none"});
    Ctl({"iotresult", "3"});
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(d.Text(ctl::kMachineCheckResult), u"NG(3)");
}

TEST_F(DiagnosisE2eTest, LongCheckIsNotCutOffBetweenReports) {
    ASSERT_NO_FATAL_FAILURE(
        Open(ids::dlg::kMachineCheckPage, {"iot_steps = 10", "iot_step_ms = 1000"}));
    ASSERT_TRUE(d.SelectText(ctl::kMachineCheckList, u"Fuser Motor Operation Check"));
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(BoxTexts().empty());
    const auto lines = ResultLines();
    EXPECT_EQ(Count(lines, "DIAGSTATUS=6"), 9);
    EXPECT_EQ(Count(lines, "DIAGSTATUS=1"), 1);
    EXPECT_EQ(Count(lines, "FUNCTION=FUSERMTR"), 10);
    // More lines than the edit shows: the last report is in view.
    const ui::HWND result = ui::GetDlgItem(d.hwnd(), ctl::kMachineCheckResult);
    const auto top = ui::SendMessage(result, ui::EM_GETFIRSTVISIBLELINE);
    EXPECT_GT(top, 0);
    ui::SendMessage(result, ui::EM_LINESCROLL, 0, 1);
    EXPECT_EQ(ui::SendMessage(result, ui::EM_GETFIRSTVISIBLELINE), top);
}

TEST_F(DiagnosisE2eTest, WrinkleCheckJobCarriesItsLines) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kPaperWrinkleCheckModePage));
    ASSERT_TRUE(d.SelectText(ctl::kWrinkleSizeList, u"Letter"));
    ASSERT_TRUE(d.SelectText(ctl::kWrinkleTypeList, u"Plain Thick"));
    ASSERT_TRUE(d.SelectText(ctl::kWrinkleColorList, u"Black & White"));
    ASSERT_TRUE(d.SetChecked(ctl::kWrinkleRearSide, true));
    ui::testing::ClearBoxes();
    ASSERT_TRUE(d.Click(ctl::kWrinkleStart));
    std::string jobs;
    ASSERT_TRUE(WaitFor([&] {
        jobs = Ctl({"jobs"});
        return jobs.find(".prn") != std::string::npos;
    })) << jobs;
    EXPECT_TRUE(BoxTexts().empty());
    // The listing names the stored file; its .meta holds one pjl= line per line.
    const auto at = jobs.find(".prn");
    const auto start = jobs.find_last_of(" \t\n", at) + 1;
    std::filesystem::path meta = jobs.substr(start, at + 4 - start);
    meta.replace_extension(".meta");
    if (meta.is_relative()) meta = env_->root() / "printersim" / kQueue / "output" / meta;
    std::ifstream in(meta);
    ASSERT_TRUE(in) << meta << "\n" << jobs;
    std::vector<std::string> pjl;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("pjl=")) pjl.push_back(line.substr(4));
    const std::vector<std::string> expected = {
        "@PJL JOB MODE=PRINTER",
        "@PJL COMMENT DNAME=Paper Wrinkle Check Mode",
        "@PJL SET IWAJAMRECOVERY=OFF",
        "@PJL SET IWASTOPRSV=ON",
        "@PJL SET RENDERMODE=GRAYSCALE",
        "@PJL SET PAPER=LETTER",
        "@PJL SET JOBATTR=\"@APSP=HIGHQUALITYREV\"",
        "@PJL SET JOBATTR=\"@INPT=INTRAY1\"",
        "@PJL ENTER LANGUAGE=PCL",
    };
    for (const std::string& line : expected)
        EXPECT_EQ(std::count(pjl.begin(), pjl.end(), line), 1) << line << "\n" << jobs;
}

}  // namespace
}  // namespace ov::e2e
