// The System Settings page through the status service to the simulated
// printer: what a read shows, the lines an Apply sends and what the printer
// holds afterwards, the panel lock, the groups a printer's options and
// capabilities leave, and a printer that does not take a change.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/system_settings_page.h"

namespace ov::e2e {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using ui::testing::DialogDriver;
using Texts = std::vector<std::u16string>;

// The page, counting the replies of its reads.
class CountingPage : public pages::SystemSettingsPage {
  public:
    int reads = 0;

  protected:
    vantrel::ReplyAnswer StoreReply(const pages::ReplyList& list,
                                    pages::Verification& verify) override {
        if (!verify.IsVerifyPass()) ++reads;
        return SystemSettingsPage::StoreReply(list, verify);
    }
};

class SystemSettingsE2eTest : public E2eTest {
  protected:
    ~SystemSettingsE2eTest() override { page.reset(); }

    // Shows the page in a page area of the main window and waits for its read.
    void ShowPage() {
        page = std::make_unique<CountingPage>();
        ASSERT_NO_FATAL_FAILURE(DrivePage(*page, d));
        ASSERT_TRUE(Read());
    }
    void Open(std::vector<std::string> printer = {}) {
        ASSERT_NO_FATAL_FAILURE(Start(std::move(printer)));
        ASSERT_NO_FATAL_FAILURE(ShowPage());
    }

    // A read as the main window asks for one; true once its reply was taken
    // and the page takes input again.
    bool Read() { return ReadCounted(*page); }

    bool Apply() {
        applied_before_ = TakenDefaults().size();
        return Click(d, ctl::kApplyButton);
    }

    // The changes the printer took since the last Apply began, as
    // "VARIABLE=value", in order.
    std::vector<std::string> AppliedNow() {
        std::vector<std::string> all = TakenDefaults();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(applied_before_, all.size())),
                all.end()};
    }

    // The three changes: sleep timer, a tone, and the RAM disk switched on.
    void MakeTheChanges() {
        ASSERT_TRUE(d.SelectText(ctl::kSleepList, u"5"));
        ASSERT_TRUE(d.SelectText(ctl::kPanelSelectToneList, u"On"));
        ASSERT_TRUE(d.SelectText(ctl::kRamDiskList, u"200MBytes"));
    }
    void ExpectTheChangesHeld() {
        EXPECT_EQ(AppliedNow(),
                  (std::vector<std::string>{"POWERSAVETIME=5", "SYS_SET_PNL_SLT_TONE=NORMAL",
                                            "IWAMEMFSSW=ON", "IWAMEMFS_SIZE=200"}));
        EXPECT_EQ(Setting("POWERSAVETIME"), "5");
        EXPECT_EQ(Setting("SYS_SET_PNL_SLT_TONE"), "NORMAL");
        EXPECT_EQ(Setting("IWAMEMFSSW"), "ON");
        EXPECT_EQ(Setting("IWAMEMFS_SIZE"), "200");
        EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
        EXPECT_EQ(d.Text(ctl::kRamDiskList), u"200MBytes");
    }

    std::unique_ptr<CountingPage> page;
    DialogDriver d;

  private:
    std::size_t applied_before_ = 0;
};

