/*
 * Runs printer exchanges in two forms: progress workers that report each step to a dialog through
 * a shared ProgressJob, and a dialog-less DirectExchange that reports once to the request's
 * window. Both use the same steps: a readiness loop that refreshes the printer status, a request
 * through the relay, and reply reads whose parsed entries go to a page window as VLM_PJL_REPLY
 * until it accepts or refuses them. A named per-printer data event marks an open exchange. Its
 * owner signals and closes it at the end, and a direct exchange that finds it unsignalled asks
 * within that exchange instead of opening one.
 */
#include "tool/link/exchange_worker.h"

#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "tool/base/messages.h"
#include "tool/link/pjl_message.h"
#include "tool/link/restart_apply.h"

namespace ov::link {

namespace {

// Readiness passes of a progress worker (the first and five more).
constexpr int kReadinessPasses = 6;
constexpr std::uint32_t kAddressChangedWaitMs = 5000;
constexpr std::uint32_t kProgressRefreshWaitMs = 30000;
constexpr std::uint32_t kReadinessRetryMs = 3000;

// Reply reads of a progress worker.
constexpr int kReaderCycles = 5;
constexpr std::uint32_t kBeforeReadMs = 1500;
constexpr std::uint32_t kNoReplyWaitMs = 1000;

// Dialog-less exchanges.
constexpr int kDirectReadinessPasses = 6;
constexpr std::uint32_t kDirectRefreshWaitMs = 5000;
constexpr std::uint32_t kDirectRetryMs = 1000;
// The exchange ends at the seventh answer in a row that no reply is there
// yet.
constexpr int kDirectNoReplyLimit = 5;

}  // namespace

// Sent, not posted, so the dialog has already handled its range by the time the first step
// arrives.
void ProgressJob::Init(int min, int max) const {
    ui::SendMessage(dialog.load(), vantrel::VLM_PROGRESS_INIT, static_cast<ui::WPARAM>(min),
                    static_cast<ui::LPARAM>(max));
}

ui::LRESULT ProgressJob::Step(ProgressStep step) const {
    return ui::SendMessage(dialog.load(), vantrel::VLM_PROGRESS_STEP,
                           static_cast<ui::WPARAM>(step));
}

// Posted, so the worker does not wait for the dialog to handle its end.
void ProgressJob::End(Outcome outcome) const {
    ui::PostMessage(dialog.load(), vantrel::VLM_PROGRESS_END, outcome.ToParam());
}

Outcome CheckReadiness(ProgressJob& job) {
    vantrel::PrinterContext& ctx = job.ctx;
    const StopCheck stop = job.Stop();
    if (job.Stopped()) return Outcome::Failed();
    job.Step(ProgressStep::kAdvance);
    Outcome result = Outcome::Failed();
    // Each pass first either waits out an address change or refreshes the status for up to 30 s.
    // It then tells the main window that the status changed and judges readiness. Later checks
    // override earlier ones: a busy service turns the result into Busy, and a printer that is off
    // or unknown turns even Busy into Failed. Only Done ends the loop early. Busy and Failed retry
    // after 3 s, with no pause after the sixth pass, so the last pass's result is returned.
    for (int pass = 0; pass < kReadinessPasses; ++pass) {
        if (ctx.address_changed.load()) {
            // The main window is busy with the new address; give it time.
            Pause(kAddressChangedWaitMs, stop);
            ctx.address_changed.store(false);
        } else {
            if (!ctx.owner_window.load() ||
                !RefreshStatusAndWait(job.requester, kProgressRefreshWaitMs, stop)) {
                result = Outcome::Failed();
                break;
            }
        }
        const ui::HWND owner = ctx.owner_window.load();
        if (job.Stopped() || !owner) {
            result = Outcome::Failed();
            break;
        }
        ui::SendMessage(owner, vantrel::VLM_STATUS_CHANGED);
        result =
            PrinterReady(ctx, job.request.readiness_class) ? Outcome::Done() : Outcome::Failed();
        const StatusWords words = StatusOf(ctx);
        if (ServiceBusy(words)) result = Outcome::Busy();
        if (PrinterOffOrUnknown(words)) result = Outcome::Failed();
        if (result == Outcome::Done()) break;
        if (pass + 1 < kReadinessPasses) Pause(kReadinessRetryMs, stop);
    }
    // Cleared on every way out of the loop, including a break, so the flag does not outlive this
    // check.
    ctx.address_changed.store(false);
    if (job.Stopped()) return Outcome::Failed();
    job.Step(ProgressStep::kAdvance);
    return result;
}

Outcome ReadReplies(ProgressJob& job, ui::LPARAM lparam) {
    const StopCheck stop = job.Stop();
    const Relay relay = RelayOf(job.ctx);
    PjlMessage message;
    ReplyReader reader;
    bool clear_first = true;
    Outcome result = Outcome::Failed();
    // Each cycle advances the bar, waits 1.5 s, asks the relay for a reply and reads it. A reply
    // that is absent or does not parse costs a further 1 s, and a parsed one goes to the page. The
    // counter counts every pass, answered or not, so after five passes without a final answer the
    // result is Done, as with an accepted reply, while job.success keeps its previous value.
    for (int cycle = 0;;) {
        if (job.Stopped()) break;
        job.Step(ProgressStep::kAdvance);
        Pause(kBeforeReadMs, stop);
        relay.AskForReply();
        if (job.Stopped()) break;
        std::u16string text;
        const int read = reader.Read(relay, ReadEntry::kProgress, text);
        if (read == ReplyReader::kBufferFailed) {
            job.success.store(false);
            result = Outcome::Failed();
            break;
        }
        if (read != OVSRM_OK) {
            Pause(kNoReplyWaitMs, stop);
        } else {
            if (job.Stopped()) break;
            if (!message.SetReply(text, clear_first)) {
                Pause(kNoReplyWaitMs, stop);
            } else {
                reader.Release();
                if (job.Stopped()) break;
                job.Step(ProgressStep::kAdvance);
                if (job.Stopped()) break;
                // SendMessage returns only after the page has handled the message, so the pointer
                // to the entry list stays valid for the whole call. lparam tells the page which
                // kind of read this is.
                const auto answer = static_cast<vantrel::ReplyAnswer>(
                    ui::SendMessage(job.page_window, vantrel::VLM_PJL_REPLY,
                                    reinterpret_cast<ui::WPARAM>(&message.Entries()), lparam));
                if (answer == vantrel::ReplyAnswer::kAccepted) {
                    job.success.store(true);
                    result = Outcome::Done();
                    break;
                }
                if (answer != vantrel::ReplyAnswer::kIncomplete) {
                    job.success.store(false);
                    result = Outcome::Failed();
                    break;
                }
                // Not complete yet: the next reply's entries join this list.
                clear_first = false;
            }
        }
        if (++cycle >= kReaderCycles) {
            result = Outcome::Done();
            break;
        }
    }
    // Runs on every exit: the reader is released, the exchange is closed, and the data event is
    // signalled before its handle is closed, so a direct exchange that opens it afterwards finds
    // it signalled and does not join.
    reader.Release();
    relay.CloseExchange();
    if (job.data_event) {
        job.data_event.Set();
        job.data_event.Close();
    }
    return result;
}

std::optional<Outcome> PanelLockRefusal(ProgressJob& job) {
    if (RunPanelLockCheck(job.requester)) return std::nullopt;
    // A busy service is reported as such; any other refusal is a failure, and
    // the panel-lock state tells whether the password was refused.
    return job.ctx.panel_lock_state.load() == vantrel::PanelLockState::kServiceBusy
               ? Outcome::Busy()
               : Outcome::Failed();
}

void RunQueryWorker(ProgressJob& job) {
    // The dialog's range is set before anything else, even when the panel-lock check then ends the
    // worker.
    job.Init(0, 10);
    if (job.request.flags & kFlagCheckPanelLock) {
        if (const auto refusal = PanelLockRefusal(job)) {
            job.End(*refusal);
            return;
        }
    }
    job.Step(ProgressStep::kGetInfo);
    Outcome outcome = ApplySettings(job, ExchangeMode::kQuery);
    // A failure while the status words show a busy service becomes Busy. A Done apply is followed
    // by reading the replies with lparam 0, and a failed read turns the outcome into Failed.
    if (outcome == Outcome::Failed() && ServiceBusy(StatusOf(job.ctx))) outcome = Outcome::Busy();
    if (outcome == Outcome::Done() && ReadReplies(job, 0) == Outcome::Failed())
        outcome = Outcome::Failed();
    job.End(outcome);
}

namespace {

// One dialog-less exchange, step by step.
class DirectExchange {
  public:
    // Holds references to the page and its context, so both must outlive Run. The request is held
    // by value.
    DirectExchange(ExchangeRequester& page, DirectRequest request)
        : page_(page), ctx_(page.context()), r_(std::move(request)), relay_(RelayOf(ctx_)) {}

