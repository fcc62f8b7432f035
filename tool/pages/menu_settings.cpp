// The Menu Settings overview's tables: its three query lists, where each
// reply value goes, the rows of its seven lists and the text of each cell.

#include "tool/pages/menu_settings.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/combo.h"
#include "tool/pages/date_time.h"
#include "tool/pages/setting_values.h"
#include "tool/pages/tray_values.h"
#include "tool/pages/units.h"

namespace ov::pages::menu_settings {

namespace {

namespace ids = res::vantrel;
namespace str = res::vantrel::str;
namespace ctl = res::vantrel::ctl;
namespace sys = system_settings;

// Each of these texts is both the query that is sent and the key StoreReply matches reply entries
// against; one device query reply yields several fields.
constexpr std::u16string_view kDeviceQuery = u"@PJL INFO IWADEVICE\r\n";
constexpr std::u16string_view kOptionsQuery = u"@PJL INFO IWAOPTIONS\r\n";
constexpr std::u16string_view kClockQuery = u"@PJL INFO CLOCKSETTING\r\n";

// ---------------------------------------------------------------------------
// Query lists.

// The lists are made of these parts; the auto-off records differ.
template <std::size_t... N>
constexpr auto Join(const std::array<QueryRecord, N>&... parts) {
    // Copies the parts end to end in argument order, so every list has the timers first, then any
    // auto-off records, then the shared records.
    std::array<QueryRecord, (N + ...)> out{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + at), at += N), ...);
    return out;
}

// The sleep and deep-sleep timers, at the head of every list.
constexpr std::array kTimers{
    Presence(u"@PJL DINQUIRE POWERSAVETIME\r\n"),
    Presence(u"@PJL DINQUIRE IWADEEPSLEEPTIME\r\n"),
};
// The auto power-off field of the device query plus three DINQUIRE records, one more than
// kAutoOffOldFirmware, which lacks IWAOFFMODEAUTOSW.
constexpr std::array kAutoOffNewFirmware{
    QueryRecord{{kDeviceQuery, u"AUTOPOWEROFF="}},
    Presence(u"@PJL DINQUIRE IWAOFFMODEAUTOSW\r\n"),
    Presence(u"@PJL DINQUIRE IWAOFFMODESW\r\n"),
    Presence(u"@PJL DINQUIRE OFFMODETIME\r\n"),
};
constexpr std::array kAutoOffOldFirmware{
    QueryRecord{{kDeviceQuery, u"AUTOPOWEROFF="}},
    Presence(u"@PJL DINQUIRE IWAOFFMODESW\r\n"),
    Presence(u"@PJL DINQUIRE OFFMODETIME\r\n"),
};
// Everything after the auto-off records, the same in all three lists.
constexpr std::array kSettingsAndDevice{
    Presence(u"@PJL DINQUIRE SYS_SET_AT_RST\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_PNL_SLT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_PNL_ART_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_MCHN_RDY_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_OTHER_JOB_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_FAULT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_ALT_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_OUT_PAPER_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_LOW_TONER_TONE\r\n"),
    Presence(u"@PJL DINQUIRE SYS_SET_AT_CLR_ART_TONE\r\n"),
    Presence(u"@PJL DINQUIRE IWAERRTIMEOUT\r\n"),
    Presence(u"@PJL DINQUIRE TIMEOUT\r\n"),
    Presence(u"@PJL DINQUIRE LANG\r\n"),
    Presence(u"@PJL DINQUIRE IWAAUTOLOG\r\n"),
    Presence(u"@PJL DINQUIRE IWAIDPRINT\r\n"),
    Presence(u"@PJL DINQUIRE IWATEXTPRINT\r\n"),
    Presence(u"@PJL DINQUIRE IWACBANNER\r\n"),
    Presence(u"@PJL DINQUIRE IWABANNERTRAY\r\n"),
    Presence(u"@PJL DINQUIRE IWAMEMFSSW\r\n"),
    Presence(u"@PJL DINQUIRE IWAMEMFS_SIZE\r\n"),
    Presence(u"@PJL DINQUIRE IWASPSE\r\n"),
    Presence(u"@PJL DINQUIRE IWALENGTHUNIT\r\n"),
    Presence(u"@PJL DINQUIRE IWADEFAULTPAPER\r\n"),
    Presence(u"@PJL DINQUIRE IWATALLYMONREPORT\r\n"),
    Presence(u"@PJL DINQUIRE IWALETTERHEADDM\r\n"),
    Presence(u"@PJL DINQUIRE IWADISPLAYWARNING\r\n"),
    QueryRecord{{kClockQuery, u"DATE_FORMAT=", u"TIME_FORMAT=", u"YEAR=", u"MON=", u"MDAY=",
                 u"HOUR=", u"MIN=", u"SEC=", u"TZ_HOUR=", u"TZ_MIN="}},
    Presence(u"@PJL DINQUIRE IWANMPAPER_DSTY\r\n"),
    Presence(u"@PJL DINQUIRE IWALBPAPER_DSTY\r\n"),
    Presence(u"@PJL DINQUIRE IWAAUTOREG\r\n"),
    Presence(u"@PJL DINQUIRE IWAALTITUDE\r\n"),
    Presence(u"@PJL DINQUIRE IWACUSTOMTONER\r\n"),
    Presence(u"@PJL DINQUIRE IWAINTRAY1MEDIA\r\n"),
    Presence(u"@PJL DINQUIRE INTRAY1SIZE\r\n"),
    Presence(u"@PJL DINQUIRE IWAINTRAY1DIRECTION\r\n"),
    Presence(u"@PJL DINQUIRE IWAINTRAY1SIZE_HEIGHT\r\n"),
    Presence(u"@PJL DINQUIRE IWAINTRAY1SIZE_WIDTH\r\n"),
    Presence(u"@PJL DINQUIRE IWATRAY1POP\r\n"),
    Presence(u"@PJL DINQUIRE IWAINTRAY2MEDIA\r\n"),
    Presence(u"@PJL DINQUIRE INTRAY2SIZE\r\n"),
    Presence(u"@PJL DINQUIRE IWATRAY2POP\r\n"),
    QueryRecord{{kDeviceQuery, u"SERVICETAG="}},
    Presence(kOptionsQuery),
};

