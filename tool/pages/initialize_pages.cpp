// The tables of the Reset Defaults and Initialize Print Meter pages.

#include "tool/pages/initialize_pages.h"

#include "resources/vantrel_ids.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;

// The printer restarts after the reset; on a network port the engine gives
// it longer to settle (kFlagNetworkSettle).
constexpr CommandButton kResetButton[] = {
    {ids::ctl::kResetSystemSectionButton, u"@PJL NVMINIT EEPROM\r\n", 1, link::kFlagNetworkSettle},
};
constexpr ControlEntry kResetControls[] = {
    {ids::ctl::kResetSystemSectionButton, ids::str::kSystemSection, false},
};
constexpr CommandPageTables kReset{ids::dlg::kResetDefaultsPage, kResetControls, kResetButton};

constexpr CommandButton kMeterButton[] = {
    {ids::ctl::kPrintMeterStartButton, u"@PJL NVMINIT TALLYMONPV\r\n", 0, 0},
};
constexpr ControlEntry kMeterControls[] = {
    {ids::ctl::kPrintMeterLabel, ids::str::kInitializePrintMeterLabel, false},
    {ids::ctl::kPrintMeterStartButton, ids::str::kStart, false},
};
constexpr CommandPageTables kMeter{ids::dlg::kInitializePrintMeterPage, kMeterControls,
                                   kMeterButton};

}  // namespace

ResetDefaultsPage::ResetDefaultsPage(link::LinkServices services) : CommandPage(kReset, services) {}

InitializePrintMeterPage::InitializePrintMeterPage(link::LinkServices services)
    : CommandPage(kMeter, services) {}

}  // namespace ov::pages
