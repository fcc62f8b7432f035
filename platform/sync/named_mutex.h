#pragma once
// Named mutexes shared by all processes of the user (CreateMutex not owned,
// WaitForSingleObject to take, ReleaseMutex, CloseHandle).
//
// A NamedMutex is a handle; copies are the same handle. All handles of one
// name in a process share one mutex object. Ownership belongs to a thread, is
// exclusive across threads and processes, and is recursive: the owning thread
// may take it again and must release it as often. A thread that ends while it
// owns the mutex gives it up; the next taker in the process gets kAbandoned.
// Everything is given up when the process ends, however it ends.
//
// Names are compared exactly (case included) and may hold any character; each
// maps to lock files inside ov::paths::RuntimeDir() and nowhere else.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/sync/wait.h"

namespace ov::sync {

namespace detail {
class MutexObject;
}

class NamedMutex {
  public:
    // An empty handle: every operation on it fails.
    NamedMutex() = default;

    // Creates or opens the mutex `name`, not owned. *already_exists is set when
    // another handle to that name was open at that moment, in this process or
    // another (ERROR_ALREADY_EXISTS). Returns an empty handle when the name is
    // empty or the runtime folder cannot be used.
    static NamedMutex Create(std::u16string_view name, bool* already_exists = nullptr);

    explicit operator bool() const { return handle_ != nullptr; }

    // Takes ownership for the calling thread. `ms` == 0 tries once and never
    // waits; otherwise the mutex is polled with short sleeps of the system
    // clock until it is free or `ms` have passed (kInfinite: no limit).
    // kSignaled or kAbandoned: owned now. kTimedOut: another thread or process
    // holds it. kFailed: empty handle, or the recursion count would overflow.
    WaitResult Take(std::uint32_t ms) const;

    // Gives up one level of ownership. False when the calling thread does not
    // own the mutex (ERROR_NOT_OWNER) or the handle is empty.
    bool Release() const;

    // Drops this handle. When it was the process's last handle of the name,
    // the mutex object goes, and with it any ownership still held.
    void Close() { handle_.reset(); }

    friend bool operator==(const NamedMutex&, const NamedMutex&) = default;

  private:
    explicit NamedMutex(std::shared_ptr<detail::MutexObject> handle) : handle_(std::move(handle)) {}
    std::shared_ptr<detail::MutexObject> handle_;
};

}  // namespace ov::sync
