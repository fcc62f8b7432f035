// The TCP/IP Settings pages and the Network Settings page through the status
// service to the simulated printer: a new address set at the panel, a printer
// that keeps its old one, the options choosing the wired or the wireless set
// and hiding both TCP/IP pages, values the printer holds out of its table,
// and a printer that does not know one of its two web server switches.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/shell/page_registry.h"

namespace ov::e2e {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using Address = std::array<int, 4>;

class TcpIpE2eTest : public E2eTest {
  protected:
    ~TcpIpE2eTest() override { shown_.clear(); }

    // Shows the page of `dialog_id` and waits for its first read.
    ShownPage& Show(int dialog_id) {
        shown_.push_back(std::make_unique<ShownPage>());
        OpenPage(*shown_.back(), dialog_id);
        return *shown_.back();
    }

    // Reads `p` again and waits until `shows` holds.
    static bool Refresh(ShownPage& p, const std::function<bool()>& shows) {
        return ReadPage(p.d.hwnd(), shows);
    }

    static bool TypeAddress(ShownPage& p, int control, Address parts) {
        for (int f = 0; f < 4; ++f)
            if (!p.d.SetIpField(control, f, parts[static_cast<std::size_t>(f)])) return false;
        return true;
    }
    static std::u16string AddressText(const ShownPage& p, int control) {
        return ui::ipaddr::GetText(p.d.Item(control));
    }
    // The report page's four values: mode, address, mask, gateway.
    static std::vector<std::u16string> Report(const ShownPage& p) {
        return {p.d.Text(ctl::kTcpIpModeValue), p.d.Text(ctl::kTcpIpAddressValue),
                p.d.Text(ctl::kTcpIpMaskValue), p.d.Text(ctl::kTcpIpGatewayValue)};
    }
    // The editable page's four values as the user sees them.
    static std::vector<std::u16string> Editable(const ShownPage& p) {
        return {p.d.Text(ctl::kIpModeList), AddressText(p, ctl::kIpAddressField),
                AddressText(p, ctl::kSubnetMaskField), AddressText(p, ctl::kGatewayField)};
    }

    // The printer's four values of one set ("" wired, "WL" wireless).
    std::vector<std::string> PrinterSet(const std::string& prefix) {
        return {Setting(prefix + "IPMODE"), Setting(prefix + "IPADDRESS"),
                Setting(prefix + "SNMADDRESS"), Setting(prefix + "GTWADDRESS")};
    }
    // The IWASETTCPIP words the printer received, taken or kept back, as
    // "KEY=value", oldest first.
    std::vector<std::string> Received() {
        constexpr std::string_view kWord = "IWASETTCPIP ";
        std::vector<std::string> out;
        for (const std::string& e : Events(std::string(kWord)))
            out.push_back(e.substr(e.find(kWord) + kWord.size()));
        return out;
    }
    bool SendFailedShown() {
        const auto boxes = BoxTexts();
        return std::find(boxes.begin(), boxes.end(), Text(ids::str::kSendFailed)) != boxes.end();
    }

    std::vector<std::unique_ptr<ShownPage>> shown_;
};

const std::vector<std::string> kWiredFactory = {"DHCP", "c0a80164", "ffffff00", "c0a80101"};
const std::vector<std::string> kWirelessFactory = {"DHCP", "c0a80165", "ffffff00", "c0a80101"};

// Panel with a new address: the printer takes all four values of its wired
// set, and both pages read them back.
TEST_F(TcpIpE2eTest, PanelWithAnAddressIsShownOnBothPages) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ShownPage& edit = Show(ids::dlg::kTcpIpSettingsPage);
    ASSERT_TRUE(edit.d.SelectText(ctl::kIpModeList, u"Panel"));
    ASSERT_TRUE(TypeAddress(edit, ctl::kIpAddressField, {192, 168, 1, 50}));
    ASSERT_TRUE(Click(edit.d, ctl::kApplyButton));
    EXPECT_FALSE(SendFailedShown());
    EXPECT_EQ(Received(), (std::vector<std::string>{"IPMODE=MANUAL", "IPADDRESS=c0a80132",
                                                    "SNMADDRESS=ffffff00", "GTWADDRESS=c0a80101"}));
    EXPECT_EQ(PrinterSet(""),
              (std::vector<std::string>{"MANUAL", "c0a80132", "ffffff00", "c0a80101"}));
    EXPECT_EQ(PrinterSet("WL"), kWirelessFactory);
    EXPECT_FALSE(edit.d.Enabled(ctl::kApplyButton));

    // The panel moves the gateway meanwhile; a refresh shows it beside the
    // values the page set.
    Ctl({"set", "GTWADDRESS", "c0a801fe"});
    ASSERT_TRUE(
        Refresh(edit, [&] { return AddressText(edit, ctl::kGatewayField) == u"192.168.1.254"; }));
    EXPECT_EQ(Editable(edit), (std::vector<std::u16string>{u"Panel", u"192.168.1.50",
                                                           u"255.255.255.0", u"192.168.1.254"}));
    EXPECT_TRUE(edit.d.Enabled(ctl::kIpAddressField));