// With the auto power-off timer, on firmware that knows IWAOFFMODEAUTOSW.
constexpr auto kWithAutoOff = Join(kTimers, kAutoOffNewFirmware, kSettingsAndDevice);
// With the timer, on older firmware.
constexpr auto kWithAutoOffOldFirmware = Join(kTimers, kAutoOffOldFirmware, kSettingsAndDevice);
// Without the timer.
constexpr auto kWithoutAutoOff = Join(kTimers, kSettingsAndDevice);

// The sizes are 2 timers plus 43 shared records, with 4 or 3 auto-off records between them:
// 2+4+43, 2+3+43 and 2+43.
static_assert(kWithAutoOff.size() == 49);
static_assert(kWithAutoOffOldFirmware.size() == 48);
static_assert(kWithoutAutoOff.size() == 45);
static_assert(IsWellFormed(kWithAutoOff) && IsWellFormed(kWithAutoOffOldFirmware) &&
              IsWellFormed(kWithoutAutoOff));

// Aggregate order: the list without the timer, the one with it, then the one with it on older
// firmware; this must follow PhaseTwoLists' member order.
constexpr PhaseTwoLists kLists{kWithoutAutoOff, kWithAutoOff, kWithAutoOffOldFirmware};

// The value each DINQUIRE variable goes to.
struct Variable {
    std::u16string_view name;
    // An index into MenuValues::v.
    std::size_t value;
};
// Each name is matched, ignoring case, against the text between "@PJL DINQUIRE " and the line end
// of a reply key.
constexpr Variable kVariables[] = {
    {u"POWERSAVETIME", sys::kPowerSaveTime},
    {u"IWADEEPSLEEPTIME", sys::kDeepSleepTime},
    {u"IWAOFFMODEAUTOSW", sys::kAutoOffSwitch},
    {u"IWAOFFMODESW", sys::kOffModeSwitch},
    {u"OFFMODETIME", sys::kOffModeTime},
    {u"SYS_SET_AT_RST", sys::kAutoReset},
    {u"SYS_SET_PNL_SLT_TONE", sys::kPanelSelectTone},
    {u"SYS_SET_PNL_ART_TONE", sys::kPanelAlertTone},
    {u"SYS_SET_MCHN_RDY_TONE", sys::kMachineReadyTone},
    {u"SYS_SET_OTHER_JOB_TONE", sys::kOtherJobTone},
    {u"SYS_SET_FAULT_TONE", sys::kFaultTone},
    {u"SYS_SET_ALT_TONE", sys::kAlertTone},
    {u"SYS_SET_OUT_PAPER_TONE", sys::kOutOfPaperTone},
    {u"SYS_SET_LOW_TONER_TONE", sys::kLowTonerTone},
    {u"SYS_SET_AT_CLR_ART_TONE", sys::kAutoClearAlertTone},
    {u"IWAERRTIMEOUT", sys::kErrorTimeout},
    {u"TIMEOUT", sys::kJobTimeout},
    {u"LANG", sys::kPanelLanguage},
    {u"IWAAUTOLOG", sys::kAutoLog},
    {u"IWAIDPRINT", sys::kIdPrint},
    {u"IWATEXTPRINT", sys::kTextPrint},
    {u"IWACBANNER", sys::kBannerPosition},
    {u"IWABANNERTRAY", sys::kBannerTray},
    {u"IWAMEMFSSW", sys::kRamDiskSwitch},
    {u"IWAMEMFS_SIZE", sys::kRamDiskSize},
    {u"IWASPSE", sys::kSubstituteTray},
    {u"IWALENGTHUNIT", sys::kLengthUnit},
    {u"IWADEFAULTPAPER", sys::kDefaultPaper},
    {u"IWATALLYMONREPORT", sys::kTallyReport},
    {u"IWALETTERHEADDM", sys::kLetterheadDuplex},
    {u"IWADISPLAYWARNING", sys::kDisplayWarning},
    {u"IWANMPAPER_DSTY", kPlainDensity},
    {u"IWALBPAPER_DSTY", kLabelDensity},
    {u"IWAAUTOREG", kAutoRegistration},
    {u"IWAALTITUDE", kAltitude},
    {u"IWACUSTOMTONER", kCustomToner},
    {u"IWAINTRAY1MEDIA", kTray1Media},
    {u"INTRAY1SIZE", kTray1Size},
    {u"IWAINTRAY1DIRECTION", kTray1Direction},
    {u"IWAINTRAY1SIZE_HEIGHT", kTray1Height},
    {u"IWAINTRAY1SIZE_WIDTH", kTray1Width},
    {u"IWATRAY1POP", kTray1Popup},
    {u"IWAINTRAY2MEDIA", kTray2Media},
    {u"INTRAY2SIZE", kTray2Size},
    {u"IWATRAY2POP", kTray2Popup},
};
// Every system setting has an entry, plus the 14 density, registration, altitude, toner and tray
// variables, so adding a setting without its variable fails to compile.
static_assert(std::size(kVariables) == sys::kSettingCount + 14);

