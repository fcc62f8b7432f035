#pragma once
// Counts of the print jobs waiting in the spooler and inside the printer, the
// user's own and everybody's, each with the value it had before the last
// update, and the user name that makes a job "own".

#include <cstdint>
#include <string>
#include <string_view>

#include "common/status_record.h"

namespace ov::sw {

enum class QueueKind { kNone, kSpooler, kPrinter };

struct JobCounts {
    std::uint32_t own_printer = 0;
    std::uint32_t own_spooler = 0;
    std::uint32_t all_printer = 0;
    std::uint32_t all_spooler = 0;
    std::uint32_t other_printer = 0;
    std::uint32_t other_spooler = 0;
    std::uint32_t own_total = 0;      // own_printer + own_spooler
    std::uint32_t overall_total = 0;  // all_printer + all_spooler
    friend bool operator==(const JobCounts&, const JobCounts&) = default;
};

// Jobs of a `SpoolerQueue` or `PrinterQueue` value: only the records its bytes
// really hold count. A job is own when its user name equals `user` with ASCII
// letters compared regardless of case; an empty `user` (the name could not be
// had) owns nothing.
struct QueueJobs {
    std::uint32_t all = 0;
    std::uint32_t own = 0;
};
QueueJobs CountQueueJobs(status::Bytes queue, std::u16string_view user);

class JobCounters {
  public:
    // Every previous count takes the current one.
    void Roll() { previous_ = current_; }
    // Takes the all and own counts of one queue; other users' jobs are the
    // rest unless `count_others` is false (the first reads leave them 0).
    void SetQueue(QueueKind which, const QueueJobs& jobs, bool count_others = true);
    void UpdateTotals();

    const JobCounts& current() const { return current_; }
    const JobCounts& previous() const { return previous_; }

  private:
    JobCounts current_;
    JobCounts previous_;
};

// The user name jobs are compared with, from the login name: at most 32
// characters (a longer name cannot be had: empty), converted to the ANSI code
// page, cut to its first 31 bytes and converted back.
std::u16string JobUserName(std::u16string_view login_name);

// JobUserName of the user the process runs as; empty when it cannot be found.
std::u16string CurrentUserName();

}  // namespace ov::sw
