/*
 * Implements the UI test harness on top of the headless implementation. UiTestScope points OVROOT
 * at a fresh temporary folder, unsets OV_UI_ANSWERS and resets message box scripting; on
 * destruction it restores OVROOT and removes the folder. DialogDriver wraps a dialog handle, finds
 * controls by id (descending into child dialogs), hands actions to the input layer and reads state
 * back through the control helpers; a missing control is reported to gtest. WithModalSteps
 * installs a thread idle hook that runs one scripted step each time the modal loop idles, and
 * RunModal builds on it for template dialogs.
 */
#include "tests/platform/ui/testing/harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "platform/text/text.h"

namespace ov::ui::testing {

// Records whether OVROOT was set and its value, so the destructor can restore it exactly,
// including unsetting it when it was absent.
UiTestScope::UiTestScope() {
    if (const char* old = std::getenv("OVROOT")) {
        had_root_ = true;
        old_root_ = old;
    }
    // The name joins the pid, a process-wide counter and a random number, so scopes within one
    // process and in parallel test processes get distinct folders; the second scope in pid 4120
    // becomes "ovui-4120-1-<random>".
    static std::atomic<int> counter{0};
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() /
            ("ovui-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(rd() % 100000));
    // The throwing overload is used, so a folder that cannot be made ends construction with an
    // exception instead of running with a missing root.
    std::filesystem::create_directories(root_);
    ::setenv("OVROOT", root_.c_str(), 1);
    ::unsetenv("OV_UI_ANSWERS");
    // Every test starts without scripted answers or records left over from an earlier one.
    msgbox::ResetForTesting();
}

UiTestScope::~UiTestScope() {
    // Cleared before OVROOT is restored, mirroring the constructor's order.
    msgbox::ResetForTesting();
    if (had_root_)
        ::setenv("OVROOT", old_root_.c_str(), 1);
    else
        ::unsetenv("OVROOT");
    // The error_code overload keeps a failed removal from throwing out of a destructor; the folder
    // is simply left behind.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

DialogResources ResourcesFrom(const Strings& strings) {
    DialogResources r;
    // The map is captured by value, so the resources stay valid after the caller's map is gone; an
    // unknown id yields an empty string.
    r.strings = [strings](int id) {
        auto it = strings.find(id);
        return it == strings.end() ? std::u16string() : it->second;
    };
    return r;
}

DialogTemplate ParseOrFail(std::string_view text) {
    auto parsed = ParseDialogTemplate(text);
    // ADD_FAILURE does not abort, so the test continues with an empty template and callers need no
    // check of their own.
    if (!parsed.dialog) {
        ADD_FAILURE() << "template error at line " << parsed.error.line << ": "
                      << parsed.error.message;
        return DialogTemplate{};
    }
    return *parsed.dialog;
}

DialogDriver DialogDriver::Create(std::string_view template_text, DLGPROC proc,
                                  const Strings& strings, HWND parent, LPARAM param) {
    DialogDriver d;
    // owned_ is set even if creation failed; the IsWindow checks in the destructor and in move
    // assignment then skip the null handle.
    d.hwnd_ = CreateDialogIndirectParam(ParseOrFail(template_text), ResourcesFrom(strings), parent,
                                        std::move(proc), param);
    d.owned_ = true;
    if (!d.hwnd_) ADD_FAILURE() << "the dialog could not be created";
    return d;
}

DialogDriver::DialogDriver(DialogDriver&& other) noexcept
    : hwnd_(other.hwnd_), owned_(other.owned_) {
    // The source gives up ownership so that only one driver ever destroys the dialog.
    other.hwnd_ = 0;
    other.owned_ = false;
}

DialogDriver& DialogDriver::operator=(DialogDriver&& other) noexcept {
    if (this != &other) {
        // The owned dialog is destroyed before another is adopted; the self-check above keeps a
        // self-move from destroying its own window.
        if (owned_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
        hwnd_ = other.hwnd_;
        owned_ = other.owned_;
        other.hwnd_ = 0;
        other.owned_ = false;
    }
    return *this;
}

DialogDriver::~DialogDriver() {
    if (owned_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

namespace {

// Direct children come first through GetDlgItem, then a depth-first search of child dialogs; the
// first match wins, so an id inside a nested dialog is hidden by the same id in an outer one.
HWND FindItem(HWND parent, int id) {
    if (HWND h = GetDlgItem(parent, id)) return h;
    for (HWND c : GetChildren(parent))
        if (IsDialog(c))
            if (HWND h = FindItem(c, id)) return h;
    return 0;
}

}  // namespace

HWND DialogDriver::Item(int id) const {
    HWND h = FindItem(hwnd_, id);
    if (!h) ADD_FAILURE() << "no control " << id << " in dialog " << GetDialogTemplateId(hwnd_);
    return h;
}

bool DialogDriver::Click(int id) {
    // A null handle has already been reported by Item, so the action just returns false without
    // sending input.
    HWND h = Item(id);
    return h && input::Click(h);
}

bool DialogDriver::DoubleClick(int id) {
    HWND h = Item(id);
    return h && input::DoubleClick(h);
}

// No id lookup here: the point goes to the input layer together with the dialog's own handle.
bool DialogDriver::ClickAt(POINT p) {
    return input::ClickAt(hwnd_, p);
}

bool DialogDriver::SetChecked(int id, bool on) {
    HWND h = Item(id);
    if (!h) return false;
    // Clicks only when the state differs; an indeterminate state counts as unchecked, so asking
    // for on clicks exactly once.
    if ((button::GetCheck(h) == BST_CHECKED) == on) return true;
    return input::Click(h);
}

bool DialogDriver::Select(int id, int index) {
    HWND h = Item(id);
    return h && input::SelectComboItem(h, index);
}

bool DialogDriver::SelectText(int id, std::u16string_view text) {
    HWND h = Item(id);
    if (!h) return false;
    auto items = combo::GetItems(h);
    // Only an exact match counts, and the first equal entry wins.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text == text) return input::SelectComboItem(h, static_cast<int>(i));
    ADD_FAILURE() << "combo " << id << " has no entry " << text::ToUtf8(text);
    return false;
}

bool DialogDriver::SelectRow(int id, int row) {
    HWND h = Item(id);
    return h && input::ClickListRow(h, row);
}

bool DialogDriver::DoubleClickRow(int id, int row) {
    HWND h = Item(id);
    return h && input::DoubleClickListRow(h, row);
}

bool DialogDriver::SelectTab(int id, int index) {
    HWND h = Item(id);
    return h && input::SelectTab(h, index);
}

bool DialogDriver::Type(int id, std::u16string_view text) {
    HWND h = Item(id);
    return h && input::TypeText(h, text);
}

bool DialogDriver::SetTime(int id, const SYSTEMTIME& st) {
    HWND h = Item(id);
    return h && input::SetDateTime(h, st);
}

bool DialogDriver::SetIpField(int id, int field, int value) {
    HWND h = Item(id);
    return h && input::SetIpField(h, field, value);
}

bool DialogDriver::Key(int id, UINT vk, UINT modifiers) {
    // An id of 0 sends the key to the dialog itself rather than to a control.
    HWND h = id ? Item(id) : hwnd_;
    if (!h || !input::KeyPress(h, vk, modifiers)) return false;
    // The loop is pumped so that handlers run by the key have finished before the caller checks
    // state.
    Pump();
    return true;
}

bool DialogDriver::Close() {
    bool ok = input::CloseBox(hwnd_);
    // Pumped even when the close failed, so anything already queued is still handled.
    Pump();
    return ok;
}

void DialogDriver::Pump() {
    PumpPending();
}

std::u16string DialogDriver::Text(int id) const {
    // The state readers pass Item's result straight through; after a missing control has failed
    // the test, the helpers receive handle 0.
    return GetWindowText(Item(id));
}

bool DialogDriver::Enabled(int id) const {
    return IsWindowEnabled(Item(id));
}

bool DialogDriver::Visible(int id) const {
    return IsWindowVisible(Item(id));
}

int DialogDriver::Checked(int id) const {
    return button::GetCheck(Item(id));
}

std::vector<std::u16string> DialogDriver::ComboTexts(int id) const {
    std::vector<std::u16string> out;
    for (const auto& item : combo::GetItems(Item(id)))
        out.push_back(item.text);
    return out;
}

int DialogDriver::ComboSelection(int id) const {
    return combo::GetCurSel(Item(id));
}

std::vector<std::vector<std::u16string>> DialogDriver::Rows(int id) const {
    HWND h = Item(id);
    // At least one column, so a list view without columns still reports each item's text in column
    // 0.
    int columns = std::max(1, listview::GetColumnCount(h));
    std::vector<std::vector<std::u16string>> out;
    for (int r = 0; r < listview::GetItemCount(h); ++r) {
        std::vector<std::u16string> row;
        for (int c = 0; c < columns; ++c)
            row.push_back(listview::GetItemText(h, r, c));
        out.push_back(std::move(row));
    }
    return out;
}

int DialogDriver::SelectedRow(int id) const {
    return listview::GetNextItem(Item(id), -1, LVNI_SELECTED);
}

std::vector<std::u16string> DialogDriver::Tabs(int id) const {
    return tab::GetItems(Item(id));
}

int DialogDriver::TabSelection(int id) const {
    return tab::GetCurSel(Item(id));
}

void WithModalSteps(std::vector<Step> steps, const std::function<void()>& body) {
    std::size_t next = 0;
    bool overran = false;
    // Runs whenever the modal loop idles and acts on whichever window is active at that moment, so
    // a step that opens a nested modal dialog leaves the next step to act on that dialog.
    SetThreadIdleHook([&]() -> bool {
        HWND active = GetActiveWindow();
        if (next < steps.size()) {
            DialogDriver driver(active);
            steps[next++](driver);
            return true;
        }
        // The failure is reported once; later idle calls just keep ending whichever dialog is
        // active.
        if (!overran) {
            overran = true;
            ADD_FAILURE() << "a modal window is still open after the last step (dialog "
                          << GetDialogTemplateId(active) << ")";
        }
        // Ending with -2 makes the modal loop return, so body returns and the test does not hang.
        if (active && IsDialog(active)) EndDialog(active, -2);
        return true;
    });
    body();
    // The hook captures steps and the counters by reference, so it must be removed before they go
    // out of scope and before any later modal code on this thread runs.
    SetThreadIdleHook({});
    // Fewer steps run than scripted means the modal window ended before the script was done.
    EXPECT_EQ(next, steps.size()) << "steps left over: the modal window ended early";
}

INT_PTR RunModal(std::string_view template_text, DLGPROC proc, std::vector<Step> steps,
                 const Strings& strings, HWND parent, LPARAM param) {
    INT_PTR result = -1;
    // Parsed before the hook is installed, so the parse itself runs no steps.
    DialogTemplate t = ParseOrFail(template_text);
    WithModalSteps(std::move(steps), [&] {
        result = DialogBoxIndirectParam(t, ResourcesFrom(strings), parent, std::move(proc), param);
    });
    return result;
}

void AnswerNextBoxes(std::initializer_list<int> answers) {
    msgbox::ScriptAnswers(std::vector<int>(answers));
}

std::vector<msgbox::Record> Boxes() {
    return msgbox::Records();
}

void ClearBoxes() {
    msgbox::ClearRecords();
}

}  // namespace ov::ui::testing
