// The System Settings page as a window, on a printer that answers each query
// line from a table: what its two-phase read shows, which groups the
// printer's options and firmware leave, the timer check, the lines an Apply
// sends and what the read-back makes of them.

#include "tool/pages/system_settings_page.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/page_factory.h"
#include "tool/pages/system_settings_queries.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
namespace sys = system_settings;

namespace {

using ui::testing::DialogDriver;
using Texts = std::vector<std::u16string>;

constexpr char16_t kDevice[] = u"@PJL INFO IWADEVICE\r\n";
constexpr char16_t kOptions[] = u"@PJL INFO IWAOPTIONS\r\n";

// Builds the inquiry line for one variable, e.g. Inquiry(u"LANG") gives "@PJL DINQUIRE LANG\r\n";
// these lines are the keys of printer_.bodies, so the body stored under one is the printer's
// answer to that query.
std::u16string Inquiry(std::u16string_view variable) {
    return u"@PJL DINQUIRE " + std::u16string(variable) + u"\r\n";
}

// Fixture whose printer answers each query line with the body stored for it, so a test models the
// printer's state, and whether it takes a change, purely by what it stores before a read or an
// Apply.
class SystemSettingsPageTest : public PageWindowTest {
  protected:
    // A printer with the timer, new firmware, duplex unit and tray 2, and
    // its factory settings.
    SystemSettingsPageTest() {
        // The device probe answers in NAME=VALUE lines separated by CRLF. With this FWVER,
        // AUTOPOWEROFF=ON and RAMDISKDEF=300, the tests below expect the read to use
        // sys::kQueriesWithAutoOff and the RAM disk list to hold 11 entries.
        Device("SERVICETAG=SIM7K42\r\nFWVER=201403101200\r\nAUTOPOWEROFF=ON\r\nRAMDISKDEF=300");
        // Option names separated by spaces; the groups test shows that DUPLEX decides whether the
        // banner and letterhead controls are shown, and that the banner tray list is enabled only
        // in the cases that also name TRAY2.
        printer_.bodies[kOptions] = "DUPLEX TRAY2 MPC";
        // One answer for each variable the page reads; a test overrides single entries with Set
        // before Open, so every variable it doesn't touch keeps the value given here.
        const std::pair<const char16_t*, const char*> factory[] = {
            {u"POWERSAVETIME", "3"},
            {u"IWADEEPSLEEPTIME", "10"},
            {u"IWAOFFMODEAUTOSW", "ON"},
            {u"IWAOFFMODESW", "ON"},
            {u"OFFMODETIME", "1440"},
            {u"SYS_SET_AT_RST", "T45SEC"},
            {u"IWAERRTIMEOUT", "60"},
            {u"TIMEOUT", "30"},
            {u"SYS_SET_PNL_SLT_TONE", "OFF"},
            {u"SYS_SET_PNL_ART_TONE", "OFF"},
            {u"SYS_SET_MCHN_RDY_TONE", "NORMAL"},
            {u"SYS_SET_OTHER_JOB_TONE", "NORMAL"},
            {u"SYS_SET_FAULT_TONE", "NORMAL"},
            {u"SYS_SET_ALT_TONE", "NORMAL"},
            {u"SYS_SET_OUT_PAPER_TONE", "NORMAL"},
            {u"SYS_SET_LOW_TONER_TONE", "NORMAL"},
            {u"SYS_SET_AT_CLR_ART_TONE", "OFF"},
            {u"IWALENGTHUNIT", "MILLIMETER"},
            {u"IWADEFAULTPAPER", "A4"},
            {u"IWAAUTOLOG", "OFF"},
            {u"IWAIDPRINT", "IDPRNOFF"},
            {u"IWATEXTPRINT", "ON"},
            {u"IWACBANNER", "OFF"},
            {u"IWABANNERTRAY", "TRAY1"},
            {u"IWAMEMFSSW", "OFF"},
            {u"IWAMEMFS_SIZE", "300"},
            {u"IWASPSE", "NEAR2"},
            {u"IWATALLYMONREPORT", "OFF"},
            {u"IWALETTERHEADDM", "OFF"},
            {u"IWADISPLAYWARNING", "ON"},
            {u"LANG", "ENGLISH"},
        };
        // Each pair is stored as the body of its DINQUIRE line.
        for (const auto& [variable, value] : factory)
            Set(variable, value);
    }
    // Destroys the page in the destructor body, before the driver member and the base fixture are
    // torn down.
    ~SystemSettingsPageTest() override { page.reset(); }

