/*
 * Runs the modal panel-lock password dialog and the exchanges behind it. OnInit queries the lock
 * state synchronously and may end the dialog at once or resubmit the remembered password. A typed
 * password is encoded by OnOk and sent on a worker thread while SetBusy disables the window.
 * OnReply turns the printer's first reply entry into reply_state_, and OnDone reads that state
 * together with the exchange outcome to close, warn or count a failure. CheckPanelLock maps how
 * the dialog ended onto the context's panel-lock state.
 */
#include "tool/link/password_dialog.h"

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_support.h"
#include "tool/link/exchange_worker.h"
#include "tool/link/panel_lock.h"
#include "tool/link/pjl_reply.h"

namespace ov::link {

namespace ids = res::vantrel;

namespace {

// Reads allowed to each of the dialog's exchanges.
constexpr int kPasswordPollLimit = 5;
// Failures after which the dialog gives up.
constexpr int kMaxFailures = 2;
// How often the dialog looks whether the Vantrel closes.
constexpr std::uint64_t kClosingTimer = 1;
constexpr std::uint32_t kClosingTimerMs = 250;

}  // namespace

PasswordDialog::PasswordDialog(vantrel::PrinterContext& context, const LinkServices& services)
    : ExchangeRequester(context, services) {}

PasswordDialog::~PasswordDialog() {
    WaitForWorkers();
}

ui::INT_PTR PasswordDialog::Run(ui::HWND parent) {
    const std::uint16_t lang = services().lang_id;
    const auto tmpl = LinkDialog(lang, ids::dlg::kPasswordDialog);
    if (!tmpl) return ui::IDCANCEL;
    EnsureBridge();
    const ui::INT_PTR result = ui::DialogBoxIndirectParam(
        *tmpl, LinkDialogResources(lang), parent,
        [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) { return Proc(h, m, w, l); });
    // A submission still under way ends by itself; its messages to the
    // dialog go nowhere now.
    WaitForWorkers();
    SetWindow(0);
    hwnd_ = 0;
    // Any result other than IDOK, including an error from the dialog call itself, is reported as
    // IDCANCEL.
    return result == ui::IDOK ? ui::IDOK : ui::IDCANCEL;
}

ui::INT_PTR PasswordDialog::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM) {
    switch (msg) {
        case ui::WM_INITDIALOG:
            hwnd_ = hwnd;
            SetWindow(hwnd);
            OnInit();
            return 1;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == ui::IDOK) OnOk();
            if (ui::LOWORD(wParam) == ui::IDCANCEL) OnCancel();
            return 1;
        case vantrel::VLM_PJL_REPLY:
            // The reply list arrives by pointer in wParam; ToResult turns OnReply's answer into
            // this message's return value.
            return vantrel::ToResult(OnReply(reinterpret_cast<const ReplyList*>(wParam)));
        case vantrel::VLM_EXCHANGE_DONE:
            OnDone(Outcome::FromParam(wParam));
            return 0;
        case ui::WM_TIMER:
            // The Vantrel closes: nobody is left to type a password.
            if (wParam == kClosingTimer && context().closing.load()) {
                SetBusy(false);
                ui::EndDialog(hwnd_, ui::IDCANCEL);
            }
            return 0;
        default:
            return 0;
    }
}

// The whole request is replaced, so nothing from the lock query survives. current_ keeps the
// encoded text so that OnReply can store it in the context once the printer answers RESULT=OK.
void PasswordDialog::SetSubmission(const std::u16string& encoded) {
    current_ = encoded;
    ExchangeRequest& r = request();
    r = ExchangeRequest{};
    r.command = PanelPasswordCommand(current_);
    r.mode = ExchangeMode::kDirect;
    r.flags = kFlagSendExchange;
    SetPollLimit(kPasswordPollLimit);
}

void PasswordDialog::OnInit() {
    vantrel::PrinterContext& ctx = context();
    ExchangeRequest& r = request();
    r = ExchangeRequest{};
    r.command = std::u16string(kPanelLockQuery);
    r.mode = ExchangeMode::kDirect;
    SetPollLimit(kPasswordPollLimit);
    // This runs before the dialog is shown, so the dialog can end unseen; reply_state_ then holds
    // what OnReply made of the answer.
    const Outcome outcome = RunDirectExchange(*this, SnapshotRequest(*this));

    if (reply_state_ == kUnlocked) {
        ui::EndDialog(hwnd_, ui::IDOK);
        return;
    }
    // No reply, or a first entry keyed other than the lock query, leaves a state that is neither
    // locked nor unlocked; the dialog cancels, recording kServiceBusy only for a busy outcome.
    if (reply_state_ != kLocked) {
        if (outcome == Outcome::Busy())
            ctx.panel_lock_state.store(vantrel::PanelLockState::kServiceBusy);
        ui::EndDialog(hwnd_, ui::IDCANCEL);
        return;
    }
    // A password accepted earlier in this run is resubmitted at once. auto_sent_ marks it so that
    // OnDone treats a refusal quietly and restarts the failure count.
    if (!ctx.panel_lock_password.empty()) {
        SetSubmission(ctx.panel_lock_password);
        if (const ui::HWND progress = ctx.progress_window.load())
            ui::PostMessage(progress, vantrel::VLM_PROGRESS_STEP,
                            static_cast<ui::WPARAM>(ProgressStep::kCheckPassword));
        auto_sent_ = true;
        RunDirectExchange(*this, SnapshotRequest(*this));
    }
    // The edit takes four characters, one per digit; the timer lets a closing of the tool end a
    // dialog that is waiting for input.
    ui::edit::SetLimitText(ui::GetDlgItem(hwnd_, ids::ctl::kPasswordEdit), 4);
    ui::SetTimer(hwnd_, kClosingTimer, kClosingTimerMs);
}

