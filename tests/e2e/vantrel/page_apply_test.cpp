// A settings page applying its settings through the service to the simulated
// printer: what the page holds, shows and sends again when an apply does not
// reach the printer or the printer does not take a value, and the read-back
// of a page that reads in two phases.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/settings_page.h"

namespace ov::e2e {

namespace ids = res::vantrel;

namespace {

using ui::testing::DialogDriver;

constexpr char16_t kTimeout[] = u"@PJL DINQUIRE TIMEOUT\r\n";
constexpr char16_t kErrTimeout[] = u"@PJL DINQUIRE IWAERRTIMEOUT\r\n";
constexpr char16_t kAutoSwitch[] = u"@PJL DINQUIRE IWAOFFMODEAUTOSW\r\n";
constexpr char16_t kOffMode[] = u"@PJL DINQUIRE IWAOFFMODESW\r\n";
// The page's settings, in the order of its stored values.
constexpr std::u16string_view kSettingQueries[] = {kTimeout, kErrTimeout};

constexpr int kTimeoutEdit = 2000;
constexpr int kErrTimeoutEdit = 2001;

constexpr pages::QueryRecord kReadList[] = {pages::Presence(kTimeout),
                                            pages::Presence(kErrTimeout)};
constexpr pages::QueryRecord kWithAutoOff[] = {
    pages::Presence(kTimeout), pages::Presence(kErrTimeout), pages::Presence(kAutoSwitch)};
constexpr pages::QueryRecord kWithAutoOffOldFirmware[] = {
    pages::Presence(kTimeout), pages::Presence(kErrTimeout), pages::Presence(kOffMode)};
constexpr pages::PhaseTwoLists kLists{kReadList, kWithAutoOff, kWithAutoOffOldFirmware};

constexpr pages::ControlEntry kControls[] = {
    {kTimeoutEdit, pages::kNoCaption, false},
    {kErrTimeoutEdit, pages::kNoCaption, false},
    {ids::ctl::kApplyButton, pages::kNoCaption, false},
};

enum class Reading { kOnePhase, kTwoPhases };

// A page with two settings the printer keeps, the job time-out and the error
// time-out, in edit fields. Read in one phase, or in two as pages with the
// auto power-off timer read (the simulated printer has the timer).
class TimeoutsPage : public pages::SettingsPage {
  public:
    explicit TimeoutsPage(Reading reading) : SettingsPage(1, {}, 2), reading_(reading) {}

    int reads = 0;          // complete replies of a read
    int verify_passes = 0;  // complete read-backs after an apply
    int probes = 0;         // phase-1 replies

  protected:
    std::optional<ui::DialogTemplate> LoadTemplate() const override {
        return ui::ParseDialogTemplate(
                   "dialog 1\nsize 300 200\nstyle child controlparent\n"
                   "control static 54 0 0 0 0\n"
                   "control edit 2000 10 10 60 12\n"
                   "control edit 2001 10 30 60 12\n"
                   "control button 50 10 50 80 14\n")
            .dialog;
    }
    pages::ControlTable Controls() const override { return kControls; }
    pages::QueryTable Query() const override {
        return reading_ == Reading::kOnePhase ? pages::QueryTable(kReadList) : pages::QueryTable();
    }
    const pages::PhaseTwoLists* TwoPhaseLists() const override {
        return reading_ == Reading::kTwoPhases ? &kLists : nullptr;
    }
    void OnPhaseOneReply(const pages::ReplyList&) override { ++probes; }
    void ShowValues() override {
        SetText(kTimeoutEdit, settings().values[0], u"");
        SetText(kErrTimeoutEdit, settings().values[1], u"");
    }
    vantrel::ReplyAnswer StoreReply(const pages::ReplyList& list,
                                    pages::Verification& verify) override {
        if (verify.IsVerifyPass())
            ++verify_passes;
        else
            ++reads;
        for (std::size_t i = 0; i < std::size(kSettingQueries); ++i)
            if (const pages::ReplyEntry* e = list.Find(kSettingQueries[i]))
                verify.Take(settings().At(i), e->value);
        return vantrel::ReplyAnswer::kAccepted;
    }
    std::u16string BuildCommands(bool) override {
        pages::StoredSettings& s = settings();
        return pages::JoinCommands({
            pages::BuildFromText(ui::GetDlgItemText(hwnd(), kTimeoutEdit), s.At(0),
                                 u"@PJL DEFAULT TIMEOUT=%s\r\n"),
            pages::BuildFromText(ui::GetDlgItemText(hwnd(), kErrTimeoutEdit), s.At(1),
                                 u"@PJL DEFAULT IWAERRTIMEOUT=%s\r\n"),
        });
    }

