/*
 * Runs the worker side of apply, one-way and file exchanges behind the progress dialog, and starts
 * a job send through that dialog. A worker reports through the job's Init, Step and End. It checks
 * the panel lock and readiness, then sends through the relay with retries. It then waits for the
 * printer to leave its busy state before passing the outcome to End. Waits take the job's stop
 * check, and WaitReady returns as soon as the owner window is cleared.
 */
#include "tool/link/restart_apply.h"

#include <filesystem>
#include <fstream>
#include <new>

#include "common/status_record.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "tool/base/messages.h"
#include "tool/link/pjl_message.h"
#include "tool/link/progress_dialog.h"
#include "tool/link/spool_job.h"

namespace ov::link {

namespace {

constexpr std::uint32_t kRefreshWaitMs = 30000;
constexpr std::uint32_t kOneWaySettleMs = 2000;
constexpr std::uint32_t kRestartSettleMs = 3000;
constexpr std::uint32_t kNetworkSettleMs = 10000;
constexpr std::uint32_t kReadyRetryMs = 3000;
constexpr std::uint32_t kBeforeRestartMs = 2000;
constexpr std::uint32_t kBeforeVerifyMs = 2000;
constexpr std::uint32_t kAfterSpoolMs = 2000;
constexpr std::uint32_t kFollowUpRetryMs = 1000;
constexpr int kFollowUpAttempts = 6;
constexpr int kApplyReadyPasses = 30;
constexpr int kJobReadyPasses = 20;
// A print file larger than this is not a chart; it is not read.
constexpr std::uintmax_t kMaxPrintFileBytes = 256u << 20;

// The whole file, or nothing when it is missing, empty or unreadable.
std::optional<std::vector<std::uint8_t>> ReadPrintFile(std::u16string_view path) {
    // Any filesystem or stream exception also yields nothing; a short read is refused rather than
    // padded with zeros.
    try {
        const std::filesystem::path file(text::ToUtf8(path));
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (ec || size == 0 || size > kMaxPrintFileBytes) return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

Outcome SendText(ProgressJob& job, std::u16string_view text, ExchangeMode mode) {
    if (!HasStatusManager(job.ctx)) return Outcome::Failed();
    const Relay relay = RelayOf(job.ctx);
    PjlMessage message;
    const std::u16string framed = message.Frame(text);
    // One-way modes write the framed text in a single relay call, with no exchange to open.
    if (mode != ExchangeMode::kQuery)
        return WriteResultCode(
            WriteWithRetry([&] { return relay.SendOneWay(framed); }, job.ctx.closing));
    const WriteResult w = WriteWithRetry(
        [&] {
            int r = relay.OpenExchange(ExchangeKind::kSend);
            if (r != OVSRM_OK) return r;
            r = relay.SendRequest(framed);
            // Closing after a failed send lets the next retry open a fresh exchange.
            if (r != OVSRM_OK) relay.CloseExchange();
            return r;
        },
        job.ctx.closing);
    // Only a query that was sent gets the printer's exchange event stored in the job.
    if (w.outcome == WriteOutcome::kDone) job.data_event = OpenExchangeEvent(job.printer);
    return WriteResultCode(w);
}

Outcome SendJobBytes(ProgressJob& job, std::span<const std::uint8_t> bytes) {
    if (!HasStatusManager(job.ctx)) return Outcome::Failed();
    const Relay relay = RelayOf(job.ctx);
    return WriteResultCode(WriteWithRetry([&] { return relay.SendBytes(bytes); }, job.ctx.closing));
}

int WaitReady(ProgressJob& job, int passes) {
    vantrel::PrinterContext& ctx = job.ctx;
    const StopCheck stop = job.Stop();
    // Returns 1 once the printer is not busy or the passes run out, and 0 when the owner window is
    // gone, a refresh fails or the job stops; the workers here ignore the result.
    if (!ctx.owner_window.load()) return 0;
    if (!RefreshStatusAndWait(job.requester, kRefreshWaitMs, stop)) return 0;
    if (job.request.mode == ExchangeMode::kOneWay || job.request.mode == ExchangeMode::kSendFile)
        Pause(kOneWaySettleMs, stop);
    const auto settle = [&] {
        if (job.restart_now) Pause(kRestartSettleMs, stop);
        if ((job.request.flags & kFlagNetworkSettle) && job.port_kind == vantrel::PortKind::Network)
            Pause(kNetworkSettleMs, stop);
    };
    // The settle pauses run before the loop and again right after the loop's first refresh.
    settle();
    for (int i = 0;; ++i) {
        if (!ctx.owner_window.load()) return 0;
        if (!RefreshStatusAndWait(job.requester, kRefreshWaitMs, stop)) return 0;
        if (i == 0) settle();
        if (job.Stopped()) return 0;
        // The owner is loaded again because the main window may clear it while the Vantrel closes,
        // between the checks above.
        const ui::HWND owner = ctx.owner_window.load();
        if (!owner) return 0;
        // The owner window is told of the new status before the busy bits are tested.
        ui::SendMessage(owner, vantrel::VLM_STATUS_CHANGED);
        if (!BusyForReadyWait(StatusOf(ctx))) return 1;
        Pause(kReadyRetryMs, stop);
        // The pause comes before the pass test, so with 30 passes the loop tests the status 32
        // times, at i from 0 to 31, before reporting ready.
        if (i > passes) return 1;
    }
}

Outcome ApplySettings(ProgressJob& job, ExchangeMode mode) {
    Outcome result = CheckReadiness(job);
    if (result != Outcome::Done()) return result;
    if (job.Stopped()) return Outcome::Failed();
    const std::uint32_t flags = job.request.flags;
    // Only the first tray entry with the SSF tray id is examined; paper present or an open tray
    // there refuses the request with its flags.
    if (flags & (kFlagRefuseSsfPaperRegistration | kFlagRefuseSsfPaper)) {
        if (!job.ctx.owner_window.load()) return Outcome::Failed();
        std::vector<std::uint8_t> config;
        if (!RefreshTrayConfiguration(job.requester, &config)) return Outcome::Failed();
        for (const status::BinEntry& e : status::BinConfig(config)) {
            if (job.Stopped()) return Outcome::Failed();
            if (e.tray_id != kSsfTrayId) continue;
            if (e.paper_level == kLevelPaperPresent || e.paper_level == kLevelTrayOpen)
                return Outcome::Refused(flags);
            break;
        }
    }
    result = SendText(job, job.request.command, mode);
    if (result != Outcome::Failed()) return result;
    // A failed send is reported as busy when the status words show the service occupied with the
    // printer.
    return ServiceBusy(StatusOf(job.ctx)) ? Outcome::Busy() : Outcome::Failed();
}

void RunApplyWorker(ProgressJob& job) {
    const StopCheck stop = job.Stop();
    const ExchangeMode mode = job.request.mode;
    job.Init(0, 4);
    if (!(job.request.flags & kFlagNoPanelLock)) {
        if (const auto refusal = PanelLockRefusal(job)) {
            job.End(*refusal);
            return;
        }
    }
    job.Step(mode == ExchangeMode::kApply ? ProgressStep::kSetInfo : ProgressStep::kSendInfo);
    Outcome outcome = ApplySettings(job, mode);
    if (outcome != Outcome::Done()) {
        job.success.store(false);
        job.End(outcome);
        return;
    }
    // The dialog's answer 1 turns an advised restart into one made now, and the advice is cleared
    // so it is not asked again.
    if (!job.restart_now && job.restart_advised) {
        if (job.Step(ProgressStep::kAskRestart) == 1) {
            job.restart_advised = false;
            job.restart_now = 1;
        }
    }
    if (job.restart_now) {
        Pause(kBeforeRestartMs, stop);
        // The restart's own failure is not reported: the ready wait below
        // ends after its passes in any case.
        SendText(job, kRebootCommand, ExchangeMode::kOneWay);
    }
    // With this flag, a restart skips the ready wait and any follow-up read; asking for a status
    // refresh is enough for success.
    if ((job.request.flags & kFlagRefreshAfterRestart) && job.restart_now) {
        if (job.ctx.owner_window.load() && RequestStatusRefresh(job.requester, nullptr))
            job.success.store(true);
    } else {
        WaitReady(job, kApplyReadyPasses);
        // A follow-up query is sent only outside one-way mode; without one, reaching here counts
        // as success.
        if (mode == ExchangeMode::kOneWay || job.request.follow_up.empty()) {
            job.success.store(true);
        } else {
            Outcome sent = Outcome::Failed();
            // Up to six sends are made, one second apart, until one completes.
            for (int attempt = 0; attempt < kFollowUpAttempts; ++attempt) {
                if (attempt > 0) Pause(kFollowUpRetryMs, stop);
                sent = SendText(job, job.request.follow_up, ExchangeMode::kQuery);
                if (sent == Outcome::Done()) break;
            }
            if (sent != Outcome::Done()) {
                job.success.store(false);
                outcome = sent;
            } else {
                Pause(kBeforeVerifyMs, stop);
                // Only a read-back that the page accepted verifies the apply;
                // reads that ran out without an answer do not.
                job.success.store(false);
                if (ReadReplies(job, vantrel::VERIFY_PASS) == Outcome::Failed() ||
                    !job.success.load()) {
                    job.success.store(false);
                    outcome = Outcome::Failed();
                }
            }
        }
    }
    job.End(outcome);
}

// Example: the pattern charts/%s/chart_%s.prn with A4 gives charts/%s/chart_A4.prn. Any size other
// than Letter or A4 gives nothing, and a name without the placeholder is returned unchanged.
std::optional<std::u16string> PaperFilePath(std::u16string_view pattern, std::uint16_t paper_size) {
    std::u16string_view code;
    if (paper_size == kPaperLetter)
        code = u"LT";
    else if (paper_size == kPaperA4)
        code = u"A4";
    else
        return std::nullopt;
    std::u16string path(pattern);
    // Only the file name holds the placeholder: a folder named with "%s"
    // stays as it is.
    const std::size_t slash = path.find_last_of(u"/\\");
    const std::size_t name = slash == std::u16string::npos ? 0 : slash + 1;
    const std::size_t at = path.find(u"%s", name);
    if (at != std::u16string::npos) path.replace(at, 2, code);
    return path;
}

Outcome RunJobStep(ProgressJob& job) {
    Outcome result = CheckReadiness(job);
    if (result != Outcome::Done()) return result;
    if (job.Stopped()) return Outcome::Failed();
    const std::uint32_t flags = job.request.flags;
    // Without the spool flag, the job bytes given to the dialog go to the printer unchanged
    // through the relay.
    if (!(flags & kFlagSpoolFile)) {
        result = SendJobBytes(job, job.job_bytes);
    } else {
        std::u16string path = job.request.command;
        if (flags & kFlagChoosePaperSize) {
            if (!job.ctx.owner_window.load()) return Outcome::Failed();
            std::vector<std::uint8_t> config;
            if (!RefreshTrayConfiguration(job.requester, &config)) return Outcome::Failed();
            std::optional<std::u16string> chosen;
            // The first tray whose paper size is Letter or A4 chooses the file; if there is no
            // such tray, the request is refused.
            for (const status::BinEntry& e : status::BinConfig(config)) {
                chosen = PaperFilePath(job.request.command, e.paper_size);
                if (chosen) break;
            }
            if (!chosen) return Outcome::Refused(flags);
            path = *chosen;
        }
        const auto bytes = ReadPrintFile(path);
        Spooler* spooler = job.requester.services().spooler;
        // A missing, empty or oversized file fails the step, as does a requester with no spooler.
        if (!bytes || !spooler) return Outcome::Failed();
        // The job title is the document name.
        const bool spooled = SpoolBytes(*spooler, job.printer, job.request.follow_up, *bytes);
        // The pause runs whether or not the spooler took the job.
        Pause(kAfterSpoolMs, job.Stop());
        // A job the spooler did not take is a failed job.
        result = spooled ? Outcome::Done() : Outcome::Failed();
    }
    // A stop at this point fails the step even when the bytes were sent.
    if (job.Stopped()) return Outcome::Failed();
    job.Step(ProgressStep::kAdvance);
    return result;
}

void RunFileWorker(ProgressJob& job) {
    job.Init(0, 5);
    if (!(job.request.flags & kFlagNoPanelLock)) {
        if (const auto refusal = PanelLockRefusal(job)) {
            job.End(*refusal);
            return;
        }
    }
    job.Step(ProgressStep::kSendInfo);
    const Outcome outcome = RunJobStep(job);
    if (outcome == Outcome::Done()) {
        // Success follows a completed step whether or not the ready wait saw the printer become
        // idle.
        WaitReady(job, kJobReadyPasses);
        job.success.store(true);
    }
    job.End(outcome);
}

ExchangeResult RequestJobSend(ExchangeRequester& page, std::span<const std::uint8_t> job,
                              ReadinessClass readiness_class, std::uint32_t flags) {
    page.EnsureBridge();
    ExchangeRequest request;
    request.mode = ExchangeMode::kSendFile;
    request.readiness_class = readiness_class;
    request.flags = flags;
    // The bytes are copied into the dialog's own vector, and no restart is advised for a job send.
    ProgressDialog dialog(page, request, false, std::vector<std::uint8_t>(job.begin(), job.end()));
    const ui::INT_PTR result = dialog.Run(page.window());
    // The context's progress window is cleared once the dialog has returned.
    page.context().progress_window.store(0);
    // Both IDCANCEL and -1, a dialog that could not be made, map to kFailed.
    return result == ui::IDOK ? ExchangeResult::kDone : ExchangeResult::kFailed;
}

}  // namespace ov::link
