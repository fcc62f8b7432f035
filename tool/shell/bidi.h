#pragma once
// Bidirectional support of the queues that share the served printer's port.
//
// While the Vantrel talks to the printer, the other queues on the same port
// (port names compared ignoring case, other queue names) must not query it
// themselves, so their bidirectional support is switched off at start and on
// again at the end. Only queues whose support this run switched off are
// switched on again; only the bidirectional attribute bit is changed, every
// other setting is written back as it was read.
//
// So that a Vantrel that is killed does not leave its siblings without
// bidirectional support for good, a suspension can keep a journal: a file
// "bidi-<pid>-<start time>" listing the queues it switched off, removed after
// Restore. The next Vantrel restores the queues of journals whose process is
// gone, a later process given the same pid included.

#include <filesystem>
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

    // Keeps the journal in `dir` (created when missing); without a call there
    // is none.
    void SetJournalDir(const std::filesystem::path& dir);

    // Restores the queues listed in journals in `dir` whose process no
    // longer runs, and removes those journals.
    static void RecoverAbandoned(spool::Spooler& spooler, const std::filesystem::path& dir);

    // Switches off bidirectional support of the siblings of `printer` on
    // `port`. Queues that cannot be opened with full access are left alone.
    void Suspend(std::u16string_view printer, std::u16string_view port);
    // Switches it on again for every queue Suspend switched off, and forgets
    // them.
    void Restore();

    const std::vector<std::u16string>& suspended() const { return suspended_; }

  private:
    void WriteJournal() const;

    spool::Spooler& spooler_;
    std::vector<std::u16string> suspended_;
    std::filesystem::path journal_;
};

}  // namespace ov::shell