    // Cleanup depends on how far Exchange got. A joined exchange only drops its handle, since the
    // exchange's owner signals the event. An exchange of its own is closed if it was opened, and
    // its event, if created, is signalled and closed. VLM_EXCHANGE_DONE is posted in every case
    // with res_.
    Outcome Run() {
        Exchange();
        reader_.Release();
        if (joined_) {
            data_event_.Close();
        } else {
            if (opened_) relay_.CloseExchange();
            if (created_) {
                data_event_.Set();
                data_event_.Close();
            }
        }
        ui::PostMessage(r_.window, vantrel::VLM_EXCHANGE_DONE, res_.ToParam());
        return res_;
    }

  private:
    bool Closing() const { return ctx_.closing.load(); }
    // Closing or a new address; the address change is taken note of here.
    bool Interrupted() const {
        // exchange(false) reads and clears the flag in one step, so an address change interrupts
        // only the first check that sees it.
        const bool moved = ctx_.address_changed.exchange(false);
        return ctx_.closing.load() || moved;
    }

    void Exchange() {
        const ExchangeRequest& req = r_.request;
        // The panel-lock check is skipped for send exchanges, with kFlagNoPanelLock, and for the
        // panel-lock query command itself, compared ignoring ASCII case. A refused check returns
        // with res_ still Failed and nothing opened.
        if (!(req.flags & (kFlagSendExchange | kFlagNoPanelLock)) &&
            !text::EqualsIgnoreAsciiCase(req.command, kPanelLockQuery)) {
            if (!RunPanelLockCheck(page_)) return;
        }
        const std::u16string event_name = DataEventName(r_.printer);
        data_event_ = sync::Event::OpenNamed(event_name);
        // The event is signalled when its exchange ends; a handle that a
        // late reader still holds keeps it in existence, so only an event
        // that is not signalled means an open exchange.
        if (data_event_ && data_event_.Wait(0) == sync::WaitResult::kTimedOut) {
            // Another exchange for this printer is open: ask within it.
            joined_ = true;
        } else {
            // Otherwise this exchange creates the event itself. created_ records whether that
            // worked, and a failure to create it does not stop the exchange.
            data_event_ = OpenExchangeEvent(r_.printer);
            created_ = static_cast<bool>(data_event_);
            if (!HasStatusManager(ctx_)) return;
            if (!WaitUntilReady()) return;
            if (!Open()) return;
        }
        if (!Send()) return;
        Pause(kDirectRetryMs, closing_);
        // From here any early return from Read leaves Failed unless the page accepts a reply. The
        // pause before it ends only on closing.
        res_ = Outcome::Failed();
        relay_.AskForReply();
        Read();
    }

