/*
 * Checks the main window's page registry and its leave gate. AllPages holds every page in a fixed
 * order, and PagesOfTab splits that order into three tabs. PageListRows builds one tab's visible
 * rows from the port kind and the TCP/IP-hidden flag. InitialRowIndex, RemovePageRow and
 * InsertPageRow then work on that row vector while keeping a selected index in range. LeaveGate is
 * driven by OnClick and OnKey and then by ShouldAsk and Decide, so that one click gives at most
 * one question.
 */
#include "tool/shell/page_registry.h"

#include <gtest/gtest.h>

#include <set>

#include "resources/vantrel_ids.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

// Flattens rows to their dialog ids so a whole list can be compared in one EXPECT_EQ.
std::vector<int> DialogIds(const std::vector<PageRow>& rows) {
    std::vector<int> dialogs;
    for (const auto& r : rows)
        dialogs.push_back(r.dialog_id);
    return dialogs;
}

TEST(PageRegistry, HoldsTwentyOnePagesInRegistrationOrder) {
    std::vector<int> dialogs;
    for (const auto& p : AllPages())
        dialogs.push_back(p.dialog_id);
    // The order fixes the tabs: the first four pages form tab 0, the next eleven form tab 1 and
    // the last six form tab 2, which matches the sizes checked below.
    EXPECT_EQ(dialogs, (std::vector<int>{ids::dlg::kPrinterInfoPage,
                                         ids::dlg::kMenuSettingsPage,
                                         ids::dlg::kReportsPage,
                                         ids::dlg::kTcpIpSettingsReportPage,
                                         ids::dlg::kSystemSettingsPage,
                                         ids::dlg::kDateTimePage,
                                         ids::dlg::kPaperDensityPage,
                                         ids::dlg::kColorRegistrationPage,
                                         ids::dlg::kAdjustAltitudePage,
                                         ids::dlg::kResetDefaultsPage,
                                         ids::dlg::kNonOrvoTonerPage,
                                         ids::dlg::kInitializePrintMeterPage,
                                         ids::dlg::kTraySettingsPage,
                                         ids::dlg::kTcpIpSettingsPage,
                                         ids::dlg::kNetworkSettingsPage,
                                         ids::dlg::kChartPrintPage,
                                         ids::dlg::kMachineCheckPage,
                                         ids::dlg::kPaperWrinkleCheckModePage,
                                         ids::dlg::kEnvironmentSensorInfoPage,
                                         ids::dlg::kCleanDeveloperPage,
                                         ids::dlg::kRefreshModePage}));
    EXPECT_EQ(PagesOfTab(0).size(), 4u);
    EXPECT_EQ(PagesOfTab(1).size(), 11u);
    EXPECT_EQ(PagesOfTab(2).size(), 6u);
    // A tab past the last one, or a negative tab, gives an empty list rather than failing.
    EXPECT_TRUE(PagesOfTab(3).empty());
    EXPECT_TRUE(PagesOfTab(-1).empty());
    // The settings page and the report page share one text id, so a lookup of rows by text id
    // alone cannot tell them apart.
    EXPECT_EQ(FindPage(ids::dlg::kTcpIpSettingsPage)->text_id, ids::str::kTcpIpSettings);
    EXPECT_EQ(FindPage(ids::dlg::kTcpIpSettingsReportPage)->text_id, ids::str::kTcpIpSettings);
    // An id that no page has gives nullptr, so callers must check the result before dereferencing
    // it.
    EXPECT_EQ(FindPage(107), nullptr);
}

TEST(PageRegistry, MaintenanceListDependsOnPortAndOptions) {
    // Each case gives the port kind and hidden flag, then the expected row count and whether the
    // Network Settings and TCP/IP Settings rows appear. Tab 1 has eleven pages, Network Settings
    // appears only on a network port, and the hidden flag drops TCP/IP, so USB with the flag set
    // gives 11 - 1 - 1 = 9.
    struct Case {
        vantrel::PortKind kind;
        bool tcpip_hidden;
        std::size_t rows;
        bool network;
        bool tcpip;
    } cases[] = {
        {vantrel::PortKind::Usb, false, 10, false, true},
        {vantrel::PortKind::Network, false, 11, true, true},
        {vantrel::PortKind::Other, false, 10, false, true},
        {vantrel::PortKind::Network, true, 10, true, false},
        {vantrel::PortKind::Usb, true, 9, false, false},
    };
    for (const auto& c : cases) {
        auto rows = PageListRows(1, c.tcpip_hidden, c.kind);
        std::set<std::uint32_t> texts;
        for (const auto& r : rows)
            texts.insert(r.text_id);
        EXPECT_EQ(rows.size(), c.rows) << static_cast<int>(c.kind) << c.tcpip_hidden;
        EXPECT_EQ(texts.count(ids::str::kNetworkSettings) == 1, c.network);
        EXPECT_EQ(texts.count(ids::str::kTcpIpSettings) == 1, c.tcpip);
    }
    // The report tab loses its TCP/IP row too.
    EXPECT_EQ(DialogIds(PageListRows(0, true, vantrel::PortKind::Network)),
              (std::vector<int>{ids::dlg::kPrinterInfoPage, ids::dlg::kMenuSettingsPage,
                                ids::dlg::kReportsPage}));
}

