// The Color Registration Adjustment page as a window, on a printer that
// answers each query line from a table: the greying of the manual group, the
// lines an Apply sends and what becomes of the offset lists afterwards, a
// printer value of IWAAUTOREG the box cannot show, and the Start buttons.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/color_registration.h"
#include "tool/pages/color_registration_page.h"
#include "tool/pages/page_factory.h"
#include "tool/pages/reply_check.h"

namespace ov::pages::testing {
namespace {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
using ui::testing::DialogDriver;
using Texts = std::vector<std::u16string>;

constexpr char16_t kAutoReg[] = u"@PJL DINQUIRE IWAAUTOREG\r\n";
// Ready with no job: the state in which the printer takes an adjustment.
constexpr std::uint32_t kIdleState = 187;

constexpr int kManualGroup[] = {
    ctl::kAutoCorrectLabel,    ctl::kChartLabel,       ctl::kProcessYellowLabel,
    ctl::kProcessMagentaLabel, ctl::kProcessCyanLabel, ctl::kLeftYellowLabel,
    ctl::kLeftMagentaLabel,    ctl::kLeftCyanLabel,    ctl::kRightYellowLabel,
    ctl::kRightMagentaLabel,   ctl::kRightCyanLabel,   ctl::kRegistrationAdjustmentsLabel,
    ctl::kAutoCorrectButton,   ctl::kChartButton,      ctl::kProcessYellowList,
    ctl::kProcessMagentaList,  ctl::kProcessCyanList,  ctl::kLeftYellowList,
    ctl::kLeftMagentaList,     ctl::kLeftCyanList,     ctl::kRightYellowList,
    ctl::kRightMagentaList,    ctl::kRightCyanList,
};
constexpr int kOffsetLists[] = {
    ctl::kProcessYellowList, ctl::kProcessMagentaList, ctl::kProcessCyanList,
    ctl::kLeftYellowList,    ctl::kLeftMagentaList,    ctl::kLeftCyanList,
    ctl::kRightYellowList,   ctl::kRightMagentaList,   ctl::kRightCyanList,
};

const std::u16string kOff = u"@PJL DEFAULT IWAAUTOREG=OFF\r\n";
const std::u16string kOn = u"@PJL DEFAULT IWAAUTOREG=ON\r\n";
const std::u16string kRightYellowMinus2 =
    u"@PJL REGIADJUSTMENT ADJRY=0xFE ADJRM=0x00 ADJRC=0x00 ADJLY=0x00 ADJLM=0x00 ADJLC=0x00 "
    u"DIRECTION=LATERAL\r\n";
const std::u16string kProcessYellowPlus3 =
    u"@PJL REGIADJUSTMENT DIRECTION=PROCESS ADJY=0x03 ADJM=0x00 ADJC=0x00\r\n";

class ColorRegistrationPageTest : public PageWindowTest {
  protected:
    ColorRegistrationPageTest() {
        printer_.bodies[u"@PJL INFO IWADEVICE\r\n"] = "SERVICETAG=SIM7K42\r\nFWVER=201403101200";
        printer_.bodies[u"@PJL INFO IWAOPTIONS\r\n"] = "DUPLEX TRAY2 MPC";
        Hold("ON");
        ctx_.firmware_status.store(kIdleState);
    }
    ~ColorRegistrationPageTest() override { made.reset(); }

    void Hold(std::string_view value) { printer_.bodies[kAutoReg] = std::string(value); }

    bool Open() {
        made = MakeVantrelPage(ids::dlg::kColorRegistrationPage, {});
        page = dynamic_cast<SettingsPage*>(made.get());
        if (!page) return false;
        d = DialogDriver(PageWindowTest::Show(*made, 400));
        ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
        return PumpUntil(
            [&] { return page->data_acquired() && ui::IsWindowEnabled(page->hwnd()); });
    }
    bool Apply(int button = ctl::kApplyButton) {
        ForgetTraffic();
        const bool clicked = d.Click(button);
        Pump();
        return clicked;
    }
    // The enabled state of each control of the manual group.
    std::vector<bool> ManualGroup() const {
        std::vector<bool> out;
        for (int id : kManualGroup)
            out.push_back(d.Enabled(id));
        return out;
    }
    static std::vector<bool> All(bool enabled) {
        return std::vector<bool>(std::size(kManualGroup), enabled);
    }
    Texts Lists() const {
        Texts out;
        for (int id : kOffsetLists)
            out.push_back(d.Text(id));
        return out;
    }
    static Texts AllZero() { return Texts(std::size(kOffsetLists), u"0"); }
    static std::u16string Requery() { return QueryCommandText(color_registration::Query()); }

