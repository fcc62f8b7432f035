// The Color Registration Adjustment page through the status service to the
// simulated printer: the offsets the printer logs after an Apply, exactly
// once, also when the printer keeps automatic registration on; the automatic
// correction refused while paper lies in the single-sheet feeder; and the
// registration chart.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/pages/settings_page.h"

namespace ov::e2e {
namespace {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
using Lines = std::vector<std::string>;

constexpr char kRightYellowMinus2[] =
    "REGIADJUSTMENT LATERAL ADJRY=0xFE ADJRM=0x00 ADJRC=0x00 ADJLY=0x00 ADJLM=0x00 ADJLC=0x00";
constexpr char kProcessYellowPlus3[] = "REGIADJUSTMENT PROCESS ADJY=0x03 ADJM=0x00 ADJC=0x00";

class ColorRegistrationE2eTest : public PageE2eTest {
  protected:
    void Open() {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(OpenPage(ids::dlg::kColorRegistrationPage, {}, 600, 500));
    }
    // The offsets the printer took, without their times.
    Lines Adjustments() {
        Lines out;
        for (const std::string& e : Events("REGIADJUSTMENT"))
            if (const auto at = e.find("REGIADJUSTMENT ");
                at != std::string::npos && e.find("@PJL") == std::string::npos &&
                e.find("automatic correction") == std::string::npos)
                out.push_back(e.substr(at));
        return out;
    }
    Lines Corrections() {
        Lines out;
        for (const std::string& e : Events("automatic correction"))
            out.push_back(e);
        return out;
    }
    std::vector<std::u16string> Lists() const {
        std::vector<std::u16string> out;
        for (int id : {ctl::kProcessYellowList, ctl::kRightYellowList, ctl::kLeftCyanList})
            out.push_back(d.Text(id));
        return out;
    }
};

const std::vector<std::u16string> kZeros{u"0", u"0", u"0"};

TEST_F(ColorRegistrationE2eTest, OffAndOffsetsAreAppliedOnce) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(d.Checked(ctl::kAutoRegistrationCheck), 1);  // the printer's default
    EXPECT_FALSE(d.Enabled(ctl::kRightYellowList));
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, false));
    ASSERT_TRUE(d.SelectText(ctl::kRightYellowList, u"-2"));
    ASSERT_TRUE(d.SelectText(ctl::kProcessYellowList, u"+3"));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Setting("IWAAUTOREG"), "OFF");
    EXPECT_EQ(Adjustments(), (Lines{kProcessYellowPlus3, kRightYellowMinus2}));
    EXPECT_EQ(Lists(), kZeros);
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));

    // Apply once more: the lists are at 0, nothing is sent.
    ASSERT_TRUE(d.SelectText(ctl::kLeftCyanList, u"0"));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Adjustments(), (Lines{kProcessYellowPlus3, kRightYellowMinus2}));
}

// The printer keeps automatic registration on: each Apply reports the
// failure, and the adjustment that reached the printer with the first is
// never sent again.
TEST_F(ColorRegistrationE2eTest, FailedApplyLeavesNothingAppliedTwice) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Ctl({"refuse", "IWAAUTOREG"});
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, false));
    ASSERT_TRUE(d.SelectText(ctl::kRightYellowList, u"-2"));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
    EXPECT_EQ(Setting("IWAAUTOREG"), "ON");
    EXPECT_EQ(Adjustments(), Lines{kRightYellowMinus2});
    EXPECT_EQ(Lists(), kZeros);
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton)) << "OFF is still to be sent";

    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
    EXPECT_EQ(Adjustments(), Lines{kRightYellowMinus2});

    Ctl({"refuse", "none"});
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Setting("IWAAUTOREG"), "OFF");
    EXPECT_EQ(Adjustments(), Lines{kRightYellowMinus2});
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

TEST_F(ColorRegistrationE2eTest, AutoCorrectWaitsForAnEmptyFeeder) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Ctl({"paper", "ssf", "load"});
    // The Start buttons are usable while automatic registration is off.
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, false));
    ASSERT_TRUE(Click(ctl::kAutoCorrectButton));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSsfRegistration)});
    EXPECT_TRUE(Events("REGIADJUSTMENT").empty());

    Ctl({"paper", "ssf", "take"});
    ASSERT_TRUE(Click(ctl::kAutoCorrectButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Corrections().size(), 1u);
    EXPECT_TRUE(Adjustments().empty());
}

TEST_F(ColorRegistrationE2eTest, ChartButtonPrintsTheRegistrationChart) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, false));
    ASSERT_TRUE(Click(ctl::kChartButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(srm::testing::Eventually(
        [&] { return JobNames() == std::vector<std::string>{"report-COLORREGI"}; }));
}

}  // namespace
}  // namespace ov::e2e
