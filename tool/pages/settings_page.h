#pragma once
// SettingsPage: the window side of every settings page. A page object lives
// as long as the main window; each visit creates its window from the page's
// dialog template as a child of the page area and destroys it again. The
// object keeps the stored printer values between visits.
//
// What the base does for every page:
//   - initialisation: captions, the page's lists, its stored values, then the
//     scroll range (the page's full height) and the apply buttons disabled;
//   - VLM_PAGE_RELOAD: enables the page's controls and reads its settings
//     (or runs phase 1 of the two-phase read); a failed read empties the
//     stored values, shows the defaults and disables the controls;
//   - VLM_PJL_REPLY: 1 without a list, -1 while the reply is incomplete,
//     2 when a verification pass finds a difference (the controls keep the
//     user's choices, which stay pending for the next Apply, and the apply
//     buttons stay enabled), else 0 after storing and showing the printer's
//     values, dropping what was pending, disabling the apply buttons and
//     posting the page's notifications to the main window. The read-back
//     after an apply (VERIFY_PASS) is always compared with what was sent, on
//     a two-phase page too, where it answers the phase-2 list chosen for the
//     printer and is never taken for a new phase 1;
//   - the two-phase read (VLM_DEFER_READ_*: a 3000 ms timer, then
//     VLM_READ_*);
//   - editing: a selection change, click or text change in a check box,
//     combo box, edit field, date-time picker or IP address control of the
//     page's control table enables the apply buttons;
//   - Apply (buttons 50, 51) and Restart-and-apply (52, 53);
//   - scrolling (scroll bar, VLM_SCROLL_KEY, the wheel, VLM_SHOW_FOCUSED,
//     size changes), the focus sink 54 on a click, and Cancel (Escape), which
//     asks the main window (the page's grandparent) to close.
//
// A page gives its control table, its query table (or its three phase-2
// lists) and hooks for its lists, its values and its apply.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/types.h"
#include "tool/base/printer_context.h"
#include "tool/link/exchange_requester.h"
#include "tool/link/exchange_types.h"
#include "tool/pages/builders.h"
#include "tool/pages/combo.h"
#include "tool/pages/page_logic.h"
#include "tool/pages/page_strings.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/tables.h"
#include "tool/pages/two_phase.h"
#include "tool/shell/page_host.h"
#include "tool/shell/ui_language.h"

namespace ov::pages {

// The settings of a page (builders.h): the values the printer last reported,
// the values sent or to be sent that it has not confirmed yet, and the flags
// that mark those.
struct StoredSettings {
    std::vector<std::u16string> values;
    std::vector<std::u16string> pending;
    std::deque<bool> changed;  // a deque, so each flag can be handed out as bool&

    explicit StoredSettings(std::size_t count = 0)
        : values(count), pending(count), changed(count, false) {}
    // Setting `i` for the builders and the verification.
    SettingRef At(std::size_t i) { return {values.at(i), pending.at(i), changed.at(i)}; }
    void ClearValues();
    // Nothing is pending any more.
    void ClearChanged();
};

class SettingsPage : public shell::HostedPage {
  public:
    SettingsPage(int dialog_id, link::LinkServices services, std::size_t setting_count = 0);
    ~SettingsPage() override;
    SettingsPage(const SettingsPage&) = delete;
    SettingsPage& operator=(const SettingsPage&) = delete;

    // shell::HostedPage
    ui::HWND CreatePageWindow(ui::HWND parent, vantrel::PrinterContext& context,
                              const shell::UiLanguage& language) override;
    bool reads_device_data() const override { return reads_device_data_; }

    int dialog_id() const { return dialog_id_; }
    // The page's window; 0 while it is not shown.
    ui::HWND hwnd() const { return hwnd_; }
    // The shown values come from a completed read.
    bool data_acquired() const { return data_acquired_; }
    const PageScroll& scroll() const { return scroll_; }
    const StoredSettings& stored() const { return settings_; }

  protected:
    // ---- What a page gives.

    // The page's dialog template: template `dialog_id` of the language.
    virtual std::optional<ui::DialogTemplate> LoadTemplate() const;

