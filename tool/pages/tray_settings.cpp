// The Tray Settings page's logic: its tables, reply storage, display rules,
// the refused size and type pairs and the commands of an Apply.

#include "tool/pages/tray_settings.h"

#include <array>
#include <iterator>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/units.h"

namespace ov::pages::tray {

namespace ctl = res::vantrel::ctl;
namespace str = res::vantrel::str;

namespace {

// StoreReply matches these two keys ignoring ASCII case, so they must spell the same lines as the
// device and options records of kQuery.
constexpr std::u16string_view kDeviceQuery = u"@PJL INFO IWADEVICE\r\n";
constexpr std::u16string_view kOptionsQuery = u"@PJL INFO IWAOPTIONS\r\n";
// SettingOfQuery rebuilds each DINQUIRE key from this prefix, a variable and kLineEnd.
constexpr std::u16string_view kInquire = u"@PJL DINQUIRE ";
constexpr std::u16string_view kLineEnd = u"\r\n";

// In the order of Setting.
constexpr std::array<std::u16string_view, kSettingCount> kVariables = {
    u"IWAINTRAY1MEDIA",      u"INTRAY1SIZE",   u"IWAINTRAY1DIRECTION", u"IWAINTRAY1SIZE_HEIGHT",
    u"IWAINTRAY1SIZE_WIDTH", u"IWATRAY1POP",   u"IWAINTRAY2MEDIA",     u"INTRAY2SIZE",
    u"IWATRAY2POP",          u"IWALENGTHUNIT",
};

// Tray 2 is always sent fed short edge first; the line has no setting.
constexpr std::u16string_view kTray2DirectionFormat = u"@PJL DEFAULT IWAINTRAY2DIRECTION=%s\r\n";

// Ten presence-only records take each variable's reply whole. They are matched by text, not by
// position, so their order may differ from Setting's order (DIRECTION comes before SIZE here).
// Each must spell the same variable as kVariables.
constexpr QueryRecord kQuery[] = {
    Presence(u"@PJL DINQUIRE IWAINTRAY1MEDIA\r\n"),
    Presence(u"@PJL DINQUIRE IWAINTRAY1DIRECTION\r\n"),
    Presence(u"@PJL DINQUIRE INTRAY1SIZE\r\n"),
    Presence(u"@PJL DINQUIRE IWAINTRAY1SIZE_HEIGHT\r\n"),
    Presence(u"@PJL DINQUIRE IWAINTRAY1SIZE_WIDTH\r\n"),
    Presence(u"@PJL DINQUIRE IWATRAY1POP\r\n"),
    Presence(u"@PJL DINQUIRE IWAINTRAY2MEDIA\r\n"),
    Presence(u"@PJL DINQUIRE INTRAY2SIZE\r\n"),
    Presence(u"@PJL DINQUIRE IWATRAY2POP\r\n"),
    Presence(u"@PJL DINQUIRE IWALENGTHUNIT\r\n"),
    QueryRecord{{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
static_assert(IsWellFormed(kQuery));
// Ten settings, plus the device and options blocks, make 12 records.
static_assert(std::size(kQuery) == 12);

// One table captions every control of the page. Only the two popup checks are sized to their text;
// the six lists keep their text.
constexpr ControlEntry kControls[] = {
    Caption(ctl::kTray1TypeLabel, str::kTray1PaperType),
    Caption(ctl::kTray1SizeLabel, str::kTray1PaperSize),
    Caption(ctl::kTray1HeightLabel, str::kTray1CustomHeight),
    Caption(ctl::kTray1HeightUnit, str::kMillimeters),
    Caption(ctl::kTray1WidthLabel, str::kTray1CustomWidth),
    Caption(ctl::kTray1WidthUnit, str::kMillimeters),
    Caption(ctl::kTray1PopupLabel, str::kTray1DisplayPopup),
    Caption(ctl::kTray2TypeLabel, str::kTray2PaperType),
    Caption(ctl::kTray2SizeLabel, str::kTray2PaperSize),
    Caption(ctl::kTray2PopupLabel, str::kTray2DisplayPopup),
    Caption(ctl::kTray1PopupCheck, str::kCheckOn, true),
    Caption(ctl::kTray2PopupCheck, str::kCheckOn, true),
    Plain(ctl::kTray1TypeList),
    Plain(ctl::kTray1SizeList),
    Plain(ctl::kTray1HeightList),
    Plain(ctl::kTray1WidthList),
    Plain(ctl::kTray2TypeList),
    Plain(ctl::kTray2SizeList),
    Caption(ctl::kApplyButton, str::kApplyNewSettings),
    Caption(ctl::kRestartButton, str::kRestartToApply),
};
static_assert(std::size(kControls) == 20);

// Passing this table alone enables or shows the whole tray 2 group together.
constexpr ControlEntry kTray2Group[] = {
    Plain(ctl::kTray2TypeLabel),  Plain(ctl::kTray2SizeLabel), Plain(ctl::kTray2PopupLabel),
    Plain(ctl::kTray2PopupCheck), Plain(ctl::kTray2TypeList),  Plain(ctl::kTray2SizeList),
};

constexpr ControlEntry kCustomSizeGroup[] = {
    Plain(ctl::kTray1HeightLabel), Plain(ctl::kTray1HeightUnit), Plain(ctl::kTray1WidthLabel),
    Plain(ctl::kTray1WidthUnit),   Plain(ctl::kTray1HeightList), Plain(ctl::kTray1WidthList),
};

// Only ASCII letters fold, which is enough for PJL keys and printer words.
bool Same(std::u16string_view a, std::u16string_view b) {
    return text::EqualsIgnoreAsciiCase(a, b);
}

// Each call rebuilds the ten keys and scans them in order. For example, "@PJL DINQUIRE
// INTRAY2SIZE\r\n" matches at i = 7 and yields the Setting at index 7. A key that matches none
// gives nullopt, and the entry is ignored.
std::optional<Setting> SettingOfQuery(std::u16string_view key) {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const std::u16string query =
            std::u16string(kInquire) + std::u16string(kVariables[i]) + std::u16string(kLineEnd);
        if (Same(key, query)) return static_cast<Setting>(i);
    }
    return std::nullopt;
}

// Only the pending side is cleared, so the setting again stands for the stored value the printer
// last reported.
void Drop(SettingRef setting) {
    setting.pending.clear();
    setting.changed = false;
}

// The value the printer will hold once what is pending is confirmed.
std::u16string_view Effective(const SettingRef& setting) {
    // Example: if stored is "A4" and pending "LETTER" with changed set, the result is "LETTER".
    // Once changed is cleared, it is "A4" again.
    return setting.changed ? std::u16string_view(setting.pending)
                           : std::u16string_view(setting.stored);
}

}  // namespace

std::u16string_view Variable(Setting setting) {
    // at() throws std::out_of_range for any value outside 0-9.
    return kVariables.at(setting);
}

std::u16string DefaultFormat(Setting setting) {
    // Example: kTray1Popup gives "@PJL DEFAULT IWATRAY1POP=%s\r\n".
    return u"@PJL DEFAULT " + std::u16string(Variable(setting)) + u"=%s\r\n";
}

ControlTable PageControls() {
    return kControls;
}
ControlTable Tray2Group() {
    return kTray2Group;
}
ControlTable CustomSizeGroup() {
    return kCustomSizeGroup;
}

QueryTable Query() {
    return kQuery;
}

bool HasTray2(std::u16string_view printer_options) {
    // This is a case-sensitive substring test on the options text from the IWAOPTIONS block.
    return printer_options.find(u"TRAY2") != std::u16string_view::npos;
}

// ---------------------------------------------------------------------------
// Reading.

void StoreReply(const ReplyList& list, Verification& verify, StoredSettings& settings,
                vantrel::PrinterContext& context) {
    for (const ReplyEntry& entry : list) {
        if (Same(entry.key, kDeviceQuery)) {
            // An IWADEVICE block with no SERVICETAG= key sets an empty tag.
            context.service_tag = ExtractField(entry.value, u"SERVICETAG=");
        } else if (Same(entry.key, kOptionsQuery)) {
            context.printer_options = entry.value;
        } else if (const std::optional<Setting> s = SettingOfQuery(entry.key)) {
            // The length unit is stored as reported and never sent. BuildCommands reads it only to
            // pick the conversion mode.
            if (*s == kLengthUnit)
                settings.values[kLengthUnit] = entry.value;
            else
                verify.Take(settings.At(*s), entry.value);
        }
    }
}

// ---------------------------------------------------------------------------
// Display.

std::u16string ShownDimension(std::u16string_view printer_value, const values::CustomSizeList& list,
                              int conversion_mode) {
    // The list's bounds and format are passed with the value, so the text is shown in the list's
    // own unit.
    return FromPrinterUnit(conversion_mode, printer_value, list.Min(), list.Max(), list.format);
}

std::optional<bool> CustomSizeEnabled(std::u16string_view selected_size_value, bool has_selection) {
    // nullopt means "leave the custom size group as it is". This happens when nothing is selected
    // or the selection has no printer value.
    if (!has_selection || selected_size_value.empty()) return std::nullopt;
    return Same(selected_size_value, values::kCustomSizeValue);
}

// ---------------------------------------------------------------------------
// Apply.

const values::RefusedPair* FindRefusedPair(std::span<const values::RefusedPair> pairs,
                                           std::u16string_view size_text,
                                           std::u16string_view type_text,
                                           const StringSource& strings) {
    for (const auto& pair : pairs) {
        // The displayed texts are compared with the localized strings, ignoring case. The first
        // pair that matches both texts is returned.
        if (text::EqualsIgnoreCase(size_text, strings.Text(pair.size_id)) &&
            text::EqualsIgnoreCase(type_text, strings.Text(pair.type_id)))
            return &pair;
    }
    return nullptr;
}

std::optional<Refusal> CheckPairs(const ApplyControls& controls,
                                  std::u16string_view printer_options,
                                  const StringSource& strings) {
    const auto check = [&](std::span<const values::RefusedPair> pairs, int size_list, int type_list,
                           bool tray2) -> std::optional<Refusal> {
        std::u16string size_text = controls.ShownText(size_list);
        std::u16string type_text = controls.ShownText(type_list);
        if (!FindRefusedPair(pairs, size_text, type_text, strings)) return std::nullopt;
        return Refusal{tray2, size_list, std::move(size_text), std::move(type_text)};
    };
    // Tray 1 is checked first, and tray 2 only when the printer has one, so at most one refusal is
    // returned.
    if (auto r = check(values::kTray1Refused, ctl::kTray1SizeList, ctl::kTray1TypeList, false))
        return r;
    if (HasTray2(printer_options))
        return check(values::kTray2Refused, ctl::kTray2SizeList, ctl::kTray2TypeList, true);
    return std::nullopt;
}

std::u16string BuildCommands(const ApplyControls& controls, StoredSettings& settings,
                             std::u16string_view printer_options) {
    std::u16string text;
    // A setting is pending exactly when this Apply sends its line.
    const auto add = [&](Setting s, std::u16string line) {
        // An empty line means "not sent", so the setting's pending state is cleared. Appending it
        // adds nothing.
        if (line.empty()) Drop(settings.At(s));
        text += line;
    };
    const auto by_choice = [&](Setting s, int control) {
        const auto choice = controls.Choice(control);
        // A list with no choice sends nothing and drops any pending value.
        add(s, choice
                   ? BuildCommand(*choice, settings.At(s), DefaultFormat(s), Compare::kIgnoreCase)
                   : std::u16string());
    };
    const auto by_check = [&](Setting s, int control) {
        const auto checked = controls.Checked(control);
        add(s, checked ? BuildFromCheck(*checked, settings.At(s), DefaultFormat(s))
                       : std::u16string());
    };
    // The stored length unit decides how edited dimension text is converted to the printer's unit.
    const int mode = values::ListsForUnit(settings.values[kLengthUnit]).conversion_mode;
    const auto by_dimension = [&](Setting s, int control) {
        SettingRef ref = settings.At(s);
        const auto edited = controls.EditedDimension(control);
        // An edited dimension builds its own line. An unedited one that is still unconfirmed
        // resends its pending value, and otherwise it is dropped.
        if (edited)
            add(s, BuildFromUnitText(*edited, mode, ref, DefaultFormat(s)));
        else if (ref.changed)
            text += text::Format(DefaultFormat(s), {ref.pending});  // not confirmed yet
        else
            Drop(ref);
    };

    by_choice(kTray1Media, ctl::kTray1TypeList);

    // The size list stands for the size and the direction; the size's flag
    // covers both lines.
    SettingRef size = settings.At(kTray1Size);
    SettingRef direction = settings.At(kTray1Direction);
    // A selection whose printer value is empty leaves both the size and the direction as they
    // stand.
    if (const auto selected = controls.Choice(ctl::kTray1SizeList);
        selected && !selected->empty()) {
        const values::Tray1SizeTarget target = values::Tray1SizeFromListValue(*selected);
        const std::u16string_view now_size = Effective(size);
        // The direction's pending value is used only under the size's flag, because that flag
        // covers both lines.
        const std::u16string_view now_direction = size.changed
                                                      ? std::u16string_view(direction.pending)
                                                      : std::u16string_view(direction.stored);
        const bool lef = Same(target.direction, values::kLongEdgeFirst);
        // A long-edge target needs a long-edge direction. Any other target accepts any direction
        // that is not long-edge. Example: target ("A5", short edge) against "A5" with a stored
        // short-edge direction matches, so nothing new is queued.
        const bool matches =
            Same(now_size, target.size) && (lef ? Same(now_direction, values::kLongEdgeFirst)
                                                : !Same(now_direction, values::kLongEdgeFirst));
        if (!matches) {
            size.pending.assign(target.size);
            direction.pending.assign(target.direction);
            size.changed = true;
        }
    }
    // Both lines go out whenever the size is changed, including an unconfirmed change from an
    // earlier Apply.
    if (size.changed) {
        text += text::Format(DefaultFormat(kTray1Size), {size.pending});
        text += text::Format(DefaultFormat(kTray1Direction), {direction.pending});
    } else {
        Drop(size);
        // The direction's own changed flag is left alone; only the size's flag governs the pair.
        direction.pending.clear();
    }

    // The effective size is used, so a custom size chosen in this Apply already sends its height
    // and width.
    if (Same(Effective(size), values::kCustomSizeValue)) {
        by_dimension(kTray1Height, ctl::kTray1HeightList);
        by_dimension(kTray1Width, ctl::kTray1WidthList);
    } else {
        Drop(settings.At(kTray1Height));
        Drop(settings.At(kTray1Width));
    }
    by_check(kTray1Popup, ctl::kTray1PopupCheck);

    if (HasTray2(printer_options)) {
        by_choice(kTray2Media, ctl::kTray2TypeList);
        // When by_choice produced no line, the flag was cleared, so the fixed short-edge direction
        // line goes out only with a tray 2 media line.
        if (settings.changed[kTray2Media])
            text += text::Format(kTray2DirectionFormat, {values::kShortEdgeFirst});
        by_choice(kTray2Size, ctl::kTray2SizeList);
        by_check(kTray2Popup, ctl::kTray2PopupCheck);
    } else {
        // Without tray 2, nothing is sent for it and its pending values are cleared.
        for (Setting s : {kTray2Media, kTray2Size, kTray2Popup})
            Drop(settings.At(s));
    }
    // The commands are joined in page order. The result is empty when nothing is to be sent.
    return text;
}

}  // namespace ov::pages::tray
