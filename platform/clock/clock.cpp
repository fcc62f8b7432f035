/*
 * Keeps one process-wide Clock, chosen from OV_CLOCK_SCALE at first use, and implements the real
 * and scaled clocks behind it. SystemClock reads an atomic pointer without locking. SetSystemClock
 * and ScopedScaledClock swap the clock under a mutex and park each replaced clock in the retired
 * list, so a reference handed out earlier stays valid. The scaled clock divides real elapsed time
 * by its scale to get system time, and multiplies system durations by it to get real ones.
 */
#include "platform/clock/clock.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace ov {

namespace {

std::shared_ptr<Clock> MakeDefaultClock() {
    // A missing, empty, unparsable or non-positive value falls back to the real clock; "0.001"
    // makes 1000 system ms pass in one real ms.
    if (const char* scale = std::getenv("OV_CLOCK_SCALE"); scale && *scale) {
        char* end = nullptr;
        double value = std::strtod(scale, &end);
        if (end != scale && value > 0.0) return std::make_shared<ScaledClock>(value);
    }
    return std::make_shared<RealClock>();
}

struct ClockHolder {
    std::mutex mutex;
    std::shared_ptr<Clock> current = MakeDefaultClock();
    // Mirrors current so readers need no lock; it is only stored while the mutex is held.
    std::atomic<Clock*> fast{current.get()};
    // Clocks replaced while waits may still use them are kept until exit.
    std::vector<std::shared_ptr<Clock>> retired;
};

ClockHolder& Holder() {
    static ClockHolder* holder = new ClockHolder();  // never destroyed: waits may run at exit
    return *holder;
}

}  // namespace

void Clock::SleepMs(std::uint32_t ms) const {
    if (ms == kInfinite) {
        // kInfinite never returns: it sleeps in day-long steps for good.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_until(DeadlineAfter(ms));
}

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

std::uint64_t RealClock::NowMs() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start_)
                                          .count());
}

Clock::RealTime RealClock::DeadlineAfter(std::uint32_t ms) const {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

std::chrono::nanoseconds RealClock::RealDuration(std::uint32_t ms) const {
    return std::chrono::milliseconds(ms);
}

ScaledClock::ScaledClock(double real_ms_per_ms)
    : start_(std::chrono::steady_clock::now()), scale_(real_ms_per_ms) {}

std::uint64_t ScaledClock::NowMs() const {
    auto real =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_);
    // With scale 0.001, 5 real ms elapsed read as 5000 system ms.
    return static_cast<std::uint64_t>(real.count() / scale_);
}

Clock::RealTime ScaledClock::DeadlineAfter(std::uint32_t ms) const {
    return std::chrono::steady_clock::now() + RealDuration(ms);
}

std::chrono::nanoseconds ScaledClock::RealDuration(std::uint32_t ms) const {
    // 1000 system ms at scale 0.001 is 1000 × 0.001 × 1e6 = 1,000,000 ns, one real millisecond.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ms * scale_ * 1e6));
}

Clock& SystemClock() {
    return *Holder().fast.load(std::memory_order_acquire);
}

void SetSystemClock(std::shared_ptr<Clock> clock) {
    auto& h = Holder();
    std::lock_guard lock(h.mutex);
    // A null clock reinstalls the default, reading OV_CLOCK_SCALE again.
    if (!clock) clock = MakeDefaultClock();
    h.retired.push_back(h.current);
    h.current = std::move(clock);
    h.fast.store(h.current.get(), std::memory_order_release);
}

ScopedScaledClock::ScopedScaledClock(double real_ms_per_ms) {
    {
        auto& h = Holder();
        std::lock_guard lock(h.mutex);
        previous_ = h.current;
    }
    // Exported so that child processes started in this scope pick the same scale when they first
    // use their clock.
    setenv("OV_CLOCK_SCALE", std::to_string(real_ms_per_ms).c_str(), 1);
    SetSystemClock(std::make_shared<ScaledClock>(real_ms_per_ms));
}

ScopedScaledClock::~ScopedScaledClock() {
    unsetenv("OV_CLOCK_SCALE");
    // Reinstalls the clock that was current at construction; the scaled one moves to the retired
    // list.
    SetSystemClock(previous_);
}

}  // namespace ov
