// The record of a printer that does not answer the status query but answers
// PJL INFO STATUS: its state comes from there, its supplies read as unknown,
// and once it answers the query again the record is complete again within a
// few looks.

#include "platform/clock/clock.h"
#include "tests/outside/srm/test_util.h"

namespace ov::srm::testing {
namespace {

// The service asks the query again at every this many looks (service.cpp).
constexpr int kQueryRecheckLooks = 12;

std::vector<std::uint8_t> Read(const Handle& h, const std::u16string& name) {
    std::vector<std::uint8_t> v;
    h.Read(name, &v);
    return v;
}

TEST(StandardStatus, APrinterWithoutTheQueryIsReadByInfoStatusUntilItKnowsTheQueryAgain) {
    ScopedScaledClock clock(0.01);
    Env env({{"Other"}});
    ASSERT_TRUE(env.ok()) << env.why();
    Handle h(env.srm(), u"Other");
    ASSERT_TRUE(h.RefreshAndWait());
    const std::vector<std::uint8_t> full(4, 100), unknown(4, 0xFF);
    EXPECT_EQ(Read(h, u"TonerRemain"), full);

    // The printer stops knowing the query: INFO STATUS tells its state.
    ASSERT_TRUE(env.sim().Ctl("Other", {"unknown", "OVSTATUS"}));
    ASSERT_TRUE(h.RefreshAndWait());
    EXPECT_EQ(U32Of(Read(h, u"PrinterExtStatus")), status::kExtStatusAvailable);
    EXPECT_EQ(WordOf(Read(h, u"CurrentStatus"), 3), 0x1u);
    EXPECT_EQ(Read(h, u"TonerRemain"), unknown);
    ASSERT_TRUE(env.sim().Ctl("Other", {"jam", "tray1"}));
    ASSERT_TRUE(h.RefreshAndWait());
    EXPECT_EQ(WordOf(Read(h, u"CurrentStatus"), 3), 0x10000u);
    ASSERT_TRUE(env.sim().Ctl("Other", {"jam", "clear"}));

    // It knows the query again: the next looks still go the standard way,
    // and one of the following few asks the query and finds the values.
    ASSERT_TRUE(env.sim().Ctl("Other", {"unknown", "none"}));
    int looks = 0;
    while (looks <= kQueryRecheckLooks && Read(h, u"TonerRemain") != full) {
        ASSERT_TRUE(h.RefreshAndWait());
        ++looks;
    }
    EXPECT_EQ(Read(h, u"TonerRemain"), full);
    EXPECT_GT(looks, 1);
    EXPECT_LE(looks, kQueryRecheckLooks);
}

}  // namespace
}  // namespace ov::srm::testing
