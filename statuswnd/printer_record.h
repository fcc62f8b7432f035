#pragma once
// The Status Window's copy of the printer status record: one buffer per
// catalogue value, read through the status manager; the change-notification
// registration; and the refresh request, which at most one status client of
// the session may have outstanding (whoever holds the polling mutex).
//
// Everything runs on the thread that owns the status window.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status_record.h"
#include "statuswnd/status_manager.h"

namespace ov::sw {

inline constexpr std::u16string_view kPollingMutexName = u"OVPSP:PollingMutex";

// Result of a read whose buffer could not be had.
inline constexpr int kReadOutOfMemory = 2;

// A size the status manager announces for a value beyond which the read is
// refused as out of memory (about 29,000 job records of a queue).
inline constexpr std::uint32_t kMaxQueriedSize = 16u << 20;

// Messages the window posts to itself so that `TonerRemain`,
// `PrinterBinConfig` and `CurrentStatus` are read again, in this order.
inline constexpr std::array<std::uint32_t, 3> kRereadMessages = {1038, 1031, 1035};

class PrinterStatusRecord {
  public:
    // Both must outlive the record.
    PrinterStatusRecord(StatusManager& manager, NamedMutexApi& polling_mutex);
    // Gives the polling mutex back when a refresh is still outstanding.
    ~PrinterStatusRecord();
    PrinterStatusRecord(const PrinterStatusRecord&) = delete;
    PrinterStatusRecord& operator=(const PrinterStatusRecord&) = delete;

    // Reads the value into a fresh zero-filled buffer (of the catalogue size,
    // or of the size the manager reports for the values sized by it) and
    // keeps it on success; one more attempt follows a failure. Afterwards the
    // value always has a buffer: the new contents, or the previous ones, or
    // zeros. Returns the manager's result of the last attempt, or
    // kReadOutOfMemory.
    int Read(status::ValueId id);

    // The current bytes of the value; empty before its first read.
    status::Bytes Value(status::ValueId id) const;
    // The bytes of the value once a read of it succeeded; empty before, so
    // that a value never read is unknown rather than zeros.
    status::Bytes KnownValue(status::ValueId id) const;
    bool HasBuffer(status::ValueId id) const;
    // Gives a value that was never read a zero-filled buffer of its catalogue size.
    void GiveZeroBufferIfNone(status::ValueId id);

    // Registers `window` for the change messages of all 26 values, replacing
    // an earlier registration.
    void RegisterNotifications(OVSRM_HWND window);
    void CancelNotifications();
    bool registered() const { return registered_; }

    // Asks the service to refresh the five refresh members, unless a request
    // is already pending, the polling mutex cannot be opened or another
    // client holds it (then 0 and nothing is asked). The mutex stays taken
    // until RefreshCompleted. Returns the manager's result otherwise.
    int RequestRefresh(OVSRM_HWND window);
    bool refresh_pending() const { return refresh_pending_; }

    // Message 1125: ends the pending request and gives the mutex back.
    // Returns the messages to post to the window, in order.
    std::array<std::uint32_t, 3> RefreshCompleted();
    // Message 2024: the same re-reads without touching the request.
    static std::array<std::uint32_t, 3> UpdateRequested() { return kRereadMessages; }

  private:
    StatusManager& manager_;
    NamedMutexApi& mutex_;
    std::array<std::optional<std::vector<std::uint8_t>>, status::kValueCount> values_;
    std::array<bool, status::kValueCount> read_{};
    bool registered_ = false;
    std::uint32_t registration_ = 0;
    bool mutex_open_ = false;
    bool refresh_pending_ = false;
    std::uint32_t request_ = 0;
};

// The names of all catalogue values joined by ';' in index order, and those
// of the refresh members.
std::u16string NotificationKeys();
std::u16string RefreshKeys();

}  // namespace ov::sw
