/*
 * Runs a settings page as a scrolling dialog whose values are read from and applied to the printer
 * through an ExchangeRequester. A read either sends Query() in one go or, when TwoPhaseLists()
 * gives lists, first sends a probe and then, after a timed pause, the full list chosen from the
 * probe's auto power-off answer. Replies come in as VLM_PJL_REPLY, are stored and shown under a
 * Quiet guard, and are passed on as messages to the main window. User edits enable the apply
 * buttons; Apply builds and sends commands, and the read-back must match before it is committed.
 * Combo boxes are drawn from models kept in combos_ by control id.
 */
#include "tool/pages/settings_page.h"

#include <algorithm>
#include <utility>

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_engine.h"
#include "tool/link/restart_apply.h"
#include "tool/shell/controls.h"
#include "tool/shell/dialog_resources.h"

namespace ov::pages {

namespace ids = res::vantrel;

namespace {

// A reply that holds this query's answer tells StandardNotifications that the printer options were
// read by that reply.
constexpr std::u16string_view kOptionsQuery = u"@PJL INFO IWAOPTIONS\r\n";

// Timers of the pause before phase 2, named after the message that asked for it.
constexpr std::uint64_t kTimerWithoutAutoOff = vantrel::VLM_DEFER_READ_WITHOUT_AUTOOFF;
constexpr std::uint64_t kTimerWithAutoOff = vantrel::VLM_DEFER_READ_WITH_AUTOOFF;

// Extra size of a control fitted to its caption.
constexpr int kFitExtraWidth = 15;
constexpr int kFitExtraHeight = 4;

// Turns a scroll request into the scroll-bar code WM_VSCROLL carries, so key and wheel scrolling
// are posted as WM_VSCROLL and reach OnScroll by the same path as the bar.
ui::WORD ScrollCode(PageScroll::Request r) {
    switch (r) {
        case PageScroll::Request::kLineUp:
            return ui::SB_LINEUP;
        case PageScroll::Request::kLineDown:
            return ui::SB_LINEDOWN;
        case PageScroll::Request::kPageUp:
            return ui::SB_PAGEUP;
        case PageScroll::Request::kPageDown:
            return ui::SB_PAGEDOWN;
        case PageScroll::Request::kTop:
            return ui::SB_TOP;
        case PageScroll::Request::kBottom:
            return ui::SB_BOTTOM;
        case PageScroll::Request::kThumb:
            return ui::SB_THUMBPOSITION;
    }
    // Reached only for a value outside the enum; RequestForCode has no request for SB_ENDSCROLL,
    // so such a posted message does nothing.
    return ui::SB_ENDSCROLL;
}

std::optional<PageScroll::Request> RequestForCode(ui::WORD code) {
    switch (code) {
        case ui::SB_LINEUP:
            return PageScroll::Request::kLineUp;
        case ui::SB_LINEDOWN:
            return PageScroll::Request::kLineDown;
        case ui::SB_PAGEUP:
            return PageScroll::Request::kPageUp;
        case ui::SB_PAGEDOWN:
            return PageScroll::Request::kPageDown;
        case ui::SB_THUMBPOSITION:
        // Dragging and the final thumb position both become kThumb, so the page follows the thumb
        // while it moves; the position comes from the high word of wParam.
        case ui::SB_THUMBTRACK:
            return PageScroll::Request::kThumb;
        case ui::SB_TOP:
            return PageScroll::Request::kTop;
        case ui::SB_BOTTOM:
            return PageScroll::Request::kBottom;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Clears only the stored value strings; the changed flags and pending edits are reset by
// ClearChanged.
void StoredSettings::ClearValues() {
    for (auto& v : values)
        v.clear();
}

// Called once a read is accepted, so nothing the user edited earlier counts as pending any more.
void StoredSettings::ClearChanged() {
    std::fill(changed.begin(), changed.end(), false);
    for (auto& v : pending)
        v.clear();
}

// Marks programmatic changes of the controls, whose notifications are not
// edits by the user.
class SettingsPage::Quiet {
  public:
    // A counter rather than a flag, so guards can nest: the page stays quiet until the last guard
    // ends, and OnCommand ignores notifications while quiet_ is above zero.
    explicit Quiet(SettingsPage& page) : page_(page) { ++page_.quiet_; }
    ~Quiet() { --page_.quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

  private:
    SettingsPage& page_;
};

SettingsPage::SettingsPage(int dialog_id, link::LinkServices services, std::size_t setting_count)
    : dialog_id_(dialog_id), services_(services), settings_(setting_count) {}

SettingsPage::~SettingsPage() {
    // The page's own parts are gone already: the window ends without them.
    destroying_ = true;
    // DestroyWindow sends WM_DESTROY back into Proc, which, because destroying_ is set, only
    // detaches the requester and clears hwnd_ instead of calling OnDestroy.
    if (hwnd_ && ui::IsWindow(hwnd_)) ui::DestroyWindow(hwnd_);
    // The requester goes after the window so the WM_DESTROY handling can still reach it.
    requester_.reset();
}

// Creates the dialog anew on each call, dropping any earlier window; the requester is rebuilt only
// when the context or the language changed, and the scroll state always starts over.
ui::HWND SettingsPage::CreatePageWindow(ui::HWND parent, vantrel::PrinterContext& context,
                                        const shell::UiLanguage& language) {
    if (hwnd_ && ui::IsWindow(hwnd_)) ui::DestroyWindow(hwnd_);
    hwnd_ = 0;
    // The engine's dialogs and messages speak the page's language.
    if (!requester_ || context_ != &context ||
        requester_->services().lang_id != language.LangId()) {
        link::LinkServices services = services_;
        services.lang_id = language.LangId();
        requester_ = std::make_unique<link::ExchangeRequester>(context, services);
    }
    context_ = &context;
    language_ = language;
    scroll_ = PageScroll{};
    auto tmpl = LoadTemplate();
    // A template that cannot be loaded for dialog_id_ in this language gives a null window.
    if (!tmpl) return 0;
    // hwnd_ is still 0 here; OnInit sets it from WM_INITDIALOG, and the lambda routes the dialog's
    // messages to Proc.
    return ui::CreateDialogIndirectParam(
        *tmpl, shell::DialogResourcesFor(language_), parent,
        [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) { return Proc(h, m, w, l); });
}

std::optional<ui::DialogTemplate> SettingsPage::LoadTemplate() const {
    return shell::LoadDialogTemplate(language_, static_cast<std::uint32_t>(dialog_id_));
}

bool SettingsPage::Alive() const {
    return hwnd_ && ui::IsWindow(hwnd_);
}

ui::HWND SettingsPage::Item(int control_id) const {
    return hwnd_ ? ui::GetDlgItem(hwnd_, control_id) : 0;
}

// Picks the phase-two list from the auto power-off state and firmware flag the probe left in the
// context; a page without two-phase lists, or without a context yet, reads Query().
QueryTable SettingsPage::FullReadTable() const {
    const PhaseTwoLists* lists = TwoPhaseLists();
    if (!lists || !context_) return Query();
    return ChooseQueryList(*lists, context_->auto_power_off, context_->new_firmware.load() != 0);
}

// The client height at WM_INITDIALOG; OnInit and ContentHeightChanged build the scroll range from
// this value.
int SettingsPage::ContentHeight() const {
    return client_height_at_init_;
}

// ---------------------------------------------------------------------------
// Messages.

ui::INT_PTR SettingsPage::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // While the destructor runs, no message reaches the page's handlers; WM_DESTROY only clears
    // the window handles.
    if (destroying_) {
        if (msg == ui::WM_DESTROY) {
            if (requester_) requester_->SetWindow(0);
            hwnd_ = 0;
        }
        return 0;
    }
    switch (msg) {
        case ui::WM_INITDIALOG:
            OnInit(hwnd);
            return 0;
        case ui::WM_DESTROY:
            OnDestroy();
            return 0;
        case vantrel::VLM_PAGE_RELOAD:
            Refresh();
            return 0;
        case vantrel::VLM_EXCHANGE_DONE:
            OnExchangeDone(link::Outcome::FromParam(wParam));
            return 0;
        case vantrel::VLM_PJL_REPLY:
            // The reply list travels as a pointer in wParam and the pass flags such as VERIFY_PASS
            // in lParam; the answer goes back as the message result.
            return vantrel::ToResult(OnReply(reinterpret_cast<const ReplyList*>(wParam), lParam));
        case vantrel::VLM_DEFER_READ_WITHOUT_AUTOOFF:
        case vantrel::VLM_DEFER_READ_WITH_AUTOOFF:
            // The flag only picks which timer, and later which read message, carries the auto
            // power-off choice on.
            DeferPhaseTwo(msg == vantrel::VLM_DEFER_READ_WITH_AUTOOFF);
            return 0;
        case ui::WM_TIMER:
            // Other timers are left alone. The pause is one-shot: its timer is killed on the first
            // tick, input is allowed again, and the matching read message is posted instead of the
            // read starting inside WM_TIMER.
            if (wParam == kTimerWithoutAutoOff || wParam == kTimerWithAutoOff) {
                ui::KillTimer(hwnd, wParam);
                awaiting_phase_two_ = false;
                ui::EnableWindow(hwnd, true);
                ui::PostMessage(hwnd, wParam == kTimerWithAutoOff
                                          ? vantrel::VLM_READ_WITH_AUTOOFF
                                          : vantrel::VLM_READ_WITHOUT_AUTOOFF);
            }
            return 0;
        case vantrel::VLM_READ_WITHOUT_AUTOOFF:
        case vantrel::VLM_READ_WITH_AUTOOFF:
            StartPhaseTwo(msg == vantrel::VLM_READ_WITH_AUTOOFF);
            return 0;
        case vantrel::VLM_SHOW_FOCUSED:
            OnShowFocused();
            return 0;
        case vantrel::VLM_SCROLL_KEY:
            // Keys become a posted WM_VSCROLL, so they scroll by the same path as the bar.
            if (auto r = PageScroll::RequestForKey(static_cast<std::uint32_t>(lParam)))
                ui::PostMessage(hwnd, ui::WM_VSCROLL, ui::MAKEWPARAM(ScrollCode(*r), 0));
            return 0;
        case ui::WM_VSCROLL:
            if (auto r = RequestForCode(ui::LOWORD(wParam))) OnScroll(*r, ui::HIWORD(wParam));
            return 0;
        case ui::WM_MOUSEWHEEL:
            if (auto r = PageScroll::RequestForWheel(ui::GET_WHEEL_DELTA_WPARAM(wParam)))
                ui::PostMessage(hwnd, ui::WM_VSCROLL, ui::MAKEWPARAM(ScrollCode(*r), 0));
            return 0;
        case ui::WM_SIZE: {
            if (!hwnd_) return 0;  // the scroll range is set at initialisation
            const int before = scroll_.Position();
            // The new client height is the high word of lParam and becomes both the PageScroll
            // page and the bar's page size.
            scroll_.Resize(ui::HIWORD(static_cast<std::uint64_t>(lParam)));
            ui::SCROLLINFO si;
            si.fMask = ui::SIF_PAGE;
            si.nPage = static_cast<ui::UINT>(ui::HIWORD(static_cast<std::uint64_t>(lParam)));
            ui::SetScrollInfo(hwnd, ui::SB_VERT, si);
            // If Resize moved the position, the contents are shifted by the difference before the
            // bar moves, keeping controls and bar in step.
            if (scroll_.Position() != before) {
                ui::ScrollWindow(hwnd, 0, before - scroll_.Position());
                ScrollTo(scroll_.Position());
            }
            return 0;
        }
        case ui::WM_LBUTTONDOWN:
            // A click on the page's background moves the focus to kFocusSink, taking it off the
            // control that had it.
            if (ui::HWND sink = ui::GetDlgItem(hwnd, ids::ctl::kFocusSink)) ui::SetFocus(sink);
            return 0;
        case ui::WM_COMMAND:
            OnCommand(ui::LOWORD(wParam), ui::HIWORD(wParam));
            return 0;
        case ui::WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
            // Date-time controls report changes by notification, not WM_COMMAND; code 0 is passed
            // on, which OnCommand counts as an edit for such controls.
            if (hdr && hdr->code == ui::DTN_DATETIMECHANGE)
                OnCommand(static_cast<int>(hdr->idFrom), 0);
            return 0;
        }
        default:
            return 0;
    }
}

// Runs once per window from WM_INITDIALOG: resets the per-window state, shows the stored values,
// sets the scroll range and leaves the apply buttons disabled until an edit.
void SettingsPage::OnInit(ui::HWND hwnd) {
    hwnd_ = hwnd;
    requester_->SetWindow(hwnd);
    combos_.clear();
    two_phase_ = TwoPhaseRead{};
    awaiting_phase_two_ = false;
    phase_two_due_.reset();
    ui::RECT rc{};
    ui::GetClientRect(hwnd, &rc);
    client_height_at_init_ = rc.bottom - rc.top;

    // Setting captions and values raises control notifications; the guard keeps them from counting
    // as edits.
    Quiet quiet(*this);
    reads_device_data_ = true;
    SetControlCaptions(Controls());
    InitControls();
    ShowValues();

    scroll_.Init(ContentHeight(), client_height_at_init_);
    ui::SCROLLINFO si;
    si.fMask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
    si.nMin = 0;
    // nMax is the last row, so a content height of 0 gives a range of 0..0 rather than 0..-1.
    si.nMax = std::max(0, ContentHeight() - 1);
    si.nPage = static_cast<ui::UINT>(client_height_at_init_);
    si.nPos = 0;
    ui::SetScrollInfo(hwnd, ui::SB_VERT, si);
    SetApplyButtons(false);
}

// The pause timers are killed because a later tick would post a read to this window.
void SettingsPage::OnDestroy() {
    ui::KillTimer(hwnd_, kTimerWithoutAutoOff);
    ui::KillTimer(hwnd_, kTimerWithAutoOff);
    OnWindowDestroyed();
    if (requester_) requester_->SetWindow(0);
    combos_.clear();
    hwnd_ = 0;
}

// ---------------------------------------------------------------------------
// Reading.

void SettingsPage::Refresh() {
    // A refresh always starts a read from its beginning.
    ui::KillTimer(hwnd_, kTimerWithoutAutoOff);
    ui::KillTimer(hwnd_, kTimerWithAutoOff);
    awaiting_phase_two_ = false;
    phase_two_due_.reset();
    ui::EnableWindow(hwnd_, true);
    two_phase_ = TwoPhaseRead{};

    // Controls are enabled first so a read that succeeds leaves them usable; ReadFailed disables
    // them again.
    EnableControls(Controls(), true);
    // A two-phase page first sends kAutoOffProbe and reads the rest after the pause; other pages
    // read Query() at once.
    const link::ExchangeResult r =
        TwoPhaseLists() ? StartQuery(kAutoOffProbe) : StartQuery(Query());
    // A read that did not run (another exchange is on) leaves the page as it is.
    if (r == link::ExchangeResult::kFailed && Alive()) ReadFailed();
}

void SettingsPage::DeferPhaseTwo(bool with_auto_off) {
    // The printer needs a moment after the probe; the page takes no input
    // meanwhile, so nothing can be applied between the two reads.
    awaiting_phase_two_ = true;
    // Disabling the whole dialog also blocks the apply buttons; the timer tick or StartPhaseTwo
    // enables it again.
    ui::EnableWindow(hwnd_, false);
    // The timer id carries with_auto_off into the WM_TIMER handler.
    ui::SetTimer(hwnd_, with_auto_off ? kTimerWithAutoOff : kTimerWithoutAutoOff, kPhaseTwoDelayMs);
}

void SettingsPage::StartPhaseTwo(bool with_auto_off) {
    if (!TwoPhaseLists()) return;
    if (exchanges_running_ > 0) {
        // The probe's exchange has not ended yet (a slow service or a loaded
        // machine): a read started now would find its progress dialog still
        // open and never run, leaving the page without values. It starts
        // when that exchange has ended; the page takes no input meanwhile.
        phase_two_due_ = with_auto_off;
        // Exchange reads phase_two_due_ once its running count drops to zero and posts the read
        // message then.
        awaiting_phase_two_ = true;
        ui::EnableWindow(hwnd_, false);
        return;
    }
    // Once under way the page is the engine's to disable and enable.
    awaiting_phase_two_ = false;
    ui::EnableWindow(hwnd_, true);
    // The list follows AutoPowerOff as the probe left it.
    if (StartQuery(FullReadTable()) == link::ExchangeResult::kFailed && Alive()) ReadFailed();
}

// Drops the values of a failed read, shows the emptied state quietly and disables the controls
// that ControlsToEnable picks, so no stale data can be applied.
void SettingsPage::ReadFailed() {
    data_acquired_ = false;
    ClearValues();
    {
        Quiet quiet(*this);
        ShowValues();
    }
    EnableControls(Controls(), false);
}

vantrel::ReplyAnswer SettingsPage::OnReply(const ReplyList* list, ui::LPARAM lParam) {
    if (!list) return vantrel::ReplyAnswer::kNothingToDo;
    // VERIFY_PASS marks the reply to an apply's re-query.
    const bool verify_pass = (static_cast<std::uint64_t>(lParam) & vantrel::VERIFY_PASS) != 0;

    // The read-back after an apply answers the apply's re-query, on a
    // two-phase page too: it is compared, never taken for a new probe, and
    // the phase of the page's own read stays as it is.
    const PhaseTwoLists* lists = verify_pass ? nullptr : TwoPhaseLists();
    // The probe reply is accepted without a completeness check; it stores auto power-off in the
    // context, where FullReadTable later finds it, and posts the deferral message that starts the
    // pause.
    if (lists && two_phase_.ExpectsPhaseOne()) {
        const ProbeOutcome probe = two_phase_.OnPhaseOneReply(*list);
        context_->auto_power_off = probe.auto_power_off;
        ui::PostMessage(hwnd_, probe.defer_message);
        OnPhaseOneReply(*list);
        return vantrel::ReplyAnswer::kAccepted;
    }
    // A verify pass is checked against the apply's re-query list and a normal read against the
    // full list, so a short re-query reply is not taken as incomplete.
    const QueryTable table = verify_pass ? RequeryTable() : FullReadTable();
    // An incomplete reply leaves everything as it is, the phase included: the
    // engine reads on and delivers the longer reply.
    if (!ReplyComplete(*list, table)) return vantrel::ReplyAnswer::kIncomplete;
    if (lists)
        two_phase_.OnPhaseTwoReply(*lists, context_->auto_power_off, context_->new_firmware.load());

    // Copied before StoreReply so Notifications can compare it with the tag the reply leaves
    // behind.
    const std::u16string tag_before = context_->service_tag;
    Verification verify(verify_pass);
    // Any answer other than kAccepted is returned as it is, leaving the shown values and the apply
    // buttons untouched.
    if (const auto r = StoreReply(*list, verify); r != vantrel::ReplyAnswer::kAccepted) return r;
    // A difference leaves the controls with the user's choices, which stay
    // pending for the next Apply; the apply buttons stay enabled.
    if (verify.Failed()) return vantrel::ReplyAnswer::kVerifyFailed;
    verify.Commit();

    // Only from here on does a reply show in the controls, clear pending edits and disable the
    // apply buttons.
    data_acquired_ = true;
    {
        Quiet quiet(*this);
        ShowValues();
    }
    settings_.ClearChanged();
    SetApplyButtons(false);
    PostToMain(Notifications(tag_before, *list));
    return vantrel::ReplyAnswer::kAccepted;
}

std::vector<PostedMessage> SettingsPage::Notifications(std::u16string_view tag_before,
                                                       const ReplyList& list) {
    return StandardNotifications(tag_before, list);
}

// Builds the main window's messages from the service tag before and after the reply and from the
// printer options; the TCP/IP page flag is stored back only when this reply carried the IWAOPTIONS
// answer.
std::vector<PostedMessage> SettingsPage::StandardNotifications(std::u16string_view tag_before,
                                                               const ReplyList& list) const {
    const bool options_read = list.Find(kOptionsQuery) != nullptr;
    bool hidden = context_->tcpip_page_hidden.load();
    auto posts = NotificationsAfterReply(tag_before, context_->service_tag,
                                         context_->printer_options, hidden);
    if (options_read) {
        context_->tcpip_page_hidden.store(hidden);
    } else {
        // Options not read by this reply: the entry stays as it is.
        std::erase_if(posts, [](const PostedMessage& p) {
            return p.message != vantrel::VLM_UPDATE_STATUS_TEXT;
        });
    }
    return posts;
}

// The page's parent is the page area and that area's parent the main window; without both levels
// nothing is posted.
void SettingsPage::PostToMain(const std::vector<PostedMessage>& posts) const {
    if (!hwnd_) return;
    const ui::HWND area = ui::GetParent(hwnd_);
    const ui::HWND main = area ? ui::GetParent(area) : 0;
    if (!main) return;
    for (const auto& p : posts)
        ui::PostMessage(main, p.message, p.wparam);
}

// ---------------------------------------------------------------------------
// Editing and applying.

void SettingsPage::OnCommand(int id, int code) {
    if (id == ui::IDCANCEL) {
        // Escape on a page closes the Vantrel, through the main window.
        const ui::HWND area = ui::GetParent(hwnd_);
        if (const ui::HWND main = area ? ui::GetParent(area) : 0)
            ui::PostMessage(main, ui::WM_CLOSE);
        return;
    }
    // Apply buttons act only on a click; the two restart buttons ask for a restart with the apply.
    if (IsApplyButton(id)) {
        if (code == ui::BN_CLICKED)
            RunApply(id == ids::ctl::kRestartButton || id == ids::ctl::kSecondRestartButton);
        return;
    }
    // Notifications raised while values are shown by the code go no further, not even to OnEdited.
    if (quiet_ > 0) return;
    // Only controls in the page's table enable Apply, and only on the code that means the user
    // changed them; OnEdited still sees the command whether the control is listed or not.
    const auto listed = std::find_if(Controls().begin(), Controls().end(),
                                     [id](const ControlEntry& c) { return c.control_id == id; });
    if (listed != Controls().end()) {
        bool edit = false;
        switch (ui::GetControlKind(Item(id))) {
            case ui::ControlKind::CheckBox:
                edit = code == ui::BN_CLICKED;
                break;
            case ui::ControlKind::ComboBox:
            case ui::ControlKind::DropDownList:
                edit = code == ui::CBN_SELCHANGE;
                break;
            case ui::ControlKind::Edit:
            case ui::ControlKind::IpAddress:
                edit = code == ui::EN_CHANGE;
                break;
            case ui::ControlKind::DateTime:
                edit = true;  // DTN_DATETIMECHANGE
                break;
            default:
                break;
        }
        if (edit) SetApplyButtons(true);
    }
    OnEdited(id, code);
}

// Invalid input stops the apply before anything is built. If ApplyNeedsExchange finds nothing to
// send, the buttons are simply disabled; otherwise they are disabled only if the exchange ends as
// kDone and the page still exists.
void SettingsPage::RunApply(bool restart_now) {
    if (!ValidateInputs()) return;
    const std::u16string command = BuildCommands(restart_now);
    if (!ApplyNeedsExchange(command, restart_now)) {
        SetApplyButtons(false);
        return;
    }
    const link::ExchangeResult r = StartApply(ApplyReadinessClass(), restart_now ? 1 : 0,
                                              ApplyFlags(), RequeryTable(), command);
    if (r == link::ExchangeResult::kDone && Alive()) SetApplyButtons(false);
}

// ---------------------------------------------------------------------------
// Scrolling.

void SettingsPage::ScrollTo(int position) {
    // Moves only the bar; callers shift the contents themselves with ScrollWindow.
    ui::SCROLLINFO si;
    si.fMask = ui::SIF_POS;
    si.nPos = position;
    ui::SetScrollInfo(hwnd_, ui::SB_VERT, si);
}

// Re-sets the scroll range for a new content height; if PageScroll moved the position to fit it,
// the contents and the bar follow.
void SettingsPage::ContentHeightChanged() {
    if (!hwnd_) return;
    const int before = scroll_.Position();
    scroll_.SetContentHeight(ContentHeight());
    ui::SCROLLINFO si;
    si.fMask = ui::SIF_RANGE;
    si.nMin = 0;
    si.nMax = std::max(0, scroll_.ContentHeight() - 1);
    ui::SetScrollInfo(hwnd_, ui::SB_VERT, si);
    if (scroll_.Position() != before) {
        ui::ScrollWindow(hwnd_, 0, before - scroll_.Position());
        ScrollTo(scroll_.Position());
    }
}

// ScrollWindow takes the shift of the contents, the opposite of the change in position: going from
// 0 to 40 moves the contents up by 40.
void SettingsPage::OnScroll(PageScroll::Request request, int thumb) {
    const int before = scroll_.Position();
    const int after = scroll_.Scroll(request, thumb);
    if (after == before) return;
    ui::ScrollWindow(hwnd_, 0, before - after);
    ScrollTo(after);
}

// Scrolls just enough to bring the focused control into view; controls that are not direct
// children of this page are ignored.
void SettingsPage::OnShowFocused() {
    const ui::HWND focus = ui::GetFocus();
    if (!focus || ui::GetParent(focus) != hwnd_) return;
    ui::RECT rc{};
    ui::GetWindowRect(focus, &rc);
    ui::MapWindowRect(0, hwnd_, &rc);
    const int before = scroll_.Position();
    // Client coordinates move with scrolling, so the position is added to get content coordinates:
    // a control at client top 10 with position 120 lies at 130.
    const int after = scroll_.ShowRange(rc.top + before, rc.bottom + before);
    if (after == before) return;
    ui::ScrollWindow(hwnd_, 0, before - after);
    ScrollTo(after);
}

// ---------------------------------------------------------------------------
// Shared operations.

bool SettingsPage::SetControlCaptions(ControlTable table) {
    // Returns false if any listed control is missing from the dialog, but still captions the rest;
    // kNoCaption entries keep the template's text.
    bool ok = true;
    for (const auto& c : table) {
        const ui::HWND h = Item(c.control_id);
        if (!h) {
            ok = false;
            continue;
        }
        if (c.caption_id == kNoCaption) continue;
        const std::u16string text = language_.LoadString(static_cast<std::uint32_t>(c.caption_id));
        ui::SetWindowText(h, text);
        if (c.fit_to_text) shell::FitControlToText(h, text, kFitExtraWidth, kFitExtraHeight);
    }
    return ok;
}

void SettingsPage::EnableControls(ControlTable table, bool enable) {
    // ControlsToEnable decides which ids of the table are touched; ids absent from the dialog are
    // skipped.
    for (const int id : ControlsToEnable(table, enable))
        if (const ui::HWND h = Item(id)) ui::EnableWindow(h, enable);
}

void SettingsPage::ShowControls(ControlTable table, bool show) {
    for (const auto& c : table)
        if (const ui::HWND h = Item(c.control_id))
            ui::ShowWindow(h, show ? ui::SW_SHOW : ui::SW_HIDE);
}

// Turns all apply buttons on or off together; before disabling a focused button, the focus is
// moved away so it does not stay on a disabled control, and the button loses its default style.
void SettingsPage::SetApplyButtons(bool enable) {
    for (const int id : kApplyButtons) {
        const ui::HWND button = Item(id);
        if (!button) continue;
        if (!enable) {
            ui::button::SetDefaultStyle(button, false);
            if (ui::GetFocus() == button) {
                // The focus goes to a control that stays usable: the next tab
                // stop that is not an apply button, else the previous one.
                ui::HWND target = 0;
                // The first pass walks forward and the second backward; each pass stops at 1024
                // steps, at a null item or on coming back to the button.
                for (const bool previous : {false, true}) {
                    ui::HWND c = button;
                    for (int guard = 0; guard < 1024 && !target; ++guard) {
                        c = ui::GetNextDlgTabItem(hwnd_, c, previous);
                        if (!c || c == button) break;
                        if (!IsApplyButton(ui::GetDlgCtrlID(c))) target = c;
                    }
                    if (target) break;
                }
                if (target) ui::SetFocus(target);
            }
        }
        ui::EnableWindow(button, enable);
    }
}

// Both ids are string ids loaded in the page's language; the MessageBox result is returned.
int SettingsPage::ShowMessage(std::uint32_t text_id, std::uint32_t caption_id, ui::UINT icon) {
    return ui::MessageBox(hwnd_, language_.LoadString(text_id), language_.LoadString(caption_id),
                          icon);
}

std::u16string SettingsPage::MapToDisplay(std::u16string_view value, ValueTable table,
                                          std::size_t count) const {
    return pages::MapToDisplay(value, table, count, strings_);
}

// Refills the box from the stored model, keeping each item's model index as item data, so the
// selection is found by index even if the box orders items differently; a selection of -1, or one
// no item has, leaves nothing selected.
void SettingsPage::CopyCombo(int combo_id) {
    const ui::HWND h = Item(combo_id);
    if (!h) return;
    const ComboModel& model = combos_[combo_id];
    ui::combo::ResetContent(h);
    for (std::size_t i = 0; i < model.items.size(); ++i) {
        const int at = ui::combo::AddString(h, model.items[i].text);
        if (at >= 0) ui::combo::SetItemData(h, at, static_cast<ui::LPARAM>(i));
    }
    int shown = -1;
    for (int i = 0; i < ui::combo::GetCount(h); ++i)
        if (ui::combo::GetItemData(h, i) == model.selected) shown = i;
    ui::combo::SetCurSel(h, shown);
}

// The model is cleared before it is filled, so an earlier list and its selection are dropped.
void SettingsPage::FillRange(int combo_id, int from, int to, int step, int default_number,
                             bool plus_sign) {
    ComboModel& model = combos_[combo_id];
    model.Clear();
    pages::FillRange(model, from, to, step, default_number, plus_sign);
    CopyCombo(combo_id);
}

void SettingsPage::FillFromValues(int combo_id, ValueTable table, std::size_t count,
                                  std::uint32_t default_id) {
    ComboModel& model = combos_[combo_id];
    model.Clear();
    pages::FillFromValues(model, table, count, default_id, strings_);
    CopyCombo(combo_id);
}

// Reads the box's current selection into a copy of the model, lets pages::SelectByValue change it,
// and stores only the new selection back, leaving the stored items as they were.
void SettingsPage::SelectByValue(int combo_id, std::u16string_view value,
                                 std::uint32_t default_id) {
    ComboModel model = ReadCombo(combo_id);
    pages::SelectByValue(model, value, strings_.Text(default_id));
    combos_[combo_id].selected = model.selected;
    CopyCombo(combo_id);
}

void SettingsPage::SelectByText(int combo_id, std::u16string_view value,
                                std::u16string_view default_text) {
    ComboModel model = ReadCombo(combo_id);
    pages::SelectByText(model, value, default_text);
    combos_[combo_id].selected = model.selected;
    CopyCombo(combo_id);
}

void SettingsPage::SetCombo(int combo_id, ComboModel model) {
    combos_[combo_id] = std::move(model);
    CopyCombo(combo_id);
}

// Returns a copy of the stored model whose selection comes from the box, not the store; no
// selection, or item data outside the model, gives -1, and a combo without a stored model gives an
// empty model.
ComboModel SettingsPage::ReadCombo(int combo_id) const {
    auto it = combos_.find(combo_id);
    ComboModel model = it == combos_.end() ? ComboModel{} : it->second;
    model.selected = -1;
    if (const ui::HWND h = Item(combo_id)) {
        const int sel = ui::combo::GetCurSel(h);
        if (sel >= 0) {
            const ui::LPARAM data = ui::combo::GetItemData(h, sel);
            if (data >= 0 && static_cast<std::size_t>(data) < model.items.size())
                model.selected = static_cast<int>(data);
        }
    }
    return model;
}

// Does nothing when the check box is absent from this dialog.
void SettingsPage::SetCheckFromValue(int check_id, std::u16string_view value, bool default_state) {
    if (!Item(check_id)) return;
    ui::CheckDlgButton(hwnd_, check_id,
                       CheckFromValue(value, default_state) ? ui::BST_CHECKED : ui::BST_UNCHECKED);
}

void SettingsPage::SetText(int control_id, std::u16string_view value,
                           std::u16string_view fallback) {
    if (const ui::HWND h = Item(control_id)) ui::SetWindowText(h, TextOrFallback(value, fallback));
}

// ---------------------------------------------------------------------------
// Exchanges.

link::ExchangeResult SettingsPage::Exchange(const link::ExchangeRequest& request) {
    // Query, apply and one-way sends all pass through here; the count is raised around
    // RequestExchange, so a StartPhaseTwo reached while it runs sees a non-zero count.
    if (!requester_ || !Alive()) return link::ExchangeResult::kNotRun;
    ++exchanges_running_;
    const link::ExchangeResult r = link::RequestExchange(*requester_, request);
    --exchanges_running_;
    // A failed query leaves nothing known of what the printer said about
    // itself; the next reads start from there.
    if (r == link::ExchangeResult::kFailed && request.mode == link::ExchangeMode::kQuery)
        context_->ForgetPrinterFacts();
    // The engine enables the page again when it ends; a phase 2 still to
    // come keeps it disabled.
    if (awaiting_phase_two_ && Alive()) ui::EnableWindow(hwnd_, false);
    // Only the exchange that brings the count back to zero starts a deferred phase 2, and it takes
    // the flag out of phase_two_due_ so the read is posted once.
    if (exchanges_running_ == 0 && phase_two_due_) {
        const bool with_auto_off = *std::exchange(phase_two_due_, std::nullopt);
        if (Alive())
            ui::PostMessage(hwnd_, with_auto_off ? vantrel::VLM_READ_WITH_AUTOOFF
                                                 : vantrel::VLM_READ_WITHOUT_AUTOOFF);
    }
    return r;
}

link::ExchangeResult SettingsPage::StartQuery(QueryTable table) {
    return Exchange(QueryRequest(table));
}

link::ExchangeResult SettingsPage::StartApply(link::ReadinessClass readiness_class, int restart_now,
                                              std::uint32_t flags, QueryTable requery,
                                              std::u16string_view command) {
    return Exchange(
        ApplyRequest(readiness_class, restart_now, flags, requery, std::u16string(command)));
}

// Job sends bypass Exchange: they are not counted, start no deferred phase 2 and clear no printer
// facts when they fail.
link::ExchangeResult SettingsPage::SendJob(std::span<const std::uint8_t> job,
                                           link::ReadinessClass readiness_class,
                                           std::uint32_t flags) {
    if (!requester_ || !Alive()) return link::ExchangeResult::kNotRun;
    return link::RequestJobSend(*requester_, job, readiness_class, flags);
}

link::ExchangeResult SettingsPage::SendOneWay(std::u16string_view command) {
    return Exchange(OneWayRequest(std::u16string(command)));
}

// Does nothing before CreatePageWindow has made a requester.
void SettingsPage::SetRestartAdvised(bool advised) {
    if (requester_) requester_->SetRestartAdvised(advised);
}

}  // namespace ov::pages
