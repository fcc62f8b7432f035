#include "tool/shell/status_line_watch.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock/clock.h"
#include "platform/spooler/memory_spooler.h"

namespace ov::shell {
namespace {

class StatusWatchTest : public ::testing::Test {
  protected:
    ScopedScaledClock clock_{0.001};
    spool::MemorySpooler spooler;
    std::atomic<int> changes{0};

    StatusWatchTest() {
        spool::PrinterInfo2 q;
        q.printer_name = u"Office";
        q.port_name = u"USB001";
        spooler.AddQueue(q);
    }
    // Waits (in scaled time) until `pred` holds; false after a long while.
    template <class Pred>
    bool Eventually(Pred pred) {
        for (int i = 0; i < 20000 && !pred(); ++i)
            SystemClock().SleepMs(10);
        return pred();
    }
};

TEST_F(StatusWatchTest, SettingsChangeRecomputesUntilStopped) {
    StatusWatch watch(
        spooler, [] { return std::u16string(u"Office"); }, [&] { ++changes; });
    watch.Start();
    SystemClock().SleepMs(50000);  // the watch opens its notification
    auto q = *spooler.Queue(u"Office");
    q.attributes |= spool::kPrinterAttributeWorkOffline;
    ASSERT_TRUE(spooler.UpdateQueue(q));
    EXPECT_TRUE(Eventually([&] { return changes.load() == 1; }));
    EXPECT_FALSE(watch.ended());
    watch.Stop();
    EXPECT_TRUE(watch.ended());
}

TEST_F(StatusWatchTest, EndsWhenTheQueueGoesOrIsMissing) {
    StatusWatch watch(
        spooler, [] { return std::u16string(u"Office"); }, [&] { ++changes; });
    watch.Start();
    SystemClock().SleepMs(50000);  // the watch opens its notification
    ASSERT_TRUE(spooler.RemoveQueue(u"Office"));
    EXPECT_TRUE(Eventually([&] { return watch.ended(); }));
    EXPECT_EQ(changes.load(), 0);

    StatusWatch missing(
        spooler, [] { return std::u16string(u"Gone"); }, [&] { ++changes; });
    missing.Start();
    EXPECT_TRUE(Eventually([&] { return missing.ended(); }));
}

TEST_F(StatusWatchTest, StopCutsTheDelayShort) {
    StatusWatch watch(
        spooler, [] { return std::u16string(u"Office"); }, [&] { ++changes; }, kInfinite);
    watch.Start();
    SystemClock().SleepMs(50000);  // the watch opens its notification
    auto q = *spooler.Queue(u"Office");
    q.comment = u"moved";
    ASSERT_TRUE(spooler.UpdateQueue(q));
    SystemClock().SleepMs(500);
    watch.Stop();
    EXPECT_TRUE(watch.ended());
    EXPECT_EQ(changes.load(), 0);
}

}  // namespace
}  // namespace ov::shell
