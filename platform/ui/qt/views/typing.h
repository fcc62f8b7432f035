#pragma once
// What the user types into an edit (or the edit field of a combo box), sent
// on to the window system while the widget keeps what the user sees.

#include <atomic>
#include <memory>
#include <string>

#include "platform/ui/qt/qt_views.h"

namespace ov::ui::qt {

// Reports what the user did to the text of an edit: the range the user
// replaced is selected and the new characters typed, a backspace when the
// user only deleted (one change notification either way). The edit field of
// a drop-down combo box and a multi-line edit take their new text as a whole.
//
// The user may type faster than the window system takes the keys: reports
// still on their way are counted, and until the last one has been handled the
// field keeps what the user sees, and the next difference is taken against
// the text the earlier reports will have made.
class Typing {
  public:
    // `edit`: typed into a single-line edit (a range replaced); otherwise
    // the whole text is set.
    void Report(ViewHost& host, HWND h, bool edit, const std::u16string& after);

    // Takes the window system's text; false (the field keeps its text) while
    // reports are on their way.
    bool Settle(const std::u16string& text);

  private:
    struct Ticket {
        explicit Ticket(std::shared_ptr<std::atomic<int>> n) : count(std::move(n)) { ++*count; }
        ~Ticket() { Finish(); }
        void Finish() {
            if (!done.exchange(true)) --*count;
        }
        std::shared_ptr<std::atomic<int>> count;
        std::atomic<bool> done{false};
    };

    std::u16string expected_;
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace ov::ui::qt