TEST(PageRegistry, RequestedPageSelectsItsRowOrTheFirst) {
    auto usb = PageListRows(1, false, vantrel::PortKind::Usb);
    auto tcp = PageListRows(1, false, vantrel::PortKind::Network);
    // A requested page missing from the rows falls back to row 0, not to -1.
    EXPECT_EQ(InitialRowIndex(usb, ids::dlg::kNetworkSettingsPage),
              0);  // Network Settings is absent on USB
    EXPECT_EQ(InitialRowIndex(tcp, ids::dlg::kNetworkSettingsPage), 10);
    EXPECT_EQ(InitialRowIndex(usb, ids::dlg::kTcpIpSettingsPage),
              9);  // TCP/IP Settings, the tenth row
    EXPECT_EQ(InitialRowIndex(usb, 0), 0);
    EXPECT_EQ(InitialRowIndex(usb, ids::dlg::kMachineCheckPage), 0);  // a page of another tab
    auto hidden = PageListRows(1, true, vantrel::PortKind::Network);
    // With TCP/IP hidden, Network Settings moves up from 10 to 9, so the index follows the rows
    // actually built, not the registry position.
    EXPECT_EQ(InitialRowIndex(hidden, ids::dlg::kNetworkSettingsPage), 9);
    // Tab 2 starts with Chart Print, so Machine Check is its second row.
    EXPECT_EQ(InitialRowIndex(PageListRows(2, false, vantrel::PortKind::Usb),
                              ids::dlg::kMachineCheckPage),
              1);
}

TEST(PageRegistry, RowsLeaveAndComeBackAtTheirTablePosition) {
    auto rows = PageListRows(1, false, vantrel::PortKind::Network);
    const auto full = rows;
    // Removing the last row while it is selected keeps the selection in range.
    EXPECT_EQ(RemovePageRow(rows, ids::str::kNetworkSettings, 10), 9);
    EXPECT_EQ(rows.size(), 10u);
    EXPECT_EQ(RemovePageRow(rows, ids::str::kNetworkSettings, 4), 4);  // already gone
    // The removed TCP/IP row sat at 9, after the selected row 3, so the selection does not move.
    EXPECT_EQ(RemovePageRow(rows, ids::str::kTcpIpSettings, 3), 3);
    // Each row is placed by its registry position among the rows present. Network Settings goes
    // after Tray Settings at 9 while TCP/IP is absent. TCP/IP then also lands at 9 and pushes
    // Network Settings to 10, which rebuilds the original list.
    EXPECT_EQ(InsertPageRow(rows, 1, ids::str::kNetworkSettings), 9);
    EXPECT_EQ(InsertPageRow(rows, 1, ids::str::kTcpIpSettings), 9);
    EXPECT_EQ(rows, full);
    EXPECT_EQ(InsertPageRow(rows, 1, ids::str::kTcpIpSettings), -1);  // never twice
    EXPECT_EQ(InsertPageRow(rows, 1, ids::str::kChartPrint), -1);     // not of this tab
    std::vector<PageRow> one{{ids::str::kPrinterInformation, ids::dlg::kPrinterInfoPage}};
    // Removing the only row leaves an empty list, and -1 then stands for no selection.
    EXPECT_EQ(RemovePageRow(one, ids::str::kPrinterInformation, 0), -1);
}

TEST(LeaveGate, AsksOncePerClickAndRepeatsTheVerdict) {
    LeaveGate gate;
    // Refused: the second announcement of the same click gets the same answer
    // without a question.
    gate.OnClick();
    ASSERT_TRUE(gate.ShouldAsk());
    // When a question is due, Decide returns the verdict it is given and stores it.
    EXPECT_EQ(gate.Decide(LeaveVerdict::Stay), LeaveVerdict::Stay);
    // After a stored refusal, ShouldAsk is false and the next Decide ignores its argument and
    // repeats Stay, which covers a click that is announced twice.
    ASSERT_FALSE(gate.ShouldAsk());
    EXPECT_EQ(gate.Decide(LeaveVerdict::Leave), LeaveVerdict::Stay);
    // The next click asks again.
    gate.OnClick();
    EXPECT_TRUE(gate.ShouldAsk());
    EXPECT_EQ(gate.Decide(LeaveVerdict::LeaveAgreed), LeaveVerdict::LeaveAgreed);
    // An agreed leave is not stored as a verdict to repeat, so ShouldAsk stays true.
    EXPECT_TRUE(gate.ShouldAsk());
    // Even without a click in between, the pair ends the repetition.
    EXPECT_EQ(gate.Decide(LeaveVerdict::Stay), LeaveVerdict::Stay);
    // The second Decide of the pair repeats Stay even though Leave is passed; afterwards ShouldAsk
    // is true again, so a stored verdict is repeated only once.
    EXPECT_EQ(gate.Decide(LeaveVerdict::Leave), LeaveVerdict::Stay);
    EXPECT_TRUE(gate.ShouldAsk());
    gate.OnKey();
    // A key press leaves the gate ready to ask.
    EXPECT_TRUE(gate.ShouldAsk());
}

}  // namespace
}  // namespace ov::shell