// The CLOCKSETTING fields.
struct ClockField {
    std::u16string_view key;
    std::size_t value;
};
// The keys of the CLOCKSETTING reply body; ExtractField reads each one into its value slot.
constexpr ClockField kClockFields[] = {
    {u"DATE_FORMAT=", kDateFormat},
    {u"TIME_FORMAT=", kTimeFormat},
    {u"YEAR=", kYear},
    {u"MON=", kMonth},
    {u"MDAY=", kDay},
    {u"HOUR=", kHour},
    {u"MIN=", kMinute},
    {u"SEC=", kSecond},
    {u"TZ_HOUR=", kZoneHour},
    {u"TZ_MIN=", kZoneMinute},
};

bool Same(std::u16string_view a, std::u16string_view b) {
    return text::EqualsIgnoreAsciiCase(a, b);
}

// The variable of a "@PJL DINQUIRE <name>\r\n" line.
std::optional<std::size_t> ValueOfQuery(std::u16string_view key) {
    constexpr std::u16string_view kInquire = u"@PJL DINQUIRE ";
    constexpr std::u16string_view kLineEnd = u"\r\n";
    // The key must be longer than the prefix plus the line end, so the name is never empty. The
    // prefix is compared ignoring case, the line end exactly. For example, "@PJL DINQUIRE
    // TIMEOUT\r\n" gives "TIMEOUT" and so sys::kJobTimeout.
    if (key.size() <= kInquire.size() + kLineEnd.size() ||
        !Same(key.substr(0, kInquire.size()), kInquire) || !key.ends_with(kLineEnd))
        return std::nullopt;
    const std::u16string_view name =
        key.substr(kInquire.size(), key.size() - kInquire.size() - kLineEnd.size());
    // A name missing from the table gives nothing, and StoreReply then drops the entry.
    for (const Variable& v : kVariables)
        if (Same(v.name, name)) return v.value;
    return std::nullopt;
}

