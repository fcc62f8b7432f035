// The small pages as windows, on a printer that answers each query line from
// a table: what their read shows, what an unknown or missing value does, the
// lines an Apply or a button sends and the read-back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/adjust_altitude_page.h"
#include "tool/pages/command_page.h"
#include "tool/pages/non_orvo_toner_page.h"
#include "tool/pages/page_factory.h"
#include "tool/pages/paper_density_page.h"
#include "tool/pages/reports_page.h"
#include "tool/pages/settings_page.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using ui::testing::DialogDriver;
using Texts = std::vector<std::u16string>;

constexpr char16_t kDevice[] = u"@PJL INFO IWADEVICE\r\n";
constexpr char16_t kOptions[] = u"@PJL INFO IWAOPTIONS\r\n";
// A printer state in which maintenance settings are taken: ready, no job.
constexpr std::uint32_t kIdleState = 187;

class ValuePageTest : public PageWindowTest {
  protected:
    ValuePageTest() {
        printer_.bodies[kDevice] = "SERVICETAG=SIM7K42\r\nFWVER=201403101200";
        printer_.bodies[kOptions] = "DUPLEX TRAY2 MPC";
        ctx_.firmware_status.store(kIdleState);
    }
    ~ValuePageTest() override { made.reset(); }

    void Set(std::u16string_view variable, std::string_view value) {
        printer_.bodies[u"@PJL DINQUIRE " + std::u16string(variable) + u"\r\n"] =
            std::string(value);
    }

    // Opens the page the factory makes for `dialog_id`, as the main window
    // does, and starts its read.
    void Show(int dialog_id) {
        made = MakeVantrelPage(dialog_id, {});
        page = dynamic_cast<SettingsPage*>(made.get());
        ASSERT_NE(page, nullptr);
        d = DialogDriver(PageWindowTest::Show(*made));
        ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
    }
    bool Open(int dialog_id) {
        Show(dialog_id);
        return page && Read();
    }
    bool Read() {
        return PumpUntil(
            [&] { return page->data_acquired() && ui::IsWindowEnabled(page->hwnd()); });
    }
    // A read that fails: waits until `control` is disabled.
    bool OpenFailing(int dialog_id, int control) {
        Show(dialog_id);
        return page && PumpUntil([&] { return !d.Enabled(control); });
    }
    bool Apply(int button = ctl::kApplyButton) {
        ForgetTraffic();
        const bool clicked = d.Click(button);
        Pump();
        return clicked;
    }

    std::unique_ptr<shell::HostedPage> made;
    SettingsPage* page = nullptr;
    DialogDriver d;
};

// ---------------------------------------------------------------- Paper Density

class PaperDensityTest : public ValuePageTest {
  protected:
    PaperDensityTest() {
        Set(u"IWANMPAPER_DSTY", "HEAVY");
        Set(u"IWALBPAPER_DSTY", "HEAVY");
    }
};