TEST_F(SystemSettingsE2eTest, ShowsWhatWasSetAtThePrinter) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Ctl({"set", "POWERSAVETIME", "7"});
    Ctl({"set", "IWAOFFMODEAUTOSW", "OFF"});
    Ctl({"set", "OFFMODETIME", "240"});
    Ctl({"set", "IWAMEMFSSW", "ON"});
    Ctl({"set", "IWAMEMFS_SIZE", "150"});
    Ctl({"set", "IWACBANNER", "STARTEND"});
    Ctl({"set", "IWATALLYMONREPORT", "ON"});
    Ctl({"set", "LANG", "GERMAN"});
    ASSERT_NO_FATAL_FAILURE(ShowPage());

    EXPECT_EQ(d.Text(ctl::kSleepList), u"7");
    EXPECT_EQ(d.Text(ctl::kAutoOffList), u"On");
    EXPECT_EQ(d.Text(ctl::kAutoOffTimerEdit), u"240");
    EXPECT_EQ(d.Text(ctl::kRamDiskList), u"150MBytes");
    EXPECT_EQ(d.Text(ctl::kBannerPositionList), u"Front & Back");
    EXPECT_EQ(d.Checked(ctl::kTallyReportCheck), ui::BST_CHECKED);
    EXPECT_EQ(d.Text(ctl::kPanelLanguageList), u"German");
    EXPECT_EQ(ctx_.service_tag, u"SIM7K42");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SystemSettingsE2eTest, ApplySendsTheChangesInOrderAndAsksForTheRestart) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(MakeTheChanges());
    ui::testing::AnswerNextBoxes({ui::IDNO});
    ASSERT_TRUE(Apply());

    EXPECT_EQ(BoxTexts(), Texts{Text(ids::str::kAskRestart)});
    ExpectTheChangesHeld();
    EXPECT_TRUE(Events("REBOOT").empty());
}

TEST_F(SystemSettingsE2eTest, LockedPanelAsksThePasswordFirst) {
    ASSERT_NO_FATAL_FAILURE(
        Open({"panel_password = 1234", "panel_lock = on", "panel_auth = printer"}));
    ASSERT_NO_FATAL_FAILURE(MakeTheChanges());
    link::testing::PasswordTyper typer({u"1234"});
    ui::testing::AnswerNextBoxes({ui::IDNO});
    ASSERT_TRUE(Apply());

    EXPECT_EQ(typer.typed(), 1u);
    EXPECT_EQ(BoxTexts(), Texts{Text(ids::str::kAskRestart)});
    ExpectTheChangesHeld();
}

// An Apply that does not change the printer: the page reports the failure
// and holds what the printer holds, the user's choices (the combined lists'
// too) stay in the controls, and the next Apply sends them again.
enum class Cause {
    kPrinterKeepsItsValues,  // the printer takes the lines and keeps its values
    kPasswordCancelled,      // the panel is locked and the user cancels the password
    kPrinterSilent,          // the printer answers nothing
};

