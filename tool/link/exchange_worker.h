#pragma once
// The work behind a progress dialog (modes 0 to 3) and behind a dialog-less
// request (mode 4).
//
// A progress worker runs on its own thread with a ProgressJob that it shares
// with its dialog. It reaches the dialog, the page and the main window only by
// messages: VLM_PROGRESS_INIT and VLM_PROGRESS_STEP (sent), VLM_PJL_REPLY
// (sent to the page), VLM_REQUEST_REFRESH, VLM_STATUS_CHANGED and
// VLM_BIN_CONFIG_CHANGED (sent to the main window, through the requester's
// bridge where the context's handles are copied), and finally
// VLM_PROGRESS_END (posted). It stops at its next check once the context's
// closing or interrupt flag is set.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sync/event.h"
#include "platform/ui/types.h"
#include "tool/link/exchange_requester.h"
#include "tool/link/exchange_support.h"

namespace ov::link {

struct ProgressJob {
    ProgressJob(ExchangeRequester& page, const ExchangeRequest& req, bool advised,
                std::vector<std::uint8_t> job)
        : requester(page),
          ctx(page.context()),
          page_window(page.window()),
          printer(page.context().printer_name),
          port_kind(page.context().port_kind),
          request(req),
          restart_now(req.restart_now),
          restart_advised(advised),
          job_bytes(std::move(job)) {}

    ExchangeRequester& requester;
    vantrel::PrinterContext& ctx;
    // Receives VLM_PJL_REPLY.
    ui::HWND page_window;
    // The printer name when the request was made.
    std::u16string printer;
    vantrel::PortKind port_kind;
    // The progress dialog; 0 until it has initialised.
    std::atomic<ui::HWND> dialog{0};
    ExchangeRequest request;
    // The worker's own copies: the user's Yes to the restart question sets
    // restart_now and clears restart_advised.
    int restart_now;
    bool restart_advised;
    // The in-memory job of mode 3 without kFlagSpoolFile.
    std::vector<std::uint8_t> job_bytes;
    // Set when the page accepted what was read.
    std::atomic<bool> success{false};
    // "OVT::GetPjlDataThreadEx-<printer>" while this worker holds the exchange.
    sync::Event data_event;
    // The dialog went without the worker's end (its loop met WM_QUIT).
    std::atomic<bool> abandoned{false};

    // The Vantrel closes, another progress request arrived, or nobody waits
    // for the result any more.
    bool Stopped() const {
        return ctx.closing.load() || ctx.interrupted.load() || abandoned.load();
    }
    StopCheck Stop() const {
        return [this] { return Stopped(); };
    }

    void Init(int min, int max) const;
    // VLM_PROGRESS_STEP; returns the dialog's answer.
    ui::LRESULT Step(ProgressStep step) const;
    void End(Outcome outcome) const;
};

// Waits until the printer can take the request (up to six passes). 1 ready,
// 2 the Vigilor service is busy, 0 not ready, closing or interrupted.
Outcome CheckReadiness(ProgressJob& job);
// Reads the replies of the open exchange and hands each complete one to the
// page with `lparam` (0, or VERIFY_PASS for the read-back after an apply).
// Closes the exchange in every case. 1 when the page accepted a reply or the
// five reads are used up, 0 when it refused one or the exchange stopped.
Outcome ReadReplies(ProgressJob& job, ui::LPARAM lparam);
// The panel-lock check of a progress worker: nothing when it passed, else
// the outcome (the panel-lock state, with -1 counted as 0).
std::optional<Outcome> PanelLockRefusal(ProgressJob& job);

// The workers. Each ends by posting VLM_PROGRESS_END with its outcome.
void RunQueryWorker(ProgressJob& job);
void RunApplyWorker(ProgressJob& job);  // modes 1 and 2
void RunFileWorker(ProgressJob& job);   // mode 3

// A dialog-less request as it stood when it was made.
struct DirectRequest {
    ExchangeRequest request;
    ui::HWND window = 0;  // receives VLM_PJL_REPLY and VLM_EXCHANGE_DONE
    std::u16string printer;
    int poll_limit = -1;
};
// Takes the page's request, window, printer name and poll limit; on the
// user-interface thread.
DirectRequest SnapshotRequest(const ExchangeRequester& page);

// The dialog-less exchange (mode 4) on the calling thread. Posts
// VLM_EXCHANGE_DONE with the outcome to the request's window and returns the
// outcome. After the page answered -1, the next VLM_PJL_REPLY carries only the
// entries that arrived since. The exchange fails at the seventh poll in a row
// that finds no reply.
Outcome RunDirectExchange(ExchangeRequester& page, DirectRequest request);

}  // namespace ov::link
