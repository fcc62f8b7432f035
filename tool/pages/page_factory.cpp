/*
 * Turns a dialog id into the page object that runs it. Each known id gets its own page class,
 * built with the same link services, and the caller owns the page through the returned unique_ptr.
 * The diagnosis pages come from the diag namespace, and every other id goes to
 * shell::MakeEmptyPage. Adding a page takes both a case in the switch below and its include here.
 * A missing case still compiles and quietly falls through to the default.
 */
#include "tool/pages/page_factory.h"

#include "resources/vantrel_ids.h"
#include "tool/diag/diagnosis_pages.h"
#include "tool/diag/machine_check_page.h"
#include "tool/diag/paper_wrinkle_page.h"
#include "tool/pages/adjust_altitude_page.h"
#include "tool/pages/color_registration_page.h"
#include "tool/pages/date_time_page.h"
#include "tool/pages/initialize_pages.h"
#include "tool/pages/menu_settings_page.h"
#include "tool/pages/network_settings_page.h"
#include "tool/pages/non_orvo_toner_page.h"
#include "tool/pages/paper_density_page.h"
#include "tool/pages/printer_info_page.h"
#include "tool/pages/reports_page.h"
#include "tool/pages/system_settings_page.h"
#include "tool/pages/tcpip_report_page.h"
#include "tool/pages/tcpip_settings_page.h"
#include "tool/pages/tray_settings_page.h"

namespace ov::pages {

namespace ids = res::vantrel;

std::unique_ptr<shell::HostedPage> MakeVantrelPage(int dialog_id,
                                                   const link::LinkServices& services) {
    // The Vantrel pages come first, in the order of their cases, followed by the diag pages.
    switch (dialog_id) {
        case ids::dlg::kPrinterInfoPage:
            return std::make_unique<PrinterInfoPage>(services);
        case ids::dlg::kMenuSettingsPage:
            return std::make_unique<MenuSettingsPage>(services);
        case ids::dlg::kSystemSettingsPage:
            return std::make_unique<SystemSettingsPage>(services);
        case ids::dlg::kDateTimePage:
            return std::make_unique<DateTimePage>(services);
        case ids::dlg::kPaperDensityPage:
            return std::make_unique<PaperDensityPage>(services);
        case ids::dlg::kColorRegistrationPage:
            return std::make_unique<ColorRegistrationPage>(services);
        case ids::dlg::kAdjustAltitudePage:
            return std::make_unique<AdjustAltitudePage>(services);
        case ids::dlg::kResetDefaultsPage:
            return std::make_unique<ResetDefaultsPage>(services);
        case ids::dlg::kInitializePrintMeterPage:
            return std::make_unique<InitializePrintMeterPage>(services);
        case ids::dlg::kNonOrvoTonerPage:
            return std::make_unique<NonOrvoTonerPage>(services);
        case ids::dlg::kNetworkSettingsPage:
            return std::make_unique<NetworkSettingsPage>(services);
        case ids::dlg::kReportsPage:
            return std::make_unique<ReportsPage>(services);
        // Several class names differ from their dialog ids, for example kTcpIpSettingsReportPage
        // builds TcpIpReportPage.
        case ids::dlg::kTcpIpSettingsReportPage:
            return std::make_unique<TcpIpReportPage>(services);
        case ids::dlg::kTcpIpSettingsPage:
            return std::make_unique<TcpIpSettingsPage>(services);
        case ids::dlg::kTraySettingsPage:
            return std::make_unique<TraySettingsPage>(services);
        case ids::dlg::kChartPrintPage:
            return std::make_unique<diag::ChartPrintPage>(services);
        case ids::dlg::kEnvironmentSensorInfoPage:
            return std::make_unique<diag::EnvironmentSensorPage>(services);
        case ids::dlg::kCleanDeveloperPage:
            return std::make_unique<diag::CleanDeveloperPage>(services);
        case ids::dlg::kRefreshModePage:
            return std::make_unique<diag::RefreshModePage>(services);
        case ids::dlg::kMachineCheckPage:
            return std::make_unique<diag::MachineCheckPage>(services);
        case ids::dlg::kPaperWrinkleCheckModePage:
            return std::make_unique<diag::PaperWrinkleCheckPage>(services);
        // An unknown id is not an error here: it gets shell::MakeEmptyPage's page for that id.
        default:
            return shell::MakeEmptyPage(dialog_id);
    }
}

}  // namespace ov::pages
