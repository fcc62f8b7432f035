// The toner alert's rules: levels, the reminder state and the reordering
// program's arguments. See toner_alert.h.
#include "statuswnd/toner_alert.h"

#include <array>

namespace ov::sw {

namespace {

// Loop bounds over the packed bytes: yellow is byte 0 and black byte 3, as in TonerRemain.
constexpr int kYellow = 0;
constexpr int kBlack = 3;
// A remain byte of this value takes its level from ErrSupplies: empty only when the supply byte
// equals kSupplyEmpty, otherwise none.
constexpr std::uint8_t kLevelByteUnknownToner = 254;
constexpr std::uint8_t kSupplyEmpty = 17;
// Remain bytes up to this are percentages; larger ones are treated as unknown levels.
constexpr std::uint8_t kMaxPercent = 100;
// UsableReorderProgram rejects configured paths longer than this.
constexpr std::size_t kMaxProgramChars = 259;

// Replaces one byte: WithByte(0xFFFFFFFF, 1, 2) gives 0xFFFF02FF. The index must be 0..3, since 4
// would shift by 32.
std::uint32_t WithByte(std::uint32_t packed, int index, std::uint8_t value) {
    const int shift = 8 * index;
    return (packed & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value) << shift);
}

// Thresholds are tested from the lowest up: 5 gives kAlertEmpty, 6 to 15 kAlertLower, 16 to 20
// kAlertLow, 21 to 100 none, and 101 to 253 or 255 unknown.
std::uint8_t LevelOf(std::uint8_t remain, std::optional<std::uint8_t> supply) {
    if (remain <= 5) return kAlertEmpty;
    if (remain <= 15) return kAlertLower;
    if (remain <= 20) return kAlertLow;
    if (remain <= kMaxPercent) return kAlertNone;
    if (remain == kLevelByteUnknownToner) return supply == kSupplyEmpty ? kAlertEmpty : kAlertNone;
    return kAlertUnknown;
}

// Per cartridge of the reordering arguments, black first.
struct ReorderCartridge {
    // The TonerRemain index read for this cartridge; the table lists black (3) first, so the
    // arguments follow that order.
    int byte;
    // Written to the record text as is, while colour_plain, the same argument without quotes, goes
    // to argv.
    std::u16string_view colour;  // with its quotes
    std::u16string_view colour_plain;
    std::u16string_view yield_arg;
    std::u16string_view level_arg;
    // Appended after yield_arg only while this cartridge's level is known.
    int yield;
};
constexpr std::array<ReorderCartridge, 4> kReorderCartridges = {{
    {3, u"/KCMY:\"00\"", u"/KCMY:00", u"/KTS:", u"/KTL:", 3000},
    {2, u"/KCMY2:\"10\"", u"/KCMY2:10", u"/KTS2:", u"/KTL2:", 2500},
    {1, u"/KCMY3:\"20\"", u"/KCMY3:20", u"/KTS3:", u"/KTL3:", 2500},
    {0, u"/KCMY4:\"30\"", u"/KCMY4:30", u"/KTS4:", u"/KTL4:", 2500},
}};

struct LanguageCode {
    std::uint32_t display_lang;
    std::u16string_view code;
};
// DisplayLang values that have a panel code; any value missing here becomes "99" in
// PanelLanguageCode.
constexpr std::array<LanguageCode, 13> kLanguageCodes = {{
    {1, u"0"},
    {2, u"1"},
    {3, u"2"},
    {4, u"3"},
    {5, u"4"},
    {6, u"5"},
    {7, u"7"},
    {8, u"9"},
    {9, u"6"},
    {10, u"20"},
    {11, u"21"},
    {12, u"8"},
    {14, u"11"},
}};

// Digits are ASCII, so each byte widens directly into one UTF-16 unit.
std::u16string Decimal(unsigned value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Adds "name:"value"" to the record text and "name:value" to argv.
void AddQuoted(ReorderArguments& out, std::u16string_view name, std::u16string_view value) {
    // A blank goes in only before the second and later arguments, so the text never starts with
    // one.
    if (!out.text.empty()) out.text += u' ';
    out.text += name;
    out.text += u'"';
    out.text += value;
    out.text += u'"';
    // Gets name and value joined without quotes: "/LP:" and P give "/LP:P".
    out.argv.push_back(std::u16string(name) + std::u16string(value));
}

// For arguments without quotes: the same text goes to the record and to argv.
void AddPlain(ReorderArguments& out, std::u16string_view text) {
    if (!out.text.empty()) out.text += u' ';
    out.text += text;
    out.argv.emplace_back(text);
}

}  // namespace

AlertLevels ComputeAlertLevels(status::Bytes toner_remain, status::Bytes err_supplies) {
    AlertLevels out;
    // Colour and black are gathered over the loop and combined only once all four cartridges are
    // seen.
    bool colour_out = false;
    bool black_out = false;
    for (int i = kYellow; i <= kBlack; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const std::optional<std::uint8_t> remain =
            index < toner_remain.size() ? std::optional(toner_remain[index]) : std::nullopt;
        const std::optional<std::uint8_t> supply =
            index < err_supplies.size() ? std::optional(err_supplies[index]) : std::nullopt;
        // An unset remain makes this byte kAlertUnknown, whatever the supply says.
        out.levels = WithByte(out.levels, i, remain ? LevelOf(*remain, supply) : kAlertUnknown);
        // An unset optional never equals 0, so an unread remain never counts as empty.
        const bool empty = remain == 0;
        if (i == kBlack) {
            // Black is out when empty or when its supply byte is present and is not 0, 3 or 6.
            black_out = empty || (supply && *supply != 0 && *supply != 3 && *supply != 6);
        } else {
            // Any colour cartridge that is empty, or whose supply byte is 10 or kSupplyEmpty, puts
            // colour out; an unset supply matches neither.
            colour_out = colour_out || empty || supply == 10 || supply == kSupplyEmpty;
        }
    }
    // True only while black still prints; with black out as well it stays false.
    out.colour_out = colour_out && !black_out;
    return out;
}

ReminderUpdate UpdateReminder(std::uint32_t levels, std::uint32_t stored, AlertMode mode) {
    ReminderUpdate out;
    // Starting from the stored state lets bytes whose level is unknown keep what was stored.
    out.state = stored;
    for (int i = kYellow; i <= kBlack; ++i) {
        const std::uint8_t c = ByteOf(levels, i);
        const std::uint8_t e = ByteOf(stored, i);
        // The stored level with the already-ordered bit cleared; a lower level means a fuller
        // cartridge.
        const std::uint8_t level_part = e & static_cast<std::uint8_t>(~kAlreadyOrdered);
        if (c == kAlertUnknown) continue;
        // No alert level clears the byte, already-ordered bit included, so a later drop reminds
        // afresh.
        if (c == kAlertNone) {
            out.state = WithByte(out.state, i, 0);
            continue;
        }
        // Never alerts: it only clears a byte whose cartridge became fuller than stored, so the
        // next shown evaluation alerts anew.
        if (mode == AlertMode::kBackground) {
            if (c < level_part) out.state = WithByte(out.state, i, 0);
            continue;
        }
        // kShow and kQuiet take this same path. Not yet ordered: stored 1 and level 2 store 2 and
        // alert; an equal empty level only sets still_empty.
        if ((e & kAlreadyOrdered) == 0) {
            if (c != e) {
                out.state = WithByte(out.state, i, c);
                out.alert = true;
            } else if (c == kAlertEmpty) {
                out.still_empty = true;
            }
        } else if (c < level_part) {
            // A fuller cartridge than the one ordered for: remind again.
            out.state = WithByte(out.state, i, c);
            out.alert = true;
        } else {
            // Keeps bit 7 and takes the new level: stored 0x81 with level 4 becomes 0x84, with no
            // alert until the cartridge is fuller.
            out.state = WithByte(out.state, i, static_cast<std::uint8_t>((e & 0xF0) | (c & 0x0F)));
        }
    }
    return out;
}

std::uint32_t ReminderAlreadyOrdered(std::uint32_t levels, std::uint32_t stored) {
    // Cartridges with no alert level stay 0 here; for example, level 2 becomes 0x82.
    std::uint32_t out = 0;
    for (int i = kYellow; i <= kBlack; ++i) {
        const std::uint8_t c = ByteOf(levels, i);
        if (c == kAlertUnknown)
            out = WithByte(out, i, ByteOf(stored, i));
        else if (c != kAlertNone)
            out = WithByte(out, i, static_cast<std::uint8_t>(c | kAlreadyOrdered));
    }
    return out;
}

int LayoutStateAfterAlert(const LayoutInputs& in) {
    // The other-port case is checked first, ahead of the alert: an error there gives 5, otherwise
    // 6.
    if (in.other_port) return in.error ? 5 : 6;
    if (in.alert) return in.error ? 4 : 1;
    if (in.error) return 3;
    // State 2 needs both an earlier empty alert and the alert window being hidden.
    if (in.still_empty && in.alert_hidden) return 2;
    return 0;
}

bool AnyCartridgeEmpty(std::uint32_t levels) {
    for (int i = kYellow; i <= kBlack; ++i)
        if (ByteOf(levels, i) == kAlertEmpty) return true;
    return false;
}

// Linear search; no value, or one not in kLanguageCodes, gives "99".
std::u16string PanelLanguageCode(std::optional<std::uint32_t> display_lang) {
    if (display_lang)
        for (const LanguageCode& l : kLanguageCodes)
            if (l.display_lang == *display_lang) return std::u16string(l.code);
    return u"99";
}

std::optional<ReorderArguments> BuildReorderArguments(std::u16string_view printer_name,
                                                      std::u16string_view service_tag,
                                                      std::optional<std::uint32_t> display_lang,
                                                      status::Bytes toner_remain) {
    // Gives nothing for an empty printer name; an empty service tag only drops /ST.
    if (printer_name.empty()) return std::nullopt;
    if (printer_name.find(u'"') != std::u16string_view::npos ||
        service_tag.find(u'"') != std::u16string_view::npos)
        return std::nullopt;
    ReorderArguments out;
    // Argument order: /LP, /ST when present, /DL, then each cartridge's colour, yield and level,
    // black first.
    AddQuoted(out, u"/LP:", printer_name);
    if (!service_tag.empty()) AddQuoted(out, u"/ST:", service_tag);
    AddQuoted(out, u"/DL:", PanelLanguageCode(display_lang));
    for (const ReorderCartridge& c : kReorderCartridges) {
        const auto index = static_cast<std::size_t>(c.byte);
        // 254 and every other value above 100 count as unknown, as does a missing byte.
        const bool known = index < toner_remain.size() && toner_remain[index] <= kMaxPercent;
        // The colour is added by hand because its record text keeps quotes while its argv entry
        // has none.
        if (!out.text.empty()) out.text += u' ';
        out.text += c.colour;
        out.argv.emplace_back(c.colour_plain);
        // Black at 40 gives "/KTS:3000" and "/KTL:40"; when unknown, both names are written with
        // nothing after them.
        AddPlain(out, std::u16string(c.yield_arg) +
                          (known ? Decimal(static_cast<unsigned>(c.yield)) : u""));
        AddPlain(out, std::u16string(c.level_arg) + (known ? Decimal(toner_remain[index]) : u""));
    }
    return out;
}

std::optional<std::u16string> UsableReorderProgram(std::optional<std::u16string> configured) {
    // Only a path starting with '/' is accepted; a relative, empty or over-259-character path
    // gives nothing.
    if (!configured || configured->empty() || configured->size() > kMaxProgramChars ||
        configured->front() != u'/')
        return std::nullopt;
    return configured;
}

}  // namespace ov::sw
