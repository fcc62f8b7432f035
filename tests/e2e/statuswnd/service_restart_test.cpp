// A status service that is restarted under its clients: a manager handle
// opened before goes on without being opened again, its notification
// registrations are renewed (and announce the restart once, as values may have
// changed meanwhile), and the ids handed out before stay valid. A status
// window, which calls the library only when told something, hears from the
// new service by itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "statuswnd/messages.h"
#include "tests/e2e/statuswnd/statuswnd_e2e_fixture.h"
#include "tests/outside/srm/test_util.h"

namespace ov::sw::e2e {
namespace {

using srm::kRefreshRequest;
using srm::testing::Handle;
using srm::testing::RecordingWindow;

constexpr ui::UINT kCoverMessage = sw::VLM_VALUE_ERR_COVER_OPEN;

// The service looks at the printer only when asked.
constexpr std::uint32_t kNoPeriodicLook = ServiceArgs{}.interval_ms;

class ServiceRestartTest : public StatusWindowE2eTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartEnvironment(kNoPeriodicLook)); }

    // Stops the service, checks that the library says so, starts it again.
    void RestartService(const Handle& h) {
        env().StopService();
        std::uint8_t buf[24];
        std::uint32_t needed = 0;
        EXPECT_TRUE(Eventually([&] {
            return env().srm().GetPrinterStatusW(h.get(), u"CurrentStatus", buf, sizeof buf,
                                                 &needed) == OVSRM_NOT_CONNECTED;
        }));
        ASSERT_TRUE(env().RestartService(PollEvery(kNoPeriodicLook)));
    }
};

TEST_F(ServiceRestartTest, AHandleGoesOnWithItsRegistrationsAndIds) {
    const srm::testing::Srm& srm = env().srm();
    Handle h(srm, kQueueW);
    ASSERT_EQ(h.result(), OVSRM_OK);
    ASSERT_TRUE(h.RefreshAndWait());
    RecordingWindow w;
    std::uint32_t reg = 0;
    ASSERT_EQ(srm.SetNotificationMsgW(h.get(), u"ErrCoverOpen", w.hwnd(), kCoverMessage, &reg),
              OVSRM_OK);
    // Ids the service will hand out again on a new connection.
    std::uint32_t spare = 0;
    ASSERT_EQ(srm.SetNotificationMsgW(h.get(), u"ErrPaperJam", w.hwnd(), 1042, &spare), OVSRM_OK);
    ASSERT_EQ(srm.KillNotificationMsg(h.get(), spare), OVSRM_OK);

    RestartService(h);

    // The same handle reads and refreshes again.
    EXPECT_TRUE(h.RefreshAndWait());
    std::vector<std::uint8_t> value;
    EXPECT_EQ(h.Read(u"CurrentStatus", &value), OVSRM_OK);
    EXPECT_EQ(value.size(), 24u);

    // The registration is the service's again: the restart is announced once,
    // then each change as before.
    ASSERT_TRUE(w.WaitFor(kCoverMessage, 1));
    const int announced = w.Count(kCoverMessage);
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"cover", "front", "open"}));
    EXPECT_TRUE(h.RefreshAndWait());
    EXPECT_TRUE(w.WaitFor(kCoverMessage, announced + 1));
    EXPECT_EQ(w.Count(1042), 0);

    // The id from before the restart cancels it; an id never handed out does
    // not cancel anything else.
    EXPECT_EQ(srm.KillNotificationMsg(h.get(), spare), OVSRM_BAD_ARGUMENT);
    EXPECT_EQ(srm.KillNotificationMsg(h.get(), reg), OVSRM_OK);
    const int before = w.Count(kCoverMessage);
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"cover", "front", "close"}));
    EXPECT_TRUE(h.RefreshAndWait());
    EXPECT_EQ(w.Count(kCoverMessage), before);
    EXPECT_EQ(srm.KillNotificationMsg(h.get(), reg), OVSRM_BAD_ARGUMENT);
}

TEST_F(ServiceRestartTest, AWindowThatMakesNoCallsHearsFromTheNewService) {
    const srm::testing::Srm& srm = env().srm();
    Handle h(srm, kQueueW);
    ASSERT_EQ(h.result(), OVSRM_OK);
    ASSERT_TRUE(h.RefreshAndWait());
    RecordingWindow w;
    std::uint32_t reg = 0;
    ASSERT_EQ(srm.SetNotificationMsgW(h.get(), u"ErrCoverOpen", w.hwnd(), kCoverMessage, &reg),
              OVSRM_OK);

    // Counted before the restart: the library may connect again, and announce
    // it, as soon as the new service is there, before the restart returns.
    const int before = w.Count(kCoverMessage);
    RestartService(h);
    // No call on the handle from here on: the library connects by itself.
    ASSERT_TRUE(w.WaitFor(kCoverMessage, before + 1));
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"cover", "front", "open"}));
    ASSERT_EQ(srm.UpdatePrinterStatusW(h.get(), u"ErrCoverOpen"), OVSRM_OK);
    EXPECT_TRUE(w.WaitFor(kCoverMessage, before + 2));
}

TEST_F(ServiceRestartTest, RefreshIdsStayDistinctAcrossARestart) {
    const srm::testing::Srm& srm = env().srm();
    Handle h(srm, kQueueW);
    ASSERT_EQ(h.result(), OVSRM_OK);
    RecordingWindow w;
    std::uint32_t id = 0;
    ASSERT_EQ(srm.SetReqPrinterStatusMsgW(h.get(), kRefreshRequest, u"CurrentStatus", 28, w.hwnd(),
                                          1125, &id),
              OVSRM_OK);
    ASSERT_TRUE(w.WaitFor(1125));
    ASSERT_EQ(srm.ResSetPrinterStatus(h.get(), id, nullptr, nullptr), OVSRM_OK);

    RestartService(h);
    std::uint32_t again = 0;
    ASSERT_EQ(srm.SetReqPrinterStatusMsgW(h.get(), kRefreshRequest, u"CurrentStatus", 28, w.hwnd(),
                                          1125, &again),
              OVSRM_OK);
    EXPECT_NE(again, id);
    ASSERT_TRUE(w.WaitFor(1125, 2));
    // The completion names the request by the id its caller holds.
    EXPECT_EQ(w.Pump().back().wparam, again);
    EXPECT_EQ(srm.ResSetPrinterStatus(h.get(), again, nullptr, nullptr), OVSRM_OK);
}

}  // namespace
}  // namespace ov::sw::e2e
