// The Date & Time page's window: its lists and pickers, what a read shows,
// the AM/PM list that moves the picked hour, and the reading of the controls
// for an Apply.

#include "tool/pages/date_time_page.h"

#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/value_page.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
namespace dt = date_time;

// Reply entries are matched to this query text, ignoring case, to find the clock body.
constexpr std::u16string_view kClockQuery = u"@PJL INFO CLOCKSETTING\r\n";

// The dates the date picker offers.
constexpr ui::SYSTEMTIME kFirstDate{2001, 1, 0, 1, 0, 0, 0, 0};
// With kFirstDate, this is the range InitControls gives the date picker. ShowValues reads the
// picker back, so shown_ records the date as the picker holds it.
constexpr ui::SYSTEMTIME kLastDate{2099, 12, 0, 31, 23, 59, 59, 0};

ui::SYSTEMTIME ToSystemTime(const DateTime& t) {
    // Zero-initialised, so the day of week and the milliseconds stay 0.
    ui::SYSTEMTIME st{};
    st.wYear = static_cast<ui::WORD>(t.year);
    st.wMonth = static_cast<ui::WORD>(t.month);
    st.wDay = static_cast<ui::WORD>(t.day);
    st.wHour = static_cast<ui::WORD>(t.hour);
    st.wMinute = static_cast<ui::WORD>(t.minute);
    st.wSecond = static_cast<ui::WORD>(t.second);
    return st;
}

}  // namespace

// The base keeps dt::kSettingCount stored settings, indexed by dt::Setting.
DateTimePage::DateTimePage(link::LinkServices services)
    : SettingsPage(ids::dlg::kDateTimePage, services, dt::kSettingCount) {}

void DateTimePage::InitControls() {
    // Each list gets every entry of its table and selects the item of its default string until a
    // read is shown.
    FillFromValues(ctl::kDateFormatList, dt::DateFormats(), dt::DateFormats().size(),
                   ids::str::kDateFormatYmd);
    FillFromValues(ctl::kTimeFormatList, dt::TimeFormats(), dt::TimeFormats().size(),
                   ids::str::kTimeFormat24Hours);
    FillFromValues(ctl::kTimeZoneList, dt::Zones(), dt::Zones().size(), ids::str::kUtcMinus5h00);
    FillFromValues(ctl::kAmPmList, dt::AmPm(), dt::AmPm().size(), ids::str::kAm);
    if (const ui::HWND picker = Item(ctl::kDatePicker))
        ui::datetime::SetRange(picker, ui::GDTR_MIN | ui::GDTR_MAX, kFirstDate, kLastDate);
}

std::u16string DateTimePage::Choice(int combo_id) const {
    const ComboModel combo = ReadCombo(combo_id);
    const ComboItem* item = combo.Selected();
    // The result is the attached printer value, or empty when nothing is selected.
    return item ? item->value : std::u16string();
}

DateTime DateTimePage::Picked(int picker_id) const {
    ui::SYSTEMTIME st{};
    DateTime t;
    const ui::HWND h = Item(picker_id);
    // A missing control or a picker without a valid time gives a default DateTime. Seconds are
    // never copied, so an Apply compares and sends only to the minute.
    if (!h || ui::datetime::GetSystemTime(h, &st) != ui::GDT_VALID) return t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    return t;
}

void DateTimePage::SetPicked(int picker_id, const DateTime& t) {
    if (const ui::HWND h = Item(picker_id)) ui::datetime::SetSystemTime(h, ToSystemTime(t));
}

