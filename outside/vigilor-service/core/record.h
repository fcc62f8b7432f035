#pragma once
// The printer status record the service keeps for one queue: the named binary
// values of the catalogue plus "FWStatus", each either known (its bytes) or
// not read yet. Values the printer reports come from its status query; the
// others are the service's own, taken from the spooler.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/spooler.h"

namespace ov::vigilor {

using Bytes = std::vector<std::uint8_t>;
using NameSet = std::set<std::u16string>;

// What the spooler says about a queue.
struct QueueState {
    std::u16string name;
    std::u16string port_name;
    bool exists = false;
    bool paused_or_offline = false;
    std::vector<spool::JobInfo1> jobs;  // waiting in the spooler, in queue order
};

// How the last look at the printer ended.
enum class PollOutcome {
    kAnswered,  // a valid status reply (the values come with it)
    kOff,       // the printer took the connection and closed it without a word
    kFailed,    // unreachable, silent, too slow, cut off, garbage or "?"
};

// CurrentStatus word 2 bits the service sets itself.
inline constexpr std::uint32_t kWord2PowerOff = 0x100;
inline constexpr std::uint32_t kWord2StateUnknown = 0x10000;
// CurrentStatus word 4 bit: the spooler queue is paused.
inline constexpr std::uint32_t kWord4QueuePaused = 0x1;
// SpoolerStatus bit: the queue exists and is neither paused nor offline.
inline constexpr std::uint32_t kSpoolerQueueReady = 0x8;

// True for the names GetPrinterStatus answers.
bool IsKnownValueName(std::u16string_view name);

// The service's own flags that nothing here changes: the same for every
// queue. Tests set them to reach the window's other behaviours.
struct FixedValues {
    std::uint32_t user_authority = 1;  // bit 0: the user may see the status window
    std::uint32_t compulsive_polling = 0;
    std::uint32_t dual_lm = 0;
    std::uint32_t lm_status = 0;
};

class Record {
  public:
    // Values known from the start (UserAuthority, CompulsivePolling, DualLM,
    // LMStatus, PrinterExtStatus 0); the printer's values are unknown until
    // the first look.
    explicit Record(const FixedValues& fixed = {});

    // nullptr while the value is not known.
    const Bytes* Find(std::u16string_view name) const;

    // Takes the spooler's view of the queue. Returns the names that changed.
    NameSet ApplyQueue(const QueueState& queue);
    // Takes the outcome of a look at the printer; `values` are the status
    // query's values for kAnswered. Returns the names that changed.
    NameSet ApplyPoll(PollOutcome outcome, const std::map<std::u16string, Bytes>& values);

  private:
    void Set(const std::u16string& name, Bytes bytes, NameSet* changed);
    // CurrentStatus as the printer said it, with the service's own bits.
    void UpdateCurrentStatus(NameSet* changed);

    std::map<std::u16string, Bytes, std::less<>> values_;
    Bytes printer_status_;  // CurrentStatus as last derived from a look, empty before
    bool queue_paused_ = false;
};

// The layouts of the service's own values.
Bytes PortValue(std::u16string_view port_name);
Bytes PrinterNameValue(std::u16string_view name);
Bytes JobListValue(const std::vector<spool::JobInfo1>& jobs);
Bytes U32Value(std::uint32_t v);

}  // namespace ov::vigilor