  private:
    Reading reading_;
};

// The stage with the page shown in a page area of the main window.
class PageTest : public E2eTest {
  protected:
    ~PageTest() override { page.reset(); }

    // Starts the stage, shows the page and waits for its first read.
    void ShowPage(Reading reading, std::vector<std::string> printer = {},
                  srm::testing::ServiceArgs service = {}) {
        ASSERT_NO_FATAL_FAILURE(Start(std::move(printer), service));
        page = std::make_unique<TimeoutsPage>(reading);
        ASSERT_NO_FATAL_FAILURE(DrivePage(*page, d, 400, 300));
        ASSERT_TRUE(Read());
        ASSERT_EQ(d.Text(kTimeoutEdit), u"30");
        ASSERT_EQ(d.Text(kErrTimeoutEdit), u"60");
    }

    // A read of the page's settings, as the main window asks for one; true
    // once its reply has been taken and the page takes input again.
    bool Read() { return ReadCounted(*page); }

    bool Apply() {
        const bool clicked = d.Click(ids::ctl::kApplyButton);
        ui::PumpPending();
        return clicked;
    }

    std::unique_ptr<TimeoutsPage> page;
    DialogDriver d;
};

// ------------------------------------------------------------------ read-back

struct ReadBackCase {
    const char* name;
    Reading reading;
    std::u16string_view timeout;  // typed; the printer ignores values below 5
    bool taken;
    friend void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }
};

class ReadBackTest : public PageTest, public ::testing::WithParamInterface<ReadBackCase> {};

// The read-back after an apply is compared with what was sent, on a page that
// reads in two phases as on any other. A value the printer did not take is
// not held as stored: the page holds the printer's value, keeps the user's
// choice in the control for the next Apply, and a new read shows the
// printer's values.
TEST_P(ReadBackTest, ThePrintersAnswerDecides) {
    const ReadBackCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ShowPage(c.reading));
    link::testing::PasswordTyper no_password({});
    const int probes = page->probes;

    ASSERT_TRUE(d.Type(kTimeoutEdit, c.timeout));
    ASSERT_TRUE(d.Type(kErrTimeoutEdit, u"90"));
    ASSERT_TRUE(Apply());

    const std::string timeout = c.taken ? text::ToUtf8(c.timeout) : "30";
    EXPECT_EQ(Setting("TIMEOUT"), timeout);
    EXPECT_EQ(Setting("IWAERRTIMEOUT"), "90");
    EXPECT_EQ(page->verify_passes, 1) << "the read-back was compared";
    EXPECT_EQ(page->probes, probes) << "and started no new read";
    EXPECT_EQ(page->stored().values, (std::vector<std::u16string>{text::FromUtf8(timeout), u"90"}));
    EXPECT_EQ(d.Text(kTimeoutEdit), c.timeout);
    EXPECT_EQ(d.Enabled(ids::ctl::kApplyButton), !c.taken);
    if (c.taken) {
        EXPECT_TRUE(BoxTexts().empty());
        return;
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kSendFailed)});
    EXPECT_TRUE(page->stored().changed[0]) << "still to be sent";

    ASSERT_TRUE(Read());
    EXPECT_EQ(d.Text(kTimeoutEdit), u"30") << "the printer's value";
    EXPECT_EQ(d.Text(kErrTimeoutEdit), u"90");
    EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, ReadBackTest,
    ::testing::Values(ReadBackCase{"OnePhaseTaken", Reading::kOnePhase, u"45", true},
                      ReadBackCase{"OnePhaseNotTaken", Reading::kOnePhase, u"4", false},
                      ReadBackCase{"TwoPhasesTaken", Reading::kTwoPhases, u"45", true},
                      ReadBackCase{"TwoPhasesNotTaken", Reading::kTwoPhases, u"4", false}),
    [](const ::testing::TestParamInfo<ReadBackCase>& info) {
        return std::string(info.param.name);
    });

// ------------------------------------------------------------------ failed apply