// This reads the list selections, so it must run after they are set. In 12-hour mode it selects AM
// or PM from the time picker's hour; in 24-hour mode it disables the AM/PM list and selects AM.
void DateTimePage::FormatPickers() {
    if (const ui::HWND date = Item(ctl::kDatePicker))
        ui::datetime::SetFormat(date, dt::DatePicture(Choice(ctl::kDateFormatList)));
    const bool twelve = dt::TwelveHours(Choice(ctl::kTimeFormatList));
    if (const ui::HWND time = Item(ctl::kTimePicker))
        ui::datetime::SetFormat(time, twelve ? dt::kTwelveHourPicture : dt::kTwentyFourHourPicture);
    if (const ui::HWND am_pm = Item(ctl::kAmPmList)) ui::EnableWindow(am_pm, twelve);
    const bool pm = twelve && Picked(ctl::kTimePicker).hour >= 12;
    SelectByValue(ctl::kAmPmList, pm ? u"PM" : u"AM", ids::str::kAm);
}

void DateTimePage::ShowValues() {
    const auto& v = settings().values;
    // The lists are selected first because FormatPickers reads them. The zone is rebuilt as "h:mm"
    // from the two stored parts.
    SelectByValue(ctl::kDateFormatList, v[dt::kDateFormat], ids::str::kDateFormatYmd);
    SelectByValue(ctl::kTimeFormatList, v[dt::kTimeFormat], ids::str::kTimeFormat24Hours);
    SelectByValue(ctl::kTimeZoneList, dt::ZoneValue(v[dt::kZoneHour], v[dt::kZoneMinute]),
                  ids::str::kUtcMinus5h00);
    SetPicked(ctl::kDatePicker, dt::ShownDate(settings()));
    // The time picker's date is the fallback date; only its time counts.
    SetPicked(ctl::kTimePicker, dt::ShownTime(settings()));
    FormatPickers();
    // What the pickers hold now: a date they cannot show was brought into
    // their range.
    shown_.date = Picked(ctl::kDatePicker);
    // shown_ is what BuildCommands compares the pickers with and the base of the advanced clock;
    // at_ms marks the moment of display.
    shown_.time = Picked(ctl::kTimePicker);
    // read_second_ holds the SEC of the last stored clock body.
    shown_.second = read_second_;
    shown_.at_ms = SystemClock().NowMs();
}

vantrel::ReplyAnswer DateTimePage::StoreReply(const ReplyList& list, Verification& verify) {
    for (const ReplyEntry& entry : list) {
        // Entries taken as printer facts are skipped, and every reply list is accepted.
        if (TakePrinterFacts(entry, context())) continue;
        if (text::EqualsIgnoreAsciiCase(entry.key, kClockQuery))
            dt::StoreClock(entry.value, verify, settings(), read_second_);
    }
    return vantrel::ReplyAnswer::kAccepted;
}

std::u16string DateTimePage::BuildCommands(bool restart_now) {
    (void)restart_now;
    dt::ClockChoice choice;
    choice.date_format = Choice(ctl::kDateFormatList);
    choice.time_format = Choice(ctl::kTimeFormatList);
    choice.zone = Choice(ctl::kTimeZoneList);
    choice.date = Picked(ctl::kDatePicker);
    choice.time = Picked(ctl::kTimePicker);
    // The current system time lets BuildCommands move the shown clock on by the time the page
    // stayed open.
    return dt::BuildCommands(choice, shown_, SystemClock().NowMs(), settings());
}

void DateTimePage::OnEdited(int control_id, int code) {
    if (control_id == ctl::kAmPmList) {
        if (code != ui::CBN_SELCHANGE) return;
        DateTime t = Picked(ctl::kTimePicker);
        // Only a selection change moves the hour: with PM a picked 9 becomes 21, and with AM 21
        // becomes 9.
        t.hour = dt::HourForHalf(t.hour, Choice(ctl::kAmPmList) == u"PM");
        SetPicked(ctl::kTimePicker, t);
        return;
    }
    const bool list = control_id == ctl::kDateFormatList || control_id == ctl::kTimeFormatList ||
                      control_id == ctl::kTimeZoneList;
    const bool picker = control_id == ctl::kDatePicker || control_id == ctl::kTimePicker;
    // Any picker notification, but only a selection change of a list, re-applies the formats and
    // the AM/PM selection.
    if ((list && code == ui::CBN_SELCHANGE) || picker) FormatPickers();
}

}  // namespace ov::pages
