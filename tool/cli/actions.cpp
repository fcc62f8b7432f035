// The command line's reports and diagnosis functions, from the pages' tables.

#include "tool/cli/actions.h"

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/diag/diagnosis_pages.h"
#include "tool/pages/reports_page.h"

namespace ov::cli {

namespace {

namespace ids = res::vantrel;

// The words of a command after `prefix`, blanks made "_", without the line end.
std::u16string NameOf(std::u16string_view command, std::u16string_view prefix) {
    // The prefix is removed only when the command starts with it; otherwise the whole command up
    // to the line end becomes the name.
    if (command.starts_with(prefix)) command.remove_prefix(prefix.size());
    // When there is no '\r', find returns npos and substr keeps the rest; anything from '\r' on is
    // dropped, so "A B\r\n" after the prefix gives "A_B".
    std::u16string name(command.substr(0, command.find(u'\r')));
    for (char16_t& c : name)
        if (c == u' ') c = u'_';
    return name;
}

}  // namespace

// The list is built on the first call and kept. Its order is the Reports page's button order.
const std::vector<CliAction>& Reports() {
    static const std::vector<CliAction> all = [] {
        std::vector<CliAction> out;
        for (const pages::CommandButton& b : pages::reports::Buttons())
            out.push_back({NameOf(b.command, u"@PJL REPORTPRINT "), ids::dlg::kReportsPage,
                           ids::str::kReports, b.button});
        return out;
    }();
    return all;
}

const std::vector<CliAction>& Checks() {
    static const std::vector<CliAction> all = [] {
        std::vector<CliAction> out;
        for (const diag::ChartEntry& c : diag::ChartTable()) {
            // "CONF_%s.PRN": the chart is CONF.
            const std::u16string_view p = c.pattern;
            // When the pattern holds no "_%s", find gives npos and the whole pattern becomes the
            // name.
            out.push_back({std::u16string(p.substr(0, p.find(u"_%s"))), ids::dlg::kChartPrintPage,
                           ids::str::kChartPrint, c.button});
        }
        // This is the only action given a result control, so only ENVIRONMENT prints a page's text
        // after its button is pressed.
        out.push_back({u"ENVIRONMENT", ids::dlg::kEnvironmentSensorInfoPage,
                       ids::str::kEnvironmentSensorInfo, ids::ctl::kGetEnvironmentButton,
                       ids::ctl::kEnvironmentResultEdit});
        // The prefix "@PJL IWA" has no trailing blank, so the name is everything right after IWA.
        for (const diag::MaintenanceButton& b : diag::CleanDeveloperButtons())
            out.push_back({NameOf(b.command, u"@PJL IWA"), ids::dlg::kCleanDeveloperPage,
                           ids::str::kCleanDeveloper, b.button});
        for (const diag::MaintenanceButton& b : diag::RefreshButtons())
            out.push_back({NameOf(b.command, u"@PJL IWA"), ids::dlg::kRefreshModePage,
                           ids::str::kRefreshMode, b.button});
        return out;
    }();
    return all;
}

// The search is linear and the first match wins, so a later action with the same name, ignoring
// case, can never be found.
const CliAction* FindAction(const std::vector<CliAction>& actions, std::u16string_view name) {
    for (const CliAction& a : actions)
        if (text::EqualsIgnoreCase(a.name, name)) return &a;
    return nullptr;
}

}  // namespace ov::cli
