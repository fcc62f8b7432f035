// What the user types, sent on to the window system (see typing.h).

#include "platform/ui/qt/views/typing.h"

#include <functional>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"

namespace ov::ui::qt {

// Turns an edit's new text into a task queued on the host for the window's thread: a single-line
// edit gets the changed range, found as the common prefix and suffix against the text expected so
// far, selected and replaced by typing; other fields get their whole text set. A Ticket per task
// keeps pending_ raised until it runs or is dropped, and Settle refuses the window system's text
// meanwhile.
void Typing::Report(ViewHost& host, HWND h, bool edit, const std::u16string& after) {
    const std::u16string before = expected_;
    expected_ = after;
    std::function<void()> change;
    if (!edit) {
        if (before == after) return;
        change = [h, after] { SetWindowText(h, after); };
    } else {
        std::size_t prefix = 0;
        while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
            ++prefix;
        }
        std::size_t suffix = 0;
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
            ++suffix;
        }
        const int start = static_cast<int>(prefix);
        const int end = static_cast<int>(before.size() - suffix);
        // Example: "abcd" to "abd" selects 2 to 3 and types a backspace; "ab" to "aXb" selects 1
        // to 1 and types "X".
        const bool deleting = after.size() == prefix + suffix;
        if (deleting && start == end) return;
        const std::u16string typed = deleting
                                         ? std::u16string(1, char16_t{0x08})
                                         : after.substr(prefix, after.size() - prefix - suffix);
        change = [h, start, end, typed] {
            edit::SetSel(h, start, end);
            input::TypeText(h, typed, false);
        };
    }
    // Counted until handled, or until the task is dropped unrun.
    auto ticket = std::make_shared<Ticket>(pending_);
    host.Report(h, [ticket, change] {
        change();
        ticket->Finish();
    });
}

bool Typing::Settle(const std::u16string& text) {
    if (pending_->load() > 0) return false;
    expected_ = text;
    return true;
}

}  // namespace ov::ui::qt
