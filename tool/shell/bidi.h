#pragma once
// Bidirectional support of the queues that share the served printer's port.
//
// While the Vantrel talks to the printer, the other queues on the same port
// (port names compared ignoring case, other queue names) must not query it
// themselves, so their bidirectional support is switched off at start and on
// again at the end. Only queues whose support this run switched off are
// switched on again; only the bidirectional attribute bit is changed, every
// other setting is written back as it was read.

#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/spooler.h"

namespace ov::shell {

class BidiSuspension {
  public:
    explicit BidiSuspension(spool::Spooler& spooler) : spooler_(spooler) {}
    ~BidiSuspension() = default;
    BidiSuspension(const BidiSuspension&) = delete;
    BidiSuspension& operator=(const BidiSuspension&) = delete;

    // Switches off bidirectional support of the siblings of `printer` on
    // `port`. Queues that cannot be opened with full access are left alone.
    void Suspend(std::u16string_view printer, std::u16string_view port);
    // Switches it on again for every queue Suspend switched off, and forgets
    // them.
    void Restore();

    const std::vector<std::u16string>& suspended() const { return suspended_; }

  private:
    spool::Spooler& spooler_;
    std::vector<std::u16string> suspended_;
};

}  // namespace ov::shell