    bool WaitUntilReady() {
        // Unlike CheckReadiness, an address change ends this wait instead of being waited out.
        // Each pass sets res_ afresh: Failed, or Busy for a busy service, and back to Failed for
        // an off or unknown printer. A false return therefore leaves the last pass's reason in
        // res_.
        for (int pass = 0; pass < kDirectReadinessPasses; ++pass) {
            res_ = Outcome::Failed();
            if (!ctx_.owner_window.load()) return false;
            if (!RefreshStatusAndWait(page_, kDirectRefreshWaitMs, closing_)) return false;
            if (Interrupted()) return false;
            const ui::HWND owner = ctx_.owner_window.load();
            if (!owner) return false;
            ui::SendMessage(owner, vantrel::VLM_STATUS_CHANGED);
            bool ready = PrinterReady(ctx_, r_.request.readiness_class);
            if (Interrupted()) return false;
            const StatusWords words = StatusOf(ctx_);
            if (ServiceBusy(words)) {
                res_ = Outcome::Busy();
                ready = false;
            }
            if (PrinterOffOrUnknown(words)) {
                res_ = Outcome::Failed();
                ready = false;
            }
            if (ready) return true;
            if (pass + 1 < kDirectReadinessPasses) Pause(kDirectRetryMs, closing_);
        }
        return false;
    }

    bool Open() {
        const ExchangeKind kind =
            (r_.request.flags & kFlagSendExchange) ? ExchangeKind::kSend : ExchangeKind::kMc;
        const WriteResult w = WriteWithRetry([&] { return relay_.OpenExchange(kind); },
                                             [&] { return Interrupted(); });
        if (w.outcome == WriteOutcome::kDone) {
            opened_ = true;
            return true;
        }
        // A stop leaves res_ as it was, which is Failed after a successful readiness wait.
        if (w.outcome != WriteOutcome::kStopped)
            res_ = w.outcome == WriteOutcome::kBusy ? Outcome::Busy() : Outcome::Failed();
        return false;
    }

