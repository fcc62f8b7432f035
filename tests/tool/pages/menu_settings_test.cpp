// The Menu Settings overview's logic without its window: the list it reads
// for each printer, what a reply stores, the rows each printer shows and the
// text of every kind of cell, bad values from the printer included.

#include "tool/pages/menu_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/link/pjl_reply.h"

namespace ov::pages::menu_settings {

namespace str = res::vantrel::str;
namespace sys = system_settings;

namespace {

// Literal expected texts below such as "Off", "60 seconds" and "German" hold only for this
// language; 1033 is the Windows identifier for US English.
const shell::UiLanguage kEnglish(1033);
const UiStrings kStrings(kEnglish);

// Expected cells take their words from the same string table the page uses, so the cases don't
// copy the English texts.
std::u16string T(std::uint32_t id) {
    return kStrings.Text(id);
}

// The defaults describe the fullest printer: the auto power-off timer on, duplex and Tray 2
// present, and new firmware.
sys::PrinterFacts Facts(std::u16string_view auto_power_off = u"ON",
                        std::u16string_view options = u"DUPLEX\r\nTRAY2",
                        bool new_firmware = true) {
    return {auto_power_off, options, new_firmware};
}

// The query text of each record in table order, so a test can find a line and look at its
// neighbours.
std::vector<std::u16string> Lines(QueryTable table) {
    std::vector<std::u16string> out;
    for (const auto& r : table)
        out.emplace_back(r.Query());
    return out;
}

TEST(MenuSettingsTest, ReadsTheListChosenForThePrinter) {
    struct Case {
        const char* name;
        std::u16string_view auto_power_off;
        bool new_firmware;
        std::size_t records;
        bool auto_switch;  // IWAOFFMODEAUTOSW asked
        bool off_mode;     // IWAOFFMODESW, OFFMODETIME and AUTOPOWEROFF= asked
    };
    // The timer with new firmware reads 49 records; old firmware drops only IWAOFFMODEAUTOSW,
    // giving 48; without the timer none of the off-mode lines is read and the list has 45.
    const Case cases[] = {
        {"timer, new firmware", u"ON", true, 49, true, true},
        {"timer, old firmware", u"ON", false, 48, false, true},
        {"no timer", u"OFF", true, 45, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QueryTable table = ChooseQueryList(QueryLists(), c.auto_power_off, c.new_firmware);
        ASSERT_EQ(table.size(), c.records);
        const auto lines = Lines(table);
        auto has = [&](std::u16string_view line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_EQ(has(u"@PJL DINQUIRE IWAOFFMODEAUTOSW\r\n"), c.auto_switch);
        EXPECT_EQ(has(u"@PJL DINQUIRE IWAOFFMODESW\r\n"), c.off_mode);
        EXPECT_EQ(has(u"@PJL DINQUIRE OFFMODETIME\r\n"), c.off_mode);
        // The third record asks for AUTOPOWEROFF= in its second slot only in the lists that read
        // the timer.
        EXPECT_EQ(table[2].slot[1] == u"AUTOPOWEROFF=", c.off_mode);
        // The panel language comes with the time-outs, before the log printing.
        const auto lang = std::find(lines.begin(), lines.end(), u"@PJL DINQUIRE LANG\r\n");
        ASSERT_NE(lang, lines.end());
        EXPECT_EQ(*(lang - 1), u"@PJL DINQUIRE TIMEOUT\r\n");
        EXPECT_EQ(*(lang + 1), u"@PJL DINQUIRE IWAAUTOLOG\r\n");
        // The next-to-last record carries the service tag, and the options are always read last.
        EXPECT_EQ(table[table.size() - 2].slot[1], u"SERVICETAG=");
        EXPECT_EQ(lines.back(), u"@PJL INFO IWAOPTIONS\r\n");
    }
}

// A complete reply to `table`: each line's body from `bodies`, else "".
ReplyList Reply(QueryTable table, const std::map<std::u16string, std::u16string>& bodies) {
    // Each record is answered as its own query echo, the body, CRLF and a form feed, the framing
    // ParseReply takes; a parse failure fails the test but the list is still returned.
    std::u16string text;
    for (const auto& r : table) {
        const auto it = bodies.find(std::u16string(r.Query()));
        text += std::u16string(r.Query()) + (it == bodies.end() ? u"" : it->second) + u"\r\n\f";
    }
    ReplyList list;
    EXPECT_TRUE(link::ParseReply(text, list));
    return list;
}

TEST(MenuSettingsTest, ReplyStoresEveryValueAndThePrinterFacts) {
    // Bodies are keyed by exact query text, so every query not in the map is answered empty, as
    // DINQUIRE DEEPSLEEPTIME is here.
    const std::map<std::u16string, std::u16string> bodies = {
        {u"@PJL DINQUIRE POWERSAVETIME\r\n", u"7"},
        {u"@PJL DINQUIRE OFFMODETIME\r\n", u"240"},
        {u"@PJL DINQUIRE LANG\r\n", u"GERMAN"},
        {u"@PJL DINQUIRE IWAINTRAY1SIZE_WIDTH\r\n", u"4961"},
        {u"@PJL DINQUIRE IWATRAY2POP\r\n", u"OFF"},
        {u"@PJL INFO IWADEVICE\r\n",
         u"SERVICETAG=SIM7K42\r\nFWVER=201401010000\r\nAUTOPOWEROFF=ON\r\nRAMDISKDEF=450"},
        {u"@PJL INFO CLOCKSETTING\r\n",
         u"DATE_FORMAT=DMY\r\nTIME_FORMAT=12H\r\nYEAR=2014\r\nMON=3\r\nMDAY=7\r\nHOUR=0\r\n"
         u"MIN=5\r\nSEC=9\r\nTZ_HOUR=-5\r\nTZ_MIN=0"},
        {u"@PJL INFO IWAOPTIONS\r\n", u"DUPLEX\r\nMPC"},
    };
    // Set as if the probe had already answered; StoreReply fills the service tag and the options
    // into the same context.
    vantrel::PrinterContext context;
    context.auto_power_off = u"ON";
    MenuValues values;
    StoreReply(Reply(ChooseQueryList(QueryLists(), u"ON", true), bodies), values, context);

    EXPECT_TRUE(values.data_acquired);
    EXPECT_EQ(values.v[sys::kPowerSaveTime], u"7");
    EXPECT_EQ(values.v[sys::kOffModeTime], u"240");
    EXPECT_EQ(values.v[sys::kPanelLanguage], u"GERMAN");
    EXPECT_EQ(values.v[sys::kDeepSleepTime], u"") << "an empty answer";
    EXPECT_EQ(values.v[kTray1Width], u"4961");
    EXPECT_EQ(values.v[kTray2Popup], u"OFF");
    EXPECT_EQ(values.v[kRamDiskDefault], u"450");
    EXPECT_EQ(values.v[kDateFormat], u"DMY");
    EXPECT_EQ(values.v[kHour], u"0");
    EXPECT_EQ(values.v[kSecond], u"9");
    EXPECT_EQ(values.v[kZoneHour], u"-5");
    EXPECT_EQ(context.service_tag, u"SIM7K42");
    EXPECT_EQ(context.printer_options, u"DUPLEX\r\nMPC");

    // The timer went: a read of the shorter list forgets the timer's values.
    context.auto_power_off = u"OFF";
    // The reply to the shorter list answers everything but IWADEVICE with an empty body.
    StoreReply(Reply(ChooseQueryList(QueryLists(), u"OFF", true),
                     {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG=SIM7K42"}}),
               values, context);
    // OFFMODETIME is not in the shorter list and POWERSAVETIME is answered empty, yet both lose
    // 240 and 7, so a read rewrites every value rather than only those it received.
    EXPECT_EQ(values.v[sys::kOffModeTime], u"");
    EXPECT_EQ(values.v[sys::kPowerSaveTime], u"");
    EXPECT_EQ(context.auto_power_off, u"OFF") << "the probe's answer stays";
}

// Only the first list, the system settings, has rows that depend on the facts; a result of 0 or 1
// means the row is hidden or shown.
std::size_t CountOfRows(const sys::PrinterFacts& facts, std::uint32_t label) {
    const auto& list = Lists()[0];
    return static_cast<std::size_t>(
        std::count_if(list.rows.begin(), list.rows.end(),
                      [&](std::uint32_t l) { return l == label && RowShown(l, facts); }));
}

TEST(MenuSettingsTest, RowsFollowThePrintersOptions) {
    struct Case {
        const char* name;
        std::u16string_view auto_power_off;
        std::u16string_view options;
        std::size_t system_rows;
        bool auto_off_row;
        bool duplex_rows;
    };
    // Timer off removes only the auto-off row, 28 to 27; no duplex removes the banner position,
    // banner tray and letterhead rows, 28 to 25; both give 24. Empty options or an empty timer
    // answer count as not yet known and remove nothing.
    const Case cases[] = {
        {"timer and duplex", u"ON", u"DUPLEX\r\nTRAY2", 28, true, true},
        {"no timer", u"OFF", u"DUPLEX", 27, false, true},
        {"feeder only", u"ON", u"MPC", 25, true, false},
        {"neither", u"OFF", u"MPC", 24, false, false},
        {"no options at all", u"ON", u"", 28, true, true},  // not read yet: nothing removed
        {"nothing known yet", u"", u"", 28, true, true},
    };
    // Default values on purpose: which rows appear depends on the facts alone, never on what was
    // read.
    const MenuValues values;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto facts = Facts(c.auto_power_off, c.options);
        EXPECT_EQ(ShownRows(Lists()[0], values, facts, kStrings).size(), c.system_rows);
        EXPECT_EQ(CountOfRows(facts, str::kRowAutoOff), c.auto_off_row ? 1u : 0u);
        for (auto label : {str::kRowBannerPosition, str::kRowBannerTray, str::kRowLetterhead})
            EXPECT_EQ(CountOfRows(facts, label), c.duplex_rows ? 1u : 0u) << label;
        // The other lists keep all their rows.
        std::size_t others = 0;
        for (const auto& list : Lists().subspan(1))
            others += ShownRows(list, values, facts, kStrings).size();
        // The other lists have 18 rows in all, whatever the facts say.
        EXPECT_EQ(others, 5u + 2 + 1 + 1 + 1 + 8);
    }
}

TEST(MenuSettingsTest, EveryCellShowsDashesUntilTheFirstRead) {
    MenuValues values;
    // A value held over from before a failed read must not show after Clear.
    values.v[sys::kPowerSaveTime] = u"7";  // held from before a failed read
    // Clear drops the values together with data_acquired, and every cell of every list then shows
    // "--" rather than an empty text.
    Clear(values);
    for (const auto& list : Lists()) {
        for (const Row& row : ShownRows(list, values, Facts(), kStrings))
            EXPECT_EQ(row.value, u"--") << row.label_id;
    }
}

TEST(MenuSettingsTest, ValuesAPrinterLeftOutShowEmptyCells) {
    MenuValues values;
    // Read but empty: the printer answered without these values, which differs from never having
    // read.
    values.data_acquired = true;
    for (const auto& list : Lists()) {
        // Duplex without TRAY2 in the options, so the Tray 2 rows are among those showing dashes.
        for (const Row& row : ShownRows(list, values, Facts(u"ON", u"DUPLEX"), kStrings)) {
            // These rows say "--" whenever they have nothing to show: the RAM
            // disk of a printer whose switch is unknown, a custom size of a
            // tray without one, and Tray 2 on a printer without it.
            const bool dashes =
                row.label_id == str::kRowRamDisk || row.label_id == str::kRowTray1CustomY ||
                row.label_id == str::kRowTray1CustomX || row.label_id == str::kRowTray2Type ||
                row.label_id == str::kRowTray2Size || row.label_id == str::kTray2DisplayPopup;
            EXPECT_EQ(row.value, dashes ? u"--" : u"") << row.label_id;
        }
    }
}

// The values map sets menu value indexes to text; the defaults give new firmware, duplex and Tray
// 2.
struct CellCase {
    const char* name;
    std::uint32_t label;
    std::map<std::size_t, std::u16string> values;
    std::u16string expected;
    bool new_firmware = true;
    std::u16string_view options = u"DUPLEX\r\nTRAY2";
};

// Each case starts from all-empty values marked as read, so only the listed indexes carry text,
// and the timer is always on.
void ExpectCells(const std::vector<CellCase>& cases) {
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuValues values;
        values.data_acquired = true;
        for (const auto& [index, value] : c.values)
            values.v[index] = value;
        EXPECT_EQ(CellText(c.label, values, Facts(u"ON", c.options, c.new_firmware), kStrings),
                  c.expected);
    }
}

TEST(MenuSettingsTest, SystemSettingsCells) {
    // A number of minutes shows as the number, a space and this text; a value that isn't a whole
    // number shows nothing.
    const std::u16string minutes = T(str::kMinutes);
    // New firmware reads the auto-off pair: ON/ON is auto detect, OFF/OFF is off, OFF/ON is on,
    // and ON/OFF shows nothing; minutes are added when a time was read and the timer isn't off.
    // Old firmware goes by OFFMODESW alone, in any case. A fault time-out of 0 shows Off, and a
    // default RAM disk size of 0 shows "--" even with the switch on.
    ExpectCells({
        {"sleep", str::kRowSleep, {{sys::kPowerSaveTime, u"5"}}, u"5 " + minutes},
        {"sleep not a number", str::kRowSleep, {{sys::kPowerSaveTime, u"5x"}}, u""},
        {"deep sleep", str::kRowDeepSleep, {{sys::kDeepSleepTime, u"60"}}, u"60 " + minutes},
        {"auto detect with its timer",
         str::kRowAutoOff,
         {{sys::kAutoOffSwitch, u"ON"}, {sys::kOffModeSwitch, u"ON"}, {sys::kOffModeTime, u"240"}},
         T(str::kAutoOffAutoDetect) + u" (240 " + minutes + u")"},
        {"timer off: no minutes",
         str::kRowAutoOff,
         {{sys::kAutoOffSwitch, u"OFF"},
          {sys::kOffModeSwitch, u"OFF"},
          {sys::kOffModeTime, u"240"}},
         T(str::kAutoOffOff)},
        {"timer on without minutes",
         str::kRowAutoOff,
         {{sys::kAutoOffSwitch, u"OFF"}, {sys::kOffModeSwitch, u"ON"}},
         T(str::kAutoOffOn)},
        {"a pair no choice stands for",
         str::kRowAutoOff,
         {{sys::kAutoOffSwitch, u"ON"}, {sys::kOffModeSwitch, u"OFF"}},
         u""},
        {"old firmware: the switch alone",
         str::kRowAutoOff,
         {{sys::kAutoOffSwitch, u"OFF"}, {sys::kOffModeSwitch, u"on"}, {sys::kOffModeTime, u"60"}},
         T(str::kAutoOffOn) + u" (60 " + minutes + u")",
         false},
        {"auto reset",
         str::kRowAutoReset,
         {{sys::kAutoReset, u"T2MIN"}},
         T(str::kAutoReset2Minutes)},
        {"tone", str::kRowInvalidKeyTone, {{sys::kPanelAlertTone, u"NORMAL"}}, T(str::kToneOn)},
        {"unknown tone", str::kRowFaultTone, {{sys::kFaultTone, u"LOUD"}}, u""},
        {"fault time-out off", str::kRowFaultTimeout, {{sys::kErrorTimeout, u"0"}}, u"Off"},
        {"fault time-out", str::kRowFaultTimeout, {{sys::kErrorTimeout, u"60"}}, u"60 seconds"},
        {"job time-out", str::kRowJobTimeout, {{sys::kJobTimeout, u"30"}}, u"30 seconds"},
        {"panel language", str::kRowPanelLanguage, {{sys::kPanelLanguage, u"german"}}, u"German"},
        {"switch on", str::kAutoLogPrint, {{sys::kAutoLog, u"ON"}}, u"On"},
        {"switch off", str::kLowTonerAlertMessage, {{sys::kDisplayWarning, u"off"}}, u"Off"},
        {"switch unknown", str::kTallyErrorReport, {{sys::kTallyReport, u"MAYBE"}}, u""},
        {"ID print", str::kRowPrintId, {{sys::kIdPrint, u"IDPRNLR"}}, T(str::kIdPrintBottomRight)},
        {"banner", str::kRowBannerPosition, {{sys::kBannerPosition, u"STARTEND"}}, u"Front & Back"},
        {"letterhead", str::kRowLetterhead, {{sys::kLetterheadDuplex, u"ON"}}, T(str::kEnable)},
        {"RAM disk size",
         str::kRowRamDisk,
         {{sys::kRamDiskSwitch, u"ON"}, {sys::kRamDiskSize, u"650"}, {kRamDiskDefault, u"450"}},
         T(str::kRamDisk650MBytes)},
        {"RAM disk off",
         str::kRowRamDisk,
         {{sys::kRamDiskSwitch, u"OFF"}, {sys::kRamDiskSize, u"300"}},
         T(str::kRamDiskDisable)},
        {"no RAM disk offered",
         str::kRowRamDisk,
         {{sys::kRamDiskSwitch, u"ON"}, {kRamDiskDefault, u"0"}},
         u"--"},
        {"length unit", str::kRowLengthUnit, {{sys::kLengthUnit, u"INCH"}}, T(str::kInches)},
    });
}

TEST(MenuSettingsTest, ClockCells) {
    // 7 March 2014, shown with a two-digit year in the order the date format gives, so DMY shows
    // 07/03/14.
    const std::map<std::size_t, std::u16string> day = {
        {kYear, u"2014"}, {kMonth, u"3"}, {kDay, u"7"}};
    // A copy of the first map with the second map's keys set over it.
    auto with = [](std::map<std::size_t, std::u16string> m,
                   std::map<std::size_t, std::u16string> more) {
        for (auto& [k, v] : more)
            m[k] = v;
        return m;
    };
    // The zone keeps the hour's sign and pads the minute to two digits, so a missing minute shows
    // nothing. The 12H format, read in any case, turns hour 0 into 12 AM, 12 into 12 PM and 13
    // into 01 PM; an hour outside 0 to 23, a minute of 60 or a missing hour shows nothing.
    ExpectCells({
        {"date format", str::kRowDateFormat, {{kDateFormat, u"DMY"}}, T(str::kDateFormatDmy)},
        {"time format", str::kRowTimeFormat, {{kTimeFormat, u"24H"}}, T(str::kTimeFormat24Hours)},
        {"zone", str::kRowTimeZone, {{kZoneHour, u"-5"}, {kZoneMinute, u"0"}}, u"UTC -5:00"},
        {"zone with minutes",
         str::kRowTimeZone,
         {{kZoneHour, u"+5"}, {kZoneMinute, u"45"}},
         u"UTC +5:45"},
        {"zone half missing", str::kRowTimeZone, {{kZoneHour, u"1"}}, u""},
        {"DMY", str::kRowDate, with(day, {{kDateFormat, u"DMY"}}), u"07/03/14"},
        {"MDY", str::kRowDate, with(day, {{kDateFormat, u"MDY"}}), u"03/07/14"},
        {"YMD", str::kRowDate, with(day, {{kDateFormat, u"YMD"}}), u"14/03/07"},
        {"unknown format", str::kRowDate, with(day, {{kDateFormat, u"XYZ"}}), u""},
        // Values that make no date show nothing rather than a part of one.
        {"short year", str::kRowDate, with(day, {{kDateFormat, u"DMY"}, {kYear, u"4"}}), u""},
        {"month not a number", str::kRowDate, with(day, {{kDateFormat, u"DMY"}, {kMonth, u"MAR"}}),
         u""},
        {"day not a number", str::kRowDate, with(day, {{kDateFormat, u"DMY"}, {kDay, u"7th"}}),
         u""},
        {"no such day", str::kRowDate,
         with(day, {{kDateFormat, u"DMY"}, {kMonth, u"2"}, {kDay, u"30"}}), u""},
        {"midnight on 12H",
         str::kRowTime,
         {{kTimeFormat, u"12H"}, {kHour, u"0"}, {kMinute, u"5"}},
         u"12:05 AM"},
        {"afternoon on 12H",
         str::kRowTime,
         {{kTimeFormat, u"12H"}, {kHour, u"13"}, {kMinute, u"5"}},
         u"01:05 PM"},
        {"noon on 12H",
         str::kRowTime,
         {{kTimeFormat, u"12h"}, {kHour, u"12"}, {kMinute, u"0"}},
         u"12:00 PM"},
        {"24H", str::kRowTime, {{kTimeFormat, u"24H"}, {kHour, u"13"}, {kMinute, u"5"}}, u"13:05"},
        {"negative hour",
         str::kRowTime,
         {{kTimeFormat, u"12H"}, {kHour, u"-1"}, {kMinute, u"5"}},
         u""},
        {"hour 24", str::kRowTime, {{kTimeFormat, u"24H"}, {kHour, u"24"}, {kMinute, u"5"}}, u""},
        {"minute 60", str::kRowTime, {{kTimeFormat, u"24H"}, {kHour, u"1"}, {kMinute, u"60"}}, u""},
        {"no hour", str::kRowTime, {{kTimeFormat, u"24H"}, {kMinute, u"5"}}, u""},
    });
}

TEST(MenuSettingsTest, DensityAltitudeTonerAndTrayCells) {
    const std::u16string mm = T(str::kMillimeters);
    const std::u16string inches = T(str::kInches);
    // A Tray 1 set to the universal size, with the given length unit, the given height and a fixed
    // width of 4961.
    auto custom = [](std::u16string unit, std::u16string size) {
        return std::map<std::size_t, std::u16string>{{sys::kLengthUnit, unit},
                                                     {kTray1Size, u"UNIVERSAL"},
                                                     {kTray1Height, size},
                                                     {kTray1Width, u"4961"}};
    };
    // HEAVY density shows the Normal text. MONARCH needs a direction, where LEF gives the
    // landscape text, while LETTER needs none; size names are read in any case. A custom height of
    // 7016 shows 297 mm or 11.7 inches and a width of 4961 shows 210 mm or 8.3 inches; 9999 stops
    // at 14.0 inches and text that isn't a number shows 127 mm. A size other than universal, an
    // empty height, or Tray 2 rows on a printer without TRAY2 show "--".
    ExpectCells({
        {"plain paper", str::kMediaPlain, {{kPlainDensity, u"HEAVY"}}, T(str::kDensityNormal)},
        {"labels", str::kMediaLabel, {{kLabelDensity, u"LIGHT"}}, T(str::kDensityLight)},
        {"registration", str::kRowAutoRegistration, {{kAutoRegistration, u"ON"}}, u"On"},
        {"altitude", str::kRowAltitude, {{kAltitude, u"2"}}, T(str::kAltitude2000Meters)},
        {"altitude unknown", str::kRowAltitude, {{kAltitude, u"7"}}, u""},
        {"toner", str::kRowNonOrvoToner, {{kCustomToner, u"OFF"}}, u"Off"},
        {"monarch landscape",
         str::kRowTray1Size,
         {{kTray1Size, u"MONARCH"}, {kTray1Direction, u"LEF"}},
         T(str::kPaperMonarchLandscape)},
        {"DL",
         str::kRowTray1Size,
         {{kTray1Size, u"dl"}, {kTray1Direction, u"SEF"}},
         T(str::kPaperDl)},
        {"monarch without direction", str::kRowTray1Size, {{kTray1Size, u"MONARCH"}}, u""},
        {"tray 1 size",
         str::kRowTray1Size,
         {{kTray1Size, u"JISB5"}, {kTray1Direction, u"SEF"}},
         T(str::kPaperB5)},
        {"tray 1 size without direction",
         str::kRowTray1Size,
         {{kTray1Size, u"LETTER"}},
         T(str::kPaperLetter)},
        {"tray 1 size unknown", str::kRowTray1Size, {{kTray1Size, u"A3"}}, u""},
        {"tray 1 type", str::kRowTray1Type, {{kTray1Media, u"LABEL"}}, T(str::kMediaLabel)},
        {"tray 2 type", str::kRowTray2Type, {{kTray2Media, u"FINE"}}, T(str::kMediaPlainThick)},
        {"tray 2 takes no envelopes", str::kRowTray2Type, {{kTray2Media, u"ENVELOPE"}}, u""},
        {"tray 2 size", str::kRowTray2Size, {{kTray2Size, u"LETTER"}}, T(str::kPaperLetter)},
        {"height in millimetres", str::kRowTray1CustomY, custom(u"MILLIMETER", u"7016"),
         u"297 " + mm},
        {"width in millimetres", str::kRowTray1CustomX, custom(u"MILLIMETER", u"7016"),
         u"210 " + mm},
        {"height in inches", str::kRowTray1CustomY, custom(u"INCH", u"7016"), u"11.7 " + inches},
        {"width in inches", str::kRowTray1CustomX, custom(u"INCH", u"7016"), u"8.3 " + inches},
        {"height clamped", str::kRowTray1CustomY, custom(u"INCH", u"9999"), u"14.0 " + inches},
        {"height not a number", str::kRowTray1CustomY, custom(u"MILLIMETER", u"abc"), u"127 " + mm},
        {"no custom size",
         str::kRowTray1CustomY,
         {{kTray1Size, u"A4"}, {kTray1Height, u"7016"}},
         u"--"},
        {"custom size without height", str::kRowTray1CustomY, custom(u"INCH", u""), u"--"},
        {"tray 1 popup", str::kTray1DisplayPopup, {{kTray1Popup, u"ON"}}, u"On"},
        {"tray 2 popup", str::kTray2DisplayPopup, {{kTray2Popup, u"OFF"}}, u"Off"},
        {"no tray 2",
         str::kTray2DisplayPopup,
         {{kTray2Popup, u"OFF"}},
         u"--",
         true,
         u"DUPLEX\r\nMPC"},
        {"no tray 2 size", str::kRowTray2Size, {{kTray2Size, u"A4"}}, u"--", true, u"MPC"},
    });
}

}  // namespace
}  // namespace ov::pages::menu_settings