vantrel::ReplyAnswer PasswordDialog::OnReply(const ReplyList* list) {
    // The dialog stays disabled until the submission has ended
    // (VLM_EXCHANGE_DONE), so that a second one cannot start meanwhile.
    if (!list || list->empty()) return vantrel::ReplyAnswer::kNothingToDo;
    // Only the first entry decides. A key equal to the lock query answers that query: ON means
    // locked, and any other value means unlocked. Any other first entry answers a submission.
    const ReplyEntry& first = (*list)[0];
    if (text::EqualsIgnoreAsciiCase(first.key, kPanelLockQuery)) {
        reply_state_ = text::EqualsIgnoreAsciiCase(first.value, u"ON") ? kLocked : kUnlocked;
    } else if (text::EqualsIgnoreAsciiCase(first.value, u"RESULT=OK")) {
        context().panel_lock_password = current_;
        reply_state_ = kAccepted;
    } else {
        reply_state_ = kRejected;
        // A refusal is counted here; OnDone counts only attempts that got no reply, so each
        // attempt adds one.
        ++failures_;
    }
    return vantrel::ReplyAnswer::kAccepted;
}

void PasswordDialog::SetBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    // Disabling the whole dialog blocks OK and Cancel while a submission runs; OnOk and OnCancel
    // also check busy_.
    ui::EnableWindow(hwnd_, !busy);
}

void PasswordDialog::Warn(int text_id) {
    ShowLinkMessage(hwnd_, services().lang_id, text_id, ui::MB_OK | ui::MB_ICONWARNING);
}

void PasswordDialog::Fail() {
    context().panel_lock_state.store(vantrel::PanelLockState::kFailed);
    ui::EndDialog(hwnd_, ui::IDCANCEL);
}

void PasswordDialog::OnOk() {
    if (busy_) return;
    const std::u16string entry = ui::GetDlgItemText(hwnd_, ids::ctl::kPasswordEdit);
    // Text that PanelPlainText or EncodePanelPassword refuses never reaches the printer but still
    // counts: with kMaxFailures 2, the third bad entry (failures_ 3) ends the dialog.
    const auto plain = PanelPlainText(entry);
    const auto encoded =
        plain ? EncodePanelPassword(*plain, services().panel_key) : std::optional<std::u16string>();
    if (!encoded) {
        Warn(ids::str::kInvalidPassword);
        if (++failures_ > kMaxFailures) Fail();
        return;
    }
    SetSubmission(*encoded);
    ui::SetFocus(ui::GetDlgItem(hwnd_, ui::IDOK));
    SetBusy(true);
    DirectRequest snapshot = SnapshotRequest(*this);
    sync::Thread worker =
        sync::Thread::Start([this, snapshot = std::move(snapshot)]() mutable -> std::uint32_t {
            return static_cast<std::uint32_t>(
                RunDirectExchange(*this, std::move(snapshot)).ToParam());
        });
    if (!worker) {
        // A thread that cannot start is reported as a failed exchange through the usual message,
        // so OnDone re-enables the dialog, warns and counts the attempt.
        ui::PostMessage(hwnd_, vantrel::VLM_EXCHANGE_DONE, Outcome::Failed().ToParam());
        return;
    }
    AdoptWorker(std::move(worker));
}

void PasswordDialog::OnCancel() {
    if (busy_) return;
    Fail();
}

void PasswordDialog::OnDone(Outcome outcome) {
    SetBusy(false);
    const ui::HWND edit = ui::GetDlgItem(hwnd_, ids::ctl::kPasswordEdit);
    // A busy printer gets its own warning. The attempt counts only if OnReply has not already
    // counted a refusal, and reply_state_ is reset for the next try.
    if (outcome == Outcome::Busy()) {
        Warn(ids::str::kSendBusy);
        if (reply_state_ == kNoReply) ++failures_;
        reply_state_ = kNoReply;
        ui::SetFocus(edit);
    } else if (outcome != Outcome::Failed() && reply_state_ != kRejected) {
        if (reply_state_ == kAccepted) ui::EndDialog(hwnd_, ui::IDOK);
        return;
    } else if (auto_sent_) {
        // The remembered password is refused now (or was not answered): ask
        // the user, without a message and with a clean count.
        reply_state_ = kNoReply;
        auto_sent_ = false;
        context().panel_lock_state.store(vantrel::PanelLockState::kAbandoned);
        failures_ = 0;
        return;
    } else {
        Warn(ids::str::kInvalidPassword);
        if (reply_state_ == kNoReply) ++failures_;
        reply_state_ = kNoReply;
        ui::SetFocus(edit);
    }
    // Three refused typed passwords give failures_ 1, 2, 3; the third passes kMaxFailures and ends
    // the dialog with kFailed.
    if (failures_ > kMaxFailures) Fail();
}

bool CheckPanelLock(ExchangeRequester& requester) {
    vantrel::PrinterContext& ctx = requester.context();
    PasswordDialog dialog(ctx, requester.services());
    const ui::HWND progress = ctx.progress_window.load();
    // An open progress dialog becomes the parent, so the password dialog appears above it.
    const ui::INT_PTR result = dialog.Run(progress ? progress : requester.window());
    if (result == ui::IDOK) {
        ctx.panel_lock_state.store(vantrel::PanelLockState::kAuthenticated);
        return true;
    }
    vantrel::PanelLockState unknown = vantrel::PanelLockState::kUnknown;
    // Only an unknown state becomes kAbandoned; kFailed, kServiceBusy or kAbandoned recorded by
    // the dialog stays.
    ctx.panel_lock_state.compare_exchange_strong(unknown, vantrel::PanelLockState::kAbandoned);
    return false;
}

}  // namespace ov::link
