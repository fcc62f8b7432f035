/*
 * Keeps the window's derived status in step with the printer status record: each operation
 * re-reads the record values it needs, then recomputes the status index, connection state or job
 * counters from them. The status index also depends on the own job total in JobCounters, taken as
 * it stands when RecomputeStatusIndex runs. FirstReads sets everything up once, and
 * EvaluateConnectionState, ComposeTexts and UpdateJobCounters refresh parts of it later.
 */
#include "statuswnd/status_state.h"

#include <array>
#include <string_view>

namespace ov::sw {
namespace {

using status::ValueId;

// Port name prefixes of local ports.
constexpr std::array<std::u16string_view, 1> kLocalPortPrefixes = {u"USB"};

// Together with DualLM bit 0, this CurrentStatus bit makes the status available even when
// PrinterExtStatus is not valid.
constexpr int kServiceWord = 4;
constexpr std::uint32_t kServiceBit = 0x8;

}  // namespace

// Example: with an invalid ext status, word 4 = 0x0C and DualLM = 0x1 give 0x0C & 0x8 = 8 and 1 &
// 1 = 1, so the status is available. A port named USB001 then gives kLocalUsb, but usb001 gives
// kOtherPort because starts_with is case-sensitive. The port name is only decoded once the status
// is available.
ConnectionState ConnectionStateOf(status::Bytes port, status::Bytes ext_status,
                                  status::Bytes dual_lm, status::Bytes current_status) {
    const bool available = status::ExtStatusValid(ext_status) ||
                           ((status::StatusWord(current_status, kServiceWord) & kServiceBit) != 0 &&
                            (status::ReadU32(dual_lm, 0) & 1) != 0);
    if (!available) return kNotConnected;
    const std::u16string name = status::PortName(port);
    for (std::u16string_view prefix : kLocalPortPrefixes)
        if (std::u16string_view(name).starts_with(prefix)) return kLocalUsb;
    return kOtherPort;
}

StatusState::StatusState(StatusManager& manager, NamedMutexApi& polling_mutex,
                         std::u16string user_name)
    : record_(manager, polling_mutex), user_name_(std::move(user_name)) {}

// EvaluateConnectionState re-reads CurrentStatus and recomputes the index. After start-up, the
// previous index is therefore the one chosen right after CurrentStatus was first read, not 0.
void StatusState::FirstReads() {
    record_.Read(ValueId::PrinterName);
    record_.Read(ValueId::CurrentStatus);
    RecomputeStatusIndex();
    record_.Read(ValueId::Port);
    EvaluateConnectionState();
    record_.GiveZeroBufferIfNone(ValueId::SendingJobInfo);
    record_.GiveZeroBufferIfNone(ValueId::PrintingJobInfo);
    record_.Read(ValueId::PrinterQueue);
    // Passing false skips other users' counts at start-up; later queue changes pass true.
    CountQueue(QueueKind::kPrinter, false);
    record_.Read(ValueId::SpoolerQueue);
    CountQueue(QueueKind::kSpooler, false);
    for (ValueId id : {ValueId::CompulsivePolling, ValueId::LMStatus, ValueId::ErrSupplies,
                       ValueId::TonerRemain, ValueId::ErrPeriodicChange, ValueId::PrinterBinConfig,
                       ValueId::PrinterOptConfig, ValueId::UserAuthority, ValueId::ServiceTag,
                       ValueId::DisplayLang, ValueId::ErrHWError, ValueId::ErrHWErrorDetail,
                       ValueId::ErrCoverOpen, ValueId::DualLM, ValueId::SpoolerStatus})
        record_.Read(id);
    jobs_.UpdateTotals();
}

// Two calls with no change in between leave the previous index equal to the current one.
int StatusState::RecomputeStatusIndex() {
    previous_status_index_ = status_index_;
    status_index_ =
        ChooseStatusIndex(record_.Value(ValueId::CurrentStatus), jobs_.current().own_total);
    return status_index_;
}

// Reads nothing itself: the hardware error comes from the last Read of ErrHWError, so it can lag
// until ComposeTexts or FirstReads reads it again.
std::uint16_t StatusState::severity() const {
    const std::uint32_t hw_error = status::ReadU32(record_.Value(ValueId::ErrHWError), 0);
    return Severity(status_index_, ErrorCodeText(hw_error));
}

StatusTexts StatusState::ComposeTexts(std::uint16_t lang_id, bool colour_out, bool consumable_low) {
    record_.Read(ValueId::ErrHWError);
    record_.Read(ValueId::ErrHWErrorDetail);
    // Only rows 17, 18 and 24 re-read ErrNoPaper2; for any other row, in.no_paper carries whatever
    // the record last held.
    const bool names_paper = status_index_ == kIndexPaperMismatch17 ||
                             status_index_ == kIndexPaperMismatch18 ||
                             status_index_ == kIndexNoPaper;
    if (names_paper) record_.Read(ValueId::ErrNoPaper2);
    StatusTextInputs in;
    in.status_index = status_index_;
    in.hw_error = status::ReadU32(record_.Value(ValueId::ErrHWError), 0);
    in.hw_error_detail = status::ReadU32(record_.Value(ValueId::ErrHWErrorDetail), 0);
    in.no_paper = record_.Value(ValueId::ErrNoPaper2);
    in.colour_out = colour_out;
    in.consumable_low = consumable_low;
    return ComposeStatusTexts(in, lang_id);
}

ConnectionState StatusState::EvaluateConnectionState() {
    record_.Read(ValueId::Port);
    record_.Read(ValueId::PrinterExtStatus);
    record_.Read(ValueId::DualLM);
    // CurrentStatus is read before the recompute so that the index and the connection state come
    // from the same reads.
    record_.Read(ValueId::CurrentStatus);
    RecomputeStatusIndex();
    connection_state_ =
        ConnectionStateOf(record_.Value(ValueId::Port), record_.Value(ValueId::PrinterExtStatus),
                          record_.Value(ValueId::DualLM), record_.Value(ValueId::CurrentStatus));
    return connection_state_;
}

void StatusState::CountQueue(QueueKind which, bool count_others) {
    const ValueId id = which == QueueKind::kSpooler ? ValueId::SpoolerQueue : ValueId::PrinterQueue;
    jobs_.SetQueue(which, CountQueueJobs(record_.Value(id), user_name_), count_others);
}

bool StatusState::UpdateJobCounters(QueueKind which) {
    // Roll runs first, so even a failed queue read has already moved the counts to previous, and
    // on failure the totals are not recomputed. With kNone the call only rolls and updates the
    // totals.
    jobs_.Roll();
    if (which != QueueKind::kNone) {
        const ValueId id =
            which == QueueKind::kSpooler ? ValueId::SpoolerQueue : ValueId::PrinterQueue;
        if (record_.Read(id) != OVSRM_OK) return false;
        CountQueue(which, true);
    }
    jobs_.UpdateTotals();
    return true;
}

}  // namespace ov::sw