TEST_F(PaperDensityTest, ReadShowsBothDensities) {
    Set(u"IWALBPAPER_DSTY", "light");
    ASSERT_TRUE(Open(ids::dlg::kPaperDensityPage));
    EXPECT_EQ(Queries(), Texts{QueryCommandText(paper_density::Query())});
    EXPECT_EQ(d.ComboTexts(ctl::kPlainDensityList), (Texts{u"Light", u"Normal"}));
    EXPECT_EQ(d.Text(ctl::kPlainDensityList), u"Normal");  // HEAVY
    EXPECT_EQ(d.Text(ctl::kLabelDensityList), u"Light");
    EXPECT_EQ(d.Text(ctl::kPlainDensityLabel), u"&Plain");
    EXPECT_EQ(d.Text(ctl::kLabelDensityLabel), u"&Label");
    EXPECT_EQ(d.Text(ctl::kRestartButton), u"&Restart printer to apply new settings");
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    EXPECT_EQ(ctx_.service_tag, u"SIM7K42");
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(PaperDensityTest, LightLabelsAloneSendsOneLine) {
    ASSERT_TRUE(Open(ids::dlg::kPaperDensityPage));
    ASSERT_TRUE(d.SelectText(ctl::kLabelDensityList, u"Light"));
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
    Set(u"IWALBPAPER_DSTY", "LIGHT");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWALBPAPER_DSTY=LIGHT\r\n"});
    EXPECT_EQ(Queries(), Texts{QueryCommandText(paper_density::Query())});
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    EXPECT_EQ(page->stored().values[1], u"LIGHT");
}

// A density the list does not know is shown without selection and never sent
// back; the other list still applies on its own.
TEST_F(PaperDensityTest, UnknownDensityIsNotSentBack) {
    Set(u"IWANMPAPER_DSTY", "MEDIUM");
    ASSERT_TRUE(Open(ids::dlg::kPaperDensityPage));
    EXPECT_EQ(d.ComboSelection(ctl::kPlainDensityList), -1);
    ASSERT_TRUE(d.SelectText(ctl::kLabelDensityList, u"Light"));
    Set(u"IWALBPAPER_DSTY", "LIGHT");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWALBPAPER_DSTY=LIGHT\r\n"});
}

TEST_F(PaperDensityTest, FailedReadShowsNormalOnDisabledLists) {
    Set(u"IWALBPAPER_DSTY", "?");
    ASSERT_TRUE(OpenFailing(ids::dlg::kPaperDensityPage, ctl::kLabelDensityList));
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kQueryFailed)});
    for (int id : {ctl::kPlainDensityList, ctl::kLabelDensityList, ctl::kPlainDensityLabel,
                   ctl::kApplyButton, ctl::kRestartButton})
        EXPECT_FALSE(d.Enabled(id)) << id;
    EXPECT_EQ(d.Text(ctl::kPlainDensityList), u"Normal");
    EXPECT_EQ(d.Text(ctl::kLabelDensityList), u"Normal");
}

// ---------------------------------------------------------------- Adjust Altitude

class AdjustAltitudeTest : public ValuePageTest {
  protected:
    AdjustAltitudeTest() { Set(u"IWAALTITUDE", "0"); }
};

TEST_F(AdjustAltitudeTest, ReadShowsTheStepAsAHeight) {
    struct Case {
        std::string_view printer;
        int selection;  // -1: a value the list does not know
    };
    const Case cases[] = {{"3", 3}, {"0", 0}, {"7", -1}, {"-1", -1}, {"1000", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        Set(u"IWAALTITUDE", c.printer);
        ASSERT_TRUE(Open(ids::dlg::kAdjustAltitudePage));
        EXPECT_EQ(d.ComboTexts(ctl::kAltitudeList),
                  (Texts{u"0 meter", u"1000 meters", u"2000 meters", u"3000 meters"}));
        EXPECT_EQ(d.ComboSelection(ctl::kAltitudeList), c.selection);
        EXPECT_EQ(d.Text(ctl::kAltitudeLabel), u"A&djust Altitude");
        EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    }
}

// The engine adjusts to the altitude only while the printer is idle.
TEST_F(AdjustAltitudeTest, BusyPrinterIsNotAdjusted) {
    ASSERT_TRUE(Open(ids::dlg::kAdjustAltitudePage));
    ctx_.firmware_status.store(0);
    ASSERT_TRUE(d.SelectText(ctl::kAltitudeList, u"2000 meters"));
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(OneWay().empty());
    EXPECT_EQ(TakeBoxes().size(), 1u);
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
}

TEST_F(AdjustAltitudeTest, TwoThousandMetresSendsStepTwo) {
    ASSERT_TRUE(Open(ids::dlg::kAdjustAltitudePage));
    ASSERT_TRUE(d.SelectText(ctl::kAltitudeList, u"2000 meters"));
    Set(u"IWAALTITUDE", "2");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWAALTITUDE=2\r\n"});
    EXPECT_EQ(Queries(), Texts{QueryCommandText(adjust_altitude::Query())});
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    EXPECT_EQ(d.Text(ctl::kAltitudeList), u"2000 meters");
}

// The printer keeps its old step: the apply is reported as failed and the
// choice stays for the next Apply.
TEST_F(AdjustAltitudeTest, StepThePrinterKeepsIsNotApplied) {
    ASSERT_TRUE(Open(ids::dlg::kAdjustAltitudePage));
    ASSERT_TRUE(d.SelectText(ctl::kAltitudeList, u"1000 meters"));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWAALTITUDE=1\r\n"});
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kSendFailed)});
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
    EXPECT_EQ(d.Text(ctl::kAltitudeList), u"1000 meters");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWAALTITUDE=1\r\n"});
}

