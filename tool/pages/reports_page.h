#pragma once
// The Reports page (dlg::kReportsPage): nine buttons, each making the printer
// print one of its own reports. A report asks for no panel-lock password and
// nothing is read back after it.

#include <span>

#include "tool/pages/command_page.h"

namespace ov::pages {

namespace reports {
// The buttons with the line each sends.
std::span<const CommandButton> Buttons();
}  // namespace reports

class ReportsPage : public CommandPage {
  public:
    explicit ReportsPage(link::LinkServices services = {});
};

}  // namespace ov::pages