    // Its controls: captioned at initialisation, enabled on refresh, disabled
    // after a failed read.
    virtual ControlTable Controls() const = 0;
    // The records one read asks for (pages without a two-phase read).
    virtual QueryTable Query() const { return {}; }
    // The three phase-2 lists of a page with a two-phase read; null otherwise.
    virtual const PhaseTwoLists* TwoPhaseLists() const { return nullptr; }
    // Fills the page's lists (after the captions).
    virtual void InitControls() {}
    // Shows the stored values in the controls.
    virtual void ShowValues() {}
    // A failed read: empties what ShowValues shows (the stored settings by
    // default).
    virtual void ClearValues() { settings_.ClearValues(); }
    // Stores a complete reply. Settings go through `verify.Take` so that a
    // verification pass compares what was sent with what the printer reports.
    // Returns kAccepted, or the page's own answer to VLM_PJL_REPLY.
    virtual vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) = 0;
    // A phase-1 reply of a two-phase read was taken (AutoPowerOff is set and
    // phase 2 asked for); pages that show something at this point do it here.
    virtual void OnPhaseOneReply(const ReplyList& list) { (void)list; }
    // What the page posts to the main window after an accepted reply;
    // StandardNotifications by default.
    virtual std::vector<PostedMessage> Notifications(std::u16string_view tag_before,
                                                     const ReplyList& list);
    // The page's full height: the client height of the window as created.
    virtual int ContentHeight() const;

    // Apply: checks the inputs (showing its own message when one is wrong),
    // then builds the command text from the changed settings.
    virtual bool ValidateInputs() { return true; }
    virtual std::u16string BuildCommands(bool restart_now) {
        (void)restart_now;
        return {};
    }
    // The exchange of an apply: readiness class, flags and re-query table.
    virtual link::ReadinessClass ApplyReadinessClass() const {
        return link::ReadinessClass::kAnyState;
    }
    virtual std::uint32_t ApplyFlags() const { return 0; }
    // The re-query reads what a complete read reads: the query table, or the
    // phase-2 list chosen for the printer.
    virtual QueryTable RequeryTable() const { return FullReadTable(); }
    // Whether a reply holds everything `table` asks for; the query tables'
    // completeness check by default. Pages whose replies follow no table
    // (running reports of the printer) or that accept either of two tables
    // decide themselves.
    virtual bool ReplyComplete(const ReplyList& list, QueryTable table) const {
        return IsReplyComplete(list, table);
    }
    // A dialog-less exchange of the page ended (VLM_EXCHANGE_DONE); the page
    // enables again what it disabled and reports the outcome.
    virtual void OnExchangeDone(link::Outcome outcome) { (void)outcome; }
    // Apply (buttons 50 and 51) and Restart-and-apply (52, 53): validates,
    // builds the commands and asks for the apply exchange. A page with an
    // apply flow of its own overrides it and may call it.
    virtual void RunApply(bool restart_now);

    // A settings control was edited (after the apply buttons were enabled),
    // or any other command arrived; pages enable dependent controls here.
    virtual void OnEdited(int control_id, int code) {
        (void)control_id;
        (void)code;
    }
    // The window is going (before its controls): release what refers to them.
    virtual void OnWindowDestroyed() {}

    // ---- Shared operations.

    vantrel::PrinterContext& context() const { return *context_; }
    const shell::UiLanguage& language() const { return language_; }
    const StringSource& strings() const { return strings_; }
    StoredSettings& settings() { return settings_; }
    ui::HWND Item(int control_id) const;
    // What a complete read of the page asks for: its query table, or on a
    // two-phase page the phase-2 list chosen by AutoPowerOff and the
    // firmware date.
    QueryTable FullReadTable() const;

    // Captions of the table (string id -1: left alone); fit-to-text controls
    // are sized to their text (+15, +4 pixels). False when a control is
    // missing.
    bool SetControlCaptions(ControlTable table);
    // Enabling leaves the apply buttons 50-53 alone; disabling takes all.
    void EnableControls(ControlTable table, bool enable);
    void ShowControls(ControlTable table, bool show);
    // Enables or disables the apply buttons 50-53. A button being disabled
    // first loses its default style; when it has the focus, the focus moves
    // to the next control in tab order that is not an apply button (else the
    // previous one).
    void SetApplyButtons(bool enable);
    // A message box with the texts of the two ids; returns the answer.
    int ShowMessage(std::uint32_t text_id, std::uint32_t caption_id, ui::UINT icon);

