/*
 * Counts print jobs in a queue value and keeps per-queue counts for the status window.
 * CountQueueJobs reads the job records of one spooler or printer queue and counts those whose
 * owner matches the user. SetQueue stores one queue's figures in the current set, and UpdateTotals
 * then sums printer and spooler, so it must run after both SetQueue calls. CurrentUserName looks
 * up the effective user in the password database and shapes the name with JobUserName.
 */
#include "statuswnd/job_counters.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/text/text.h"

namespace ov::sw {
namespace {

constexpr std::size_t kMaxLoginChars = 32;
constexpr std::size_t kMaxUserBytes = 31;

}  // namespace

QueueJobs CountQueueJobs(status::Bytes queue, std::u16string_view user) {
    const status::JobList list = status::Jobs(queue);
    QueueJobs jobs;
    jobs.all = static_cast<std::uint32_t>(list.records.size());
    if (user.empty()) return jobs;
    for (status::Bytes record : list.records)
        if (text::EqualsIgnoreAsciiCase(status::JobOwner(record), user)) ++jobs.own;
    return jobs;
}

void JobCounters::SetQueue(QueueKind which, const QueueJobs& jobs, bool count_others) {
    // With count_others false the others stay 0 whatever the queue holds. Own counts a subset of
    // the records, so for CountQueueJobs results own never exceeds all; e.g. all 5, own 2 gives 3.
    const std::uint32_t others = count_others ? jobs.all - jobs.own : 0;
    switch (which) {
        case QueueKind::kSpooler:
            current_.all_spooler = jobs.all;
            current_.own_spooler = jobs.own;
            current_.other_spooler = others;
            break;
        case QueueKind::kPrinter:
            current_.all_printer = jobs.all;
            current_.own_printer = jobs.own;
            current_.other_printer = others;
            break;
        case QueueKind::kNone:
            break;
    }
}

void JobCounters::UpdateTotals() {
    // Sums only what SetQueue stored; e.g. own printer 1 and own spooler 2 give own_total 3.
    current_.own_total = current_.own_printer + current_.own_spooler;
    current_.overall_total = current_.all_printer + current_.all_spooler;
}

std::u16string JobUserName(std::u16string_view login_name) {
    // A name longer than 32 UTF-16 units yields the empty name, which CountQueueJobs treats as
    // owning nothing.
    if (login_name.empty() || login_name.size() > kMaxLoginChars) return {};
    std::string ansi = text::ToAnsi(login_name);
    // The cut counts converted bytes, not characters.
    if (ansi.size() > kMaxUserBytes) ansi.resize(kMaxUserBytes);
    return text::FromAnsi(ansi);
}

std::u16string CurrentUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit; a 16384-byte buffer is used then.
    if (size <= 0) size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    // A lookup error, no entry for the uid, or an entry without a name all give the empty name.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return {};
    return JobUserName(text::FromUtf8(found->pw_name));
}

}  // namespace ov::sw