TEST_F(AdjustAltitudeTest, RestartWithNothingChangedOnlyRestarts) {
    ASSERT_TRUE(Open(ids::dlg::kAdjustAltitudePage));
    ASSERT_TRUE(d.SelectText(ctl::kAltitudeList, u"3000 meters"));
    ASSERT_TRUE(d.SelectText(ctl::kAltitudeList, u"0 meter"));
    ASSERT_TRUE(Apply(ctl::kRestartButton));
    EXPECT_EQ(OneWay(), Texts{u"@PJL REBOOT\r\n"});
    EXPECT_EQ(Queries(), Texts{QueryCommandText(adjust_altitude::Query())});
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(AdjustAltitudeTest, FailedReadShowsZeroOnADisabledList) {
    Set(u"IWAALTITUDE", "?");
    ASSERT_TRUE(OpenFailing(ids::dlg::kAdjustAltitudePage, ctl::kAltitudeList));
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kQueryFailed)});
    EXPECT_EQ(d.Text(ctl::kAltitudeList), u"0 meter");
    for (int id : {ctl::kAltitudeLabel, ctl::kApplyButton, ctl::kRestartButton})
        EXPECT_FALSE(d.Enabled(id)) << id;
}

// ---------------------------------------------------------------- TCP/IP Settings (report tab)

class TcpIpReportTest : public ValuePageTest {
  protected:
    static constexpr char16_t kTcpIp[] = u"@PJL INFO IWATCPIP\r\n";

    std::vector<std::u16string> Shown() const {
        return {d.Text(ctl::kTcpIpModeValue), d.Text(ctl::kTcpIpAddressValue),
                d.Text(ctl::kTcpIpMaskValue), d.Text(ctl::kTcpIpGatewayValue)};
    }
};

// "MPC" in the options shows the wired set, any other options the wireless
// one; what the printer reports beyond the rules is shown as it reads.
TEST_F(TcpIpReportTest, ShowsTheSetTheOptionsChoose) {
    constexpr std::string_view kBothSets =
        "IPMODE=DHCP\r\nIPADDRESS=c0a80001\r\nSNMADDRESS=ffffff00\r\n"
        "GTWADDRESS=c0a800fe\r\nWLIPMODE=MANUAL\r\nWLIPADDRESS=0a000001\r\n"
        "WLSNMADDRESS=ff000000\r\nWLGTWADDRESS=0a0000fe";
    struct Case {
        std::string_view options;
        std::string_view body;
        Texts shown;
    };
    const Case cases[] = {
        {"DUPLEX MPC", kBothSets, {u"DHCP", u"192.168.0.1", u"255.255.255.0", u"192.168.0.254"}},
        {"DUPLEX", kBothSets, {u"Panel", u"10.0.0.1", u"255.0.0.0", u"10.0.0.254"}},
        // An unknown mode and an address the printer left empty are unknown;
        // text that is not hexadecimal reads as far as it is.
        {"MPC",
         "IPMODE=STATIC\r\nIPADDRESS=\r\nSNMADDRESS=zz\r\nGTWADDRESS=c0a8zz01\r\n",
         {u"--", u"--", u"0.0.0.0", u"0.0.192.168"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        printer_.bodies[kOptions] = std::string(c.options);
        printer_.bodies[kTcpIp] = std::string(c.body);
        ASSERT_TRUE(Open(ids::dlg::kTcpIpSettingsReportPage));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(d.Text(ctl::kTcpIpModeLabel), u"IP Address Mode");
        EXPECT_EQ(d.Text(ctl::kTcpIpGatewayLabel), u"Gateway Address");
        EXPECT_TRUE(TakeBoxes().empty());
    }
}

// After a failed read nothing is known: every value shows "--", never an
// address of 0.0.0.0 the printer does not have.
TEST_F(TcpIpReportTest, FailedReadShowsNoAddress) {
    printer_.bodies[kTcpIp] = "IPMODE=DHCP";
    ASSERT_TRUE(OpenFailing(ids::dlg::kTcpIpSettingsReportPage, ctl::kTcpIpAddressValue));
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kQueryFailed)});
    EXPECT_EQ(Shown(), (Texts{u"--", u"--", u"--", u"--"}));
}

