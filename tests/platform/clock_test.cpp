/*
 * Checks the scaled clock: inside a ScopedScaledClock, SystemClock() counts its milliseconds
 * faster than real time, WaitFor ends on timeout or on its predicate, and OV_CLOCK_SCALE is set
 * only while the scope lasts.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace ov {
namespace {

TEST(ScaledClockTest, LongWaitsPassInAFractionOfRealTime) {
    // At scale 0.001 the 30000 ms sleep should take about 30 real ms, and the 5 s bound leaves
    // room for a slow machine.
    ScopedScaledClock scaled(0.001);
    auto& clock = SystemClock();
    const auto real_start = std::chrono::steady_clock::now();
    const auto start = clock.NowMs();
    clock.SleepMs(30000);
    EXPECT_GE(clock.NowMs() - start, 30000u);
    EXPECT_LT(std::chrono::steady_clock::now() - real_start, std::chrono::seconds(5));
}

TEST(ScaledClockTest, WaitForTimesOutOrSeesThePredicate) {
    ScopedScaledClock scaled(0.001);
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    std::unique_lock lock(m);
    // Nothing sets ready, so the 1500 ms wait must end by timeout and return false.
    EXPECT_FALSE(SystemClock().WaitFor(cv, lock, 1500, [&] { return ready; }));

    std::thread t([&] {
        std::lock_guard g(m);
        ready = true;
        cv.notify_all();
    });
    // t can take m only while this wait has released the lock, so the call returns true once t
    // sets ready.
    EXPECT_TRUE(SystemClock().WaitFor(cv, lock, kInfinite, [&] { return ready; }));
    lock.unlock();
    t.join();
}

TEST(ScaledClockTest, ScaleReachesChildProcessesThroughTheEnvironment) {
    {
        ScopedScaledClock scaled(0.01);
        ASSERT_NE(std::getenv("OV_CLOCK_SCALE"), nullptr);
    }
    EXPECT_EQ(std::getenv("OV_CLOCK_SCALE"), nullptr);
}

}  // namespace
}  // namespace ov
