/*
 * Tests the page tables without windows. It covers AllPages in registration order and grouped by
 * tab, and the rows a tab's list shows for a port kind and a hidden TCP/IP entry. It also covers
 * the row a requested page selects and the removal and reinsertion of rows with the selection kept
 * in range. Last comes LeaveGate, which decides per click whether a leave question is asked or an
 * earlier answer is repeated.
 */
#include "tool/shell/page_registry.h"

#include <gtest/gtest.h>

#include <set>

namespace ov::shell {
namespace {

std::vector<int> DialogIds(const std::vector<PageRow>& rows) {
    std::vector<int> ids;
    for (const auto& r : rows)
        ids.push_back(r.dialog_id);
    return ids;
}

TEST(PageRegistry, HoldsTwentyOnePagesInRegistrationOrder) {
    std::vector<int> ids;
    for (const auto& p : AllPages())
        ids.push_back(p.dialog_id);
    // 119 sits before 117, because the order is that of registration, not of the ids.
    EXPECT_EQ(ids, (std::vector<int>{103, 104, 105, 106, 109, 110, 111, 112, 113, 114, 115,
                                     116, 119, 117, 118, 124, 125, 126, 127, 128, 129}));
    EXPECT_EQ(PagesOfTab(0).size(), 4u);
    EXPECT_EQ(PagesOfTab(1).size(), 11u);
    EXPECT_EQ(PagesOfTab(2).size(), 6u);
    EXPECT_TRUE(PagesOfTab(3).empty());
    // Tabs out of range, negative ones included, have no pages.
    EXPECT_TRUE(PagesOfTab(-1).empty());
    EXPECT_EQ(FindPage(117)->text_id, 7009u);
    // Two pages share one text id.
    EXPECT_EQ(FindPage(106)->text_id, 7009u);
    // An id that was never registered gives nullptr.
    EXPECT_EQ(FindPage(107), nullptr);
}

TEST(PageRegistry, MaintenanceListDependsOnPortAndOptions) {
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
        // Network Settings appears only on a network port, and the hidden flag drops TCP/IP
        // whatever the port; Other behaves like USB.
        auto rows = PageListRows(1, c.tcpip_hidden, c.kind);
        std::set<std::uint32_t> texts;
        for (const auto& r : rows)
            texts.insert(r.text_id);
        EXPECT_EQ(rows.size(), c.rows) << static_cast<int>(c.kind) << c.tcpip_hidden;
        EXPECT_EQ(texts.count(kNetworkSettingsText) == 1, c.network);
        EXPECT_EQ(texts.count(kTcpIpSettingsText) == 1, c.tcpip);
    }
    // The report tab loses its TCP/IP row too.
    EXPECT_EQ(DialogIds(PageListRows(0, true, vantrel::PortKind::Network)),
              (std::vector<int>{103, 104, 105}));
}

TEST(PageRegistry, RequestedPageSelectsItsRowOrTheFirst) {
    auto usb = PageListRows(1, false, vantrel::PortKind::Usb);
    auto tcp = PageListRows(1, false, vantrel::PortKind::Network);
    EXPECT_EQ(InitialRowIndex(usb, 118), 0);  // Network Settings is absent on USB
    EXPECT_EQ(InitialRowIndex(tcp, 118), 10);
    EXPECT_EQ(InitialRowIndex(usb, 117), 9);  // TCP/IP Settings, the tenth row
    EXPECT_EQ(InitialRowIndex(usb, 0), 0);
    EXPECT_EQ(InitialRowIndex(usb, 125), 0);  // a page of another tab
    auto hidden = PageListRows(1, true, vantrel::PortKind::Network);
    // With TCP/IP hidden, Network Settings moves up to index 9.
    EXPECT_EQ(InitialRowIndex(hidden, 118), 9);
    // 125 is the second page of tab 2.
    EXPECT_EQ(InitialRowIndex(PageListRows(2, false, vantrel::PortKind::Usb), 125), 1);
}

TEST(PageRegistry, RowsLeaveAndComeBackAtTheirTablePosition) {
    auto rows = PageListRows(1, false, vantrel::PortKind::Network);
    const auto full = rows;
    // Removing the last row while it is selected keeps the selection in range.
    EXPECT_EQ(RemovePageRow(rows, kNetworkSettingsText, 10), 9);
    EXPECT_EQ(rows.size(), 10u);
    // A missing text leaves the rows alone and returns the selection unchanged.
    EXPECT_EQ(RemovePageRow(rows, kNetworkSettingsText, 4), 4);  // already gone
    EXPECT_EQ(RemovePageRow(rows, kTcpIpSettingsText, 3), 3);
    // With TCP/IP absent, Network Settings goes back at 9. TCP/IP then takes 9 and pushes it to
    // 10, which restores the full list.
    EXPECT_EQ(InsertPageRow(rows, 1, kNetworkSettingsText), 9);
    EXPECT_EQ(InsertPageRow(rows, 1, kTcpIpSettingsText), 9);
    EXPECT_EQ(rows, full);
    EXPECT_EQ(InsertPageRow(rows, 1, kTcpIpSettingsText), -1);  // never twice
    EXPECT_EQ(InsertPageRow(rows, 1, 7027), -1);                // not of this tab
    std::vector<PageRow> one{{7006, 103}};
    // Removing the only row leaves nothing to select, so the result is -1.
    EXPECT_EQ(RemovePageRow(one, 7006, 0), -1);
}

TEST(LeaveGate, AsksOncePerClickAndRepeatsTheVerdict) {
    LeaveGate gate;
    // Refused: the second announcement of the same click gets the same answer
    // without a question.
    gate.OnClick();
    // A new click makes the next leave announcement ask.
    ASSERT_TRUE(gate.ShouldAsk());
    EXPECT_EQ(gate.Decide(LeaveVerdict::Stay), LeaveVerdict::Stay);
    ASSERT_FALSE(gate.ShouldAsk());
    // The refusal is repeated without asking, whatever verdict is offered.
    EXPECT_EQ(gate.Decide(LeaveVerdict::Leave), LeaveVerdict::Stay);
    // The next click asks again.
    gate.OnClick();
    EXPECT_TRUE(gate.ShouldAsk());
    EXPECT_EQ(gate.Decide(LeaveVerdict::LeaveAgreed), LeaveVerdict::LeaveAgreed);
    // An agreement to leave is not repeated, so the gate still asks.
    EXPECT_TRUE(gate.ShouldAsk());
    // Even without a click in between, the pair ends the repetition.
    EXPECT_EQ(gate.Decide(LeaveVerdict::Stay), LeaveVerdict::Stay);
    // The Stay is repeated for the Leave that directly follows it, and then asking resumes.
    EXPECT_EQ(gate.Decide(LeaveVerdict::Leave), LeaveVerdict::Stay);
    EXPECT_TRUE(gate.ShouldAsk());
    gate.OnKey();
    // A key press does not stop the gate from asking.
    EXPECT_TRUE(gate.ShouldAsk());
}

}  // namespace
}  // namespace ov::shell