// ---------------------------------------------------------------- TCP/IP Settings (maintenance
// tab)

class TcpIpSettingsTest : public ValuePageTest {
  protected:
    static constexpr char16_t kTcpIp[] = u"@PJL INFO IWATCPIP\r\n";

    TcpIpSettingsTest() { Hold(Sets("DHCP", "c0a80164", "ffffff00", "c0a80101")); }

    // A block whose wired and wireless sets hold the same values.
    static std::string Sets(std::string_view mode, std::string_view address, std::string_view mask,
                            std::string_view gateway) {
        return Set("", mode, address, mask, gateway) + "\r\n" +
               Set("WL", mode, address, mask, gateway);
    }
    static std::string Set(std::string_view prefix, std::string_view mode, std::string_view address,
                           std::string_view mask, std::string_view gateway) {
        const std::string p(prefix);
        return p + "IPMODE=" + std::string(mode) + "\r\n" + p +
               "IPADDRESS=" + std::string(address) + "\r\n" + p +
               "SNMADDRESS=" + std::string(mask) + "\r\n" + p +
               "GTWADDRESS=" + std::string(gateway);
    }
    void Hold(std::string block) { printer_.bodies[kTcpIp] = std::move(block); }

    bool TypeAddress(int control, std::array<int, 4> parts) {
        for (int f = 0; f < 4; ++f)
            if (!d.SetIpField(control, f, parts[static_cast<std::size_t>(f)])) return false;
        return true;
    }
    std::u16string Address(int control) const { return ui::ipaddr::GetText(d.Item(control)); }
    bool AddressGroupEnabled() const {
        return d.Enabled(ctl::kIpAddressField) && d.Enabled(ctl::kSubnetMaskField) &&
               d.Enabled(ctl::kGatewayField);
    }
};

// Panel with a new address sends the mode and all three addresses of the set
// the options choose, and the read-back shows what the printer took.
TEST_F(TcpIpSettingsTest, PanelSendsAllThreeAddressesOfTheChosenSet) {
    struct Case {
        std::string_view options;
        std::u16string_view prefix;
    };
    for (const Case& c : {Case{"DUPLEX MPC", u""}, Case{"DUPLEX", u"WL"}}) {
        SCOPED_TRACE(c.options);
        printer_.bodies[kOptions] = std::string(c.options);
        Hold(Sets("DHCP", "c0a80164", "ffffff00", "c0a80101"));
        ASSERT_TRUE(Open(ids::dlg::kTcpIpSettingsPage));
        EXPECT_FALSE(AddressGroupEnabled());
        ASSERT_TRUE(d.SelectText(ctl::kIpModeList, u"Panel"));
        EXPECT_TRUE(AddressGroupEnabled());
        ASSERT_TRUE(TypeAddress(ctl::kIpAddressField, {192, 168, 0, 10}));
        Hold(Sets("MANUAL", "c0a8000a", "ffffff00", "c0a80101"));
        ASSERT_TRUE(Apply());
        const std::u16string p(c.prefix);
        // The printer is offered a restart, which takes the new address.
        EXPECT_EQ(OneWay(), (Texts{u"@PJL IWASETTCPIP " + p + u"IPMODE=MANUAL\r\n" +
                                       u"@PJL IWASETTCPIP " + p + u"IPADDRESS=c0a8000a\r\n" +
                                       u"@PJL IWASETTCPIP " + p + u"SNMADDRESS=ffffff00\r\n" +
                                       u"@PJL IWASETTCPIP " + p + u"GTWADDRESS=c0a80101\r\n",
                                   u"@PJL REBOOT\r\n"}));
        EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kAskRestart)});
        EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
        EXPECT_EQ(Address(ctl::kIpAddressField), u"192.168.0.10");
    }
}

