// The small pages through the status service to the simulated printer: the
// reports each button prints, the altitude and density the printer holds
// after an Apply, the reset of its defaults with the restart after it, the
// print meter set back to zero, the printer's clock formats and zone, and the
// web server switch with the browser that Display starts.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tests/platform/scoped_env.h"
#include "tool/base/messages.h"
#include "tool/pages/reports_page.h"
#include "tool/pages/settings_page.h"

namespace ov::e2e {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
namespace fs = std::filesystem;

namespace {

using ov::testing::ScopedEnv;

class SmallPagesE2eTest : public PageE2eTest {
  protected:
    // Starts the printer (its clock set to `clock`) and shows the page the
    // factory makes for `dialog_id`; waits for its read.
    void Open(int dialog_id, std::vector<std::string> clock = {}) {
        ASSERT_NO_FATAL_FAILURE(Start());
        SetClock(std::move(clock));
        ASSERT_NO_FATAL_FAILURE(OpenPage(dialog_id));
    }

    int PagesPrinted() {
        const std::string status = Ctl({"status"});
        const auto at = status.find("pages=");
        return at == std::string::npos ? -1 : std::stoi(status.substr(at + 6));
    }
    // The clock settings the printer took, oldest first.
    std::vector<std::string> ClockSettings() {
        std::vector<std::string> out;
        for (const std::string& e : Events("IWACLOCKSETTING"))
            if (e.find("@PJL") == std::string::npos) out.push_back(e.substr(e.find(' ') + 1));
        return out;
    }
};

TEST_F(SmallPagesE2eTest, EachReportButtonPrintsOneReport) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kReportsPage));
    std::vector<std::string> expected;
    for (const pages::CommandButton& b : pages::reports::Buttons()) {
        ASSERT_TRUE(Click(b.button));
        // "@PJL REPORTPRINT ERRLOG\r\n" prints "report-ERRLOG".
        std::u16string_view report = b.command.substr(b.command.rfind(u' ') + 1);
        report.remove_suffix(2);
        expected.push_back("report-" + std::string(report.begin(), report.end()));
        EXPECT_TRUE(srm::testing::Eventually([&] { return JobNames() == expected; }))
            << expected.back();
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SmallPagesE2eTest, AltitudeIsHeldAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kAdjustAltitudePage));
    ASSERT_TRUE(d.SelectText(ctl::kAltitudeList, u"2000 meters"));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Setting("IWAALTITUDE"), "2");
    EXPECT_EQ(TakenDefaults(), std::vector<std::string>{"IWAALTITUDE=2"});
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    EXPECT_EQ(d.Text(ctl::kAltitudeList), u"2000 meters");
}

// The printer's options hold "MPC": the report tab's TCP/IP page shows the
// wired set, its addresses turned from the printer's host-order hexadecimal.
TEST_F(SmallPagesE2eTest, TcpIpReportShowsTheWiredSet) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kTcpIpSettingsReportPage));
    EXPECT_EQ(d.Text(ctl::kTcpIpModeValue), u"DHCP");
    EXPECT_EQ(d.Text(ctl::kTcpIpAddressValue), u"192.168.1.100");
    EXPECT_EQ(d.Text(ctl::kTcpIpMaskValue), u"255.255.255.0");
    EXPECT_EQ(d.Text(ctl::kTcpIpGatewayValue), u"192.168.1.1");
    EXPECT_TRUE(BoxTexts().empty());
}

// Panel with an address sets the printer's wired set, all four values once;
// 127.0.0.1 is refused before anything is sent.
TEST_F(SmallPagesE2eTest, TcpIpPanelAddressIsSetOnce) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kTcpIpSettingsPage));
    ASSERT_TRUE(d.SelectText(ctl::kIpModeList, u"Panel"));
    for (int f = 0; f < 4; ++f)
        ASSERT_TRUE(d.SetIpField(ctl::kIpAddressField, f, f == 0 ? 127 : 1));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kIllegalAddress)});
    EXPECT_TRUE(Events("IWASETTCPIP").empty());

    const int address[] = {192, 168, 1, 50};
    for (int f = 0; f < 4; ++f)
        ASSERT_TRUE(d.SetIpField(ctl::kIpAddressField, f, address[f]));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    std::vector<std::string> taken;
    for (const std::string& e : Events("IWASETTCPIP"))
        taken.push_back(e.substr(e.find("IWASETTCPIP")));
    EXPECT_EQ(taken, (std::vector<std::string>{
                         "IWASETTCPIP IPMODE=MANUAL", "IWASETTCPIP IPADDRESS=c0a80132",
                         "IWASETTCPIP SNMADDRESS=ffffff00", "IWASETTCPIP GTWADDRESS=c0a80101"}));
}

