// The status watch on the in-memory spooler: a settings change recomputes the
// status after the delay, a deleted or missing queue ends the watch, and Stop
// cuts the delay short. Each step waits for what the spooler shows of the
// watch (its open notification, the change it has taken), never for a time.

#include "tool/shell/status_line_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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
    // Waits until `pred` holds, looking every few milliseconds of system
    // time; false after a real time long enough for any loaded machine.
    template <class Pred>
    static bool Eventually(Pred pred) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            SystemClock().SleepMs(10);
        }
        return true;
    }
    // The watch has opened its notification: a change from now on reaches it.
    bool Watching() {
        return Eventually([&] { return spooler.ChangeNotifications().open == 1; });
    }
    // A change made to the queue's settings, as another program would.
    void ChangeSettings(void (*change)(spool::PrinterInfo2&)) {
        auto q = *spooler.Queue(u"Office");
        change(q);
        ASSERT_TRUE(spooler.UpdateQueue(q));
    }
};

TEST_F(StatusWatchTest, SettingsChangeRecomputesUntilStopped) {
    StatusWatch watch(
        spooler, [] { return std::u16string(u"Office"); }, [&] { ++changes; });
    watch.Start();
    ASSERT_TRUE(Watching());
    ChangeSettings(
        [](spool::PrinterInfo2& q) { q.attributes |= spool::kPrinterAttributeWorkOffline; });
    EXPECT_TRUE(Eventually([&] { return changes.load() == 1; }));
    EXPECT_FALSE(watch.ended());
    watch.Stop();
    EXPECT_TRUE(watch.ended());
    EXPECT_EQ(spooler.ChangeNotifications().open, 0);
}

TEST_F(StatusWatchTest, EndsWhenTheQueueGoesOrIsMissing) {
    StatusWatch watch(
        spooler, [] { return std::u16string(u"Office"); }, [&] { ++changes; });
    watch.Start();
    ASSERT_TRUE(Watching());
    ASSERT_TRUE(spooler.RemoveQueue(u"Office"));
    EXPECT_TRUE(Eventually([&] { return watch.ended(); }));
    EXPECT_EQ(changes.load(), 0);

    StatusWatch missing(
        spooler, [] { return std::u16string(u"Gone"); }, [&] { ++changes; });
    missing.Start();
    EXPECT_TRUE(Eventually([&] { return missing.ended(); }));
}

TEST_F(StatusWatchTest, StopCutsTheDelayShort) {
    // A delay without end: only Stop can end it.
    StatusWatch watch(
        spooler, [] { return std::u16string(u"Office"); }, [&] { ++changes; }, kInfinite);
    watch.Start();
    ASSERT_TRUE(Watching());
    ChangeSettings([](spool::PrinterInfo2& q) { q.comment = u"moved"; });
    // The watch has taken the change: it is in (or entering) the delay.
    ASSERT_TRUE(Eventually([&] { return spooler.ChangeNotifications().collected == 1; }));
    watch.Stop();
    EXPECT_TRUE(watch.ended());
    EXPECT_EQ(changes.load(), 0);
}

}  // namespace
}  // namespace ov::shell