    bool Send() {
        const std::u16string framed = message_.Frame(r_.request.command);
        const WriteResult w = WriteWithRetry([&] { return relay_.SendRequest(framed); },
                                             [&] { return Interrupted(); });
        if (w.outcome == WriteOutcome::kDone) return true;
        if (w.outcome != WriteOutcome::kStopped)
            res_ = w.outcome == WriteOutcome::kBusy ? Outcome::Busy() : Outcome::Failed();
        return false;
    }

    // Counts an answer that no reply is there yet; false when there were
    // too many in a row.
    bool CountNoReply() {
        // With the limit 5, calls one to six raise the count to 6 and return true. The seventh
        // finds 6 > 5 and returns false.
        if (no_reply_ > kDirectNoReplyLimit) return false;
        ++no_reply_;
        return true;
    }

    void Read() {
        bool clear_first = true;
        const int limit = r_.poll_limit;
        int reads = 0;
        for (;;) {
            if (Interrupted()) return;
            // A poll limit of -1 means no limit. With a limit of 3, the fourth pass gets 4 > 3,
            // resets the page's limit to -1 and returns with res_ Failed.
            if (limit != -1 && ++reads > limit) {
                page_.SetPollLimit(-1);
                return;
            }
            std::u16string text;
            const int read = reader_.Read(relay_, ReadEntry::kEngine, text);
            // Only OVSRM_NO_VALUE_YET counts toward the no-reply limit. Other non-OK codes retry
            // every second until an interrupt or the poll limit ends the loop.
            if (read == OVSRM_NO_VALUE_YET) {
                if (!CountNoReply()) return;
                relay_.AskForReply();
                Pause(kDirectRetryMs, closing_);
                continue;
            }
            if (read == ReplyReader::kBufferFailed) {
                res_ = Outcome::Failed();
                return;
            }
            if (read != OVSRM_OK) {
                relay_.AskForReply();
                Pause(kDirectRetryMs, closing_);
                continue;
            }
            // The relay hands back everything since the request, so a text
            // other than the last one means the printer has sent something:
            // a check that keeps reporting is not cut off by the quiet polls
            // between its reports.
            if (text != message_.ReplyText()) no_reply_ = 0;
            if (!message_.SetReply(text, clear_first)) {
                // A text that does not parse is also retried. The answer to the new ask counts
                // toward the limit only when it says there is no value yet.
                if (relay_.AskForReply() == OVSRM_NO_VALUE_YET && !CountNoReply()) return;
                Pause(kDirectRetryMs, closing_);
                continue;
            }
            reader_.Release();
            if (Interrupted()) return;
            const auto answer = static_cast<vantrel::ReplyAnswer>(
                ui::SendMessage(r_.window, vantrel::VLM_PJL_REPLY,
                                reinterpret_cast<ui::WPARAM>(&message_.Entries()), 0));
            if (answer == vantrel::ReplyAnswer::kAccepted) {
                res_ = Outcome::Done();
                return;
            }
            // Any answer other than accepted or incomplete ends the read with res_ Failed.
            if (answer != vantrel::ReplyAnswer::kIncomplete) return;
            // Not complete yet: the page has had these entries and cannot
            // empty the list itself, so the next delivery carries only the
            // blocks that arrive after them.
            message_.ClearEntries();
            clear_first = false;
            // The next reply is asked for at once, without the 1 s pause of the retry paths.
            relay_.AskForReply();
        }
    }

    ExchangeRequester& page_;
    vantrel::PrinterContext& ctx_;
    const DirectRequest r_;
    const Relay relay_;
    // Checks only the closing flag, so the 1 s pauses are not cut short by an address change.
    // Interrupted catches that at the next check.
    const StopCheck closing_ = [this] { return Closing(); };
    PjlMessage message_;
    ReplyReader reader_;
    sync::Event data_event_;
    Outcome res_ = Outcome::Failed();
    // Counts consecutive no-reply answers and is reset when a reply text differs from the last
    // one.
    int no_reply_ = 0;
    // These three flags record how far Exchange got and choose Run's cleanup.
    bool joined_ = false;
    bool created_ = false;
    bool opened_ = false;
};

}  // namespace

// Copies the request as it stands, so later changes to the page's request, window, printer or poll
// limit do not reach a running exchange.
DirectRequest SnapshotRequest(const ExchangeRequester& page) {
    DirectRequest r;
    r.request = page.request();
    r.window = page.window();
    r.printer = page.context().printer_name;
    r.poll_limit = page.poll_limit();
    return r;
}

Outcome RunDirectExchange(ExchangeRequester& page, DirectRequest request) {
    return DirectExchange(page, std::move(request)).Run();
}

}  // namespace ov::link