// Why the first apply does not change the printer; the second goes through.
enum class Cause {
    kPrinterSilent,         // the printer answers nothing
    kPasswordCancelled,     // the panel is locked and the user cancels the password
    kServiceBusy,           // another client holds an exchange with the printer
    kPrinterRefusesChange,  // the password unlocked another connection than the settings'
};

struct FailureCase {
    const char* name;
    Reading reading;
    Cause cause;
    std::vector<int> boxes;  // of the failed apply
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailedApplyTest : public PageTest, public ::testing::WithParamInterface<FailureCase> {};

// The value stays pending: the page holds what the printer holds, the control
// keeps the user's choice, the apply button stays enabled, and the next Apply
// sends the value again.
TEST_P(FailedApplyTest, TheValueIsSentAgainByTheNextApply) {
    const FailureCase& c = GetParam();
    std::vector<std::string> printer;
    srm::testing::ServiceArgs service;
    std::vector<std::u16string> passwords;  // typed during the failed apply
    switch (c.cause) {
        case Cause::kPrinterSilent:
            service.poll_timeout_ms = 2000;  // the service gives up on a silent printer soon
            break;
        case Cause::kPasswordCancelled:
            printer = {"panel_password = 1234", "panel_lock = on", "panel_auth = printer"};
            passwords = {u""};
            break;
        case Cause::kServiceBusy:
            break;
        case Cause::kPrinterRefusesChange:
            printer = {"panel_password = 1234", "panel_lock = on", "panel_auth = connection"};
            passwords = {u"1234"};
            break;
    }
    ASSERT_NO_FATAL_FAILURE(ShowPage(c.reading, printer, service));
    ui::testing::ClearBoxes();
    srm::testing::Child holder;
    if (c.cause == Cause::kPrinterSilent) Ctl({"fault", "silent"});
    if (c.cause == Cause::kServiceBusy) {
        holder = srm::testing::Child(srm::testing::BuildProgram("srm_exchange_holder"), {kQueue});
        ASSERT_NE(holder.ReadUntil("open\n").find("open\n"), std::string::npos);
    }

    ASSERT_TRUE(d.Type(kTimeoutEdit, u"45"));
    {
        link::testing::PasswordTyper typer(passwords);
        ASSERT_TRUE(Apply());
    }

    std::vector<std::u16string> boxes;
    for (int id : c.boxes)
        boxes.push_back(Text(id));
    EXPECT_EQ(BoxTexts(), boxes);
    if (c.cause == Cause::kPrinterSilent) Ctl({"fault", "none"});
    EXPECT_EQ(Setting("TIMEOUT"), "30");
    EXPECT_EQ(page->stored().values[0], u"30") << "what the printer holds";
    EXPECT_EQ(d.Text(kTimeoutEdit), u"45") << "the user's choice";
    EXPECT_TRUE(d.Enabled(ids::ctl::kApplyButton));

    // The cause is gone; the next Apply sends the value again.
    switch (c.cause) {
        case Cause::kPrinterSilent:
            break;
        case Cause::kPasswordCancelled:
            passwords = {u"1234"};
            break;
        case Cause::kServiceBusy:
            holder.Stop();
            break;
        case Cause::kPrinterRefusesChange:
            Ctl({"unlock"});
            passwords = {};
            break;
    }
    ui::testing::ClearBoxes();
    {
        link::testing::PasswordTyper typer(passwords);
        ASSERT_TRUE(Apply());
    }

    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Setting("TIMEOUT"), "45");
    EXPECT_EQ(page->stored().values[0], u"45");
    EXPECT_FALSE(d.Enabled(ids::ctl::kApplyButton));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, FailedApplyTest,
    ::testing::Values(
        FailureCase{
            "PrinterSilent", Reading::kOnePhase, Cause::kPrinterSilent, {ids::str::kSendFailed}},
        FailureCase{"PasswordCancelled",
                    Reading::kOnePhase,
                    Cause::kPasswordCancelled,
                    {ids::str::kAuthFailed}},
        FailureCase{"ServiceBusy", Reading::kOnePhase, Cause::kServiceBusy, {ids::str::kSendBusy}},
        FailureCase{"PrinterRefusesChange",
                    Reading::kOnePhase,
                    Cause::kPrinterRefusesChange,
                    {ids::str::kSendFailed}},
        FailureCase{"TwoPhasesPrinterRefusesChange",
                    Reading::kTwoPhases,
                    Cause::kPrinterRefusesChange,
                    {ids::str::kSendFailed}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov::e2e