// The value of `key` when the body has a line that starts with it.
std::optional<std::u16string> FieldIfPresent(std::u16string_view body, std::u16string_view key) {
    // Only a match at the start of the body or right after a line break counts. A key found inside
    // another line is skipped, and the search resumes one character later.
    for (std::size_t pos = body.find(key); pos != std::u16string_view::npos;
         pos = body.find(key, pos + 1)) {
        if (pos == 0 || body[pos - 1] == u'\n' || body[pos - 1] == u'\r')
            return ExtractField(body.substr(pos), key);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Lists.

constexpr std::uint32_t kSystemRows[] = {
    str::kRowSleep,
    str::kRowDeepSleep,
    str::kRowAutoOff,
    str::kRowAutoReset,
    str::kRowPanelSelectTone,
    str::kRowInvalidKeyTone,
    str::kRowMachineReadyTone,
    str::kRowJobCompletedTone,
    str::kRowFaultTone,
    str::kRowAlertTone,
    str::kRowOutOfPaperTone,
    str::kRowLowTonerTone,
    str::kRowAutoClearAlertTone,
    str::kRowFaultTimeout,
    str::kRowJobTimeout,
    str::kRowPanelLanguage,
    str::kAutoLogPrint,
    str::kRowPrintId,
    str::kPrintText,
    str::kRowBannerPosition,
    str::kRowBannerTray,
    str::kRowRamDisk,
    str::kRowSubstituteTray,
    str::kRowLengthUnit,
    str::kRowDefaultPaper,
    str::kTallyErrorReport,
    str::kRowLetterhead,
    str::kLowTonerAlertMessage,
};
// 28 rows against 31 system values: the auto-off row draws on three values and the RAM disk row on
// two.
static_assert(std::size(kSystemRows) == 28);
constexpr std::uint32_t kDateTimeRows[] = {str::kRowDateFormat, str::kRowTimeFormat,
                                           str::kRowTimeZone, str::kRowDate, str::kRowTime};
constexpr std::uint32_t kDensityRows[] = {str::kMediaPlain, str::kMediaLabel};
constexpr std::uint32_t kRegistrationRows[] = {str::kRowAutoRegistration};
constexpr std::uint32_t kAltitudeRows[] = {str::kRowAltitude};
constexpr std::uint32_t kTonerRows[] = {str::kRowNonOrvoToner};
constexpr std::uint32_t kTrayRows[] = {
    str::kRowTray1Type,      str::kRowTray1Size, str::kRowTray1CustomY, str::kRowTray1CustomX,
    str::kTray1DisplayPopup, str::kRowTray2Type, str::kRowTray2Size,    str::kTray2DisplayPopup};

// Each entry ties a caption control and its text to a list control and that list's rows; ShownRows
// walks the rows of one entry.
constexpr ListInfo kListInfo[] = {
    {ctl::kMenuSystemCaption, str::kMenuSystemSettings, ctl::kMenuSystemList, kSystemRows},
    {ctl::kMenuDateTimeCaption, str::kMenuDateTime, ctl::kMenuDateTimeList, kDateTimeRows},
    {ctl::kMenuDensityCaption, str::kMenuPaperDensity, ctl::kMenuDensityList, kDensityRows},
    {ctl::kMenuRegistrationCaption, str::kMenuAutoRegistration, ctl::kMenuRegistrationList,
     kRegistrationRows},
    {ctl::kMenuAltitudeCaption, str::kMenuAdjustAltitude, ctl::kMenuAltitudeList, kAltitudeRows},
    {ctl::kMenuTonerCaption, str::kMenuNonOrvoToner, ctl::kMenuTonerList, kTonerRows},
    {ctl::kMenuTrayCaption, str::kMenuTraySettings, ctl::kMenuTrayList, kTrayRows},
};

// Captions get their texts; the seven list controls take kNoCaption.
constexpr ControlEntry kControls[] = {
    {ctl::kMenuSystemCaption, str::kMenuSystemSettings, false},
    {ctl::kMenuDateTimeCaption, str::kMenuDateTime, false},
    {ctl::kMenuDensityCaption, str::kMenuPaperDensity, false},
    {ctl::kMenuRegistrationCaption, str::kMenuAutoRegistration, false},
    {ctl::kMenuAltitudeCaption, str::kMenuAdjustAltitude, false},
    {ctl::kMenuTonerCaption, str::kMenuNonOrvoToner, false},
    {ctl::kMenuTrayCaption, str::kMenuTraySettings, false},
    {ctl::kMenuSystemList, kNoCaption, false},
    {ctl::kMenuDateTimeList, kNoCaption, false},
    {ctl::kMenuDensityList, kNoCaption, false},
    {ctl::kMenuRegistrationList, kNoCaption, false},
    {ctl::kMenuAltitudeList, kNoCaption, false},
    {ctl::kMenuTonerList, kNoCaption, false},
    {ctl::kMenuTrayList, kNoCaption, false},
};

// ---------------------------------------------------------------------------
// Cells.

std::u16string Map(std::u16string_view value, ValueTable table, const StringSource& strings) {
    // Maps a printer value to its shown text, searching every row of the table.
    return MapToDisplay(value, table, table.size(), strings);
}

// A count the printer keeps in whole units: digits only.
bool IsCount(std::u16string_view value) {
    // At most nine characters, digits only, so empty, signed or decimal text fails.
    if (value.empty() || value.size() > 9) return false;
    for (char16_t c : value)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// A number with its unit: "10 minutes"; anything but digits shows nothing.
std::u16string WithUnit(std::u16string_view value, std::uint32_t unit_id,
                        const StringSource& strings) {
    // For example, "10" with str::kMinutes gives "10 " followed by the minutes text.
    if (!IsCount(value)) return {};
    return std::u16string(value) + u" " + strings.Text(unit_id);
}

std::u16string AutoOffText(const MenuValues& values, const sys::PrinterFacts& facts,
                           const StringSource& strings) {
    const auto& v = values.v;
    const std::u16string_view off_mode = v[sys::kOffModeSwitch];
    std::u16string combined;
    // New firmware folds the auto switch and the off-mode switch into one value. On older firmware
    // only an off-mode of ON or OFF is used, and anything else leaves the value empty.
    if (facts.new_firmware)
        combined = sys::CombineAutoOff(v[sys::kAutoOffSwitch], off_mode);
    else if (Same(off_mode, u"ON") || Same(off_mode, u"OFF"))
        combined = off_mode;
    std::u16string shown = Map(combined, values::kAutoOff, strings);
    const std::u16string timer = WithUnit(v[sys::kOffModeTime], str::kMinutes, strings);
    // The timer is added in brackets only when a text was mapped, the off-mode is not OFF and the
    // timer is a plain count. For example, a timer of "30" appends " (30 " plus the minutes text
    // and ")".
    if (!shown.empty() && !Same(off_mode, u"OFF") && !timer.empty()) shown += u" (" + timer + u")";
    return shown;
}

std::u16string RamDiskText(const MenuValues& values, const StringSource& strings) {
    const auto& v = values.v;
    // A RAMDISKDEF of "0" means no RAM disk is offered. A value the device reply did not carry is
    // empty and counts as offered.
    const bool offered = v[kRamDiskDefault] != u"0";
    if (offered && Same(v[sys::kRamDiskSwitch], u"ON"))
        return Map(v[sys::kRamDiskSize], values::kRamDisk, strings);
    if (offered && Same(v[sys::kRamDiskSwitch], u"OFF")) return strings.Text(str::kRamDiskDisable);
    // An offered disk whose switch is neither ON nor OFF also shows the no-value text.
    return strings.Text(str::kNoValue);
}

std::u16string TimeoutText(std::u16string_view value, const StringSource& strings) {
    // "0" shows the off text instead of a count of seconds.
    if (value == u"0") return strings.Text(str::kSwitchOff);
    return WithUnit(value, str::kSeconds, strings);
}

std::u16string Tray1SizeText(const MenuValues& values, const StringSource& strings) {
    const auto& v = values.v;
    // Monarch and DL show with their feed direction; without a direction the
    // printer names, the size shows nothing.
    const std::u16string_view size = v[kTray1Size];
    const std::u16string_view direction = v[kTray1Direction];
    const bool turns =
        std::any_of(std::begin(values::kLandscapeSizes), std::end(values::kLandscapeSizes),
                    [&](const values::LandscapeSize& l) { return Same(size, l.printer_size); });
    if (turns && !Same(direction, values::kShortEdgeFirst) &&
        !Same(direction, values::kLongEdgeFirst))
        return {};
    // Size and direction become one value of the Tray 1 size table before mapping.
    return Map(values::Tray1SizeListValue(size, direction), values::kTray1Size, strings);
}

std::u16string CustomSizeText(const MenuValues& values, bool height, const StringSource& strings) {
    const auto& v = values.v;
    const std::u16string& size = height ? v[kTray1Height] : v[kTray1Width];
    // The custom height and width count only when the Tray 1 size is the custom value and the
    // printer reported that dimension.
    if (!Same(v[kTray1Size], values::kCustomSizeValue) || size.empty())
        return strings.Text(str::kNoValue);
    // The printer's length unit, as the Tray Settings page shows the size.
    const std::u16string_view unit = v[sys::kLengthUnit];
    // The lists are chosen by the printer's own length unit, so the range and format match that
    // unit.
    const values::LengthUnitLists& lists = values::ListsForUnit(unit);
    const values::CustomSizeList& list = height ? lists.height : lists.width;
    // Converted from the printer's unit within the list's range and in its format. The unit name
    // is added only when both texts are non-empty.
    std::u16string shown =
        FromPrinterUnit(lists.conversion_mode, size, list.Min(), list.Max(), list.format);
    const std::u16string unit_text = Map(unit, values::kLengthUnit, strings);
    if (!shown.empty() && !unit_text.empty()) shown += u" " + unit_text;
    return shown;
}

std::u16string Tray2Text(const MenuValues& values, const sys::PrinterFacts& facts,
                         std::uint32_t label_id, const StringSource& strings) {
    // Without the TRAY2 option, all three Tray 2 rows show the no-value text, whatever the printer
    // reported.
    if (!sys::HasOption(facts.options, u"TRAY2")) return strings.Text(str::kNoValue);
    const auto& v = values.v;
    switch (label_id) {
        case str::kRowTray2Type:
            return Map(v[kTray2Media], values::kTray2Media, strings);
        case str::kRowTray2Size:
            return Map(v[kTray2Size], values::kTray2Size, strings);
        default:
            // Reached for the Tray 2 pop-up row, the only other label ShownValue passes here.
            return Map(v[kTray2Popup], values::kSwitch, strings);
    }
}

// The cell before the empty-value rule: "" for nothing to show.
std::u16string ShownValue(std::uint32_t label_id, const MenuValues& values,
                          const sys::PrinterFacts& facts, const StringSource& strings) {
    // An empty result here becomes the no-value text in CellText only while no data has been
    // acquired.
    const auto& v = values.v;
    switch (label_id) {
        case str::kRowSleep:
            return WithUnit(v[sys::kPowerSaveTime], str::kMinutes, strings);
        case str::kRowDeepSleep:
            return WithUnit(v[sys::kDeepSleepTime], str::kMinutes, strings);
        case str::kRowAutoOff:
            return AutoOffText(values, facts, strings);
        case str::kRowAutoReset:
            return Map(v[sys::kAutoReset], values::kAutoReset, strings);
        case str::kRowPanelSelectTone:
            return Map(v[sys::kPanelSelectTone], values::kTone, strings);
        case str::kRowInvalidKeyTone:
            return Map(v[sys::kPanelAlertTone], values::kTone, strings);
        case str::kRowMachineReadyTone:
            return Map(v[sys::kMachineReadyTone], values::kTone, strings);
        case str::kRowJobCompletedTone:
            return Map(v[sys::kOtherJobTone], values::kTone, strings);
        case str::kRowFaultTone:
            return Map(v[sys::kFaultTone], values::kTone, strings);
        case str::kRowAlertTone:
            return Map(v[sys::kAlertTone], values::kTone, strings);
        case str::kRowOutOfPaperTone:
            return Map(v[sys::kOutOfPaperTone], values::kTone, strings);
        case str::kRowLowTonerTone:
            return Map(v[sys::kLowTonerTone], values::kTone, strings);
        case str::kRowAutoClearAlertTone:
            return Map(v[sys::kAutoClearAlertTone], values::kTone, strings);
        case str::kRowFaultTimeout:
            return TimeoutText(v[sys::kErrorTimeout], strings);
        case str::kRowJobTimeout:
            return TimeoutText(v[sys::kJobTimeout], strings);
        case str::kRowPanelLanguage:
            return Map(v[sys::kPanelLanguage], values::kPanelLanguage, strings);
        case str::kAutoLogPrint:
            return Map(v[sys::kAutoLog], values::kSwitch, strings);
        case str::kRowPrintId:
            return Map(v[sys::kIdPrint], values::kIdPrint, strings);
        case str::kPrintText:
            return Map(v[sys::kTextPrint], values::kSwitch, strings);
        case str::kRowBannerPosition:
            return Map(v[sys::kBannerPosition], values::kBannerPosition, strings);
        case str::kRowBannerTray:
            return Map(v[sys::kBannerTray], values::kBannerTray, strings);
        case str::kRowRamDisk:
            return RamDiskText(values, strings);
        case str::kRowSubstituteTray:
            return Map(v[sys::kSubstituteTray], values::kSubstituteTray, strings);
        case str::kRowLengthUnit:
            return Map(v[sys::kLengthUnit], values::kLengthUnit, strings);
        case str::kRowDefaultPaper:
            return Map(v[sys::kDefaultPaper], values::kDefaultPaper, strings);
        case str::kTallyErrorReport:
            return Map(v[sys::kTallyReport], values::kSwitch, strings);
        case str::kRowLetterhead:
            return Map(v[sys::kLetterheadDuplex], values::kEnableDisable, strings);
        case str::kLowTonerAlertMessage:
            return Map(v[sys::kDisplayWarning], values::kSwitch, strings);

        case str::kRowDateFormat:
            return Map(v[kDateFormat], values::kDateFormats, strings);
        case str::kRowTimeFormat:
            return Map(v[kTimeFormat], values::kTimeFormats, strings);
        case str::kRowTimeZone:
            // The zone hour and minute are joined into one value so a single zone table can map
            // them.
            return Map(date_time::ZoneValue(v[kZoneHour], v[kZoneMinute]), values::kZones, strings);
        case str::kRowDate:
            return DateText(v[kDateFormat], v[kYear], v[kMonth], v[kDay]);
        case str::kRowTime:
            return TimeText(v[kTimeFormat], v[kHour], v[kMinute], strings);

        case str::kMediaPlain:
            return Map(v[kPlainDensity], values::kDensity, strings);
        case str::kMediaLabel:
            return Map(v[kLabelDensity], values::kDensity, strings);
        case str::kRowAutoRegistration:
            return Map(v[kAutoRegistration], values::kSwitch, strings);
        case str::kRowAltitude:
            return Map(v[kAltitude], values::kAltitude, strings);
        case str::kRowNonOrvoToner:
            return Map(v[kCustomToner], values::kSwitch, strings);

        case str::kRowTray1Type:
            return Map(v[kTray1Media], values::kTray1Media, strings);
        case str::kRowTray1Size:
            return Tray1SizeText(values, strings);
        case str::kRowTray1CustomY:
            return CustomSizeText(values, true, strings);
        case str::kRowTray1CustomX:
            return CustomSizeText(values, false, strings);
        case str::kTray1DisplayPopup:
            return Map(v[kTray1Popup], values::kSwitch, strings);
        case str::kRowTray2Type:
        case str::kRowTray2Size:
        case str::kTray2DisplayPopup:
            return Tray2Text(values, facts, label_id, strings);
        // A label with no case shows nothing.
        default:
            return {};
    }
}

std::u16string PadTwo(int n) {
    // For example, 7 gives "07".
    return text::Format(u"%02d", {n});
}

}  // namespace

const PhaseTwoLists& QueryLists() {
    return kLists;
}

void StoreReply(const ReplyList& list, MenuValues& values, vantrel::PrinterContext& context) {
    // A value the reply does not hold is not known any more.
    for (auto& v : values.v)
        v.clear();
    // Entries are matched by query text. The device, options and clock replies carry several
    // fields and are split here; every other key goes through ValueOfQuery, and unknown keys are
    // dropped.
    for (const ReplyEntry& entry : list) {
        if (Same(entry.key, kDeviceQuery)) {
            const std::u16string_view body = entry.value;
            // A printer that does not name the timer keeps "OFF" from the probe.
            if (auto v = FieldIfPresent(body, u"AUTOPOWEROFF=")) context.auto_power_off = *v;
            if (auto v = FieldIfPresent(body, u"SERVICETAG=")) context.service_tag = *v;
            // RAMDISKDEF is read from the same device reply body as the two fields named in the
            // query list.
            if (auto v = FieldIfPresent(body, u"RAMDISKDEF=")) values.v[kRamDiskDefault] = *v;
        } else if (Same(entry.key, kOptionsQuery)) {
            // The options reply is kept whole in the context.
            context.printer_options = entry.value;
        } else if (Same(entry.key, kClockQuery)) {
            for (const ClockField& f : kClockFields)
                values.v[f.value] = ExtractField(entry.value, f.key);
        } else if (const auto value = ValueOfQuery(entry.key)) {
            values.v[*value] = entry.value;
        }
    }
    // Set even for an empty reply list, after which empty cells stay empty instead of showing the
    // no-value text.
    values.data_acquired = true;
}

// Clearing data_acquired makes every empty cell show the no-value text again.
void Clear(MenuValues& values) {
    for (auto& v : values.v)
        v.clear();
    values.data_acquired = false;
}

std::span<const ListInfo> Lists() {
    return kListInfo;
}

ControlTable PageControls() {
    return kControls;
}

bool RowShown(std::uint32_t label_id, const sys::PrinterFacts& facts) {
    switch (label_id) {
        case str::kRowAutoOff:
            // An unknown auto power-off reading keeps the row; a known one keeps it only when
            // HasAutoOff accepts it.
            return facts.auto_power_off.empty() || HasAutoOff(facts.auto_power_off);
        case str::kRowBannerPosition:
        case str::kRowBannerTray:
        case str::kRowLetterhead:
            // The banner and letterhead rows need the DUPLEX option, unless the options are not
            // known yet.
            return facts.options.empty() || sys::HasOption(facts.options, u"DUPLEX");
        default:
            return true;
    }
}

std::u16string CellText(std::uint32_t label_id, const MenuValues& values,
                        const sys::PrinterFacts& facts, const StringSource& strings) {
    std::u16string shown = ShownValue(label_id, values, facts, strings);
    // Empty means "not known" before the first reply but "nothing to show" after it.
    if (shown.empty() && !values.data_acquired) return strings.Text(str::kNoValue);
    return shown;
}

std::vector<Row> ShownRows(const ListInfo& list, const MenuValues& values,
                           const sys::PrinterFacts& facts, const StringSource& strings) {
    std::vector<Row> rows;
    // Rows keep the table's order; rows that RowShown rejects are left out rather than blanked.
    for (const std::uint32_t label : list.rows)
        if (RowShown(label, facts))
            rows.push_back({label, CellText(label, values, facts, strings)});
    return rows;
}

std::u16string DateText(std::u16string_view date_format, std::u16string_view year,
                        std::u16string_view month, std::u16string_view day) {
    // An unreadable date gives empty. Otherwise the year modulo 100, the month and the day each
    // show as two digits, in the order the format names; an unknown format also gives empty.
    const auto date = date_time::ClockDate(year, month, day);
    if (!date) return {};
    const std::u16string yy = PadTwo(date->year % 100);
    const std::u16string mm = PadTwo(date->month);
    const std::u16string dd = PadTwo(date->day);
    if (Same(date_format, u"MDY")) return mm + u"/" + dd + u"/" + yy;
    if (Same(date_format, u"DMY")) return dd + u"/" + mm + u"/" + yy;
    if (Same(date_format, u"YMD")) return yy + u"/" + mm + u"/" + dd;
    return {};
}

std::u16string TimeText(std::u16string_view time_format, std::u16string_view hour,
                        std::u16string_view minute, const StringSource& strings) {
    const auto time = date_time::ClockTime(hour, minute);
    if (!time) return {};
    // 24-hour mode shows the hour and minute as they are, each padded to two digits.
    if (!date_time::TwelveHours(time_format))
        return PadTwo(time->hour) + u":" + PadTwo(time->minute);
    // 12-hour mode maps hour 0 to 12 AM and hour 13 to 1 PM. For example, hour 13 and minute 5
    // give "01:05" plus the PM text.
    const int h = time->hour % 12 == 0 ? 12 : time->hour % 12;
    return PadTwo(h) + u":" + PadTwo(time->minute) + u" " +
           strings.Text(time->hour < 12 ? str::kAm : str::kPm);
}

}  // namespace ov::pages::menu_settings
