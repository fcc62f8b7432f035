// The System Settings page's logic without its window: the lines an Apply
// sends for what the controls hold, the combined auto-off and RAM disk
// lists, what a reply stores, and what the page shows for the values held.

#include "tool/pages/system_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/setting_values.h"
#include "tool/pages/system_settings_queries.h"

namespace ov::pages::system_settings {

namespace ctl = res::vantrel::ctl;
namespace str = res::vantrel::str;

namespace {

// The page's controls as Apply reads them.
struct FakeControls final : ApplyControls {
    // Value-list selections by control id; a missing id reads as an empty selection.
    std::map<int, std::u16string> choices;
    std::map<int, std::u16string> texts;  // absent: nothing usable
    std::map<int, bool> checks;
    std::set<int> disabled;

    // Returns the selection held for the control, or an empty text when there is none, which Apply
    // treats as no selection.
    std::u16string Choice(int control) const override {
        auto it = choices.find(control);
        return it == choices.end() ? std::u16string() : it->second;
    }
    // An absent text gives no value, so a case can make an edit or number list unreadable by
    // erasing its entry.
    std::optional<std::u16string> Text(int control) const override {
        auto it = texts.find(control);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    // An unset check reads as no value rather than as unchecked.
    std::optional<bool> Checked(int control) const override {
        auto it = checks.find(control);
        if (it == checks.end()) return std::nullopt;
        return it->second;
    }
    // Every control counts as enabled unless its id is put in disabled.
    bool Enabled(int control) const override { return !disabled.contains(control); }
};

// A printer with the timer, new firmware, both options and its factory
// settings (the RAM disk off), and the page showing what it holds.
struct Stage {
    // Holds one value per Setting, indexed by the enum. Its changed flags are what Apply marks as
    // pending.
    StoredSettings settings{kSettingCount};
    FakeControls controls;
    // The printer facts handed to Apply: the timer, the installed options and the firmware flag.
    std::u16string auto_power_off = u"ON";
    std::u16string options = u"DUPLEX TRAY2 MPC";
    bool new_firmware = true;

