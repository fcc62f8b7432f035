#include <algorithm>
#include <mutex>

#include "platform/sync/detail/signal.h"

namespace ov::sync {

namespace detail {

namespace {

// Never destroyed: handles may be released by static destructors at exit.
std::mutex& SignalLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

}  // namespace

void Signal::Set() {
    std::lock_guard lock(SignalLock());
    signaled_ = true;
    // Every waiter is woken, even for an auto-reset signal: a waiter on several
    // objects may take an earlier one instead, and then another must get this one.
    for (Waiter* w : waiters_)
        w->cv.notify_one();
}

void Signal::Reset() {
    std::lock_guard lock(SignalLock());
    signaled_ = false;
}

bool Signal::TryConsume() {
    if (!signaled_) return false;
    if (!manual_reset_) signaled_ = false;
    return true;
}

void Signal::Detach(Waiter* waiter) {
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

WaitResult Signal::Wait(std::uint32_t ms) {
    std::unique_lock lock(SignalLock());
    if (TryConsume()) return WaitResult::kSignaled;
    if (ms == 0) return WaitResult::kTimedOut;
    Waiter waiter;
    waiters_.push_back(&waiter);
    const bool got = SystemClock().WaitFor(waiter.cv, lock, ms, [&] { return TryConsume(); });
    Detach(&waiter);
    return got ? WaitResult::kSignaled : WaitResult::kTimedOut;
}

}  // namespace detail

int WaitAny(std::span<const WaitTarget> targets, std::uint32_t ms) {
    if (targets.empty()) return kWaitFailed;
    for (const auto& t : targets)
        if (!t.signal()) return kWaitFailed;

    std::unique_lock lock(detail::SignalLock());
    int index = kWaitTimedOut;
    auto consume_first = [&] {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (targets[i].signal()->TryConsume()) {
                index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    };
    if (consume_first() || ms == 0) return index;

    detail::Signal::Waiter waiter;
    for (const auto& t : targets)
        t.signal()->waiters_.push_back(&waiter);
    SystemClock().WaitFor(waiter.cv, lock, ms, consume_first);
    for (const auto& t : targets)
        t.signal()->Detach(&waiter);
    return index;
}

}  // namespace ov::sync