    std::unique_ptr<shell::HostedPage> made;
    SettingsPage* page = nullptr;
    DialogDriver d;
};

TEST_F(ColorRegistrationPageTest, ReadShowsTheSwitchAndGreysTheManualGroup) {
    struct Case {
        std::string_view printer;
        bool checked;
    };
    // A value the box cannot show leaves it clear and the manual group usable.
    for (const Case& c : {Case{"ON", true}, Case{"off", false}, Case{"AUTO", false}}) {
        SCOPED_TRACE(c.printer);
        Hold(c.printer);
        ForgetTraffic();
        ASSERT_TRUE(Open());
        EXPECT_EQ(Queries(), Texts{Requery()});
        EXPECT_EQ(d.Checked(ctl::kAutoRegistrationCheck) != 0, c.checked);
        EXPECT_EQ(ManualGroup(), All(!c.checked));
        EXPECT_TRUE(d.Enabled(ctl::kAutoRegistrationCheck));
        EXPECT_TRUE(d.Enabled(ctl::kManualRegistrationGroup));
        EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
        EXPECT_EQ(Lists(), AllZero());
        EXPECT_TRUE(TakeBoxes().empty());
    }
    EXPECT_EQ(d.ComboTexts(ctl::kRightCyanList),
              (Texts{u"-9", u"-8", u"-7", u"-6", u"-5", u"-4", u"-3", u"-2", u"-1", u"0", u"+1",
                     u"+2", u"+3", u"+4", u"+5", u"+6", u"+7", u"+8", u"+9"}));
    EXPECT_EQ(d.Text(ctl::kAutoRegistrationLabel), u"Auto Registration Adjustment");
    EXPECT_EQ(d.Text(ctl::kRightYellowLabel), u"RY(Right Ye&llow)");
    EXPECT_EQ(d.Text(ctl::kChartButton), u"S&tart");
    EXPECT_EQ(ctx_.service_tag, u"SIM7K42");
}

TEST_F(ColorRegistrationPageTest, TheBoxGreysAndFreesTheManualGroup) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, false));
    EXPECT_EQ(ManualGroup(), All(true));
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
    ASSERT_TRUE(d.Select(ctl::kLeftMagentaList, 0));
    EXPECT_EQ(ManualGroup(), All(true));
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, true));
    EXPECT_EQ(ManualGroup(), All(false));
    EXPECT_TRUE(d.Enabled(ctl::kAutoRegistrationLabel));
}

TEST_F(ColorRegistrationPageTest, FailedReadDisablesThePage) {
    Hold("?");
    made = MakeVantrelPage(ids::dlg::kColorRegistrationPage, {});
    page = dynamic_cast<SettingsPage*>(made.get());
    d = DialogDriver(PageWindowTest::Show(*made, 400));
    ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
    ASSERT_TRUE(PumpUntil([&] { return !d.Enabled(ctl::kAutoRegistrationCheck); }));
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kQueryFailed)});
    EXPECT_EQ(ManualGroup(), All(false));
    EXPECT_EQ(d.Checked(ctl::kAutoRegistrationCheck), 1) << "shown as the default";
}

// Switching off and adjusting: the OFF line, then the adjustment lines, all
// read back; the lists are back at 0 and a second Apply sends nothing.
TEST_F(ColorRegistrationPageTest, OffWithOffsetsSendsOnceAndResetsTheLists) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, false));
    ASSERT_TRUE(d.SelectText(ctl::kRightYellowList, u"-2"));
    ASSERT_TRUE(d.SelectText(ctl::kProcessYellowList, u"+3"));
    Hold("OFF");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{kOff + kProcessYellowPlus3 + kRightYellowMinus2});
    EXPECT_EQ(Queries(), Texts{Requery()});
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Lists(), AllZero());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    EXPECT_EQ(page->stored().values[0], u"OFF");

    ASSERT_TRUE(d.SelectText(ctl::kLeftCyanList, u"0"));
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(OneWay().empty());
    EXPECT_TRUE(Queries().empty());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

TEST_F(ColorRegistrationPageTest, OffsetsOfAPrinterAlreadyOffAreNotReadBack) {
    Hold("OFF");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kRightYellowList, u"-2"));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{kRightYellowMinus2});
    EXPECT_TRUE(Queries().empty());
    EXPECT_EQ(Lists(), AllZero());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

