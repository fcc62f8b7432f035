/*
 * Shows the progress of one exchange run by a worker thread, ending with IDOK only when the worker
 * reports success. The dialog and worker share a ProgressJob through a shared pointer. The worker
 * reports with VLM_PROGRESS_INIT, STEP and END messages, and the dialog sets abandoned when it
 * ends early. The worker starts when the dialog is first shown, and the context's progress_window
 * names the dialog while it exists. FailureTextId picks the warning shown on failure.
 */
#include "tool/link/progress_dialog.h"

#include "platform/clock/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"

namespace ov::link {

namespace ids = res::vantrel;

namespace {

// How long the dialog waits for its worker when the Vantrel closes.
constexpr std::uint32_t kClosingWaitMs = 10000;
// The full bar stays on screen this long before the dialog ends.
constexpr std::uint32_t kFinishPauseMs = 1000;

int StepTextId(ProgressStep step) {
    switch (step) {
        case ProgressStep::kGetInfo:
            return ids::str::kGetInfo;
        case ProgressStep::kSetInfo:
            return ids::str::kSetInfo;
        case ProgressStep::kSendInfo:
            return ids::str::kSendInfo;
        case ProgressStep::kCheckPassword:
            return ids::str::kCheckPassword;
        default:
            return 0;
    }
}

}  // namespace

int FailureTextId(Outcome outcome, ExchangeMode mode, vantrel::PanelLockState panel_lock_state) {
    // The checks run in order: busy, then the refusal bits (registration, clean developer, paper
    // size), then a failed panel-lock authentication, then a plain failure by mode.
    if (outcome == Outcome::Busy())
        return mode == ExchangeMode::kQuery ? ids::str::kQueryBusy : ids::str::kSendBusy;
    // A refusal names the request flag it was refused for.
    if (const std::uint32_t bits = outcome.refusal()) {
        if (bits & kFlagRefuseSsfPaperRegistration) return ids::str::kSsfRegistration;
        if (bits & kFlagRefuseSsfPaper) return ids::str::kSsfCleanDeveloper;
        if (bits & kFlagChoosePaperSize) return ids::str::kWrongPaperSize;
    }
    if (panel_lock_state == vantrel::PanelLockState::kFailed) return ids::str::kAuthFailed;
    return mode == ExchangeMode::kQuery ? ids::str::kQueryFailed : ids::str::kSendFailed;
}

ProgressDialog::ProgressDialog(ExchangeRequester& page, const ExchangeRequest& request,
                               bool restart_advised, std::vector<std::uint8_t> job_bytes)
    : job_(std::make_shared<ProgressJob>(page, request, restart_advised, std::move(job_bytes))) {}

ProgressDialog::~ProgressDialog() {
    job_->abandoned.store(true);
    WaitForThreadHandlingSent(worker_, kInfinite);
}

ui::INT_PTR ProgressDialog::Run(ui::HWND parent) {
    const std::uint16_t lang = job_->requester.services().lang_id;
    const auto tmpl = LinkDialog(lang, ids::dlg::kProgressDialog);
    // -1 means the dialog could not be shown, which is distinct from IDCANCEL.
    if (!tmpl) return -1;
    const ui::INT_PTR result = ui::DialogBoxIndirectParam(
        *tmpl, LinkDialogResources(lang), parent,
        [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) { return Proc(h, m, w, l); });
    // Normally the worker has posted its end and is gone. When the dialog
    // went otherwise, it stops at its next check; what it still sends to
    // this thread is handled meanwhile.
    if (!finished_) job_->abandoned.store(true);
    WaitForThreadHandlingSent(worker_, kInfinite);
    worker_.Close();
    hwnd_ = 0;
    return result == -1 ? -1 : (result == ui::IDOK ? ui::IDOK : ui::IDCANCEL);
}

ui::INT_PTR ProgressDialog::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam,
                                 ui::LPARAM lParam) {
    switch (msg) {
        case ui::WM_INITDIALOG:
            hwnd_ = hwnd;
            job_->dialog.store(hwnd);
            // Publishing the window lets other dialogs, such as the password dialog, use it as
            // parent and post steps to it.
            job_->ctx.progress_window.store(hwnd);
            return 1;
        case ui::WM_SHOWWINDOW:
            if (wParam && !started_) {
                started_ = true;
                StartWorker();
            }
            return 0;
        case ui::WM_COMMAND:
        case ui::WM_CLOSE:
            // The user cannot end the dialog.
            return 1;
        case vantrel::VLM_PROGRESS_INIT:
            OnInit(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case vantrel::VLM_PROGRESS_STEP:
            return OnStep(static_cast<ProgressStep>(wParam));
        case vantrel::VLM_PROGRESS_END:
            OnEnd(Outcome::FromParam(wParam));
            return 0;
        case ui::WM_DESTROY:
            // The window is cleared only if it still names this dialog, so a newer progress window
            // is not erased.
            job_->ctx.progress_window.compare_exchange_strong(hwnd, 0);
            return 0;
        default:
            return 0;
    }
}

void ProgressDialog::StartWorker() {
    // The lambda holds its own reference to the job, so the job stays alive as long as the worker
    // runs.
    auto job = job_;
    void (*work)(ProgressJob&) = nullptr;
    switch (job->request.mode) {
        case ExchangeMode::kQuery:
            work = RunQueryWorker;
            break;
        case ExchangeMode::kApply:
        case ExchangeMode::kOneWay:
            work = RunApplyWorker;
            break;
        case ExchangeMode::kSendFile:
            work = RunFileWorker;
            break;
        default:
            break;
    }
    // A mode without a worker leaves worker_ empty, so the failure message below ends the dialog
    // just as for a thread that could not start.
    if (work)
        worker_ = sync::Thread::Start([job, work]() -> std::uint32_t {
            work(*job);
            return 0;
        });
    if (!worker_) ui::PostMessage(hwnd_, vantrel::VLM_PROGRESS_END, Outcome::Failed().ToParam());
}

void ProgressDialog::Repaint() {
    ui::InvalidateRect(hwnd_);
    ui::UpdateWindow(hwnd_);
}

void ProgressDialog::OnInit(int min, int max) {
    const std::uint16_t lang = job_->requester.services().lang_id;
    ui::SetDlgItemText(hwnd_, ids::ctl::kProgressText, LinkText(lang, ids::str::kGetInfo));
    const ui::HWND bar = ui::GetDlgItem(hwnd_, ids::ctl::kProgressBar);
    ui::progress::SetRange(bar, min, max);
    ui::progress::SetPos(bar, 0);
    max_ = max;
    steps_ = 0;
}

ui::LRESULT ProgressDialog::OnStep(ProgressStep step) {
    const std::uint16_t lang = job_->requester.services().lang_id;
    if (step == ProgressStep::kAskRestart) {
        const int answer =
            ShowLinkMessage(hwnd_, lang, ids::str::kAskRestart, ui::MB_YESNO | ui::MB_ICONQUESTION);
        // The answer reaches the sender as the message result: 1 for Yes, 0 otherwise.
        return answer == ui::IDYES ? 1 : 0;
    }
    if (const int text = StepTextId(step)) {
        ui::SetDlgItemText(hwnd_, ids::ctl::kProgressText, LinkText(lang, text));
    } else if (step != ProgressStep::kAdvance) {
        return 0;
    }
    ++steps_;
    // The bar stops one short of full: with max_ 4, steps 1 to 3 move it and later steps do not,
    // so only OnEnd fills it.
    if (steps_ < max_) ui::progress::SetPos(ui::GetDlgItem(hwnd_, ids::ctl::kProgressBar), steps_);
    Repaint();
    return 0;
}

void ProgressDialog::OnEnd(Outcome outcome) {
    // A second end message is ignored.
    if (finished_) return;
    finished_ = true;
    vantrel::PrinterContext& ctx = job_->ctx;
    // With no owner window left, the dialog skips the full bar and any message.
    if (outcome == Outcome::Closing() && !ctx.owner_window.load()) {
        // The Vantrel closes: give the worker its time, then go quietly.
        WaitForThreadHandlingSent(worker_, kClosingWaitMs);
        ui::EndDialog(hwnd_, ui::IDCANCEL);
        return;
    }
    ui::progress::SetPos(ui::GetDlgItem(hwnd_, ids::ctl::kProgressBar), max_);
    Repaint();
    // The pause blocks the user-interface thread for a second while the full bar shows.
    SystemClock().SleepMs(kFinishPauseMs);
    if (job_->success.load()) {
        ui::EndDialog(hwnd_, ui::IDOK);
    } else if (ctx.closing.load()) {
        // The exchange did not complete; nobody is left to read a message.
        ui::EndDialog(hwnd_, ui::IDCANCEL);
    } else {
        ctx.address_changed.store(false);
        const int text = FailureTextId(outcome, job_->request.mode, ctx.panel_lock_state.load());
        ShowLinkMessage(hwnd_, job_->requester.services().lang_id, text,
                        ui::MB_OK | ui::MB_ICONWARNING);
        ui::EndDialog(hwnd_, ui::IDCANCEL);
    }
    // A request that interrupted this one found nothing left to stop.
    ctx.interrupted.store(false);
    // Apart from a successful authentication, the panel-lock state returns to unknown, so it does
    // not carry into the next exchange.
    if (ctx.panel_lock_state.load() != vantrel::PanelLockState::kAuthenticated)
        ctx.panel_lock_state.store(vantrel::PanelLockState::kUnknown);
}

}  // namespace ov::link
