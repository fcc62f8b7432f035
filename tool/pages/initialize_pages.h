#pragma once
// The two initialisation pages of the maintenance tab:
//   - Reset Defaults (dlg::kResetDefaultsPage): the printer's system section
//     back to its defaults (NVMINIT EEPROM), then a restart of the printer;
//   - Initialize Print Meter (dlg::kInitializePrintMeterPage): the print
//     meter back to zero (NVMINIT TALLYMONPV), without a restart.
// Both send at once, without a question; the engine asks for the panel-lock
// password when the panel is locked.

#include "tool/pages/command_page.h"

namespace ov::pages {

class ResetDefaultsPage : public CommandPage {
  public:
    explicit ResetDefaultsPage(link::LinkServices services = {});
};

class InitializePrintMeterPage : public CommandPage {
  public:
    explicit InitializePrintMeterPage(link::LinkServices services = {});
};

}  // namespace ov::pages