// The printer keeps automatic registration on after the adjustment reached
// it: the failure is reported, but the adjustment is not sent a second
// time; only OFF is still to be sent.
TEST_F(ColorRegistrationPageTest, AdjustmentIsNeverSentTwice) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, false));
    ASSERT_TRUE(d.SelectText(ctl::kRightYellowList, u"-2"));
    ASSERT_TRUE(Apply());  // the printer still reports ON
    EXPECT_EQ(OneWay(), Texts{kOff + kRightYellowMinus2});
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kSendFailed)});
    EXPECT_EQ(Lists(), AllZero());
    EXPECT_EQ(d.Checked(ctl::kAutoRegistrationCheck), 0);
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));

    Hold("OFF");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{kOff});
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

// The adjustment was delivered but no read-back ever comes: the offsets are
// spent all the same, and only IWAAUTOREG is left to send.
TEST_F(ColorRegistrationPageTest, DeliveredOffsetsAreSpentWithoutAReadBack) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, false));
    ASSERT_TRUE(d.SelectText(ctl::kProcessYellowList, u"+3"));
    const auto answers = printer_.bodies;
    printer_.bodies.clear();  // the printer takes the lines but answers nothing
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{kOff + kProcessYellowPlus3});
    EXPECT_EQ(TakeBoxes().size(), 1u);
    EXPECT_EQ(Lists(), AllZero());

    printer_.bodies = answers;
    Hold("OFF");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{kOff});
    EXPECT_TRUE(TakeBoxes().empty());
}

// A printer that cannot take the adjustment gets nothing, and the offsets
// stay for the next Apply.
TEST_F(ColorRegistrationPageTest, UndeliveredOffsetsKeepTheirValues) {
    Hold("OFF");
    ASSERT_TRUE(Open());
    ctx_.firmware_status.store(0);  // not idle
    ASSERT_TRUE(d.SelectText(ctl::kProcessYellowList, u"+3"));
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(OneWay().empty());
    EXPECT_EQ(TakeBoxes().size(), 1u);
    EXPECT_EQ(d.Text(ctl::kProcessYellowList), u"+3");
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));

    ctx_.firmware_status.store(kIdleState);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{kProcessYellowPlus3});
    EXPECT_EQ(Lists(), AllZero());
}

// IWAAUTOREG that the box cannot show is sent over only when the user
// changed the box.
TEST_F(ColorRegistrationPageTest, UnknownAutoRegistrationIsNotSentBack) {
    Hold("AUTO");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kProcessYellowList, u"+3"));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{kProcessYellowPlus3});
    EXPECT_TRUE(Queries().empty());

    // Checked and cleared again: left as shown.
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, true));
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, false));
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(OneWay().empty());

    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, true));
    Hold("ON");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{kOn});
    EXPECT_EQ(Queries(), Texts{Requery()});
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ColorRegistrationPageTest, SwitchingOnSendsOnlyIwaAutoReg) {
    Hold("OFF");
    ASSERT_TRUE(Open());
    // An offset chosen before switching on is not sent with it.
    ASSERT_TRUE(d.SelectText(ctl::kLeftYellowList, u"+1"));
    ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, true));
    Hold("ON");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{kOn});
    EXPECT_EQ(Queries(), Texts{Requery()});
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

TEST_F(ColorRegistrationPageTest, RestartWithNothingChangedOnlyRestarts) {
    for (std::string_view held : {"ON", "OFF"}) {
        SCOPED_TRACE(held);
        Hold(held);
        ASSERT_TRUE(Open());
        ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, held != "ON"));
        ASSERT_TRUE(d.SetChecked(ctl::kAutoRegistrationCheck, held == "ON"));
        ASSERT_TRUE(Apply(ctl::kRestartButton));
        EXPECT_EQ(OneWay(), Texts{u"@PJL REBOOT\r\n"});
        EXPECT_TRUE(TakeBoxes().empty());
    }
}

TEST_F(ColorRegistrationPageTest, StartButtonsSendTheirCommandOneWay) {
    Hold("OFF");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Apply(ctl::kChartButton));
    EXPECT_EQ(OneWay(), Texts{u"@PJL REPORTPRINT COLORREGI\r\n"});
    ASSERT_TRUE(Apply(ctl::kAutoCorrectButton));
    EXPECT_EQ(OneWay(), Texts{u"@PJL REGIADJUSTMENT DIRECTION=LATERAL\r\n"});
    EXPECT_TRUE(Queries().empty());
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

}  // namespace
}  // namespace ov::pages::testing