    const std::size_t received = Received().size();
    ShownPage& report = Show(ids::dlg::kTcpIpSettingsReportPage);
    EXPECT_EQ(Report(report), (std::vector<std::u16string>{u"Panel", u"192.168.1.50",
                                                           u"255.255.255.0", u"192.168.1.254"}));
    EXPECT_EQ(Received().size(), received) << "reading sends nothing";
}

// A printer that keeps its address: the user is told the change failed, the
// change stays, and the next Apply sends it again.
TEST_F(TcpIpE2eTest, PrinterKeepingItsAddressFailsAndTheNextApplySendsItAgain) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Ctl({"refuse", "IPADDRESS"});
    ShownPage& edit = Show(ids::dlg::kTcpIpSettingsPage);
    ASSERT_TRUE(edit.d.SelectText(ctl::kIpModeList, u"Panel"));
    ASSERT_TRUE(TypeAddress(edit, ctl::kIpAddressField, {192, 168, 1, 50}));
    // Without a restart the settings are read back (after a restart over the
    // network the address may have moved, and only the status is asked for).
    ui::testing::AnswerNextBoxes({ui::IDNO});
    ASSERT_TRUE(Click(edit.d, ctl::kApplyButton));
    EXPECT_TRUE(SendFailedShown());
    EXPECT_EQ(Setting("IPADDRESS"), "c0a80164");
    EXPECT_EQ(Events("refused: IWASETTCPIP IPADDRESS=c0a80132").size(), 1u);
    EXPECT_TRUE(edit.d.Enabled(ctl::kApplyButton));
    EXPECT_EQ(AddressText(edit, ctl::kIpAddressField), u"192.168.1.50") << "the user's address";

    Ctl({"refuse", "none"});
    ui::testing::AnswerNextBoxes({ui::IDNO});
    ASSERT_TRUE(Click(edit.d, ctl::kApplyButton));
    EXPECT_FALSE(SendFailedShown());
    EXPECT_EQ(PrinterSet(""),
              (std::vector<std::string>{"MANUAL", "c0a80132", "ffffff00", "c0a80101"}));
    const std::vector<std::string> received = Received();
    EXPECT_EQ(std::count(received.begin(), received.end(), "IPADDRESS=c0a80132"), 2);
    EXPECT_FALSE(edit.d.Enabled(ctl::kApplyButton));
}

// "MPC" in the options picks the wired set, its absence the wireless one, for
// what both pages show and for what the editable page sets; the options are
// read again with every read.
TEST_F(TcpIpE2eTest, OptionsChooseTheWiredOrTheWirelessSet) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ShownPage& report = Show(ids::dlg::kTcpIpSettingsReportPage);
    const std::vector<std::u16string> wired = {u"DHCP", u"192.168.1.100", u"255.255.255.0",
                                               u"192.168.1.1"};
    EXPECT_EQ(Report(report), wired);

    Ctl({"options", "-MPC"});
    ASSERT_TRUE(Refresh(report, [&] { return Report(report)[1] == u"192.168.1.101"; }));
    ShownPage& edit = Show(ids::dlg::kTcpIpSettingsPage);
    EXPECT_EQ(AddressText(edit, ctl::kIpAddressField), u"192.168.1.101");
    ASSERT_TRUE(edit.d.SelectText(ctl::kIpModeList, u"Panel"));
    ASSERT_TRUE(TypeAddress(edit, ctl::kIpAddressField, {192, 168, 1, 60}));
    ASSERT_TRUE(Click(edit.d, ctl::kApplyButton));
    EXPECT_FALSE(SendFailedShown());
    EXPECT_EQ(Received(),
              (std::vector<std::string>{"WLIPMODE=MANUAL", "WLIPADDRESS=c0a8013c",
                                        "WLSNMADDRESS=ffffff00", "WLGTWADDRESS=c0a80101"}));
    EXPECT_EQ(PrinterSet("WL"),
              (std::vector<std::string>{"MANUAL", "c0a8013c", "ffffff00", "c0a80101"}));
    EXPECT_EQ(PrinterSet(""), kWiredFactory);
    ASSERT_TRUE(Refresh(report, [&] { return Report(report)[1] == u"192.168.1.60"; }));
    EXPECT_EQ(Report(report)[0], u"Panel");

    Ctl({"options", "+MPC"});
    ASSERT_TRUE(Refresh(report, [&] { return Report(report) == wired; }));
}

// "IPV6" in the options takes both TCP/IP Settings entries out of the page
// lists; without it they come back.
TEST_F(TcpIpE2eTest, Ipv6InTheOptionsHidesBothPages) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const auto listed = [&](int tab, int dialog) {
        const auto rows = shell::PageListRows(tab, ctx_.tcpip_page_hidden.load(), ctx_.port_kind);
        return std::any_of(rows.begin(), rows.end(),
                           [&](const shell::PageRow& r) { return r.dialog_id == dialog; });
    };
    const auto both_listed = [&] {
        return listed(0, ids::dlg::kTcpIpSettingsReportPage) &&
               listed(1, ids::dlg::kTcpIpSettingsPage);
    };
    const auto none_listed = [&] {
        return !listed(0, ids::dlg::kTcpIpSettingsReportPage) &&
               !listed(1, ids::dlg::kTcpIpSettingsPage);
    };
    ShownPage& report = Show(ids::dlg::kTcpIpSettingsReportPage);
    EXPECT_TRUE(both_listed());

    Ctl({"options", "+IPV6"});
    ASSERT_TRUE(Refresh(report, none_listed));
    // Other pages stay.
    EXPECT_TRUE(listed(1, ids::dlg::kNetworkSettingsPage));

    Ctl({"options", "-IPV6"});
    ASSERT_TRUE(Refresh(report, both_listed));
}