// A wrong address, mask or gateway for Panel: its message, the focus on it,
// nothing sent. 0.0.0.0 is no address for a printer set at the panel.
TEST_F(TcpIpSettingsTest, WrongAddressIsReportedAndNothingSent) {
    struct Case {
        int control;
        std::array<int, 4> parts;
        std::uint32_t message;
    };
    const Case cases[] = {
        {ctl::kIpAddressField, {127, 0, 0, 1}, ids::str::kIllegalAddress},
        {ctl::kIpAddressField, {0, 0, 0, 0}, ids::str::kIllegalAddress},
        {ctl::kSubnetMaskField, {255, 255, 255, 255}, ids::str::kIllegalMask},
        {ctl::kSubnetMaskField, {255, 0, 255, 0}, ids::str::kIllegalMask},
        {ctl::kGatewayField, {127, 0, 0, 254}, ids::str::kIllegalGateway},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_TRUE(Open(ids::dlg::kTcpIpSettingsPage));
        ASSERT_TRUE(d.SelectText(ctl::kIpModeList, u"Panel"));
        ASSERT_TRUE(TypeAddress(c.control, c.parts));
        ASSERT_TRUE(Apply());
        EXPECT_TRUE(OneWay().empty());
        EXPECT_EQ(TakeBoxes(), Texts{Text(c.message)});
        EXPECT_EQ(ui::GetFocus(), d.Item(c.control));
        EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
    }
}

// Panel re-sends the addresses the printer holds; one of them that breaks
// its rule stops the apply with its message instead of leaving its line out.
TEST_F(TcpIpSettingsTest, HeldAddressIsCheckedWhenPanelResendsIt) {
    struct Case {
        std::string block;
        std::uint32_t message;
    };
    const Case cases[] = {
        {Sets("DHCP", "c0a80164", "ffffffff", "c0a80101"), ids::str::kIllegalMask},
        {Sets("DHCP", "", "", ""), ids::str::kIllegalAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Hold(c.block);
        ASSERT_TRUE(Open(ids::dlg::kTcpIpSettingsPage));
        ASSERT_TRUE(d.SelectText(ctl::kIpModeList, u"Panel"));
        ASSERT_TRUE(Apply());
        EXPECT_TRUE(OneWay().empty());
        EXPECT_EQ(TakeBoxes(), Texts{Text(c.message)});
    }
}

// The read-back is compared with the set that was sent: a printer that kept
// its wired set fails the apply even though its wireless set holds exactly
// what was sent, and the change stays for the next Apply.
TEST_F(TcpIpSettingsTest, PrinterKeepingTheSentSetIsAFailure) {
    Hold(Set("", "DHCP", "c0a80164", "ffffff00", "c0a80101") + "\r\n" +
         Set("WL", "MANUAL", "c0a8000a", "ffffff00", "c0a80101"));
    ASSERT_TRUE(Open(ids::dlg::kTcpIpSettingsPage));
    ASSERT_TRUE(d.SelectText(ctl::kIpModeList, u"Panel"));
    ASSERT_TRUE(TypeAddress(ctl::kIpAddressField, {192, 168, 0, 10}));
    ASSERT_TRUE(Apply());
    const Texts sent = OneWay();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(),
              u"@PJL IWASETTCPIP IPMODE=MANUAL\r\n"
              u"@PJL IWASETTCPIP IPADDRESS=c0a8000a\r\n"
              u"@PJL IWASETTCPIP SNMADDRESS=ffffff00\r\n"
              u"@PJL IWASETTCPIP GTWADDRESS=c0a80101\r\n");
    const Texts boxes = TakeBoxes();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), Text(ids::str::kSendFailed)), 1);
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
    ASSERT_TRUE(Apply());
    ASSERT_FALSE(OneWay().empty());
    EXPECT_EQ(OneWay().front(), sent.front());
}

