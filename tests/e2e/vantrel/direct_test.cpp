// A dialog-less request (mode 4) through the service to the simulated
// printer: a machine check whose progress reports the page follows, one by
// one, until the printer says the check is over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/window.h"
#include "tests/e2e/vantrel/e2e_fixture.h"

namespace ov::e2e {
namespace {

using link::ReplyEntry;
using link::ReplyList;

constexpr char16_t kMachineCheck[] = u"@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n";
constexpr char16_t kDiagKey[] = u"@PJL USTATUS IWADIAG\r\n";
// Ten progress reports, each a couple of polls after the one before: the polls
// that find nothing add up to more than the seven that end an exchange in a
// row.
constexpr int kCheckSteps = 10;
constexpr int kCheckStepMs = 2000;

class DirectRequestTest : public E2eTest {};

TEST_F(DirectRequestTest, AMachineCheckIsFollowedReportByReportToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(Start({"iot_steps = " + std::to_string(kCheckSteps),
                                   "iot_step_ms = " + std::to_string(kCheckStepMs)}));
    link::testing::PasswordTyper no_password({});
    page_->answer = [](const ReplyList& list, ui::LPARAM) -> ui::LRESULT {
        return link::testing::AnswerAsMachineCheck(list);
    };

    EXPECT_TRUE(Request(link::ExchangeMode::kDirect, 0, 0, kMachineCheck));
    ASSERT_TRUE(srm::testing::Eventually([&] {
        ui::PumpPending();
        return !page_->done.empty();
    }));

    EXPECT_EQ(page_->done, std::vector<link::Outcome>{link::Outcome::Done()});
    std::vector<ReplyEntry> expected = {{u"@PJL IWAIOTCHECK FUNCTION", u"0"}};
    for (int step = 1; step < kCheckSteps; ++step)
        expected.push_back({kDiagKey, u"DIAGSTATUS=6\r\nFUNCTION=MAINMTR"});
    expected.push_back({kDiagKey, u"DIAGSTATUS=1\r\nFUNCTION=MAINMTR"});
    std::vector<ReplyEntry> seen;
    for (const auto& delivery : page_->deliveries)
        seen.insert(seen.end(), delivery.entries.begin(), delivery.entries.end());
    EXPECT_EQ(seen, expected) << "each report reaches the page once";
    EXPECT_EQ(no_password.shown(), 0);
    EXPECT_TRUE(BoxTexts().empty()) << "the page reports the outcome itself";
}

}  // namespace
}  // namespace ov::e2e
