/*
 * Holds the fixed table of 21 pages, grouped by tab, and turns one tab into the rows of the page
 * list. PagesOfTab cuts the tab's part out of the table. PageListRows, RemovePageRow and
 * InsertPageRow build and edit a row vector against that part, and InitialRowIndex picks the
 * starting row. LeaveGate::Decide shares one answer across the two announcements the list sends
 * for one move.
 */
#include "tool/shell/page_registry.h"

#include <algorithm>
#include <array>

#include "resources/vantrel_ids.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

// Entries of one tab must stay next to each other, because PagesOfTab takes only the first
// unbroken run of a tab; here tab 0 has 4 entries, tab 1 has 11 and tab 2 has 6.
constexpr std::array<PageEntry, 21> kPages = {{
    {0, ids::str::kPrinterInformation, ids::dlg::kPrinterInfoPage},
    {0, ids::str::kMenuSettings, ids::dlg::kMenuSettingsPage},
    {0, ids::str::kReports, ids::dlg::kReportsPage},
    {0, ids::str::kTcpIpSettings, ids::dlg::kTcpIpSettingsReportPage},
    {1, ids::str::kSystemSettings, ids::dlg::kSystemSettingsPage},
    {1, ids::str::kDateTime, ids::dlg::kDateTimePage},
    {1, ids::str::kPaperDensity, ids::dlg::kPaperDensityPage},
    {1, ids::str::kColorRegistrationAdjustment, ids::dlg::kColorRegistrationPage},
    {1, ids::str::kAdjustAltitude, ids::dlg::kAdjustAltitudePage},
    {1, ids::str::kResetDefaults, ids::dlg::kResetDefaultsPage},
    {1, ids::str::kNonOrvoToner, ids::dlg::kNonOrvoTonerPage},
    {1, ids::str::kInitializePrintMeter, ids::dlg::kInitializePrintMeterPage},
    {1, ids::str::kTraySettings, ids::dlg::kTraySettingsPage},
    {1, ids::str::kTcpIpSettings, ids::dlg::kTcpIpSettingsPage},
    {1, ids::str::kNetworkSettings, ids::dlg::kNetworkSettingsPage},
    {2, ids::str::kChartPrint, ids::dlg::kChartPrintPage},
    {2, ids::str::kMachineCheck, ids::dlg::kMachineCheckPage},
    {2, ids::str::kPaperWrinkleCheckMode, ids::dlg::kPaperWrinkleCheckModePage},
    {2, ids::str::kEnvironmentSensorInfo, ids::dlg::kEnvironmentSensorInfoPage},
    {2, ids::str::kCleanDeveloper, ids::dlg::kCleanDeveloperPage},
    {2, ids::str::kRefreshMode, ids::dlg::kRefreshModePage},
}};

bool HasRow(const std::vector<PageRow>& rows, std::uint32_t text_id) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const PageRow& r) { return r.text_id == text_id; });
}

}  // namespace

std::span<const PageEntry> AllPages() {
    return kPages;
}

// For a tab with no entries, `first` is the end, so the span is empty.
std::span<const PageEntry> PagesOfTab(int tab) {
    auto first = std::find_if(kPages.begin(), kPages.end(),
                              [&](const PageEntry& p) { return p.tab == tab; });
    auto last = std::find_if(first, kPages.end(), [&](const PageEntry& p) { return p.tab != tab; });
    return {first, last};
}

const PageEntry* FindPage(int dialog_id) {
    for (const auto& p : kPages)
        if (p.dialog_id == dialog_id) return &p;
    return nullptr;
}

std::vector<PageRow> PageListRows(int tab, bool tcpip_hidden, vantrel::PortKind port_kind) {
    std::vector<PageRow> rows;
    for (const auto& p : PagesOfTab(tab)) {
        // The TCP/IP text id is used in both tab 0 and tab 1, so hiding it drops the row from
        // either tab.
        if (tcpip_hidden && p.text_id == ids::str::kTcpIpSettings) continue;
        if (port_kind != vantrel::PortKind::Network && p.text_id == ids::str::kNetworkSettings)
            continue;
        rows.push_back({p.text_id, p.dialog_id});
    }
    return rows;
}

int InitialRowIndex(const std::vector<PageRow>& rows, int initial_page) {
    if (initial_page <= 0) return 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].dialog_id == initial_page) return static_cast<int>(i);
    return 0;
}

int RemovePageRow(std::vector<PageRow>& rows, std::uint32_t text_id, int selected) {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const PageRow& r) { return r.text_id == text_id; });
    if (it == rows.end()) return selected;
    rows.erase(it);
    // The selection is only limited to the new last index, not shifted: with 3 rows and selected
    // 2, removing any row gives 1; emptying the list gives -1.
    return std::min(selected, static_cast<int>(rows.size()) - 1);
}

int InsertPageRow(std::vector<PageRow>& rows, int tab, std::uint32_t text_id) {
    // A text already listed is not inserted twice.
    if (HasRow(rows, text_id)) return -1;
    // The row goes after every table row before it that is in the list.
    int index = 0;
    for (const auto& p : PagesOfTab(tab)) {
        if (p.text_id == text_id) {
            rows.insert(rows.begin() + index, PageRow{p.text_id, p.dialog_id});
            return index;
        }
        // Counts the listed rows that come before the target in the table. Example: in tab 1,
        // TCP/IP Settings is the tenth entry; with the nine before it all listed, it goes in at
        // index 9, even when Network Settings after it is missing.
        if (HasRow(rows, p.text_id)) ++index;
    }
    // Reached when the text is not in this tab's table.
    return -1;
}

LeaveVerdict LeaveGate::Decide(LeaveVerdict asked) {
    // A fresh answer is taken only while the counter is 0 or -1; otherwise the stored one is
    // repeated.
    if (counter_ <= 0) last_ = asked;
    if (last_ == LeaveVerdict::Stay) {
        // After a Stay from counter 0, the next announcement gets Stay without asking (counter 1,
        // then 2 and back to 0). After OnKey (counter -1), a Stay only brings the counter to 0, so
        // the next announcement asks again. Leave answers never move the counter.
        if (++counter_ >= 2) counter_ = 0;
    }
    return last_;
}

}  // namespace ov::shell