    // Replaces the stored answer, so every later read sees the new value, including the read-back
    // after an Apply; setting the value a change sends is how a test makes the printer accept it.
    void Set(std::u16string_view variable, std::string_view value) {
        printer_.bodies[Inquiry(variable)] = std::string(value);
    }
    // Replaces the whole device probe body, so anything a test leaves out of it is absent from the
    // probe.
    void Device(std::string_view body) { printer_.bodies[kDevice] = std::string(body); }

    // Opens the page as the main window does and waits for its read.
    bool Open() {
        // A new page for each Open, so a test that opens several times, like the groups loop, gets
        // a fresh window each time; the assignment destroys the previous page.
        page = std::make_unique<SystemSettingsPage>();
        const ui::HWND hwnd = Show(*page, 400);
        d = DialogDriver(hwnd);
        // The reload message starts the two-phase read: the device probe first, then the query
        // table that the probe selects.
        ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
        return Read();
    }
    bool Read() {
        // Waits for both conditions, since a page can hold acquired data while its controls are
        // still disabled; the result is whatever PumpUntil reports.
        return PumpUntil(
            [&] { return page->data_acquired() && ui::IsWindowEnabled(page->hwnd()); });
    }
    // Clicks a button and runs the messages it causes. The result only says whether the click
    // happened; tests judge the outcome from the traffic, the boxes and the controls.
    bool Apply(int button = ctl::kApplyButton) {
        // Clears the recorded traffic first, so OneWay and Queries hold only what this click
        // caused.
        ForgetTraffic();
        const bool clicked = d.Click(button);
        Pump();
        return clicked;
    }

