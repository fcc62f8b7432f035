#pragma once
// The one clock through which every wait of the system goes.
//
// System time is counted in milliseconds. The real clock runs at wall speed;
// the scaled clock lets one millisecond of system time pass in a fraction of a
// real millisecond, so flows with waits of seconds finish quickly in tests while
// their threads still interleave for real. A process picks the scaled clock when
// the environment variable OV_CLOCK_SCALE holds the real milliseconds per system
// millisecond (for example "0.001"), so helper processes started by a test run
// at the same pace as the test.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ov {

// A time-out that never expires (INFINITE).
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

class Clock {
  public:
    using RealTime = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;

    // Milliseconds of system time since the clock started (a tick count).
    virtual std::uint64_t NowMs() const = 0;
    // The real instant at which `ms` of system time will have passed from now.
    virtual RealTime DeadlineAfter(std::uint32_t ms) const = 0;
    // Real duration of `ms` of system time.
    virtual std::chrono::nanoseconds RealDuration(std::uint32_t ms) const = 0;

    // Sleeps for `ms` of system time.
    void SleepMs(std::uint32_t ms) const;
    // 32-bit tick count, wrapping like GetTickCount.
    std::uint32_t TickCount() const { return static_cast<std::uint32_t>(NowMs()); }

    // Waits on `cv` until `pred` holds or `ms` of system time have passed
    // (kInfinite waits without bound). Returns the final value of `pred`.
    template <class Pred>
    bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::uint32_t ms,
                 Pred pred) const {
        if (ms == kInfinite) {
            cv.wait(lock, pred);
            return true;
        }
        return cv.wait_until(lock, DeadlineAfter(ms), pred);
    }
};

class RealClock final : public Clock {
  public:
    RealClock();
    std::uint64_t NowMs() const override;
    RealTime DeadlineAfter(std::uint32_t ms) const override;
    std::chrono::nanoseconds RealDuration(std::uint32_t ms) const override;

  private:
    RealTime start_;
};

class ScaledClock final : public Clock {
  public:
    // `real_ms_per_ms`: real milliseconds that one system millisecond takes.
    explicit ScaledClock(double real_ms_per_ms);
    std::uint64_t NowMs() const override;
    RealTime DeadlineAfter(std::uint32_t ms) const override;
    std::chrono::nanoseconds RealDuration(std::uint32_t ms) const override;
    double Scale() const { return scale_; }

  private:
    RealTime start_;
    double scale_;
};

// The process clock: the scaled clock when OV_CLOCK_SCALE is set, else the real one.
Clock& SystemClock();
// Replaces the process clock (tests). The previous clock stays alive until
// the process ends, so waits already running on it finish normally.
void SetSystemClock(std::shared_ptr<Clock> clock);

// Installs a scaled clock for the life of the object and sets OV_CLOCK_SCALE so
// processes started meanwhile follow it; restores the previous clock after.
class ScopedScaledClock {
  public:
    explicit ScopedScaledClock(double real_ms_per_ms = 0.001);
    ~ScopedScaledClock();
    ScopedScaledClock(const ScopedScaledClock&) = delete;
    ScopedScaledClock& operator=(const ScopedScaledClock&) = delete;

  private:
    std::shared_ptr<Clock> previous_;
};

}  // namespace ov