// A mode out of the printer's table is shown as unknown: no selection in the
// list, "--" on the report page, and nothing goes back to the printer until
// the user picks a mode.
TEST_F(TcpIpE2eTest, OutOfTableModeShowsNoSelectionAndIsNotSentBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Ctl({"force", "IPMODE", "STATIC"});
    ShownPage& report = Show(ids::dlg::kTcpIpSettingsReportPage);
    EXPECT_EQ(Report(report), (std::vector<std::u16string>{u"--", u"192.168.1.100",
                                                           u"255.255.255.0", u"192.168.1.1"}));
    ShownPage& edit = Show(ids::dlg::kTcpIpSettingsPage);
    EXPECT_EQ(edit.d.ComboSelection(ctl::kIpModeList), -1);
    EXPECT_FALSE(edit.d.Enabled(ctl::kApplyButton));
    EXPECT_FALSE(edit.d.Enabled(ctl::kRestartButton));

    ASSERT_TRUE(edit.d.SelectText(ctl::kIpModeList, u"DHCP"));
    ASSERT_TRUE(Click(edit.d, ctl::kApplyButton));
    EXPECT_FALSE(SendFailedShown());
    EXPECT_EQ(Received(), std::vector<std::string>{"IPMODE=DHCP"});
    EXPECT_EQ(edit.d.Text(ctl::kIpModeList), u"DHCP");
}

// Address text the printer holds in no readable form is shown as it decodes
// and left at the printer while the user does not edit that address.
TEST_F(TcpIpE2eTest, UnreadableAddressIsNotSentBackUnedited) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Ctl({"force", "IPMODE", "MANUAL"});
    Ctl({"force", "IPADDRESS", "c0a8zz01"});
    Ctl({"force", "SNMADDRESS", "ffffff0000"});
    ShownPage& edit = Show(ids::dlg::kTcpIpSettingsPage);
    EXPECT_EQ(edit.d.Text(ctl::kIpModeList), u"Panel");
    ASSERT_TRUE(TypeAddress(edit, ctl::kGatewayField, {192, 168, 1, 254}));
    ASSERT_TRUE(Click(edit.d, ctl::kApplyButton));
    EXPECT_FALSE(SendFailedShown());
    EXPECT_EQ(Received(), std::vector<std::string>{"GTWADDRESS=c0a801fe"});
    EXPECT_EQ(PrinterSet(""),
              (std::vector<std::string>{"MANUAL", "c0a8zz01", "ffffff0000", "c0a801fe"}));
}

// A printer lacks the web server switch of the interface it does not have and
// answers "?" for it. Once the page knows the printer's options it reads and
// sets the switch of the printer's interface, whatever the other one gives.
TEST_F(TcpIpE2eTest, NetworkSettingsReadWhenTheOtherSwitchIsUnknown) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ShownPage& page = Show(ids::dlg::kNetworkSettingsPage);
    struct Case {
        const char* options;  // ctl options ...
        bool wired;
        const char* unknown;  // the switch the printer does not know
        const char* used;
    };
    for (const Case& c : {Case{"+MPC", true, "IWAWIRELESSHTTP", "IWAHTTP"},
                          Case{"-MPC", false, "IWAHTTP", "IWAWIRELESSHTTP"}}) {
        SCOPED_TRACE(c.used);
        Ctl({"unknown", "none"});
        Ctl({"options", c.options});
        ASSERT_TRUE(Refresh(page, [&] {
            return (ctx_.printer_options.find(u"MPC") != std::u16string::npos) == c.wired;
        }));
        Ctl({"unknown", c.unknown});
        Ctl({"set", c.used, "OFF"});
        ui::testing::ClearBoxes();
        ASSERT_TRUE(
            Refresh(page, [&] { return page.d.Checked(ctl::kEwsCheck) == ui::BST_UNCHECKED; }));
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_FALSE(page.d.Enabled(ctl::kEwsDisplayButton));

        ASSERT_TRUE(page.d.SetChecked(ctl::kEwsCheck, true));
        ui::testing::AnswerNextBoxes({ui::IDNO});  // no restart
        ASSERT_TRUE(Click(page.d, ctl::kApplyButton));
        EXPECT_FALSE(SendFailedShown());
        EXPECT_EQ(Setting(c.used), "ON");
        EXPECT_TRUE(page.d.Enabled(ctl::kEwsDisplayButton));
        EXPECT_FALSE(page.d.Enabled(ctl::kApplyButton));
    }
}

}  // namespace
}  // namespace ov::e2e