// The address group follows the mode of the chosen set only; an unknown mode
// shows no selection and sends no mode line, and an address the printer
// wrote in no readable form is not sent back while nobody edits it.
TEST_F(TcpIpSettingsTest, ShowsAndKeepsTheChosenSet) {
    struct Case {
        std::string_view options;
        bool group_enabled;
    };
    Hold(Set("", "MANUAL", "c0a80164", "ffffff00", "c0a80101") + "\r\n" +
         Set("WL", "DHCP", "c0a80165", "ffffff00", "c0a80101"));
    for (const Case& c : {Case{"MPC", true}, Case{"DUPLEX", false}}) {
        SCOPED_TRACE(c.options);
        printer_.bodies[kOptions] = std::string(c.options);
        ASSERT_TRUE(Open(ids::dlg::kTcpIpSettingsPage));
        EXPECT_EQ(d.Text(ctl::kIpModeList), c.group_enabled ? u"Panel" : u"DHCP");
        EXPECT_EQ(AddressGroupEnabled(), c.group_enabled);
    }

    printer_.bodies[kOptions] = "MPC";
    Hold(Set("", "STATIC", "c0a80164", "ffffff00", "c0a80101"));
    ASSERT_TRUE(Open(ids::dlg::kTcpIpSettingsPage));
    EXPECT_EQ(d.ComboSelection(ctl::kIpModeList), -1);
    EXPECT_FALSE(AddressGroupEnabled());

    Hold(Set("", "MANUAL", "zz", "ffffff00", "c0a80101"));
    ASSERT_TRUE(Open(ids::dlg::kTcpIpSettingsPage));
    EXPECT_EQ(Address(ctl::kIpAddressField), u"0.0.0.0");
    ASSERT_TRUE(TypeAddress(ctl::kSubnetMaskField, {255, 255, 0, 0}));
    ASSERT_TRUE(Apply());
    ASSERT_FALSE(OneWay().empty());
    EXPECT_EQ(OneWay().front(), u"@PJL IWASETTCPIP SNMADDRESS=ffff0000\r\n");
}

TEST_F(TcpIpSettingsTest, FailedReadShowsEmptyAddressesOnDisabledControls) {
    Hold("IPMODE=DHCP");
    ASSERT_TRUE(OpenFailing(ids::dlg::kTcpIpSettingsPage, ctl::kIpModeList));
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kQueryFailed)});
    for (int id : {ctl::kIpAddressField, ctl::kSubnetMaskField, ctl::kGatewayField}) {
        EXPECT_EQ(Address(id), u"0.0.0.0") << id;
        EXPECT_FALSE(d.Enabled(id)) << id;
    }
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

// ---------------------------------------------------------------- Non-Orvo Toner

class NonOrvoTonerTest : public ValuePageTest {
  protected:
    NonOrvoTonerTest() { Set(u"IWACUSTOMTONER", "OFF"); }
};