TEST_F(SmallPagesE2eTest, LightLabelsAloneSendsOneLine) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kPaperDensityPage));
    ASSERT_TRUE(d.SelectText(ctl::kLabelDensityList, u"Light"));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(TakenDefaults(), std::vector<std::string>{"IWALBPAPER_DSTY=LIGHT"});
    EXPECT_EQ(Setting("IWANMPAPER_DSTY"), "HEAVY");
}

TEST_F(SmallPagesE2eTest, NonOrvoTonerIsSwitchedOn) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kNonOrvoTonerPage));
    ASSERT_TRUE(d.SetChecked(ctl::kNonOrvoTonerCheck, true));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Setting("IWACUSTOMTONER"), "ON");
    EXPECT_EQ(d.Checked(ctl::kNonOrvoTonerCheck), ui::BST_CHECKED);
}

// The reset restores a changed default once the printer is back from the
// restart the engine sends after it.
TEST_F(SmallPagesE2eTest, ResetDefaultsRestoresTheDefaultsThenRestarts) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kResetDefaultsPage));
    Ctl({"set", "IWAALTITUDE", "3"});
    ASSERT_TRUE(Click(ctl::kResetSystemSectionButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Setting("IWAALTITUDE"), "0");
    const std::string events = Ctl({"events"});
    const auto reset = events.find("NVMINIT");
    ASSERT_NE(reset, std::string::npos);
    EXPECT_NE(events.find("REBOOT", reset), std::string::npos);
}

TEST_F(SmallPagesE2eTest, PrintMeterIsSetBackToZero) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kInitializePrintMeterPage));
    ASSERT_TRUE(Request(link::ExchangeMode::kOneWay, 0, link::kFlagNoPanelLock,
                        u"@PJL REPORTPRINT DEMOPRINT\r\n"));
    ASSERT_TRUE(srm::testing::Eventually([&] { return PagesPrinted() > 0; }));
    ASSERT_TRUE(Click(ctl::kPrintMeterStartButton));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(PagesPrinted(), 0);
    EXPECT_TRUE(Events("REBOOT").empty());
}

TEST_F(SmallPagesE2eTest, TimeFormatAloneSendsOneLine) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kDateTimePage, {"TIME_FORMAT=24H"}));
    const std::size_t before = ClockSettings().size();
    ASSERT_TRUE(d.SelectText(ctl::kTimeFormatList, u"12H"));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_TRUE(BoxTexts().empty());
    const std::vector<std::string> taken = ClockSettings();
    ASSERT_EQ(taken.size(), before + 1);
    EXPECT_EQ(taken.back(), "IWACLOCKSETTING TIME_FORMAT=12H");
    // The read-back found the printer in 12-hour mode.
    EXPECT_EQ(d.Text(ctl::kTimeFormatList), u"12H");
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

TEST_F(SmallPagesE2eTest, ZoneChangeSendsTheZoneAndOneClockLine) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kDateTimePage, {"TZ_HOUR=-5", "TZ_MIN=0"}));
    EXPECT_EQ(d.Text(ctl::kTimeZoneList), u"UTC -5:00");
    const std::size_t before = ClockSettings().size();
    ASSERT_TRUE(d.SelectText(ctl::kTimeZoneList, u"UTC +5:45"));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    EXPECT_TRUE(BoxTexts().empty());
    const std::vector<std::string> taken = ClockSettings();
    ASSERT_EQ(taken.size(), before + 2);
    EXPECT_EQ(taken[before], "IWACLOCKSETTING TZ_HOUR=5 TZ_MIN=45");
    EXPECT_EQ(taken[before + 1].rfind("IWACLOCKSETTING YEAR=", 0), 0u) << taken[before + 1];
    EXPECT_NE(taken[before + 1].find(" HOUR="), std::string::npos);
    EXPECT_EQ(d.Text(ctl::kTimeZoneList), u"UTC +5:45");
}

