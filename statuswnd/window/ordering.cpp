// The toner alert and supply ordering of a status window. See ordering.h.
#include "statuswnd/window/ordering.h"

#include <cstdlib>
#include <filesystem>

#include "platform/ini/ini.h"
#include "platform/registry/registry.h"
#include "platform/sys/process.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/status_values.h"
#include "statuswnd/telephone_list.h"
#include "statuswnd/window/pages.h"
#include "statuswnd/window/placement.h"
#include "statuswnd/window/resources.h"
#include "statuswnd/window/settings.h"
#include "statuswnd/window/user_language.h"
#include "statuswnd/window/window_classes.h"

namespace ov::sw {

namespace ids = res::statuswnd;
using status::ValueId;

namespace {

constexpr std::u16string_view kReorderKey = u"SOFTWARE\\Orvo\\Reorder";
constexpr std::u16string_view kReorderRecordKey = u"SOFTWARE\\Orvo\\Reorder\\ServiceTag";
constexpr std::u16string_view kVigilorMachineKey = u"Software\\Orvo\\Vigilor";
constexpr std::u16string_view kModelKeyPrefix = u"Software\\Orvo\\Vigilor\\Printers\\";
// The read limit for machine strings, 260 * 2 = 520 bytes.
constexpr reg::DWORD kMaxPathBytes = 260 * 2;
// These three limits apply to the ANSI lengths in StoreRecord's SRM path; a longer key, name or
// data makes the store fail without writing anything.
constexpr std::size_t kMaxRecordKeyBytes = 515;
constexpr std::size_t kMaxRecordNameBytes = 259;
constexpr std::size_t kMaxRecordDataBytes = 519;

// Reads a string value under HKLM through the default registry, up to kMaxPathBytes. Any status
// other than success gives nullopt, including a missing key or value.
std::optional<std::u16string> ReadMachineString(std::u16string_view key, std::u16string_view name) {
    std::u16string value;
    if (reg::ReadString(reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE, key, name, kMaxPathBytes,
                        &value) != reg::ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Replaces the whole content of the telephone combo in `dialog`. A null dialog, or one without the
// combo, is left alone. A negative `selected` leaves the freshly reset combo with no selection.
void FillTelephoneList(ui::HWND dialog, const TelephoneList& list) {
    const ui::HWND combo = dialog ? ui::GetDlgItem(dialog, ids::ctl::kTelephoneNumbers) : 0;
    if (!combo) return;
    ui::combo::ResetContent(combo);
    for (const std::u16string& entry : list.entries)
        ui::combo::AddString(combo, entry);
    if (list.selected >= 0) ui::combo::SetCurSel(combo, list.selected);
}

// Builds the list from the telephone file in the folder named by Vigilor's DIRPATH value. A
// missing DIRPATH or a file that will not load gives an empty list. The preselection follows
// UserLocaleId, the model name is read only for a known driver, and strings load in the window's
// language.
TelephoneList ReadTelephoneList(const StatusWindowContext& ctx) {
    const std::optional<std::u16string> folder = ReadMachineString(kVigilorMachineKey, u"DIRPATH");
    if (!folder) return {};
    ini::IniFile file;
    // The file name follows the folder directly; a folder written without
    // its final separator still names the folder.
    std::u16string path = *folder;
    if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
    path += kTelephoneFileName;
    if (!ini::IniFile::Load(std::filesystem::path(text::ToUtf8(path)), &file)) return {};
    TelephoneSources sources;
    sources.locale_id = UserLocaleId();
    if (!ctx.driver_name.empty())
        sources.printer_model = ReadMachineString(
            std::u16string(kModelKeyPrefix) + text::FromAnsi(ctx.driver_name), u"PrinterModel");
    const std::uint16_t lang = ctx.lang_id;
    // The lambda copies the language id rather than capturing ctx, so it holds no reference to the
    // context.
    sources.load_string = [lang](std::uint32_t id) { return LoadText(lang, id); };
    return BuildTelephoneList(file, sources);
}

// Creates the ordering link of `dialog` over its control 141.
ui::HWND CreateLink(StatusWindowContext& ctx, ui::HWND dialog) {
    // Maps the placeholder's screen rectangle into the dialog's client coordinates and creates the
    // link there at the same size. It returns 0 when the dialog, the placeholder or its rectangle
    // is missing. The context address is the creation parameter that LinkButtonProc adopts.
    const ui::HWND place = dialog ? ui::GetDlgItem(dialog, ids::ctl::kOrderingLinkPlace) : 0;
    if (!place) return 0;
    ui::RECT r;
    if (!ui::GetWindowRect(place, &r)) return 0;
    ui::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ui::MapWindowPoints(0, dialog, corners, 2);
    return ui::CreateWindowEx(0, ClassName(kLinkClassPrefix, ctx.class_suffix), u"",
                              ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, corners[0].x,
                              corners[0].y, corners[1].x - corners[0].x,
                              corners[1].y - corners[0].y, dialog, 0,
                              reinterpret_cast<ui::LPARAM>(&ctx));
}

// The alert's toner icon follows the levels.
void RepaintAlertIcon(StatusWindowContext& ctx) {
    if (!ctx.alert) return;
    if (const ui::HWND icon = ui::GetDlgItem(ctx.alert, ids::ctl::kAlertTonerIcon))
        ui::InvalidateRect(icon);
}

// Returns the monitor whose area lies closest to the window's centre, by squared distance from the
// centre to the area's rectangle; the distance is zero when the centre is inside. Example: a
// centre at x 900 is 100 from an area spanning 0–800 and 0 from one spanning 800–1600, so the
// second area wins. Ties keep the earlier monitor, and with no monitors the primary one is
// returned.
ui::MonitorInfo MonitorNearest(ui::HWND hwnd) {
    ui::RECT r{};
    ui::GetWindowRect(hwnd, &r);
    const ui::POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const std::vector<ui::MonitorInfo> monitors = ui::GetMonitors();
    ui::MonitorInfo best = ui::GetPrimaryMonitor();
    long best_distance = -1;
    for (const ui::MonitorInfo& m : monitors) {
        const long dx = centre.x < m.area.left    ? m.area.left - centre.x
                        : centre.x > m.area.right ? centre.x - m.area.right
                                                  : 0;
        const long dy = centre.y < m.area.top      ? m.area.top - centre.y
                        : centre.y > m.area.bottom ? centre.y - m.area.bottom
                                                   : 0;
        // A best_distance of -1 means nothing is chosen yet, so the first monitor is always taken.
        if (best_distance < 0 || dx * dx + dy * dy < best_distance) {
            best_distance = dx * dx + dy * dy;
            best = m;
        }
    }
    return best;
}

// A hidden alert is first centred in the work area of the monitor nearest the main window, keeping
// its size, and its toner icon is invalidated before it is shown. A visible alert keeps its place.
// In both cases it is brought to the foreground and raised to the top.
void ShowAlert(StatusWindowContext& ctx) {
    if (!ctx.alert) return;
    if (!ui::IsWindowVisible(ctx.alert)) {
        ui::RECT r{};
        ui::GetWindowRect(ctx.alert, &r);
        const ui::POINT at = CentredIn(MonitorNearest(ctx.main).work_area,
                                       ui::SIZE{r.right - r.left, r.bottom - r.top});
        ui::SetWindowPos(ctx.alert, ui::HWND_TOP, at.x, at.y, 0, 0,
                         ui::SWP_NOSIZE | ui::SWP_NOZORDER);
        RepaintAlertIcon(ctx);
        ui::ShowWindow(ctx.alert, ui::SW_SHOW);
    }
    ui::SetForegroundWindow(ctx.alert);
    ui::SetWindowPos(ctx.alert, ui::HWND_TOP, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
}

// A window laid out for the ordering page may reach below its monitor's work
// area: it moves up until it fits.
void KeepBottomInWorkArea(StatusWindowContext& ctx) {
    ui::RECT r{};
    if (!ui::GetWindowRect(ctx.main, &r)) return;
    const ui::RECT work = MonitorNearest(ctx.main).work_area;
    if (r.bottom <= work.bottom) return;
    // Moves the window up by its overhang: with a bottom of 1100 and a work-area bottom of 1040,
    // the top goes from 700 to 640. The new point becomes the current position, the old one is
    // kept in previous_position, and the new one is saved in the printer's settings.
    const int top = r.top - (r.bottom - work.bottom);
    ui::SetWindowPos(ctx.main, ui::HWND_TOP, r.left, top, 0, 0,
                     ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    ctx.previous_position = ctx.position;
    ctx.position = ui::POINT{r.left, top};
    PrinterSettings(reg::DefaultRegistry()).WritePosition(ctx.printer_name, ctx.position);
}

// DisplayLang as a 32-bit number from its first four bytes; shorter or missing data gives nullopt.
std::optional<std::uint32_t> DisplayLangValue(const StatusState& s) {
    const status::Bytes bytes = s.record().KnownValue(ValueId::DisplayLang);
    if (bytes.size() < 4) return std::nullopt;
    return status::ReadU32(bytes, 0);
}

// Stores the reorder arguments under the ServiceTag key, using the tag as the value name. When the
// SRM offers its HKLM writer, that writer gets ANSI strings, a data length that counts the
// terminator, and success means a zero return. Otherwise the default registry writes the UTF-16
// string. Returns whether the write succeeded.
bool StoreRecord(StatusWindowContext& ctx, std::u16string_view tag, std::u16string_view args) {
    if (ctx.srm && ctx.srm->reg_set_value_hklm()) {
        const std::string key = text::ToAnsi(kReorderRecordKey);
        const std::string name = text::ToAnsi(tag);
        const std::string data = text::ToAnsi(args);
        if (key.size() > kMaxRecordKeyBytes || name.size() > kMaxRecordNameBytes ||
            data.size() > kMaxRecordDataBytes)
            return false;
        return ctx.srm->reg_set_value_hklm()(key.c_str(), name.c_str(), reg::REG_SZ, data.c_str(),
                                             static_cast<std::uint32_t>(data.size() + 1)) == 0;
    }
    return reg::WriteString(reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE, kReorderRecordKey, tag,
                            args) == reg::ERROR_SUCCESS;
}

}  // namespace

// The first of LC_ALL and LANG that is set and not empty decides; with neither set the result is
// 0.
std::uint16_t UserLocaleId() {
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return LanguageIdOfLocale(value);
    }
    return 0;
}

// Must run after the pages and the alert exist, because the lists and links are placed on them.
// The Order Online button is enabled exactly when UsableReorderProgram returned a path.
void InitOrdering(StatusWindowContext& ctx) {
    ctx.reorder_program = UsableReorderProgram(ReadMachineString(kReorderKey, u"EXE"));
    if (const ui::HWND consumables = ctx.page(StatusPage::kConsumables))
        if (const ui::HWND button = ui::GetDlgItem(consumables, ids::ctl::kOrderOnline))
            ui::EnableWindow(button, ctx.reorder_program.has_value());
    const TelephoneList list = ReadTelephoneList(ctx);
    FillTelephoneList(ctx.page(StatusPage::kOrdering), list);
    FillTelephoneList(ctx.alert, list);
    // links[0] belongs to the ordering page, and ShowTabContents shows it only in layout state 2;
    // links[1] is the alert's own link.
    ctx.links[0] = CreateLink(ctx, ctx.page(StatusPage::kOrdering));
    ctx.links[1] = CreateLink(ctx, ctx.alert);
}

// Without a state the previous levels stay; otherwise both levels and colour_out come from
// TonerRemain and ErrSupplies.
void RecomputeAlertLevels(StatusWindowContext& ctx) {
    if (!ctx.state) return;
    const PrinterStatusRecord& r = ctx.state->record();
    const AlertLevels levels =
        ComputeAlertLevels(r.KnownValue(ValueId::TonerRemain), r.KnownValue(ValueId::ErrSupplies));
    ctx.alert_levels = levels.levels;
    ctx.colour_out = levels.colour_out;
}

// The steps run in this order: recompute the levels, advance the stored reminder and save it,
// then, except in background mode, choose the layout from the port, the severity and the
// reminder's outcome. A changed layout lays the window out again, and layout 2 may push it past
// the work area, so it is moved up. Only show mode, with layout 1 or 4, opens the alert.
void EvaluateTonerAlert(StatusWindowContext& ctx, AlertMode mode) {
    if (!ctx.state) return;
    StatusState& s = *ctx.state;
    RecomputeAlertLevels(ctx);
    PrinterSettings settings(reg::DefaultRegistry());
    settings.ReadPosition(ctx.printer_name);  // creates the printer's key when missing
    // A printer with no stored reminder starts from 0.
    const std::uint32_t stored = settings.ReadReminder(ctx.printer_name).value_or(0);
    const ReminderUpdate update = UpdateReminder(ctx.alert_levels, stored, mode);
    // The save comes before the background-mode return, so background evaluations still move the
    // reminder on.
    settings.WriteReminder(ctx.printer_name, update.state);
    if (mode == AlertMode::kBackground) return;

    LayoutInputs in;
    in.other_port = s.connection_state() == kOtherPort;
    in.error = s.severity() == kSeverityError;
    in.alert = update.alert;
    in.still_empty = update.still_empty;
    // A missing alert counts as hidden.
    in.alert_hidden = !ctx.alert || !ui::IsWindowVisible(ctx.alert);
    const int layout = LayoutStateAfterAlert(in);
    if (layout != ctx.layout_state) {
        ctx.layout_state = layout;
        LayOut(ctx);
        if (layout == 2) KeepBottomInWorkArea(ctx);
    }
    if (mode == AlertMode::kShow && (layout == 1 || layout == 4)) ShowAlert(ctx);
}

// When "already ordered" is checked, the stored reminder is updated from freshly computed levels
// and the box is cleared, so the alert next opens unchecked. The alert then hides, and a quiet
// evaluation recomputes the layout; because quiet mode is not show mode, the alert is not
// reopened.
void CloseTonerAlertByUser(StatusWindowContext& ctx) {
    if (ctx.alert && ui::IsDlgButtonChecked(ctx.alert, ids::ctl::kAlreadyOrdered) != 0) {
        PrinterSettings settings(reg::DefaultRegistry());
        const std::uint32_t stored = settings.ReadReminder(ctx.printer_name).value_or(0);
        RecomputeAlertLevels(ctx);
        settings.WriteReminder(ctx.printer_name, ReminderAlreadyOrdered(ctx.alert_levels, stored));
        ui::CheckDlgButton(ctx.alert, ids::ctl::kAlreadyOrdered, 0);
    }
    CloseTonerAlert(ctx);
    EvaluateTonerAlert(ctx, AlertMode::kQuiet);
}

// ServiceTag and DisplayLang are read from the printer only when their buffers are not yet filled.
// The record is stored only when arguments were built and the tag is not empty. A failed store
// does not stop the arguments from being returned.
std::optional<ReorderArguments> WriteReorderRecord(StatusWindowContext& ctx) {
    if (!ctx.state) return std::nullopt;
    PrinterStatusRecord& r = ctx.state->record();
    if (!r.HasBuffer(ValueId::ServiceTag)) r.Read(ValueId::ServiceTag);
    if (!r.HasBuffer(ValueId::DisplayLang)) r.Read(ValueId::DisplayLang);
    const std::u16string tag = ServiceTagText(r.Value(ValueId::ServiceTag));
    std::optional<ReorderArguments> args = BuildReorderArguments(
        ctx.printer_name, tag, DisplayLangValue(*ctx.state), r.KnownValue(ValueId::TonerRemain));
    if (args && !tag.empty()) StoreRecord(ctx, tag, args->text);
    return args;
}

// Does nothing without a reorder program or when no arguments can be built. argv is the program
// path followed by the built arguments. On a failed launch, the warning is owned by the alert
// while it is visible, and otherwise by the main window.
void Order(StatusWindowContext& ctx) {
    if (!ctx.reorder_program) return;
    const std::optional<ReorderArguments> args = WriteReorderRecord(ctx);
    if (!args) return;
    std::vector<std::u16string> argv;
    argv.push_back(*ctx.reorder_program);
    argv.insert(argv.end(), args->argv.begin(), args->argv.end());
    // The process is reaped by the launcher; nobody waits for it here.
    if (!sys::DefaultProcessLauncher().CreateProcessW(argv).ok()) {
        const ui::HWND owner = ctx.alert && ui::IsWindowVisible(ctx.alert) ? ctx.alert : ctx.main;
        ui::MessageBox(
            owner, FormatText(ctx.lang_id, ids::str::kReorderProgramFailed, *ctx.reorder_program),
            ctx.printer_name, ui::MB_ICONWARNING);
    }
}

}  // namespace ov::sw