TEST_F(NonOrvoTonerTest, ReadChecksTheBoxForOnInAnyCase) {
    struct Case {
        std::string_view printer;
        int checked;
    };
    const Case cases[] = {{"on", ui::BST_CHECKED},
                          {"ON", ui::BST_CHECKED},
                          {"OFF", ui::BST_UNCHECKED},
                          {"MAYBE", ui::BST_UNCHECKED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        Set(u"IWACUSTOMTONER", c.printer);
        ASSERT_TRUE(Open(ids::dlg::kNonOrvoTonerPage));
        EXPECT_EQ(d.Checked(ctl::kNonOrvoTonerCheck), c.checked);
    }
    EXPECT_EQ(d.Text(ctl::kNonOrvoTonerCheck), u"&On");
    EXPECT_EQ(d.Text(ctl::kNonOrvoTonerLabel), u"Non-Orvo Toner");
    EXPECT_EQ(d.Text(ctl::kCautionText).rfind(u"CAUTION:\n", 0), 0u);
}

TEST_F(NonOrvoTonerTest, CheckingSendsOnAndReadsItBack) {
    ASSERT_TRUE(Open(ids::dlg::kNonOrvoTonerPage));
    ASSERT_TRUE(d.SetChecked(ctl::kNonOrvoTonerCheck, true));
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
    EXPECT_TRUE(TakeBoxes().empty());  // nothing asked when it is checked
    Set(u"IWACUSTOMTONER", "ON");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWACUSTOMTONER=ON\r\n"});
    EXPECT_EQ(Queries(), Texts{QueryCommandText(non_orvo_toner::Query())});
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

TEST_F(NonOrvoTonerTest, CheckedAndClearedAgainSendsNothing) {
    ASSERT_TRUE(Open(ids::dlg::kNonOrvoTonerPage));
    ASSERT_TRUE(d.SetChecked(ctl::kNonOrvoTonerCheck, true));
    ASSERT_TRUE(d.SetChecked(ctl::kNonOrvoTonerCheck, false));
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(OneWay().empty());
    EXPECT_TRUE(Queries().empty());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

// A printer value that is neither ON nor OFF shows a clear box and is not
// sent back: not by checking and clearing again, not by a restart; a box the
// user checked is sent.
TEST_F(NonOrvoTonerTest, UnknownValueIsNotSentBack) {
    Set(u"IWACUSTOMTONER", "MAYBE");
    ASSERT_TRUE(Open(ids::dlg::kNonOrvoTonerPage));
    ASSERT_TRUE(d.SetChecked(ctl::kNonOrvoTonerCheck, true));
    ASSERT_TRUE(d.SetChecked(ctl::kNonOrvoTonerCheck, false));
    ASSERT_TRUE(Apply(ctl::kRestartButton));
    EXPECT_EQ(OneWay(), Texts{u"@PJL REBOOT\r\n"});

    ASSERT_TRUE(d.SetChecked(ctl::kNonOrvoTonerCheck, true));
    Set(u"IWACUSTOMTONER", "ON");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWACUSTOMTONER=ON\r\n"});
    EXPECT_TRUE(TakeBoxes().empty());
}

// The frame of the caution is no control of the page: a failed read leaves
// it alone and disables the rest, with the box clear.
TEST_F(NonOrvoTonerTest, FailedReadClearsAndDisablesAllButTheFrame) {
    Set(u"IWACUSTOMTONER", "?");
    ASSERT_TRUE(OpenFailing(ids::dlg::kNonOrvoTonerPage, ctl::kNonOrvoTonerCheck));
    EXPECT_EQ(d.Checked(ctl::kNonOrvoTonerCheck), ui::BST_UNCHECKED);
    for (int id :
         {ctl::kNonOrvoTonerLabel, ctl::kCautionText, ctl::kApplyButton, ctl::kRestartButton})
        EXPECT_FALSE(d.Enabled(id)) << id;
    EXPECT_TRUE(d.Enabled(ctl::kCautionFrame));
}

// ---------------------------------------------------------------- Reset Defaults, Print Meter

TEST_F(ValuePageTest, ResetSendsTheInitialisationThenARestart) {
    ASSERT_TRUE(Open(ids::dlg::kResetDefaultsPage));
    EXPECT_EQ(Queries(), Texts{QueryCommandText(CommandPageQuery())});
    EXPECT_EQ(d.Text(ctl::kResetSystemSectionButton), u"S&ystem Section");
    ASSERT_TRUE(Apply(ctl::kResetSystemSectionButton));
    // No question before; the engine restarts the printer after its pause.
    EXPECT_EQ(OneWay(), (Texts{u"@PJL NVMINIT EEPROM\r\n", u"@PJL REBOOT\r\n"}));
    EXPECT_TRUE(Queries().empty());
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(d.Enabled(ctl::kResetSystemSectionButton));
}

TEST_F(ValuePageTest, PrintMeterIsInitialisedWithoutRestart) {
    ASSERT_TRUE(Open(ids::dlg::kInitializePrintMeterPage));
    EXPECT_EQ(d.Text(ctl::kPrintMeterLabel), u"Initialize Print Meter");
    EXPECT_EQ(d.Text(ctl::kPrintMeterStartButton), u"&Start");
    ASSERT_TRUE(Apply(ctl::kPrintMeterStartButton));
    EXPECT_EQ(OneWay(), Texts{u"@PJL NVMINIT TALLYMONPV\r\n"});
    EXPECT_TRUE(Queries().empty());
    EXPECT_TRUE(TakeBoxes().empty());
}

// A read that fails leaves nothing to press, the print meter's text included.
TEST_F(ValuePageTest, FailedReadDisablesTheCommandPages) {
    struct Case {
        int dialog;
        std::vector<int> controls;
    };
    const Case cases[] = {
        {ids::dlg::kResetDefaultsPage, {ctl::kResetSystemSectionButton}},
        {ids::dlg::kInitializePrintMeterPage, {ctl::kPrintMeterLabel, ctl::kPrintMeterStartButton}},
    };
    printer_.bodies[kOptions] = "?";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        ASSERT_TRUE(OpenFailing(c.dialog, c.controls.back()));
        EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kQueryFailed)});
        for (int id : c.controls)
            EXPECT_FALSE(d.Enabled(id)) << id;
        ForgetTraffic();
        EXPECT_FALSE(d.Click(c.controls.back()));
        EXPECT_TRUE(OneWay().empty());
    }
}