    Stage() {
        // Values in Setting order, as the printer reports them. Among them, the off-mode switch is
        // ON and the RAM disk switch OFF.
        const char16_t* held[kSettingCount] = {
            u"3",      u"10",     u"ON",     u"ON",         u"1440",   u"T45SEC", u"60",
            u"30",     u"OFF",    u"OFF",    u"NORMAL",     u"NORMAL", u"NORMAL", u"NORMAL",
            u"NORMAL", u"NORMAL", u"OFF",    u"MILLIMETER", u"A4",     u"OFF",    u"IDPRNOFF",
            u"ON",     u"OFF",    u"TRAY1",  u"OFF",        u"300",    u"NEAR2",  u"OFF",
            u"OFF",    u"ON",     u"ENGLISH"};
        for (std::size_t i = 0; i < kSettingCount; ++i)
            settings.values[i] = held[i];
        // Starts the page in step with the stored values, so an Apply with no edits sends nothing.
        ShowHeld();
    }
    void ShowHeld() {
        const auto& v = settings.values;
        // Each setting goes to its control according to its editor kind: number lists and text
        // edits get text, value lists a selection, checks ON or not.
        for (std::size_t i = 0; i < kSettingCount; ++i) {
            const SettingInfo& info = Info(static_cast<Setting>(i));
            if (info.editor == Editor::kNumberList || info.editor == Editor::kText)
                controls.texts[info.control] = v[i];
            if (info.editor == Editor::kValueList) controls.choices[info.control] = v[i];
            if (info.editor == Editor::kCheck) controls.checks[info.control] = v[i] == u"ON";
        }
        // The auto-off and RAM disk lists each stand for a pair of settings, so their selection is
        // derived from both values. The dereference requires the held pair to be one that a choice
        // stands for.
        controls.choices[ctl::kAutoOffList] =
            *AutoOffShown(v[kAutoOffSwitch], v[kOffModeSwitch], new_firmware);
        controls.choices[ctl::kRamDiskList] = RamDiskShown(v[kRamDiskSwitch], v[kRamDiskSize], u"");
    }
    ApplyCommands Apply(bool restart_now = false) {
        // BuildCommands reads the controls, compares them with the stored settings and marks those
        // settings, then returns the command text together with whether a restart is advised.
        return BuildCommands(controls, settings, {auto_power_off, options, new_firmware},
                             restart_now);
    }
};

// Splits Apply's text into lines without their CR LF. A trailing piece with no CR LF fails the
// test and is dropped, and an empty text gives no lines.
std::vector<std::u16string> Lines(std::u16string_view text) {
    std::vector<std::u16string> out;
    while (!text.empty()) {
        const std::size_t end = text.find(u"\r\n");
        EXPECT_NE(end, std::u16string_view::npos) << "every line ends with CR LF";
        if (end == std::u16string_view::npos) break;
        out.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return out;
}

using Lines16 = std::vector<std::u16string>;

TEST(SystemSettingsApplyTest, LinesForWhatChanged) {
    struct Case {
        const char* name;
        std::function<void(Stage&)> change;
        bool restart_now;
        Lines16 lines;
        bool advised;
    };
    // Each case starts from the held page and makes one edit. It lists the lines expected in page
    // order and whether a restart is advised. The restart-button case sends the same RAM disk
    // lines, but with restart_now set it advises no restart.
    const Case cases[] = {
        {"nothing changed", [](Stage&) {}, false, {}, false},
        {"sleep timer and a tone",
         [](Stage& s) {
             // Only controls that differ from the held values give lines, and these two advise no
             // restart.
             s.controls.texts[ctl::kSleepList] = u"5";
             s.controls.choices[ctl::kFaultToneList] = u"OFF";
         },
         false,
         {u"@PJL DEFAULT POWERSAVETIME=5", u"@PJL DEFAULT SYS_SET_FAULT_TONE=OFF"},
         false},
        {"RAM disk from Disable to a size",
         [](Stage& s) { s.controls.choices[ctl::kRamDiskList] = u"200"; },
         false,
         {u"@PJL DEFAULT IWAMEMFSSW=ON", u"@PJL DEFAULT IWAMEMFS_SIZE=200"},
         true},
        {"RAM disk with the restart button",
         [](Stage& s) { s.controls.choices[ctl::kRamDiskList] = u"200"; },
         true,
         {u"@PJL DEFAULT IWAMEMFSSW=ON", u"@PJL DEFAULT IWAMEMFS_SIZE=200"},
         false},
        {"RAM disk from one size to another",
         [](Stage& s) {
             // With the switch already ON, a new size sends only the size line. From OFF, a size
             // sends the switch and then the size.
             s.settings.values[kRamDiskSwitch] = u"ON";
             s.controls.choices[ctl::kRamDiskList] = u"400";
         },
         false,
         {u"@PJL DEFAULT IWAMEMFS_SIZE=400"},
         true},
        {"RAM disk switched off",
         [](Stage& s) {
             // Switching off sends the switch alone; the held size is not sent.
             s.settings.values[kRamDiskSwitch] = u"ON";
             s.controls.choices[ctl::kRamDiskList] = u"OFF";
         },
         false,
         {u"@PJL DEFAULT IWAMEMFSSW=OFF"},
         true},
        {"RAM disk size the list does not offer",
         [](Stage& s) {
             // A size the list does not offer leaves no selection, which sends nothing and advises
             // nothing.
             s.settings.values[kRamDiskSwitch] = u"ON";
             s.controls.choices[ctl::kRamDiskList] = u"";
         },
         false,
         {},
         false},
        {"RAM disk list disabled",
         [](Stage& s) {
             // A disabled list sends nothing even though its selection changed.
             s.controls.choices[ctl::kRamDiskList] = u"200";
             s.controls.disabled.insert(ctl::kRamDiskList);
         },
         false,
         {},
         false},
        {"auto-off from Auto Detect to On",
         [](Stage& s) { s.controls.choices[ctl::kAutoOffList] = u"ON"; },
         false,
         {u"@PJL DEFAULT IWAOFFMODEAUTOSW=OFF", u"@PJL DEFAULT IWAOFFMODESW=ON"},
         false},
        {"auto-off Off with an empty timer",
         [](Stage& s) {
             // Off expands to both switches OFF, with the auto switch sent first. The empty timer
             // gives no timer line and does not stop the pair.
             s.controls.choices[ctl::kAutoOffList] = u"OFF";
             s.controls.texts[ctl::kAutoOffTimerEdit] = u"";
         },
         false,
         {u"@PJL DEFAULT IWAOFFMODEAUTOSW=OFF", u"@PJL DEFAULT IWAOFFMODESW=OFF"},
         false},
        {"timer only",
         [](Stage& s) { s.controls.texts[ctl::kAutoOffTimerEdit] = u"120"; },
         false,
         {u"@PJL DEFAULT OFFMODETIME=120"},
         false},
        {"a pair no choice stands for, shown without selection",
         [](Stage& s) {
             // The pair ON for auto and OFF for off mode has no choice, so the list shows no
             // selection. That sends no auto-off lines, while the other change still goes out.
             s.settings.values[kOffModeSwitch] = u"OFF";
             s.controls.choices[ctl::kAutoOffList] = u"";
             s.controls.choices[ctl::kAlertToneList] = u"OFF";
         },
         false,
         {u"@PJL DEFAULT SYS_SET_ALT_TONE=OFF"},
         false},
        {"a pair no choice stands for, then a choice",
         [](Stage& s) {
             // From that pair, choosing Auto sends both switches ON.
             s.settings.values[kOffModeSwitch] = u"OFF";
             s.controls.choices[ctl::kAutoOffList] = u"AUTO";
         },
         false,
         {u"@PJL DEFAULT IWAOFFMODEAUTOSW=ON", u"@PJL DEFAULT IWAOFFMODESW=ON"},
         false},
        {"old firmware: the switch alone",
         [](Stage& s) {
             // With old firmware, Off sends only the off-mode switch.
             s.new_firmware = false;
             s.controls.choices[ctl::kAutoOffList] = u"OFF";
         },
         false,
         {u"@PJL DEFAULT IWAOFFMODESW=OFF"},
         false},
        {"printer without the timer",
         [](Stage& s) {
             // Without the timer, neither the auto-off list nor the timer edit sends anything.
             s.auto_power_off = u"OFF";
             s.controls.choices[ctl::kAutoOffList] = u"OFF";
             s.controls.texts[ctl::kAutoOffTimerEdit] = u"90";
         },
         false,
         {},
         false},
        {"no duplex unit: no banner or letterhead lines",
         [](Stage& s) {
             // Without DUPLEX, the banner position, banner tray and letterhead send nothing, even
             // with TRAY2 present.
             s.options = u"TRAY2 MPC";
             s.controls.choices[ctl::kBannerPositionList] = u"START";
             s.controls.choices[ctl::kBannerTrayList] = u"TRAY2";
             s.controls.choices[ctl::kLetterheadList] = u"ON";
         },
         false,
         {},
         false},
        {"duplex without tray 2: letterhead only",
         [](Stage& s) {
             // DUPLEX without TRAY2 sends the letterhead but not the banner position.
             s.options = u"DUPLEX";
             s.controls.choices[ctl::kBannerPositionList] = u"START";
             s.controls.choices[ctl::kLetterheadList] = u"ON";
         },
         false,
         {u"@PJL DEFAULT IWALETTERHEADDM=ON"},
         false},
        {"auto log and the report advise a restart",
         [](Stage& s) {
             // Like the RAM disk lines, these two checks advise a restart when changed.
             s.controls.checks[ctl::kAutoLogCheck] = true;
             s.controls.checks[ctl::kTallyReportCheck] = true;
         },
         false,
         {u"@PJL DEFAULT IWAAUTOLOG=ON", u"@PJL DEFAULT IWATALLYMONREPORT=ON"},
         true},
        {"a number list showing its default for a value it does not list",
         [](Stage& s) {
             // The held value 2 is one the fault timeout list does not offer, so the control's
             // text is absent. An absent text sends nothing rather than a default.
             s.settings.values[kErrorTimeout] = u"2";
             s.controls.texts.erase(ctl::kFaultTimeoutList);
         },
         false,
         {},
         false},
        {"a value list without selection",
         [](Stage& s) {
             // A held value the language list lacks leaves the list without selection, and an
             // empty selection sends nothing.
             s.settings.values[kPanelLanguage] = u"KLINGON";
             s.controls.choices[ctl::kPanelLanguageList] = u"";
         },
         false,
         {},
         false},
    };
    for (const Case& c : cases) {
        // A fresh Stage per case keeps one case's pending values out of the next.
        SCOPED_TRACE(c.name);
        Stage stage;
        c.change(stage);
        const ApplyCommands out = stage.Apply(c.restart_now);
        EXPECT_EQ(Lines(out.text), c.lines);
        EXPECT_EQ(out.restart_advised, c.advised);
    }
}

TEST(SystemSettingsApplyTest, LinesFollowThePagesOrder) {
    // The edits are made in the reverse of the page's order, yet the lines still come out in the
    // fixed page order rather than in the order of the edits.
    Stage stage;
    auto& c = stage.controls;
    c.choices[ctl::kPanelLanguageList] = u"GERMAN";
    c.checks[ctl::kDisplayWarningCheck] = false;
    c.choices[ctl::kLetterheadList] = u"ON";
    c.checks[ctl::kTallyReportCheck] = true;
    c.choices[ctl::kDefaultPaperList] = u"LETTER";
    c.choices[ctl::kLengthUnitList] = u"INCH";
    c.choices[ctl::kSubstituteTrayList] = u"BIG1";
    c.choices[ctl::kRamDiskList] = u"100";
    c.choices[ctl::kBannerTrayList] = u"TRAY2";
    c.choices[ctl::kBannerPositionList] = u"END";
    c.checks[ctl::kTextPrintCheck] = false;
    c.choices[ctl::kIdPrintList] = u"IDPRNUL";
    c.checks[ctl::kAutoLogCheck] = true;
    c.texts[ctl::kJobTimeoutList] = u"0";
    c.texts[ctl::kFaultTimeoutList] = u"300";
    c.choices[ctl::kAutoClearAlertToneList] = u"NORMAL";
    c.choices[ctl::kPanelSelectToneList] = u"NORMAL";
    c.choices[ctl::kAutoResetList] = u"T4MIN";
    c.texts[ctl::kAutoOffTimerEdit] = u"60";
    // On expands to the auto switch OFF and the off-mode switch ON, sent between the deep sleep
    // line and the timer line.
    c.choices[ctl::kAutoOffList] = u"ON";
    c.texts[ctl::kDeepSleepList] = u"60";
    c.texts[ctl::kSleepList] = u"30";

    EXPECT_EQ(Lines(stage.Apply().text), (Lines16{
                                             u"@PJL DEFAULT POWERSAVETIME=30",
                                             u"@PJL DEFAULT IWADEEPSLEEPTIME=60",
                                             u"@PJL DEFAULT IWAOFFMODEAUTOSW=OFF",
                                             u"@PJL DEFAULT IWAOFFMODESW=ON",
                                             u"@PJL DEFAULT OFFMODETIME=60",
                                             u"@PJL DEFAULT SYS_SET_AT_RST=T4MIN",
                                             u"@PJL DEFAULT SYS_SET_PNL_SLT_TONE=NORMAL",
                                             u"@PJL DEFAULT SYS_SET_AT_CLR_ART_TONE=NORMAL",
                                             u"@PJL DEFAULT IWAERRTIMEOUT=300",
                                             u"@PJL DEFAULT TIMEOUT=0",
                                             u"@PJL DEFAULT IWAAUTOLOG=ON",
                                             u"@PJL DEFAULT IWAIDPRINT=IDPRNUL",
                                             u"@PJL DEFAULT IWATEXTPRINT=OFF",
                                             u"@PJL DEFAULT IWACBANNER=END",
                                             u"@PJL DEFAULT IWABANNERTRAY=TRAY2",
                                             u"@PJL DEFAULT IWAMEMFSSW=ON",
                                             u"@PJL DEFAULT IWAMEMFS_SIZE=100",
                                             u"@PJL DEFAULT IWASPSE=BIG1",
                                             u"@PJL DEFAULT IWALENGTHUNIT=INCH",
                                             u"@PJL DEFAULT IWADEFAULTPAPER=LETTER",
                                             u"@PJL DEFAULT IWATALLYMONREPORT=ON",
                                             u"@PJL DEFAULT IWALETTERHEADDM=ON",
                                             u"@PJL DEFAULT IWADISPLAYWARNING=OFF",
                                             u"@PJL DEFAULT LANG=GERMAN",
                                         }));
}

// An Apply the printer did not confirm leaves its values pending, the
// combined lists' too: the next Apply sends them again, and the stored
// values stay what the printer reported until a read-back confirms them.
TEST(SystemSettingsApplyTest, UnconfirmedValuesAreSentAgain) {
    // Off and a RAM disk size change the two combined lists; the sleep change is an ordinary
    // setting.
    Stage stage;
    stage.controls.choices[ctl::kAutoOffList] = u"OFF";
    stage.controls.choices[ctl::kRamDiskList] = u"250";
    stage.controls.texts[ctl::kSleepList] = u"7";
    const Lines16 lines = {u"@PJL DEFAULT POWERSAVETIME=7", u"@PJL DEFAULT IWAOFFMODEAUTOSW=OFF",
                           u"@PJL DEFAULT IWAOFFMODESW=OFF", u"@PJL DEFAULT IWAMEMFSSW=ON",
                           u"@PJL DEFAULT IWAMEMFS_SIZE=250"};
    ASSERT_EQ(Lines(stage.Apply().text), lines);
    // Apply leaves the stored values as the printer reported them; what it sent is only pending.
    EXPECT_EQ(stage.settings.values[kOffModeSwitch], u"ON");
    EXPECT_EQ(stage.settings.values[kRamDiskSwitch], u"OFF");

    // The read-back finds the printer unchanged.
    Verification verify(true);
    // Each sent setting is taken with its stored value. That value still differs from what was
    // sent, so the read-back fails.
    for (Setting s : {kPowerSaveTime, kAutoOffSwitch, kOffModeSwitch, kRamDiskSwitch, kRamDiskSize})
        verify.Take(stage.settings.At(s), stage.settings.values[s]);
    ASSERT_TRUE(verify.Failed());

    // The values are still pending, so the same lines go out again, and the RAM disk lines among
    // them advise a restart.
    const ApplyCommands again = stage.Apply();
    EXPECT_EQ(Lines(again.text), lines);
    EXPECT_TRUE(again.restart_advised);

    // The user takes a change back: what is no longer sent is no longer pending.
    stage.controls.choices[ctl::kRamDiskList] = u"OFF";
    stage.controls.texts[ctl::kSleepList] = u"3";
    EXPECT_EQ(Lines(stage.Apply().text),
              (Lines16{u"@PJL DEFAULT POWERSAVETIME=3", u"@PJL DEFAULT IWAOFFMODEAUTOSW=OFF",
                       u"@PJL DEFAULT IWAOFFMODESW=OFF", u"@PJL DEFAULT IWAMEMFSSW=OFF"}));
    EXPECT_FALSE(stage.settings.changed[kRamDiskSize]);
}

TEST(SystemSettingsTimerTest, OnlyOneToFourDigitsFrom60To1440) {
    struct Case {
        std::u16string_view text;
        bool valid;
    };
    // Valid means one to four ASCII digits with a value from 60 to 1440. Leading zeros count
    // within the four digits; five digits, spaces, signs or letters fail.
    const Case cases[] = {{u"60", true},    {u"1440", true},   {u"0060", true},  {u"59", false},
                          {u"1441", false}, {u"", false},      {u"100a", false}, {u" 90", false},
                          {u"-60", false},  {u"01440", false}, {u"abc", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidAutoOffTimer(c.text), c.valid) << text::ToUtf8(c.text);
}

TEST(SystemSettingsDisplayTest, AutoOffChoiceOfThePrintersPair) {
    struct Case {
        std::u16string_view auto_switch, off_mode;
        bool new_firmware;
        std::optional<std::u16string> shown;
    };
    // With new firmware the pair maps ignoring case: ON,ON to Auto, OFF,ON to On and OFF,OFF to
    // Off. ON,OFF or an unknown word has no choice, and two empty values show an empty selection.
    // Old firmware looks only at the off-mode switch.
    const Case cases[] = {
        {u"ON", u"ON", true, u"AUTO"},
        {u"off", u"on", true, u"ON"},
        {u"OFF", u"OFF", true, u"OFF"},
        {u"ON", u"OFF", true, std::nullopt},
        {u"", u"", true, u""},
        {u"MAYBE", u"ON", true, std::nullopt},
        {u"", u"OFF", false, u"OFF"},
        {u"", u"", false, u""},
        {u"", u"SOMETIMES", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            text::ToUtf8(std::u16string(c.auto_switch) + u"," + std::u16string(c.off_mode)));
        EXPECT_EQ(AutoOffShown(c.auto_switch, c.off_mode, c.new_firmware), c.shown);
        // Every choice expands to the pair it was made of.
        if (c.new_firmware && c.shown && !c.shown->empty()) {
            const auto pair = ExpandAutoOff(*c.shown);
            ASSERT_TRUE(pair);
            EXPECT_TRUE(text::EqualsIgnoreAsciiCase(pair->auto_switch, c.auto_switch));
            EXPECT_TRUE(text::EqualsIgnoreAsciiCase(pair->off_mode, c.off_mode));
        }
    }
    // An empty choice expands to no pair.
    EXPECT_FALSE(ExpandAutoOff(u""));
}

TEST(SystemSettingsDisplayTest, RamDiskListAndSelection) {
    struct Case {
        std::u16string_view ram_disk_default, ram_switch, ram_size;
        std::size_t entries;
        std::uint32_t default_id;
        bool enabled;
        std::u16string_view shown;
    };
    // The RAM disk default sets the list: 200 gives 6 entries, 450 gives 16, and 300 or an empty
    // default gives 11 with the 300 MB default entry, while a default of 0 disables the group. The
    // size is shown when the switch is ON, whether or not the list has it. OFF is shown when the
    // switch is off or the default is 0, and an empty switch shows nothing.
    const Case cases[] = {
        {u"200", u"ON", u"200", 6, str::kRamDisk200MBytes, true, u"200"},
        {u"200", u"ON", u"300", 6, str::kRamDisk200MBytes, true, u"300"},  // not listed
        {u"450", u"OFF", u"300", 16, str::kRamDisk450MBytes, true, u"OFF"},
        {u"300", u"ON", u"500", 11, str::kRamDisk300MBytes, true, u"500"},
        {u"", u"ON", u"150", 11, str::kRamDisk300MBytes, true, u"150"},
        {u"0", u"ON", u"300", 11, str::kRamDisk300MBytes, false, u"OFF"},
        {u"", u"", u"", 11, str::kRamDisk300MBytes, true, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(std::u16string(c.ram_disk_default) + u"/" +
                                  std::u16string(c.ram_switch) + u"/" +
                                  std::u16string(c.ram_size)));
        const RamDiskList list = RamDiskListFor(c.ram_disk_default);
        EXPECT_EQ(list.entries, c.entries);
        EXPECT_EQ(list.default_id, c.default_id);
        // GroupsFor gets fixed facts here, so only the RAM disk default can change
        // ram_disk_enabled.
        EXPECT_EQ(GroupsFor({u"ON", u"DUPLEX", true}, c.ram_disk_default).ram_disk_enabled,
                  c.enabled);
        EXPECT_EQ(RamDiskShown(c.ram_switch, c.ram_size, c.ram_disk_default), c.shown);
    }
}

TEST(SystemSettingsDisplayTest, GroupsFollowTheKnownFacts) {
    struct Case {
        std::u16string_view auto_power_off, options;
        std::optional<bool> auto_off, duplex;
        bool tray2;
    };
    // Auto-off shows when the timer is ON in any letter case, and duplex when the options hold
    // DUPLEX. Empty facts leave both unknown. Tray 2 is enabled when TRAY2 is listed or nothing is
    // known.
    const Case cases[] = {
        {u"ON", u"DUPLEX TRAY2 MPC", true, true, true},
        {u"OFF", u"MPC", false, false, false},
        {u"", u"", std::nullopt, std::nullopt, true},  // nothing known yet: nothing hidden
        {u"on", u"TRAY2", true, false, true},
    };
    for (const Case& c : cases) {
        const Groups g = GroupsFor({c.auto_power_off, c.options, true}, u"300");
        EXPECT_EQ(g.auto_off_shown, c.auto_off) << text::ToUtf8(c.options);
        EXPECT_EQ(g.duplex_shown, c.duplex) << text::ToUtf8(c.options);
        EXPECT_EQ(g.tray2_enabled, c.tray2) << text::ToUtf8(c.options);
    }
}

// ---------------------------------------------------------------- reading

ReplyList Parse(std::u16string_view text) {
    // Same helper as in the reply tests: a fixture that fails to parse fails the test.
    ReplyList list;
    EXPECT_TRUE(link::ParseReply(text, list));
    return list;
}

TEST(SystemSettingsReadTest, StoresSettingsAndPrinterFacts) {
    struct Case {
        const char* name;
        std::u16string_view device;
        bool new_firmware;
        std::u16string_view auto_power_off_after;
        std::u16string_view auto_switch_after;
        std::u16string_view ram_disk_default;
    };
    // With old firmware the IWAOFFMODEAUTOSW answer is not stored, even though the reply has it. A
    // missing RAMDISKDEF= clears the default, and a missing AUTOPOWEROFF= leaves the probe's
    // value.
    const Case cases[] = {
        {"timer and new firmware", u"SERVICETAG=TAG9\r\nAUTOPOWEROFF=ON\r\nRAMDISKDEF=450", true,
         u"ON", u"OFF", u"450"},
        {"old firmware: no IWAOFFMODEAUTOSW", u"SERVICETAG=TAG9\r\nAUTOPOWEROFF=ON", false, u"ON",
         u"", u""},
        {"no AUTOPOWEROFF= keeps the probe's OFF", u"SERVICETAG=TAG9\r\nRAMDISKDEF=0", true, u"OFF",
         u"OFF", u"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantrel::PrinterContext ctx;
        // The context starts with what the probe found: OFF only for the case that must keep it,
        // ON otherwise.
        ctx.auto_power_off = c.auto_power_off_after == u"OFF" ? u"OFF" : u"ON";
        ctx.new_firmware.store(c.new_firmware);
        const std::u16string text =
            u"@PJL DINQUIRE POWERSAVETIME\r\n7\r\n\f"
            u"@PJL DINQUIRE IWAOFFMODEAUTOSW\r\nOFF\r\n\f"
            u"@PJL DINQUIRE LANG\r\nFRENCH\r\n\f"
            u"@PJL INFO IWADEVICE\r\n" +
            std::u16string(c.device) +
            u"\r\n\r\n\f"
            u"@PJL INFO IWAOPTIONS\r\nDUPLEX MPC\r\n\f";
        StoredSettings settings(kSettingCount);
        // Seeded with a stale text so each case shows the default being replaced, or cleared when
        // the device block lacks RAMDISKDEF=.
        std::u16string ram_disk_default = u"stale";
        Verification verify(false);
        StoreReply(Parse(text), verify, settings, ctx, ram_disk_default);

        EXPECT_EQ(settings.values[kPowerSaveTime], u"7");
        EXPECT_EQ(settings.values[kPanelLanguage], u"FRENCH");
        EXPECT_EQ(settings.values[kAutoOffSwitch], c.auto_switch_after);
        EXPECT_EQ(ctx.auto_power_off, c.auto_power_off_after);
        EXPECT_EQ(ctx.service_tag, u"TAG9");
        EXPECT_EQ(ctx.printer_options, u"DUPLEX MPC");
        EXPECT_EQ(ram_disk_default, c.ram_disk_default);
    }
}

TEST(SystemSettingsReadTest, ProbeTellsTheFirmwareDate) {
    struct Case {
        std::u16string_view device;
        bool before, after;
    };
    // A twelve-digit FWVER= decides the flag, a malformed one sets it false, a missing FWVER=
    // keeps it, and NICFWVER= is not read as FWVER=.
    const Case cases[] = {
        {u"FWVER=201203011000\r\nAUTOPOWEROFF=ON", true, false},
        {u"FWVER=201402101200\r\nAUTOPOWEROFF=ON", false, true},
        {u"FWVER=2014\r\nAUTOPOWEROFF=ON", true, false},
        {u"AUTOPOWEROFF=ON", true, true},  // not said: as it was
        {u"NICFWVER=201203011000\r\nAUTOPOWEROFF=ON", true, true},
    };
    for (const Case& c : cases) {
        vantrel::PrinterContext ctx;
        ctx.new_firmware.store(c.before);
        TakeFirmwareDate(Parse(u"@PJL INFO IWADEVICE\r\n" + std::u16string(c.device) + u"\r\n\f"),
                         ctx);
        EXPECT_EQ(ctx.new_firmware.load(), c.after) << text::ToUtf8(c.device);
    }
}

// Every setting is read by the lists that hold it, and every line of the
// lists is a setting or a fact of the page: the read, the display and the
// read-back agree on what there is.
TEST(SystemSettingsTablesTest, ListsAndSettingsAgree) {
    // One DINQUIRE query text per setting, built from its variable name.
    std::set<std::u16string> settings;
    for (std::size_t i = 0; i < kSettingCount; ++i)
        settings.insert(u"@PJL DINQUIRE " + std::u16string(Info(static_cast<Setting>(i)).variable) +
                        u"\r\n");
    std::set<std::u16string> listed;
    // The auto-off list must hold exactly one DINQUIRE query per setting, with none missing and
    // none extra.
    for (const auto& r : kQueriesWithAutoOff)
        if (r.Query().starts_with(u"@PJL DINQUIRE")) listed.insert(std::u16string(r.Query()));
    EXPECT_EQ(listed, settings);

    std::set<int> controls;
    // Page control ids must be unique; insert returns false on a repeat.
    for (const auto& c : PageControls())
        EXPECT_TRUE(controls.insert(c.control_id).second) << c.control_id;
    // Each setting's control, and each control of the show and hide groups, must be one of the
    // page's controls.
    for (std::size_t i = 0; i < kSettingCount; ++i)
        EXPECT_TRUE(controls.contains(Info(static_cast<Setting>(i)).control)) << i;
    for (ControlTable group :
         {AutoOffGroup(), DuplexGroup(), Tray2Group(), RamDiskGroup(), TimerGroup()})
        for (const auto& c : group)
            EXPECT_TRUE(controls.contains(c.control_id)) << c.control_id;
}

}  // namespace
}  // namespace ov::pages::system_settings
