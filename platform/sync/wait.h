#pragma once
// Results of waits on the synchronisation objects, and the wait on several
// objects at once (the "any of them" form of WaitForMultipleObjects).
//
// Every wait takes a time-out in milliseconds of system time, measured by
// ov::SystemClock(); 0 only tests, ov::kInfinite waits without bound.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "platform/clock/clock.h"

namespace ov::sync {

namespace detail {
class Signal;
}

enum class WaitResult {
    kSignaled,   // the object was signalled (an auto-reset event is consumed; a mutex is owned)
    kAbandoned,  // a mutex is owned now; its previous owner thread ended without releasing it
    kTimedOut,   // the time-out passed first
    kFailed,     // empty handle or system failure
};

// Something WaitAny can wait for: an Event or a Thread converts to it.
class WaitTarget {
  public:
    explicit WaitTarget(std::shared_ptr<detail::Signal> signal) : signal_(std::move(signal)) {}
    const std::shared_ptr<detail::Signal>& signal() const { return signal_; }

  private:
    std::shared_ptr<detail::Signal> signal_;
};

inline constexpr int kWaitTimedOut = -1;
inline constexpr int kWaitFailed = -2;

// Waits until one of `targets` is signalled and returns its index. When
// several are signalled, the lowest index wins, and only that object is
// consumed (an auto-reset event further on stays set). Returns kWaitTimedOut
// when `ms` pass first, kWaitFailed when the list is empty or holds an empty
// handle.
int WaitAny(std::span<const WaitTarget> targets, std::uint32_t ms);
inline int WaitAny(std::initializer_list<WaitTarget> targets, std::uint32_t ms) {
    return WaitAny(std::span<const WaitTarget>(targets.begin(), targets.size()), ms);
}

}  // namespace ov::sync
