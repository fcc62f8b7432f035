/*
 * Builds the byte layouts of the service's own values and keeps a Record's named values up to
 * date. ApplyQueue and ApplyPoll both write through Set, which reports a name as changed only when
 * its bytes differ. Both end in UpdateCurrentStatus, which combines the last printer status with
 * the queue-paused bit. printer_status_ and queue_paused_ are the state the two share, so either
 * call can change CurrentStatus.
 */
#include "outside/vigilor-service/core/record.h"

#include "common/status_record.h"

namespace ov::vigilor {

namespace {

constexpr std::u16string_view kCurrentStatus = u"CurrentStatus";
constexpr std::u16string_view kExtStatus = u"PrinterExtStatus";
constexpr std::u16string_view kFwStatus = u"FWStatus";

// Most jobs a job list value carries; a queue longer than this is cut.
constexpr std::size_t kMaxJobsListed = 1024;

// A fixed-size record with the document name at offset 0 and the owner at kJobOwnerOffset. resize
// leaves it exactly kJobRecordSize bytes long whatever the writes did.
Bytes JobRecord(const spool::JobInfo1& job) {
    Bytes out(status::kJobRecordSize, 0);
    status::PutWide(out, 0, job.document, 256);
    status::PutWide(out, status::kJobOwnerOffset, job.user_name, status::kJobOwnerChars);
    out.resize(status::kJobRecordSize);
    return out;
}

}  // namespace

bool IsKnownValueName(std::u16string_view name) {
    // FWStatus is answered as well, although it is not found through FindEntry.
    return status::FindEntry(name) != nullptr || name == kFwStatus;
}

Bytes U32Value(std::uint32_t v) {
    Bytes out(4, 0);
    status::PutU32(out, 0, v);
    return out;
}

Bytes PortValue(std::u16string_view port_name) {
    Bytes out(status::Entry(status::ValueId::Port).size, 0);
    // The Port layout is four zero bytes followed by the name as UTF-16; (size - 4) / 2 is the
    // number of char16_t slots that fit after them.
    status::PutWide(out, 4, port_name, (out.size() - 4) / 2);
    return out;
}

Bytes PrinterNameValue(std::u16string_view name) {
    Bytes out(status::Entry(status::ValueId::PrinterName).size, 0);
    status::PutWide(out, 0, name, out.size() / 2);
    return out;
}

Bytes JobListValue(const std::vector<spool::JobInfo1>& jobs) {
    // The layout is a 32-bit count followed by that many job records, so 3 jobs give 4 + 3 *
    // kJobRecordSize bytes. A queue of 2000 jobs lists the first 1024 and the count says 1024.
    const std::size_t n = std::min(jobs.size(), kMaxJobsListed);
    Bytes out = U32Value(static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const Bytes rec = JobRecord(jobs[i]);
        out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

Record::Record(const FixedValues& fixed) {
    // The constructor's change set is discarded, because no client can have subscribed to a record
    // that is still being built.
    NameSet ignored;
    Set(u"UserAuthority", U32Value(fixed.user_authority), &ignored);
    Set(u"CompulsivePolling", U32Value(fixed.compulsive_polling), &ignored);
    Set(u"DualLM", U32Value(fixed.dual_lm), &ignored);
    Set(u"LMStatus", U32Value(fixed.lm_status), &ignored);
    Set(std::u16string(kExtStatus), U32Value(0), &ignored);
    Set(u"SendingJobInfo", Bytes(status::kJobRecordSize, 0), &ignored);
}

const Bytes* Record::Find(std::u16string_view name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

void Record::Set(const std::u16string& name, Bytes bytes, NameSet* changed) {
    auto it = values_.find(name);
    // An unchanged value is not reported, so a look that finds the same bytes sends no
    // notification.
    if (it != values_.end() && it->second == bytes) return;
    values_[name] = std::move(bytes);
    changed->insert(name);
}

NameSet Record::ApplyQueue(const QueueState& queue) {
    NameSet changed;
    Set(u"PrinterName", PrinterNameValue(queue.name), &changed);
    Set(u"Port", PortValue(queue.port_name), &changed);
    Set(u"SpoolerStatus",
        U32Value(queue.exists && !queue.paused_or_offline ? kSpoolerQueueReady : 0), &changed);
    Set(u"SpoolerQueue", JobListValue(queue.jobs), &changed);
    // The job the spooler is sending now: the first one, while there is one.
    Set(u"SendingJobInfo",
        queue.jobs.empty() ? Bytes(status::kJobRecordSize, 0) : JobRecord(queue.jobs.front()),
        &changed);
    // A queue that does not exist counts as not paused, whatever paused_or_offline says.
    queue_paused_ = queue.exists && queue.paused_or_offline;
    UpdateCurrentStatus(&changed);
    return changed;
}

NameSet Record::ApplyPoll(PollOutcome outcome, const std::map<std::u16string, Bytes>& values) {
    NameSet changed;
    switch (outcome) {
        case PollOutcome::kAnswered:
            for (const auto& [name, bytes] : values) {
                // The printer's CurrentStatus is kept in printer_status_ rather than in values_,
                // so the paused bit can be added on top of it each time.
                if (name == kCurrentStatus)
                    printer_status_ = bytes;
                else
                    Set(name, bytes, &changed);
            }
            Set(std::u16string(kExtStatus), U32Value(status::kExtStatusAvailable), &changed);
            break;
        case PollOutcome::kOff:
            // Known to be switched off: a complete record that says so.
            printer_status_.assign(24, 0);
            status::PutU32(printer_status_, 4, kWord2PowerOff);
            Set(std::u16string(kFwStatus), U32Value(0), &changed);
            Set(std::u16string(kExtStatus), U32Value(status::kExtStatusAvailable), &changed);
            break;
        case PollOutcome::kFailed:
            // Nothing is known about the printer now: the record is incomplete.
            printer_status_.assign(24, 0);
            status::PutU32(printer_status_, 4, kWord2StateUnknown);
            // PrinterExtStatus 0 marks the record as incomplete; FWStatus and the printer's other
            // values keep their last bytes.
            Set(std::u16string(kExtStatus), U32Value(0), &changed);
            break;
    }
    UpdateCurrentStatus(&changed);
    return changed;
}

void Record::UpdateCurrentStatus(NameSet* changed) {
    // Any other size (empty before the first look, or a reply of a different length) leaves
    // CurrentStatus as it was.
    if (printer_status_.size() != 24) return;  // the printer was never looked at
    Bytes current = printer_status_;
    // Word 4, at offset 12, gets kWord4QueuePaused ORed in: a printer word of 0x6 becomes 0x7
    // while the queue is paused. It is rebuilt from printer_status_ every time, so resuming the
    // queue clears the bit again.
    if (queue_paused_)
        status::PutU32(current, 12, status::ReadU32(current, 12) | kWord4QueuePaused);
    Set(std::u16string(kCurrentStatus), std::move(current), changed);
}

}  // namespace ov::vigilor