    std::unique_ptr<SystemSettingsPage> page;
    DialogDriver d;
};

TEST_F(SystemSettingsPageTest, ReadShowsWhatThePrinterHolds) {
    Set(u"POWERSAVETIME", "5");
    Set(u"IWAOFFMODEAUTOSW", "OFF");  // with IWAOFFMODESW ON: "On"
    Set(u"OFFMODETIME", "120");
    Set(u"SYS_SET_FAULT_TONE", "OFF");
    Set(u"IWAERRTIMEOUT", "0");
    Set(u"IWAAUTOLOG", "ON");
    Set(u"IWAMEMFSSW", "ON");
    Set(u"IWAMEMFS_SIZE", "450");
    Set(u"LANG", "FRENCH");
    ASSERT_TRUE(Open());

    // Exactly two queries: the probe, then the auto-off table, which this printer's
    // AUTOPOWEROFF=ON and new firmware select.
    EXPECT_EQ(Queries(), (Texts{kDevice, QueryCommandText(sys::kQueriesWithAutoOff)}));
    EXPECT_EQ(d.Text(ctl::kSleepList), u"5");
    EXPECT_EQ(d.Text(ctl::kDeepSleepList), u"10");
    // Three entries on new firmware; the older-firmware test below expects only "On" and "Off".
    EXPECT_EQ(d.ComboTexts(ctl::kAutoOffList), (Texts{u"Auto Detect", u"On", u"Off"}));
    EXPECT_EQ(d.Text(ctl::kAutoOffList), u"On");
    EXPECT_EQ(d.Text(ctl::kAutoOffTimerEdit), u"120");
    EXPECT_EQ(d.Text(ctl::kFaultToneList), u"Off");
    // SYS_SET_ALT_TONE is NORMAL in the factory table, and NORMAL is shown as "On".
    EXPECT_EQ(d.Text(ctl::kAlertToneList), u"On");
    // 0 is one of the list's entries, so it is shown as read and not replaced by the default.
    EXPECT_EQ(d.Text(ctl::kFaultTimeoutList), u"0");
    EXPECT_EQ(d.Checked(ctl::kAutoLogCheck), ui::BST_CHECKED);
    EXPECT_EQ(d.Checked(ctl::kTallyReportCheck), ui::BST_UNCHECKED);
    // 450 is among the 11 entries that RAMDISKDEF 300 produces, so it is selected as read.
    EXPECT_EQ(d.Text(ctl::kRamDiskList), u"450MBytes");
    EXPECT_EQ(d.ComboTexts(ctl::kRamDiskList).size(), 11u);
    EXPECT_EQ(d.Text(ctl::kPanelLanguageList), u"French");
    EXPECT_EQ(d.Text(ctl::kSleepLabel), u"Slee&p");
    EXPECT_EQ(d.Text(ctl::kApplyButton), u"&Apply New Settings");
    // Right after a read nothing differs from what the printer holds, so Apply stays disabled.
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    for (int id :
         {ctl::kAutoOffList, ctl::kBannerPositionList, ctl::kLetterheadList, ctl::kRamDiskList})
        EXPECT_TRUE(d.Visible(id) && d.Enabled(id)) << id;
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(SystemSettingsPageTest, GroupsFollowTheOptionsTimerAndMemory) {
    struct Case {
        const char* name;
        std::string_view device;
        std::string_view options;
        bool auto_off_shown, duplex_shown, banner_enabled, ram_enabled;
        std::size_t ram_entries;
        std::u16string_view ram_shown;
        QueryTable list;
    };
    const Case cases[] = {
        {"all options", "AUTOPOWEROFF=ON\r\nRAMDISKDEF=450", "DUPLEX TRAY2 MPC", true, true, true,
         true, 16, u"100MBytes", sys::kQueriesWithAutoOff},
        {"multi-purpose feeder only", "AUTOPOWEROFF=ON\r\nRAMDISKDEF=200", "MPC", true, false,
         false, true, 6, u"100MBytes", sys::kQueriesWithAutoOff},
        {"duplex without tray 2", "AUTOPOWEROFF=ON", "DUPLEX", true, true, false, true, 11,
         u"100MBytes", sys::kQueriesWithAutoOff},
        {"no auto power-off named", "SERVICETAG=X\r\nRAMDISKDEF=300", "DUPLEX TRAY2", false, true,
         true, true, 11, u"100MBytes", sys::kQueriesWithoutAutoOff},
        {"timer off, no RAM disk room", "AUTOPOWEROFF=OFF\r\nRAMDISKDEF=0", "DUPLEX TRAY2", false,
         true, true, false, 11, u"Disable", sys::kQueriesWithoutAutoOff},
    };
    Set(u"IWAMEMFSSW", "ON");  // switched on, but RAMDISKDEF 0 has no room: "Disable"
    Set(u"IWAMEMFS_SIZE", "100");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device("SERVICETAG=X\r\nFWVER=201403101200\r\n" + std::string(c.device));
        printer_.bodies[kOptions] = std::string(c.options);
        // ctx_ keeps auto power-off state across Opens; clearing it makes each case's probe
        // decide, as on a first open, instead of the previous case's answer.
        ctx_.auto_power_off.clear();
        // Keeps the previous case's queries out of this case's Queries check.
        ForgetTraffic();
        ASSERT_TRUE(Open());
        EXPECT_EQ(Queries(), (Texts{kDevice, QueryCommandText(c.list)}));
        for (int id : {ctl::kAutoOffLabel, ctl::kAutoOffList, ctl::kAutoOffTimerEdit})
            EXPECT_EQ(d.Visible(id), c.auto_off_shown) << id;
        for (int id : {ctl::kBannerGroup, ctl::kBannerPositionList, ctl::kLetterheadList})
            EXPECT_EQ(d.Visible(id), c.duplex_shown) << id;
        EXPECT_EQ(d.Enabled(ctl::kBannerTrayList), c.banner_enabled);
        EXPECT_EQ(d.Enabled(ctl::kLetterheadList), c.duplex_shown);
        EXPECT_EQ(d.Enabled(ctl::kRamDiskList), c.ram_enabled);
        EXPECT_EQ(d.ComboTexts(ctl::kRamDiskList).size(), c.ram_entries);
        // The RAM list shows the printer's size only when it has room; with RAMDISKDEF=0 the list
        // is disabled and shows "Disable" even though IWAMEMFSSW is ON.
        EXPECT_EQ(d.Text(ctl::kRamDiskList), c.ram_shown);
    }
}

// Printer values the page has no entry for are shown without selection (or,
// in a number list, as its default) and are never sent back by an Apply of
// something else; an entry the user picks is sent.
TEST_F(SystemSettingsPageTest, UnknownValuesAreNotSentBack) {
    Set(u"IWAOFFMODEAUTOSW", "ON");
    Set(u"IWAOFFMODESW", "OFF");  // a pair no choice stands for
    Set(u"LANG", "KLINGON");
    Set(u"IWAERRTIMEOUT", "2");
    Set(u"IWAMEMFSSW", "ON");
    Set(u"IWAMEMFS_SIZE", "700");  // more than RAMDISKDEF 300 lists
    ASSERT_TRUE(Open());
    // -1 means no entry is selected: neither the ON/OFF pair, KLINGON nor 700 matches an entry.
    EXPECT_EQ(d.ComboSelection(ctl::kAutoOffList), -1);
    EXPECT_EQ(d.ComboSelection(ctl::kPanelLanguageList), -1);
    EXPECT_EQ(d.ComboSelection(ctl::kRamDiskList), -1);
    // 2 is not in the timeout list, so the list shows its default, 60, rather than no selection.
    EXPECT_EQ(d.Text(ctl::kFaultTimeoutList), u"60");

    ASSERT_TRUE(d.SelectText(ctl::kFaultToneList, u"Off"));
    // The printer takes the change, so the read-back agrees and no failure box appears.
    Set(u"SYS_SET_FAULT_TONE", "OFF");
    ASSERT_TRUE(Apply());
    // Only the changed variable is sent; the unmatched auto-off pair, language and RAM size are
    // not written back.
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT SYS_SET_FAULT_TONE=OFF\r\n"});
    EXPECT_TRUE(TakeBoxes().empty());

    ASSERT_TRUE(d.SelectText(ctl::kFaultTimeoutList, u"90"));
    ASSERT_TRUE(d.SelectText(ctl::kAutoOffList, u"Auto Detect"));
    Set(u"IWAERRTIMEOUT", "90");
    Set(u"IWAOFFMODESW", "ON");
    ASSERT_TRUE(Apply());
    // A picked auto-off entry is always sent as its two switches, IWAOFFMODEAUTOSW first. From the
    // tests: "Auto Detect" is ON/ON, "On" is OFF/ON, "Off" is OFF/OFF, and ON/OFF has no entry.
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWAOFFMODEAUTOSW=ON\r\n"
                              u"@PJL DEFAULT IWAOFFMODESW=ON\r\n"
                              u"@PJL DEFAULT IWAERRTIMEOUT=90\r\n"});
    EXPECT_TRUE(TakeBoxes().empty());
}

