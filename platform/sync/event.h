#pragma once
// Events: manual-reset or auto-reset, unnamed or named within the process.
//
// An Event is a handle: copies refer to the same event, and the event lives
// while any handle does. A named event is shared by everything in the process
// that creates or opens the same name (names are compared exactly, case
// included); it disappears with its last handle, so creating the name again
// afterwards makes a new event.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/sync/wait.h"

namespace ov::sync {

enum class EventKind {
    kManualReset,  // stays set until Reset; releases every waiter
    kAutoReset,    // a successful wait resets it; each Set releases one waiter
};

class Event {
  public:
    // An empty handle: every operation on it fails.
    Event() = default;

    static Event Create(EventKind kind, bool initially_set);
    // CreateEvent with a name. When an event of that name exists, returns a
    // handle to it (kind and initial state are then ignored) and sets
    // *already_exists. An empty name creates an unnamed event.
    static Event CreateNamed(std::u16string_view name, EventKind kind, bool initially_set,
                             bool* already_exists = nullptr);
    // OpenEvent: a handle to the existing named event, or an empty handle.
    static Event OpenNamed(std::u16string_view name);

    explicit operator bool() const { return signal_ != nullptr; }

    // Both return false on an empty handle.
    bool Set() const;
    bool Reset() const;
    // WaitForSingleObject: kSignaled, kTimedOut, or kFailed on an empty handle.
    WaitResult Wait(std::uint32_t ms) const;

    // Drops this handle (CloseHandle); the handle becomes empty.
    void Close() { signal_.reset(); }

    operator WaitTarget() const { return WaitTarget(signal_); }

    // True when both handles refer to the same event.
    friend bool operator==(const Event&, const Event&) = default;

  private:
    explicit Event(std::shared_ptr<detail::Signal> signal) : signal_(std::move(signal)) {}
    std::shared_ptr<detail::Signal> signal_;
};

}  // namespace ov::sync