// The page shows nothing of the printer, but a new service tag is passed on
// to the main window.
TEST_F(ValuePageTest, NewServiceTagIsReported) {
    ctx_.service_tag = u"OLDTAG";
    ASSERT_TRUE(Open(ids::dlg::kInitializePrintMeterPage));
    const auto posts = TakePosts();
    EXPECT_NE(
        std::find(posts.begin(), posts.end(), PostedMessage{vantrel::VLM_UPDATE_STATUS_TEXT, 0}),
        posts.end());
    EXPECT_EQ(ctx_.service_tag, u"SIM7K42");
}

// ---------------------------------------------------------------- Reports

// Each button prints its report: exactly one line, no query after it, and no
// panel-lock password asked for.
TEST_F(ValuePageTest, EachReportButtonSendsItsLineAlone) {
    ASSERT_TRUE(Open(ids::dlg::kReportsPage));
    EXPECT_EQ(Queries(), Texts{QueryCommandText(CommandPageQuery())});
    EXPECT_EQ(d.Text(ctl::kColorTestPageButton), u"&Color Test Page");
    EXPECT_EQ(reports::Buttons().size(), 9u);
    for (const CommandButton& b : reports::Buttons()) {
        SCOPED_TRACE(b.button);
        EXPECT_EQ(CommandRequest(b).flags, link::kFlagNoPanelLock);
        ASSERT_TRUE(Apply(b.button));
        EXPECT_EQ(OneWay(), Texts{std::u16string(b.command)});
        EXPECT_TRUE(Queries().empty());
        EXPECT_TRUE(TakeBoxes().empty());
    }
}

// A button that reports something else than a click prints nothing: its
// focus notification, as buttons with BS_NOTIFY send it, for one.
TEST_F(ValuePageTest, OnlyAClickPrintsAReport) {
    ASSERT_TRUE(Open(ids::dlg::kReportsPage));
    ForgetTraffic();
    const ui::HWND button = d.Item(ctl::kErrorHistoryReportButton);
    ui::SendMessage(page->hwnd(), ui::WM_COMMAND,
                    ui::MAKEWPARAM(ctl::kErrorHistoryReportButton, ui::BN_SETFOCUS),
                    static_cast<ui::LPARAM>(button));
    Pump();
    EXPECT_TRUE(OneWay().empty());
}

TEST_F(ValuePageTest, FailedReadLeavesNoReportToPrint) {
    printer_.bodies[kOptions] = "?";
    ASSERT_TRUE(OpenFailing(ids::dlg::kReportsPage, ctl::kStoredDocumentsReportButton));
    for (const CommandButton& b : reports::Buttons())
        EXPECT_FALSE(d.Enabled(b.button)) << b.button;
    ForgetTraffic();
    d.Click(ctl::kPrinterSettingsReportButton);
    Pump();
    EXPECT_TRUE(OneWay().empty());
}

TEST(SmallPagesFactory, MakesEachPage) {
    const int dialogs[] = {ids::dlg::kPaperDensityPage,  ids::dlg::kAdjustAltitudePage,
                           ids::dlg::kResetDefaultsPage, ids::dlg::kInitializePrintMeterPage,
                           ids::dlg::kNonOrvoTonerPage,  ids::dlg::kReportsPage};
    for (int dialog : dialogs) {
        auto made = MakeVantrelPage(dialog, {});
        const auto* page = dynamic_cast<SettingsPage*>(made.get());
        ASSERT_NE(page, nullptr) << dialog;
        EXPECT_EQ(page->dialog_id(), dialog);
    }
}

}  // namespace
}  // namespace ov::pages::testing
