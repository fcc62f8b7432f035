#pragma once
// What the Status Window derives from its printer status record: the status
// index (with the previous one), the connection state and the job counters,
// kept up to date as the change messages arrive.

#include <cstdint>
#include <string>

#include "statuswnd/job_counters.h"
#include "statuswnd/printer_record.h"
#include "statuswnd/status_decoder.h"
#include "statuswnd/status_table.h"

namespace ov::sw {

enum ConnectionState : int {
    kNotConnected = 0,  // the printer's status is not available
    kLocalUsb = 1,      // available, and the queue prints to a local USB port
    kOtherPort = 2,     // available on any other port
};

// The connection state from the four values it depends on. The status is
// available when PrinterExtStatus reports a supported printer, or else when
// CurrentStatus word 4 bit 3 and DualLM bit 0 are both set. A port name
// beginning with "USB" (case-sensitive) is a local USB port.
ConnectionState ConnectionStateOf(status::Bytes port, status::Bytes ext_status,
                                  status::Bytes dual_lm, status::Bytes current_status);

class StatusState {
  public:
    // `user_name` as JobUserName gives it. The manager and the mutex must
    // outlive the state.
    StatusState(StatusManager& manager, NamedMutexApi& polling_mutex, std::u16string user_name);

    PrinterStatusRecord& record() { return record_; }
    const PrinterStatusRecord& record() const { return record_; }
    const JobCounters& jobs() const { return jobs_; }
    const std::u16string& user_name() const { return user_name_; }

    // Reads the record when the window starts, in the order the window's
    // other parts rely on: PrinterName, CurrentStatus, the status index,
    // Port, the connection state, the two job-info buffers, both queues with
    // their all and own counts, then the remaining values the window shows,
    // and the totals. Other users' counts start at 0.
    void FirstReads();

    // Chooses the status index from CurrentStatus and the own total; the
    // index it replaces becomes the previous one.
    int RecomputeStatusIndex();
    int status_index() const { return status_index_; }
    int previous_status_index() const { return previous_status_index_; }

    // The severity of the current status index, as every "is this an error"
    // test of the window takes it (from the ErrHWError last read).
    std::uint16_t severity() const;

    // The status text, advice and consumables line of the current status
    // index: reads ErrHWError and ErrHWErrorDetail, and for the rows whose
    // advice names the requested paper also ErrNoPaper2.
    StatusTexts ComposeTexts(std::uint16_t lang_id, bool colour_out, bool consumable_low);

    // Reads Port, PrinterExtStatus, DualLM and CurrentStatus, recomputes the
    // status index and returns the new connection state.
    ConnectionState EvaluateConnectionState();
    ConnectionState connection_state() const { return connection_state_; }

    // Messages 1027 (kSpooler), 1030 (kPrinter) and 1035 (kNone): the counts
    // become the previous ones, the queue is read and counted, the totals
    // follow. False when the queue could not be read; the counts other than
    // the previous ones then stay as they were, and the change is not a
    // queue change.
    bool UpdateJobCounters(QueueKind which);

  private:
    void CountQueue(QueueKind which, bool count_others);

    PrinterStatusRecord record_;
    JobCounters jobs_;
    std::u16string user_name_;
    int status_index_ = 0;
    int previous_status_index_ = 0;
    ConnectionState connection_state_ = kNotConnected;
};

}  // namespace ov::sw