// Does not use Open, because Read waits for the window to become enabled, which a failed read
// never does.
TEST_F(SystemSettingsPageTest, QuestionMarkForOneVariableFailsTheRead) {
    Set(u"IWALETTERHEADDM", "?");
    page = std::make_unique<SystemSettingsPage>();
    d = DialogDriver(Show(*page, 400));
    ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
    // Waits for the controls to disable, which happens when a variable answers "?".
    ASSERT_TRUE(PumpUntil([&] { return !d.Enabled(ctl::kSleepList); }));
    // One failure box for the whole read, not one for each variable.
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kQueryFailed)});
    EXPECT_FALSE(page->data_acquired());
    for (int id : {ctl::kSleepList, ctl::kAutoOffList, ctl::kPanelLanguageList, ctl::kAutoLogCheck,
                   ctl::kApplyButton, ctl::kRestartButton})
        EXPECT_FALSE(d.Enabled(id)) << id;
}

TEST_F(SystemSettingsPageTest, TimerIsCheckedBeforeAnythingIsSent) {
    struct Case {
        std::u16string_view timer;
        bool accepted;
    };
    // The timer is accepted only from 60 to 1440 inclusive; an empty field and text with a
    // non-digit are rejected like numbers out of range.
    const Case cases[] = {{u"59", false},   {u"1441", false}, {u"", false},
                          {u"100a", false}, {u"60", true},    {u"1440", true}};
    ASSERT_TRUE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.timer));
        // As typed or pasted: the field takes whatever arrives.
        ui::SetWindowText(d.Item(ctl::kAutoOffTimerEdit), c.timer);
        // The printer's value follows the typed one, so an accepted timer reads back unchanged.
        Set(u"OFFMODETIME", text::ToUtf8(c.timer));
        // The typed text counts as a change, so Apply is enabled even for text it will reject.
        ASSERT_TRUE(d.Enabled(ctl::kApplyButton));
        ASSERT_TRUE(Apply());
        if (c.accepted) {
            EXPECT_TRUE(TakeBoxes().empty());
            EXPECT_EQ(OneWay(),
                      Texts{u"@PJL DEFAULT OFFMODETIME=" + std::u16string(c.timer) + u"\r\n"});
            continue;
        }
        // A rejected timer gives one box, puts focus back in the edit field, sends nothing and
        // skips the read-back, and Apply stays enabled for another try.
        EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kAutoOffTimerWrong)});
        EXPECT_EQ(ui::GetFocus(), d.Item(ctl::kAutoOffTimerEdit));
        EXPECT_TRUE(OneWay().empty());
        EXPECT_TRUE(Queries().empty());
        EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
    }

    // With auto power-off "Off" the timer is not asked for, and not sent.
    ui::SetWindowText(d.Item(ctl::kAutoOffTimerEdit), u"");
    ASSERT_TRUE(d.SelectText(ctl::kAutoOffList, u"Off"));
    // Choosing "Off" disables the timer field.
    EXPECT_FALSE(d.Enabled(ctl::kAutoOffTimerEdit));
    Set(u"IWAOFFMODEAUTOSW", "OFF");
    Set(u"IWAOFFMODESW", "OFF");
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWAOFFMODEAUTOSW=OFF\r\n"
                              u"@PJL DEFAULT IWAOFFMODESW=OFF\r\n"});
}

