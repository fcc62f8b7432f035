#pragma once
// Test harness for windows and dialogs on the headless implementation: a
// per-test scope, a driver that acts on a dialog's controls by id as a user
// would and reads their state back, modal dialogs run with scripted steps,
// and scripted message box answers.
//
// Actions return false when a user could not have done them (the control is
// missing, hidden or disabled, or the dialog is blocked by a modal one), so a
// test can expect either outcome.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"

namespace ov::ui::testing {

// For the life of the object: OVROOT names a fresh folder (removed after),
// message box scripts and records are cleared, OV_UI_ANSWERS is unset.
class UiTestScope {
  public:
    UiTestScope();
    ~UiTestScope();
    UiTestScope(const UiTestScope&) = delete;
    UiTestScope& operator=(const UiTestScope&) = delete;
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::string old_root_;
    bool had_root_ = false;
};

// String table for templates.
using Strings = std::map<int, std::u16string>;
DialogResources ResourcesFrom(const Strings& strings);
// Parses a template; a parse error fails the test (and gives an empty one).
DialogTemplate ParseOrFail(std::string_view text);

class DialogDriver {
  public:
    DialogDriver() = default;
    // Drives an existing dialog (not destroyed by the driver).
    explicit DialogDriver(HWND dialog) : hwnd_(dialog) {}
    // Creates a modeless dialog (destroyed with the driver).
    static DialogDriver Create(std::string_view template_text, DLGPROC proc,
                               const Strings& strings = {}, HWND parent = 0, LPARAM param = 0);
    DialogDriver(DialogDriver&& other) noexcept;
    DialogDriver& operator=(DialogDriver&& other) noexcept;
    ~DialogDriver();

    HWND hwnd() const { return hwnd_; }
    // The control with this id (searched in child dialogs too); a missing
    // control fails the test.
    HWND Item(int id) const;

    // Actions.
    bool Click(int id);
    bool DoubleClick(int id);
    bool ClickAt(POINT client_point);
    bool SetChecked(int id, bool on);                   // clicks when the state differs
    bool Select(int id, int index);                     // combo entry
    bool SelectText(int id, std::u16string_view text);  // combo entry by exact text
    bool SelectRow(int id, int row);
    bool DoubleClickRow(int id, int row);
    bool SelectTab(int id, int index);
    bool Type(int id, std::u16string_view text);
    bool SetTime(int id, const SYSTEMTIME& st);
    bool SetIpField(int id, int field, int value);
    // Posts the key to the control (id 0: the dialog) and runs the loop.
    bool Key(int id, UINT vk, UINT modifiers = 0);
    bool Close();
    // Handles whatever is pending on this thread.
    void Pump();

    // State.
    std::u16string Text(int id) const;
    bool Enabled(int id) const;  // the control itself
    bool Visible(int id) const;  // the control and its ancestors
    int Checked(int id) const;
    std::vector<std::u16string> ComboTexts(int id) const;
    int ComboSelection(int id) const;
    std::vector<std::vector<std::u16string>> Rows(int id) const;
    int SelectedRow(int id) const;
    std::vector<std::u16string> Tabs(int id) const;
    int TabSelection(int id) const;

  private:
    HWND hwnd_ = 0;
    bool owned_ = false;
};

// A step of a modal run, given a driver for the active modal dialog.
using Step = std::function<void(DialogDriver&)>;

// Runs `body` (which shows something modal on this thread) and performs the
// steps one by one whenever the modal loop waits, each on the window that is
// active then. If the loop waits again after the last step, the test fails
// and the active dialog ends with -2, so a test never hangs.
void WithModalSteps(std::vector<Step> steps, const std::function<void()>& body);

// Runs a modal dialog from a template with scripted steps; returns the
// EndDialog result.
INT_PTR RunModal(std::string_view template_text, DLGPROC proc, std::vector<Step> steps,
                 const Strings& strings = {}, HWND parent = 0, LPARAM param = 0);

// The next message boxes get these answers (IDOK, IDCANCEL, IDYES, IDNO).
void AnswerNextBoxes(std::initializer_list<int> answers);
// Every box shown since the scope began (or the last ClearBoxes).
std::vector<msgbox::Record> Boxes();
void ClearBoxes();

}  // namespace ov::ui::testing
