// The Reports page's buttons, their captions and the report each prints.

#include "tool/pages/reports_page.h"

#include "resources/vantrel_ids.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

// Printing a report changes nothing at the printer: no password is asked for.
constexpr CommandButton Report(int button, std::u16string_view command) {
    // Every report button carries kFlagNoPanelLock, so changing the flag here changes it for all
    // nine buttons at once.
    return {button, command, 0, link::kFlagNoPanelLock};
}

// Each entry pairs a button with the PJL line sent when it is pressed, ending in CR LF as a PJL
// command line does; reports::Buttons() and kTables hand out this same array.
constexpr CommandButton kButtons[] = {
    Report(ctl::kPrinterSettingsReportButton, u"@PJL REPORTPRINT PRINTERSETTINGS\r\n"),
    Report(ctl::kPanelSettingsReportButton, u"@PJL REPORTPRINT PANELSETTINGS\r\n"),
    Report(ctl::kPclFontsReportButton, u"@PJL REPORTPRINT PCLFONTLIST\r\n"),
    Report(ctl::kPclMacrosReportButton, u"@PJL REPORTPRINT PCLFORMLIST\r\n"),
    Report(ctl::kJobHistoryReportButton, u"@PJL REPORTPRINT JOBHISTORY\r\n"),
    Report(ctl::kErrorHistoryReportButton, u"@PJL REPORTPRINT ERRLOG\r\n"),
    Report(ctl::kPrintMeterReportButton, u"@PJL REPORTPRINT PRINTMETER\r\n"),
    Report(ctl::kColorTestPageButton, u"@PJL REPORTPRINT DEMOPRINT\r\n"),
    Report(ctl::kStoredDocumentsReportButton, u"@PJL REPORTPRINT STORELIST\r\n"),
};

// Captions for the same nine buttons, in kButtons' order; the false keeps each control at its
// template size instead of fitting it to the caption text.
constexpr ControlEntry kControls[] = {
    {ctl::kPrinterSettingsReportButton, ids::str::kPrinterSettingsReport, false},
    {ctl::kPanelSettingsReportButton, ids::str::kPanelSettingsReport, false},
    {ctl::kPclFontsReportButton, ids::str::kPclFontsReport, false},
    {ctl::kPclMacrosReportButton, ids::str::kPclMacrosReport, false},
    {ctl::kJobHistoryReportButton, ids::str::kJobHistoryReport, false},
    {ctl::kErrorHistoryReportButton, ids::str::kErrorHistoryReport, false},
    {ctl::kPrintMeterReportButton, ids::str::kPrintMeterReport, false},
    {ctl::kColorTestPageButton, ids::str::kColorTestPage, false},
    {ctl::kStoredDocumentsReportButton, ids::str::kStoredDocumentsReport, false},
};

// Ties the dialog template to both tables; CommandPage builds the page from this one object.
constexpr CommandPageTables kTables{ids::dlg::kReportsPage, kControls, kButtons};

}  // namespace

std::span<const CommandButton> reports::Buttons() {
    return kButtons;
}

// Only hands the tables and services to CommandPage; the class adds no behaviour of its own.
ReportsPage::ReportsPage(link::LinkServices services) : CommandPage(kTables, services) {}

}  // namespace ov::pages