TEST_F(SystemSettingsPageTest, ApplySendsTheChangesAndReadsThemBack) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kSleepList, u"5"));
    ASSERT_TRUE(d.SelectText(ctl::kPanelSelectToneList, u"On"));
    ASSERT_TRUE(d.SelectText(ctl::kRamDiskList, u"200MBytes"));
    // The printer takes them; the restart it advises is declined.
    Set(u"POWERSAVETIME", "5");
    // The panel select tone's "On" is sent as NORMAL.
    Set(u"SYS_SET_PNL_SLT_TONE", "NORMAL");
    Set(u"IWAMEMFSSW", "ON");
    Set(u"IWAMEMFS_SIZE", "200");
    // Answers the restart prompt with No, so the page doesn't send a reboot.
    ui::testing::AnswerNextBoxes({ui::IDNO});
    ASSERT_TRUE(Apply());

    // The lines are sent in one go; the RAM disk choice becomes its switch and its size.
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT POWERSAVETIME=5\r\n"
                              u"@PJL DEFAULT SYS_SET_PNL_SLT_TONE=NORMAL\r\n"
                              u"@PJL DEFAULT IWAMEMFSSW=ON\r\n"
                              u"@PJL DEFAULT IWAMEMFS_SIZE=200\r\n"});
    // The read-back asks for everything phase 2 reads, the auto-off settings too.
    EXPECT_EQ(Queries(), Texts{QueryCommandText(sys::kQueriesWithAutoOff)});
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kAskRestart)});
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    // The stored values come from the read-back, not from the controls.
    EXPECT_EQ(page->stored().values[sys::kRamDiskSize], u"200");
    EXPECT_EQ(d.Text(ctl::kRamDiskList), u"200MBytes");
}

// A change the printer does not take is reported as not applied: the page
// holds what the printer holds, the user's choices stay in the controls and
// the next Apply sends them again.
TEST_F(SystemSettingsPageTest, ChangeThePrinterKeepsIsNotApplied) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kAutoOffList, u"Off"));
    ASSERT_TRUE(d.SelectText(ctl::kRamDiskList, u"250MBytes"));
    // One element holding every line, since OneWay records all of an Apply's lines as one text.
    const Texts lines = {
        u"@PJL DEFAULT IWAOFFMODEAUTOSW=OFF\r\n"
        u"@PJL DEFAULT IWAOFFMODESW=OFF\r\n"
        u"@PJL DEFAULT IWAMEMFSSW=ON\r\n"
        u"@PJL DEFAULT IWAMEMFS_SIZE=250\r\n"};
    ui::testing::AnswerNextBoxes({ui::IDNO});
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), lines);
    // The prompt comes first, then the failure: the read-back still finds the factory values,
    // because nothing was Set to the sent values.
    EXPECT_EQ(TakeBoxes(), (Texts{Text(ids::str::kAskRestart), Text(ids::str::kSendFailed)}));
    // The stored values keep what the printer reports, ON and OFF, while the controls below keep
    // the user's choices.
    EXPECT_EQ(page->stored().values[sys::kOffModeSwitch], u"ON");
    EXPECT_EQ(page->stored().values[sys::kRamDiskSwitch], u"OFF");
    EXPECT_EQ(d.Text(ctl::kAutoOffList), u"Off");
    EXPECT_EQ(d.Text(ctl::kRamDiskList), u"250MBytes");
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));

    ui::testing::AnswerNextBoxes({ui::IDNO});
    ASSERT_TRUE(Apply());
    // The same lines again: the controls still differ from the stored values.
    EXPECT_EQ(OneWay(), lines);

    // A new read shows the printer's values again.
    ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
    // Discards the boxes of the second Apply.
    TakeBoxes();
    // Waits for the reload to disable Apply first; otherwise Read could return on the state from
    // before the reload.
    ASSERT_TRUE(PumpUntil([&] { return !d.Enabled(ctl::kApplyButton); }));
    ASSERT_TRUE(Read());
    // The new read replaces the choices with the factory values: ON/ON is "Auto Detect", and the
    // switch OFF is "Disable".
    EXPECT_EQ(d.Text(ctl::kAutoOffList), u"Auto Detect");
    EXPECT_EQ(d.Text(ctl::kRamDiskList), u"Disable");
}

