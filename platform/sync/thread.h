#pragma once
// Threads that can be waited for with a time-out (through the system clock),
// asked whether they have ended, and asked for their exit code.
//
// A Thread is a handle: copies refer to the same thread. When the last handle
// is dropped, its destructor joins the thread, waiting without bound for the
// body to return; a thread is never left running detached behind the caller's
// back. Code that must not block there waits with a time-out first and keeps a
// handle while the thread still runs. The one exception: when the last handle
// is dropped by the thread itself (its body held a copy), joining would wait
// for itself, so the thread is detached and ends on its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/sync/wait.h"

namespace ov::sync {

class Thread {
  public:
    // An empty handle: Wait fails, Ended is false, ExitCode is empty.
    Thread() = default;

    // Starts `body` on a new thread; its return value is the exit code.
    // Returns an empty handle when the system cannot start a thread.
    static Thread Start(std::function<std::uint32_t()> body);

    explicit operator bool() const { return state_ != nullptr; }

    // WaitForSingleObject on the thread: kSignaled once the body has returned.
    WaitResult Wait(std::uint32_t ms) const;
    // True once the body has returned.
    bool Ended() const;
    // The body's return value once it has returned; empty while it runs
    // (GetExitCodeThread's STILL_ACTIVE) or for an empty handle.
    std::optional<std::uint32_t> ExitCode() const;
    // True when called on this thread.
    bool IsCurrent() const;

    // Drops this handle (joins the thread when it was the last one).
    void Close() { state_.reset(); }

    operator WaitTarget() const;

    friend bool operator==(const Thread&, const Thread&) = default;

  private:
    struct State;
    explicit Thread(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace ov::sync