struct FailureCase {
    const char* name;
    Cause cause;
    std::vector<int> boxes;  // of the failed apply
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class SystemSettingsFailedApplyTest : public SystemSettingsE2eTest,
                                      public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SystemSettingsFailedApplyTest, ReportedAndSentAgain) {
    const FailureCase& c = GetParam();
    std::vector<std::string> printer;
    srm::testing::ServiceArgs service;
    std::vector<std::u16string> passwords;
    switch (c.cause) {
        case Cause::kPrinterKeepsItsValues:
            break;
        case Cause::kPasswordCancelled:
            printer = {"panel_password = 1234", "panel_lock = on", "panel_auth = printer"};
            passwords = {u""};
            break;
        case Cause::kPrinterSilent:
            service.poll_timeout_ms = 2000;  // the service gives up on a silent printer soon
            break;
    }
    ASSERT_NO_FATAL_FAILURE(Start(printer, service));
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    if (c.cause == Cause::kPrinterKeepsItsValues)
        Ctl({"refuse", "POWERSAVETIME", "IWAOFFMODEAUTOSW", "IWAOFFMODESW", "IWAMEMFSSW",
             "IWAMEMFS_SIZE"});
    if (c.cause == Cause::kPrinterSilent) Ctl({"fault", "silent"});

    ASSERT_TRUE(d.SelectText(ctl::kSleepList, u"5"));
    ASSERT_TRUE(d.SelectText(ctl::kAutoOffList, u"Off"));
    ASSERT_TRUE(d.SelectText(ctl::kRamDiskList, u"200MBytes"));
    {
        link::testing::PasswordTyper typer(passwords);
        ui::testing::AnswerNextBoxes({ui::IDNO});
        ASSERT_TRUE(Apply());
    }
    Texts boxes;
    for (int id : c.boxes)
        boxes.push_back(Text(id));
    EXPECT_EQ(BoxTexts(), boxes);
    if (c.cause == Cause::kPrinterKeepsItsValues) {
        EXPECT_EQ(Events("refused: @PJL DEFAULT").size(), 5u);
        Ctl({"refuse", "none"});
    }
    if (c.cause == Cause::kPrinterSilent) Ctl({"fault", "none"});
    EXPECT_EQ(Setting("POWERSAVETIME"), "3");
    EXPECT_EQ(Setting("IWAMEMFSSW"), "OFF");
    namespace sys = pages::system_settings;
    EXPECT_EQ(page->stored().values[sys::kPowerSaveTime], u"3") << "what the printer holds";
    EXPECT_EQ(page->stored().values[sys::kRamDiskSwitch], u"OFF");
    EXPECT_EQ(d.Text(ctl::kSleepList), u"5") << "the user's choice";
    EXPECT_EQ(d.Text(ctl::kAutoOffList), u"Off");
    EXPECT_EQ(d.Text(ctl::kRamDiskList), u"200MBytes");
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));

    // The cause is gone: the next Apply sends the same lines.
    {
        link::testing::PasswordTyper typer(c.cause == Cause::kPasswordCancelled
                                               ? std::vector<std::u16string>{u"1234"}
                                               : std::vector<std::u16string>{});
        ui::testing::AnswerNextBoxes({ui::IDNO});
        ASSERT_TRUE(Apply());
    }
    EXPECT_EQ(BoxTexts(), Texts{Text(ids::str::kAskRestart)});
    EXPECT_EQ(AppliedNow(),
              (std::vector<std::string>{"POWERSAVETIME=5", "IWAOFFMODEAUTOSW=OFF",
                                        "IWAOFFMODESW=OFF", "IWAMEMFSSW=ON", "IWAMEMFS_SIZE=200"}));
    EXPECT_EQ(Setting("IWAMEMFS_SIZE"), "200");
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SystemSettingsFailedApplyTest,
    ::testing::Values(FailureCase{"PrinterKeepsItsValues",
                                  Cause::kPrinterKeepsItsValues,
                                  {ids::str::kAskRestart, ids::str::kSendFailed}},
                      FailureCase{
                          "PasswordCancelled", Cause::kPasswordCancelled, {ids::str::kAuthFailed}},
                      FailureCase{"PrinterSilent", Cause::kPrinterSilent, {ids::str::kSendFailed}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct GroupCase {
    const char* name;
    std::vector<std::string> printer;
    bool auto_off_shown;
    bool duplex_shown;
    friend void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }
};

class SystemSettingsGroupsTest : public SystemSettingsE2eTest,
                                 public ::testing::WithParamInterface<GroupCase> {};

TEST_P(SystemSettingsGroupsTest, PrinterShowsItsGroups) {
    const GroupCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(c.printer));
    for (int id : {ctl::kAutoOffLabel, ctl::kAutoOffList, ctl::kAutoOffTimerEdit})
        EXPECT_EQ(d.Visible(id), c.auto_off_shown) << id;
    for (int id :
         {ctl::kBannerGroup, ctl::kBannerPositionList, ctl::kBannerTrayList, ctl::kLetterheadList})
        EXPECT_EQ(d.Visible(id), c.duplex_shown) << id;
    EXPECT_EQ(ctx_.auto_power_off, c.auto_off_shown ? u"ON" : u"OFF");
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SystemSettingsGroupsTest,
    ::testing::Values(GroupCase{"WithoutAutoPowerOff", {"device_omit = AUTOPOWEROFF"}, false, true},
                      GroupCase{"FeederOnly", {"options = MPC"}, true, false}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov::e2e
