// Queries with the progress dialog (mode 0) through the service to the
// simulated printer.

#include <gtest/gtest.h>

#include "tests/e2e/vantrel/e2e_fixture.h"

namespace ov::e2e {
namespace {

using link::ReplyEntry;
using link::ReplyList;

constexpr char16_t kTimeoutQuery[] = u"@PJL DINQUIRE TIMEOUT\r\n";
constexpr char16_t kMachineCheck[] = u"@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n";
constexpr char16_t kDiagKey[] = u"@PJL USTATUS IWADIAG\r\n";

class QueryTest : public E2eTest {};

TEST_F(QueryTest, ValuesOfTheQueryReachThePageOnce) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Setting("TIMEOUT"), "30");

    EXPECT_TRUE(Request(link::ExchangeMode::kQuery, 0, 0, kTimeoutQuery));

    ASSERT_EQ(page_->deliveries.size(), 1u);
    EXPECT_EQ(page_->deliveries[0].entries,
              (std::vector<ReplyEntry>{{u"@PJL DINQUIRE TIMEOUT\r\n", u"30"}}));
    EXPECT_TRUE(BoxTexts().empty());
    // The exchange was closed: another client can open one at once.
    srm::testing::Handle other(env_->srm(), kQueue16);
    EXPECT_EQ(other.Start(), OVSRM_OK);
    EXPECT_EQ(other.End(), OVSRM_OK);
}

// The printer answers a machine check at once and then sends progress blocks
// of its own; a page that answers -1 until the last block has come receives
// each block once, in the order the printer sent them, each delivery
// holding what the earlier ones held.
TEST_F(QueryTest, LaterRepliesJoinTheEarlierOnesWithoutRepeatingThem) {
    ASSERT_NO_FATAL_FAILURE(Start({"iot_steps = 2", "iot_step_ms = 2000"}));
    page_->answer = [](const ReplyList& list, ui::LPARAM) -> ui::LRESULT {
        for (const ReplyEntry& e : list)
            if (e.value.starts_with(u"DIAGSTATUS=1")) return 0;
        return -1;
    };

    EXPECT_TRUE(Request(link::ExchangeMode::kQuery, 0, 0, kMachineCheck));

    const std::vector<ReplyEntry> all = {
        {u"@PJL IWAIOTCHECK FUNCTION", u"0"},
        {kDiagKey, u"DIAGSTATUS=6\r\nFUNCTION=MAINMTR"},
        {kDiagKey, u"DIAGSTATUS=1\r\nFUNCTION=MAINMTR"},
    };
    ASSERT_GE(page_->deliveries.size(), 2u) << "the progress blocks come after the answer";
    EXPECT_EQ(page_->deliveries.back().entries, all);
    for (std::size_t i = 0; i < page_->deliveries.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& entries = page_->deliveries[i].entries;
        ASSERT_LE(entries.size(), all.size());
        EXPECT_TRUE(std::equal(entries.begin(), entries.end(), all.begin()));
        if (i > 0) {
            EXPECT_GT(entries.size(), page_->deliveries[i - 1].entries.size());
        }
    }
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace ov::e2e
