// Apply with verification and the restart that may come with it, through the
// service to the simulated printer.

#include <gtest/gtest.h>

#include <optional>

#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/base/messages.h"
#include "tool/link/restart_apply.h"

namespace ov::e2e {

namespace ids = res::vantrel;

namespace {

using link::ReplyList;

// Used both as the query sent after the apply and as the key looked up in the reply list passed to
// the page.
constexpr char16_t kReadBack[] = u"@PJL DINQUIRE TIMEOUT\r\n";

// Defaults describe a plain apply: no restart, a successful result, no message boxes, one verified
// read-back, and the printer holding "45" at the end.
struct ApplyCase {
    const char* name;
    std::u16string_view command;
    int restart_now = 0;
    bool restart_advised = false;
    std::optional<int> answer = {};  // to the restart question
    std::uint32_t flags = 0;
    bool result = true;
    std::vector<int> boxes = {};
    bool rebooted = false;
    bool verified = true;        // the settings were read back with VERIFY_PASS
    const char* timeout = "45";  // what the printer holds at the end
};

// The page sets TIMEOUT and accepts the read-back only when the printer
// reports the value it set.
class ApplyTest : public E2eTest, public ::testing::WithParamInterface<ApplyCase> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        const std::u16string command(GetParam().command);
        // Takes the value between '=' and '\r'. For "@PJL DEFAULT TIMEOUT=45\r\n", '=' is at 20
        // and '\r' at 23, so substr(21, 2) gives "45".
        const std::u16string sent =
            command.substr(command.find(u'=') + 1, command.find(u'\r') - command.find(u'=') - 1);
        // Deliveries other than VERIFY_PASS are accepted with 0. A read-back is accepted only when
        // it equals the value sent; otherwise the answer is 2. With TIMEOUT=4 the printer keeps
        // 30, the answer is 2, and Request fails with the send-failed box.
        page_->answer = [sent](const ReplyList& list, ui::LPARAM lparam) -> ui::LRESULT {
            if (lparam != vantrel::VERIFY_PASS) return 0;
            const link::ReplyEntry* e = list.Find(kReadBack);
            return e && e->value == sent ? 0 : 2;
        };
    }
};

TEST_P(ApplyTest, Apply) {
    const ApplyCase& c = GetParam();
    // An empty typer that counts any password prompt; the test expects none.
    link::testing::PasswordTyper no_password({});
    page_->requester().SetRestartAdvised(c.restart_advised);
    // An answer is queued only for the restart-advised cases, where the restart question is
    // expected to appear.
    if (c.answer) ui::testing::AnswerNextBoxes({*c.answer});

    EXPECT_EQ(Request(link::ExchangeMode::kApply, c.restart_now, c.flags, c.command, kReadBack),
              c.result);

    std::vector<std::u16string> boxes;
    // Box ids are turned into their texts so the boxes shown can be compared in order.
    for (int id : c.boxes)
        boxes.push_back(Text(id));
    EXPECT_EQ(BoxTexts(), boxes);
    EXPECT_EQ(Events("REBOOT").size(), c.rebooted ? 1u : 0u);
    // Counts as read back only with exactly one delivery, marked VERIFY_PASS and holding one
    // entry. The RefreshOnlyAfter cases expect no such delivery.
    const bool read_back = page_->deliveries.size() == 1 &&
                           page_->deliveries[0].lparam == vantrel::VERIFY_PASS &&
                           page_->deliveries[0].entries.size() == 1;
    EXPECT_EQ(read_back, c.verified) << page_->deliveries.size() << " deliveries";
    EXPECT_EQ(Setting("TIMEOUT"), c.timeout);
    // The advised-restart flag must be clear after every exchange, whatever the case set.
    EXPECT_FALSE(page_->requester().restart_advised()) << "cleared when the exchange ends";
    EXPECT_EQ(no_password.shown(), 0) << "the panel is not locked";
}

// Each case's name becomes its test name through the last argument.
INSTANTIATE_TEST_SUITE_P(
    E2e, ApplyTest,
    ::testing::Values(ApplyCase{.name = "Verified", .command = u"@PJL DEFAULT TIMEOUT=45\r\n"},
                      // 4 is outside what the printer takes; it keeps 30.
                      ApplyCase{.name = "PrinterKeepsItsValue",
                                .command = u"@PJL DEFAULT TIMEOUT=4\r\n",
                                .result = false,
                                .boxes = {ids::str::kSendFailed},
                                .timeout = "30"},
                      ApplyCase{.name = "RestartNowWithoutQuestion",
                                .command = u"@PJL DEFAULT TIMEOUT=45\r\n",
                                .restart_now = 1,
                                .rebooted = true},
                      ApplyCase{.name = "RestartAdvisedNoStillVerifies",
                                .command = u"@PJL DEFAULT TIMEOUT=45\r\n",
                                .restart_advised = true,
                                .answer = ui::IDNO,
                                .boxes = {ids::str::kAskRestart}},
                      ApplyCase{.name = "RestartAdvisedYes",
                                .command = u"@PJL DEFAULT TIMEOUT=45\r\n",
                                .restart_advised = true,
                                .answer = ui::IDYES,
                                .boxes = {ids::str::kAskRestart},
                                .rebooted = true},
                      ApplyCase{.name = "RefreshOnlyAfterConfirmedRestart",
                                .command = u"@PJL DEFAULT TIMEOUT=45\r\n",
                                .restart_advised = true,
                                .answer = ui::IDYES,
                                .flags = link::kFlagRefreshAfterRestart,
                                .boxes = {ids::str::kAskRestart},
                                .rebooted = true,
                                .verified = false},
                      ApplyCase{.name = "RefreshOnlyAfterRestartNow",
                                .command = u"@PJL DEFAULT TIMEOUT=45\r\n",
                                .restart_now = 1,
                                .flags = link::kFlagRefreshAfterRestart,
                                .rebooted = true,
                                .verified = false}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov::e2e