// Display, switching and the browser: a recording browser in a folder of its own.
class NetworkSettingsE2eTest : public SmallPagesE2eTest {
  protected:
    NetworkSettingsE2eTest() {
        char tmpl[] = "/tmp/ov-network-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    ~NetworkSettingsE2eTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A browser that writes each of its arguments on a line of `record`.
    std::string RecordingBrowser() {
        const fs::path script = dir_ / "browser";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                              << (dir_ / "record.tmp") << "\nmv " << (dir_ / "record.tmp") << ' '
                              << record() << '\n';
        ::chmod(script.c_str(), 0700);
        return script.string();
    }
    fs::path record() const { return dir_ / "record"; }
    std::string Recorded() const {
        std::ifstream in(record());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

TEST_F(NetworkSettingsE2eTest, DisplayHandsTheReportAddressToTheBrowserAsOneArgument) {
    ScopedEnv browser("BROWSER", RecordingBrowser());
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kNetworkSettingsPage));
    ASSERT_TRUE(d.Enabled(ctl::kEwsDisplayButton));
    EXPECT_EQ(d.Checked(ctl::kEwsCheck), ui::BST_CHECKED);
    ASSERT_TRUE(Click(ctl::kEwsDisplayButton));
    ASSERT_TRUE(srm::testing::Eventually([&] { return fs::exists(record()); }));
    EXPECT_EQ(Recorded(), "http://127.0.0.1/setting/rptsvr.htm\n");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(NetworkSettingsE2eTest, SwitchingTheServerOffIsAppliedAndDisablesDisplay) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kNetworkSettingsPage));
    ASSERT_TRUE(d.SetChecked(ctl::kEwsCheck, false));
    // The box alone does not change what Display can show.
    EXPECT_TRUE(d.Enabled(ctl::kEwsDisplayButton));
    ASSERT_TRUE(Click(ctl::kApplyButton));
    // The printer has "MPC": its wired server is switched, the wireless one
    // is left as it was, and the read-back agrees.
    EXPECT_EQ(Setting("IWAHTTP"), "OFF");
    EXPECT_EQ(Setting("IWAWIRELESSHTTP"), "ON");
    for (const std::u16string& text : BoxTexts())
        EXPECT_NE(text, Text(ids::str::kSendFailed));
    EXPECT_EQ(d.Checked(ctl::kEwsCheck), ui::BST_UNCHECKED);
    EXPECT_FALSE(d.Enabled(ctl::kEwsDisplayButton));
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

TEST_F(NetworkSettingsE2eTest, WithoutABrowserTheUserIsTold) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kNetworkSettingsPage));
    const std::string empty = (dir_ / "none").string();
    ScopedEnv browser("BROWSER", (dir_ / "missing").string());
    ScopedEnv home("HOME", empty);
    ScopedEnv config("XDG_CONFIG_DIRS", empty);
    ScopedEnv data("XDG_DATA_DIRS", empty);
    ScopedEnv config_home("XDG_CONFIG_HOME", empty);
    ScopedEnv data_home("XDG_DATA_HOME", empty);
    ScopedEnv path("PATH", empty);
    ASSERT_TRUE(Click(ctl::kEwsDisplayButton));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kNoBrowser)});
}

// A read that fails disables Display; the next one that succeeds brings it
// back.
TEST_F(NetworkSettingsE2eTest, DisplayComesBackWithTheNextGoodRead) {
    ASSERT_NO_FATAL_FAILURE(Open(ids::dlg::kNetworkSettingsPage));
    Ctl({"fault", "silent"});
    ASSERT_TRUE(ReadPage(d.hwnd(), [&] { return !page->data_acquired(); }));
    EXPECT_FALSE(d.Enabled(ctl::kEwsDisplayButton));
    Ctl({"fault", "none"});
    ui::testing::ClearBoxes();
    ASSERT_TRUE(ReadPage(d.hwnd(), [&] { return page->data_acquired(); }));
    EXPECT_TRUE(d.Enabled(ctl::kEwsDisplayButton));
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace ov::e2e