TEST_F(SystemSettingsPageTest, RestartButtonWithNothingChanged) {
    ASSERT_TRUE(Open());
    // A change taken back: the buttons are enabled, nothing differs.
    ASSERT_TRUE(d.SelectText(ctl::kSleepList, u"5"));
    // Back to the factory value of 3, so nothing differs from the stored values.
    ASSERT_TRUE(d.SelectText(ctl::kSleepList, u"3"));
    ASSERT_TRUE(Apply(ctl::kRestartButton));
    // Only the reboot line goes out; no DEFAULT line, as no value differs.
    EXPECT_EQ(OneWay(), Texts{u"@PJL REBOOT\r\n"});
    // After the reboot the page reads the full table again.
    EXPECT_EQ(Queries(), Texts{QueryCommandText(sys::kQueriesWithAutoOff)});
    EXPECT_TRUE(TakeBoxes().empty());
}

// Opened straight from the command line, before any page read the firmware
// date: the probe's date chooses the list, so an older printer is read
// without the variable it does not know, and its auto-off list has its two
// entries.
TEST_F(SystemSettingsPageTest, OpenedDirectlyOnOlderFirmware) {
    // An older FWVER than the fixture's, with AUTOPOWEROFF still ON.
    Device("SERVICETAG=SIM7K42\r\nFWVER=201203011000\r\nAUTOPOWEROFF=ON\r\nRAMDISKDEF=300");
    // "?" would fail the read if this variable were queried (see the test above), so a passing
    // read shows that the old-firmware table leaves it out.
    Set(u"IWAOFFMODEAUTOSW", "?");
    Set(u"IWAOFFMODESW", "OFF");
    // ctx_ starts out assuming new firmware and holds no auto power-off answer, as before any page
    // has read the probe.
    ASSERT_TRUE(ctx_.new_firmware.load());
    ASSERT_TRUE(ctx_.auto_power_off.empty());
    ASSERT_TRUE(Open());

    EXPECT_EQ(Queries(), (Texts{kDevice, QueryCommandText(sys::kQueriesWithAutoOffOldFirmware)}));
    // The probe's older date clears the new-firmware flag in the shared context.
    EXPECT_FALSE(ctx_.new_firmware.load());
    EXPECT_EQ(d.ComboTexts(ctl::kAutoOffList), (Texts{u"On", u"Off"}));
    // With only IWAOFFMODESW read, OFF is shown as "Off".
    EXPECT_EQ(d.Text(ctl::kAutoOffList), u"Off");

    ASSERT_TRUE(d.SelectText(ctl::kAutoOffList, u"On"));
    Set(u"IWAOFFMODESW", "ON");
    ASSERT_TRUE(Apply());
    // On older firmware "On" sends only IWAOFFMODESW, without the automatic switch.
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWAOFFMODESW=ON\r\n"});
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(SystemSettingsPageTest, FactoryMakesThePage) {
    // The System Settings dialog id with an empty second argument must give a SystemSettingsPage,
    // checked through the dynamic cast below.
    auto made = MakeVantrelPage(ids::dlg::kSystemSettingsPage, {});
    ASSERT_NE(dynamic_cast<SystemSettingsPage*>(made.get()), nullptr);
}

}  // namespace
}  // namespace ov::pages::testing
