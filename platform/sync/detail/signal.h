#pragma once
// The signalled/not-signalled state shared by events and thread ends. All
// signals of the process share one lock, so a wait on several of them can
// test and consume them as one step.

#include <condition_variable>
#include <cstdint>
#include <vector>

#include "platform/sync/wait.h"

namespace ov::sync::detail {

class Signal {
  public:
    Signal(bool manual_reset, bool initially_set)
        : manual_reset_(manual_reset), signaled_(initially_set) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void Set();
    void Reset();
    WaitResult Wait(std::uint32_t ms);

  private:
    friend int ::ov::sync::WaitAny(std::span<const WaitTarget>, std::uint32_t);
    struct Waiter {
        std::condition_variable cv;
    };

    // Both under the process-wide signal lock.
    bool TryConsume();
    void Detach(Waiter* waiter);

    const bool manual_reset_;
    bool signaled_;
    std::vector<Waiter*> waiters_;
};

}  // namespace ov::sync::detail
