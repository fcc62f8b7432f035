#pragma once
// A run of the command line on one printer queue: the status manager opened
// on the queue as the Vantrel opens it, a hidden main window that answers the
// exchange engine's status messages, and the settings pages themselves, each
// created in a hidden page area of that window. The pages read, check, build,
// apply and verify their settings exactly as on screen; the session only
// picks entries in their lists and presses their buttons.
//
// The panel-lock password is typed into the engine's Password dialog from a
// PasswordSource; the restart question is answered as the user chose on the
// command line. Message boxes the pages and the engine show are collected in
// order; their texts are what the command line prints on failure.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/types.h"
#include "tool/base/printer_context.h"
#include "tool/cli/catalogue.h"
#include "tool/link/exchange_types.h"
#include "tool/shell/page_host.h"
#include "tool/shell/status_manager_library.h"
#include "tool/shell/ui_language.h"

namespace ov::pages {
class SettingsPage;
}

namespace ov::cli {

// Where the panel-lock password comes from: each call gives the next entry
// to try, or nothing when there is none (the dialog is then cancelled).
using PasswordSource = std::function<std::optional<std::u16string>()>;

// What to answer when an apply asks whether to restart the printer.
enum class RestartChoice {
    kNow,    // restart the printer with the apply, without asking
    kLater,  // no restart now: the settings take effect at the next restart
    kNever,  // the same answer; the printer is not restarted by this run
};

// How an apply ended.
enum class ApplyOutcome {
    kApplied,      // sent and read back as sent
    kNothingToDo,  // nothing differed
    kRefused,      // refused before anything was sent (a rule, the panel lock)
    kFailed,       // sent but not verified, or the printer did not answer
};

class HostWindow;

// One page shown in the session.
class PageView {
  public:
    PageView(std::unique_ptr<shell::HostedPage> page, ui::HWND hwnd);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    ui::HWND hwnd() const { return hwnd_; }
    pages::SettingsPage* page() const;
    bool data_acquired() const;

    // Whether the printer offers the setting: its control is there, shown
    // and enabled.
    bool Offered(const CliSetting& s) const;
    // The value as the page shows it ("--" when it shows nothing).
    std::u16string Shown(const CliSetting& s) const;
    // The printer's value ("" when it reported none).
    std::u16string Raw(const CliSetting& s) const;
    // What the control takes: the texts of its list, "On" and "Off" for a
    // check box, empty for an edit field (any text).
    std::vector<std::u16string> Allowed(const CliSetting& s) const;
    // The printer values of the list entries, in the same order (empty for
    // a number list, where the text is the value).
    std::vector<std::u16string> AllowedRaw(const CliSetting& s) const;
    // Puts `value` (a printer value or the page's text for it) into the
    // control as the user would. False when the control takes no such value.
    bool Set(const CliSetting& s, std::u16string_view value);
    // The text of one of the page's controls.
    std::u16string Text(int control) const;
    // Puts a printer value (as Raw gives it) into the control.
    bool SetPrinterValue(const CliSetting& s, std::u16string_view value);

  private:
    std::unique_ptr<shell::HostedPage> page_;
    ui::HWND hwnd_;
};

class Session {
  public:
    Session(RestartChoice restart, PasswordSource password);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the queue. On failure `why` holds the message for the user.
    bool Open(std::u16string_view queue, std::u16string& why);

    const shell::UiLanguage& language() const { return *language_; }
    void SetPasswordSource(PasswordSource password) { password_ = std::move(password); }
    vantrel::PrinterContext& context() { return ctx_; }
    std::u16string driver_name() const { return services_.driver_name; }

    // Shows the page (once per session) and reads it. Null when the read
    // failed; the boxes shown say why.
    PageView* Read(int dialog_id);
    // Applies what was set on the page.
    ApplyOutcome Apply(PageView& view);
    // Presses one of the page's buttons (a report, a diagnosis function):
    // done when no message came of it.
    ApplyOutcome Press(PageView& view, int button);

    // The texts of the message boxes shown since the last call.
    std::vector<std::u16string> TakeMessages();

  private:
    RestartChoice restart_;
    PasswordSource password_;
    std::unique_ptr<shell::UiLanguage> language_;
    shell::StatusManagerLibrary library_;
    OVSRM_HANDLE handle_ = nullptr;
    vantrel::PrinterContext ctx_;
    link::LinkServices services_;
    std::unique_ptr<HostWindow> main_;
    ui::HWND area_ = 0;
    std::vector<std::pair<int, std::unique_ptr<PageView>>> pages_;
    std::size_t boxes_seen_ = 0;
    // Box texts taken from the records before they were reset.
    std::vector<std::u16string> held_;
};

}  // namespace ov::cli