    std::u16string MapToDisplay(std::u16string_view value, ValueTable table,
                                std::size_t count) const;
    // Combo boxes: the list is kept as a ComboModel and copied into the
    // control; each item carries its printer value.
    void FillRange(int combo_id, int from, int to, int step, int default_number,
                   bool plus_sign = false);
    void FillFromValues(int combo_id, ValueTable table, std::size_t count,
                        std::uint32_t default_id);
    void SelectByValue(int combo_id, std::u16string_view value, std::uint32_t default_id);
    void SelectByText(int combo_id, std::u16string_view value, std::u16string_view default_text);
    // The combo's list with the control's current selection.
    ComboModel ReadCombo(int combo_id) const;
    // A list the page made itself (or one read with ReadCombo and changed),
    // with its selection, into the combo box.
    void SetCombo(int combo_id, ComboModel model);
    void SetCheckFromValue(int check_id, std::u16string_view value, bool default_state);
    void SetText(int control_id, std::u16string_view value, std::u16string_view fallback);

    // Exchanges (RequestExchange): kDone when the exchange completed, kFailed when
    // it failed (a failed query forgets the printer facts), kNotRun when
    // nothing was read.
    link::ExchangeResult StartQuery(QueryTable table);
    link::ExchangeResult StartApply(link::ReadinessClass readiness_class, int restart_now,
                                    std::uint32_t flags, QueryTable requery,
                                    std::u16string_view command);
    link::ExchangeResult SendOneWay(std::u16string_view command);
    // A print job held in memory, behind the progress dialog.
    link::ExchangeResult SendJob(std::span<const std::uint8_t> job,
                                 link::ReadinessClass readiness_class, std::uint32_t flags);
    link::ExchangeResult Exchange(const link::ExchangeRequest& request);
    // Whether the last Exchange's command lines reached the printer.
    bool CommandsDelivered() const { return requester_ && requester_->commands_delivered(); }
    // Handed to the engine with the next exchange, which then offers a restart.
    void SetRestartAdvised(bool advised);

    // The page's window exists (an exchange may have outlived it).
    bool Alive() const;
    // The page's full height (ContentHeight) changed after initialisation:
    // the scroll range follows it.
    void ContentHeightChanged();

    // Posts to the main window (the page's grandparent).
    void PostToMain(const std::vector<PostedMessage>& posts) const;
    // VLM_UPDATE_STATUS_TEXT when the service tag changed; when the reply
    // holds INFO IWAOPTIONS, the TCP/IP Settings entry follows "IPV6".
    std::vector<PostedMessage> StandardNotifications(std::u16string_view tag_before,
                                                     const ReplyList& list) const;

  private:
    ui::INT_PTR Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    void OnInit(ui::HWND hwnd);
    void OnDestroy();
    void Refresh();
    void ReadFailed();
    vantrel::ReplyAnswer OnReply(const ReplyList* list, ui::LPARAM lParam);
    void OnCommand(int id, int code);
    void ScrollTo(int position);
    void OnScroll(PageScroll::Request request, int thumb = 0);
    void OnShowFocused();
    void StartPhaseTwo(bool with_auto_off);
    void DeferPhaseTwo(bool with_auto_off);
    void CopyCombo(int combo_id);
    // Programmatic control changes (initialisation, display) are not edits.
    class Quiet;

    int dialog_id_;
    link::LinkServices services_;
    vantrel::PrinterContext* context_ = nullptr;
    shell::UiLanguage language_;
    UiStrings strings_{language_};
    std::unique_ptr<link::ExchangeRequester> requester_;
    ui::HWND hwnd_ = 0;
    int client_height_at_init_ = 0;
    bool reads_device_data_ = false;
    bool data_acquired_ = false;
    int quiet_ = 0;
    bool destroying_ = false;
    bool awaiting_phase_two_ = false;
    // Exchanges of this page under way (their progress dialogs run nested
    // message loops, in which the phase 2 timer can fire).
    int exchanges_running_ = 0;
    // Phase 2 came due while the probe's exchange was still ending: the read
    // it asks for (with or without AutoPowerOff) starts once it has ended.
    std::optional<bool> phase_two_due_;
    TwoPhaseRead two_phase_;
    PageScroll scroll_;
    StoredSettings settings_;
    std::map<int, ComboModel> combos_;
};

}  // namespace ov::pages
