/*
 * Applies control commands to a running Printer, either one at a time from a client or as timed
 * steps from a scenario file. RunControl discards any save failure left over, runs RunCommand, and
 * turns a failed save into a failure of an otherwise accepted command. RunCommand matches the
 * first word and the word count against a chain of branches. Most branches write straight into the
 * printer's conditions; the rest call Printer methods. ParseScenario turns text into steps whose
 * times never go backwards, and ScenarioRunner feeds each step to RunControl once its time
 * arrives, logging every result as a printer event.
 */
#include "outside/printersim/core/control.h"

#include <algorithm>
#include <cstdio>

#include "outside/printersim/core/password.h"
#include "platform/clock/clock.h"

namespace ov::printersim {

namespace {

// Text defaults to empty, so a command with nothing to show answers ok with no lines.
ControlResult Ok(std::string text = {}) {
    return {true, std::move(text)};
}
ControlResult Fail(std::string text) {
    return {false, std::move(text)};
}

// Matches each entry case-insensitively, so a full colour name or its one-letter form gives the
// same index; for example "M" and "magenta" both give kMagenta.
std::optional<int> CartridgeIndex(std::string_view name) {
    static constexpr std::pair<std::string_view, int> kNames[] = {
        {"yellow", kYellow}, {"y", kYellow}, {"magenta", kMagenta}, {"m", kMagenta},
        {"cyan", kCyan},     {"c", kCyan},   {"black", kBlack},     {"k", kBlack},
    };
    for (const auto& [n, i] : kNames)
        if (EqualsNoCase(n, name)) return i;
    return std::nullopt;
}

// "drum" and "phd" are two spellings of the same unit, and both give kDrum.
std::optional<int> UnitIndex(std::string_view name) {
    if (EqualsNoCase(name, "fuser")) return kFuser;
    if (EqualsNoCase(name, "belt")) return kBelt;
    if (EqualsNoCase(name, "drum") || EqualsNoCase(name, "phd")) return kDrum;
    return std::nullopt;
}

// Rejects values above 255 instead of truncating them: "255" gives 255, while "256" gives nullopt.
std::optional<std::uint8_t> Byte(std::string_view s) {
    auto n = ParseNumber(s);
    if (!n || *n > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*n);
}

// A printer error code "CCC-LLL" (chain and link, neither above 65535, not both 0).
std::optional<std::uint32_t> ParseErrorCode(std::string_view code) {
    // Splits at the first dash, so "075-102" gives chain 75 and link 102. "75" has no dash, "0-0"
    // is refused, and "70000-1" fails the 16-bit limit.
    const auto dash = code.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto chain = ParseNumber(code.substr(0, dash));
    const auto link = ParseNumber(code.substr(dash + 1));
    if (!chain || !link || *chain > 0xFFFF || *link > 0xFFFF || (*chain == 0 && *link == 0))
        return std::nullopt;
    return ErrorCode(*chain, *link);
}

// Same rule as Byte with a 16-bit limit: "65535" is accepted and "65536" gives nullopt.
std::optional<std::uint16_t> U16(std::string_view s) {
    auto n = ParseNumber(s);
    if (!n || *n > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(*n);
}

// Always prints eight upper-case hex digits after "0x", for example 255 becomes "0x000000FF". That
// is ten characters plus the terminator, which fits the 16-byte buffer.
std::string Hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Joins words[from..] with single spaces. When `from` is at or past the end, the result is empty.
// It rebuilds multi-word job names and echoes commands back in messages.
std::string Join(std::span<const std::string> words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

// A variable of DEFAULT or a word of IWASETTCPIP, in the printer's spelling.
std::optional<std::string> SettingName(std::string_view name) {
    // Variables are looked up before TCP/IP words, and the printer's own spelling is returned, so
    // a refused list holds one spelling whatever case the user typed.
    if (const auto* v = FindVariable(name)) return std::string(v->name);
    if (const auto w = FindTcpIpWord(name)) return std::string(*w);
    return std::nullopt;
}

// A name the printer can answer "?" for: a variable of DINQUIRE or an INFO
// category.
std::optional<std::string> QueryName(std::string_view name) {
    if (const auto* v = FindVariable(name)) return std::string(v->name);
    // IWAPANELLOCK is accepted by name here, ahead of the INFO category lookup.
    if (EqualsNoCase(name, "IWAPANELLOCK")) return std::string("IWAPANELLOCK");
    if (const auto c = FindInfoCategory(name)) return std::string(*c);
    return std::nullopt;
}

// `options WORD...` replaces the list; `options +WORD -WORD...` adds and
// removes words; `options none` empties it.
ControlResult ChangeOptions(Printer& p, std::span<const std::string> w) {
    // Three modes: a lone "none" empties the list. Words that all carry + or - edit the current
    // list. Words with no sign replace it. Every word is upper-cased and must pass IsDeviceKey,
    // and any bad word fails before SetOptions runs, so the list stays as it was. Example: with
    // options [A, B], "options -a +c" erases A to leave [B], then erases and appends C to give [B,
    // C].
    constexpr std::string_view kUsage = "options WORD... | options +WORD|-WORD... | options none";
    if (w.size() == 2 && EqualsNoCase(w[1], "none")) return p.SetOptions({}), Ok();
    const auto edits = [](const std::string& word) {
        return !word.empty() && (word.front() == '+' || word.front() == '-');
    };
    const std::size_t edit_count =
        static_cast<std::size_t>(std::count_if(w.begin() + 1, w.end(), edits));
    // Signed and unsigned words may not be mixed, since it would be unclear whether the list is
    // edited or replaced.
    if (edit_count != 0 && edit_count != w.size() - 1)
        return Fail("either replace the options or add and remove words: " + std::string(kUsage));
    std::vector<std::string> options = edit_count ? p.options() : std::vector<std::string>{};
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string_view word = edit_count ? std::string_view(w[i]).substr(1) : w[i];
        const std::string upper = UpperAscii(word);
        if (!IsDeviceKey(upper)) return Fail("bad option word: " + w[i]);
        // Erasing before appending keeps each word in the list once, so "+X" on a word already
        // present moves it to the end.
        std::erase(options, upper);
        if (!edit_count || w[i].front() == '+') options.push_back(upper);
    }
    p.SetOptions(std::move(options));
    return Ok();
}

// Builds key=value lines: the state name, each status word in hex, the printer error, firmware
// status, panel lock, fault and page count, and then each encoded status value as hex bytes.
ControlResult StatusText(const Printer& p) {
    const auto v = p.Status();
    std::string out = "state=" + p.StateName() + "\n";
    out += "words=";
    for (std::size_t i = 0; i < v.current_status.size(); ++i)
        out += (i ? " " : "") + Hex32(v.current_status[i]);
    out += "\n";
    char code[32];
    // Prints the high 16 bits and the low 16 bits as chain-link with at least three digits each,
    // so 0x004B0066 is shown as "075-102".
    std::snprintf(code, sizeof code, "%03u-%03u", v.err_hw_error >> 16, v.err_hw_error & 0xFFFF);
    out += std::string("error=") + code + "\n";
    out += "fwstatus=" + std::to_string(v.fw_status) + "\n";
    out += std::string("panel_lock=") + (p.panel_locked() ? "on" : "off") + "\n";
    out += "fault=" + std::string(FaultName(p.fault())) + "\n";
    out += "pages=" + std::to_string(p.pages()) + "\n";
    for (const auto& [name, bytes] : v.Encoded())
        out += std::string(name) + "=" + HexBytes(bytes) + "\n";
    return Ok(out);
}

}  // namespace

std::string ControlHelp() {
    return "status                           derived status values and state\n"
           "cover front|toner open|close     open or close a cover\n"
           "jam LOCATION | jam clear [LOC]   paper jam at ssf, tray1, tray2, tray12, front,\n"
           "                                 output, belt, exit, duplex, other, or a jam\n"
           "                                 code (075-102, 077-102...); or clear it\n"
           "toner COLOUR LEVEL               level 0-100 (254 unknown) of "
           "yellow|magenta|cyan|black\n"
           "supply COLOUR CODE|auto          supply condition code, or follow the level\n"
           "unit fuser|belt|drum CODE        condition code of a periodically replaced unit\n"
           "paper TRAY load|take|open|close|LEVEL   tray1, tray2 or ssf\n"
           "paper TRAY size SIZE|auto        loaded paper: LETTER, A4, LEGAL... or a code;\n"
           "                                 auto follows the tray's setting\n"
           "paper TRAY type TYPE|auto        loaded paper type: NORMAL, THICK... or a code\n"
           "paper TRAY state N|auto          installed state PrinterBinConfig reports\n"
           "paper TRAY request|mismatch|out  a job's paper request the tray cannot meet\n"
           "                                 (load clears it)\n"
           "bin ID STATE [LEVEL] | bin ID remove   another PrinterBinConfig entry (3-5, 1001)\n"
           "optconfig ID VALUE | optconfig ID remove   another PrinterOptConfig entry\n"
           "condition NAME on [CCC-LLL [DETAIL]] | condition NAME off | condition clear\n"
           "                                 a status condition: no-info, info-refused,\n"
           "                                 unsupported, deleting, overheat, ctd-dirty,\n"
           "                                 memory-full, disk-full, pdl-error, auth-error,\n"
           "                                 download-error, wireless-error, job-paused,\n"
           "                                 preparing, ctd-warning, acquiring, paused,\n"
           "                                 offline\n"
           "power on|off                     switch the printer\n"
           "sleep | wake                     power saver\n"
           "reboot                           restart (offline, warm-up, ready)\n"
           "lock PIN | unlock                panel lock with a 4-digit password\n"
           "fwstatus CODE|auto               pin the firmware status code\n"
           "hwerror CCC-LLL [DETAIL] | hwerror clear   printer error\n"
           "env TEMP HUMIDITY                environment sensor readings\n"
           "fault none|silent|slow|cut|garbage|unknown\n"
           "iotresult N                      answer of machine checks (0 runs the check)\n"
           "iotsilent N|off                  fall silent after N more check reports\n"
           "queue add OWNER NAME... | queue clear   jobs inside the printer\n"
           "jobs                             printed jobs\n"
           "events                           what the printer did\n"
           "get VARIABLE | set VARIABLE VALUE   a DEFAULT variable or an IWASETTCPIP word,\n"
           "                                 set as the panel would\n"
           "clock KEY=VALUE...               set the clock, zone or formats (as IWACLOCKSETTING)\n"
           "refuse VARIABLE... | refuse none   keep these variables at DEFAULT and these\n"
           "                                 words at IWASETTCPIP\n"
           "force VARIABLE [VALUE]           hold a variable or IWASETTCPIP word at exactly\n"
           "                                 VALUE (empty without), past every check\n"
           "unknown NAME... | unknown none   answer ? for these variables or INFO categories\n"
           "options [WORD...|+WORD|-WORD...|none]   the words of INFO IWAOPTIONS\n"
           "scenario FILE                    run a scenario file\n";
}

namespace {
ControlResult RunCommand(Printer& p, std::span<const std::string> w);
}  // namespace

// A change that could not be saved is reported as a failure: the printer
// holds it now but would lose it at the next start.
ControlResult RunControl(Printer& p, std::span<const std::string> w) {
    // The first call throws away a failure left from earlier work, so the check after the command
    // sees only saves this command caused. A command that already failed keeps its own message.
    p.TakeSaveFailure();
    ControlResult result = RunCommand(p, w);
    if (std::string why = p.TakeSaveFailure(); !why.empty() && result.ok)
        return Fail("taken but not saved: " + why);
    return result;
}

namespace {

// Only the command word is lower-cased; each argument is compared case-insensitively where it is
// checked. Order matters: the paper size, type, state and request branches must come before the
// general three-word paper branch. Otherwise "paper tray1 mismatch" would reach that branch and
// fail as a bad level. A known command with the wrong word count falls through to the final
// failure.
ControlResult RunCommand(Printer& p, std::span<const std::string> w) {
    if (w.empty()) return Fail("no command");
    const std::string cmd = LowerAscii(w[0]);
    const std::size_t n = w.size();
    // A reference to the printer's live conditions; the branches below change them in place.
    auto& c = p.conditions();

    if (cmd == "help") return Ok(ControlHelp());
    if (cmd == "status") return StatusText(p);
    if (cmd == "cover" && n == 3) {
        std::uint32_t bit = 0;
        if (EqualsNoCase(w[1], "front"))
            bit = kFrontCover;
        else if (EqualsNoCase(w[1], "toner"))
            bit = kTonerCover;
        else
            return Fail("cover is front or toner");
        // Covers are bits in one mask, so opening or closing one cover leaves the other cover's
        // bit alone.
        if (EqualsNoCase(w[2], "open"))
            c.covers |= bit;
        else if (EqualsNoCase(w[2], "close"))
            c.covers &= ~bit;
        else
            return Fail("cover ... open|close");
        p.Log("cover " + LowerAscii(w[1]) + " " + LowerAscii(w[2]));
        return Ok();
    }
    if (cmd == "jam" && n >= 2) {
        // A bare "jam clear" zeroes every jam bit, and "jam clear LOC" clears only that location's
        // bit. Raising a jam ORs its bit in, so several jams can be active at once.
        if (EqualsNoCase(w[1], "clear")) {
            if (n == 2)
                c.jams = 0;
            else if (const auto* j = FindJamLocation(w[2]))
                c.jams &= ~j->bit;
            else
                return Fail("unknown jam location: " + w[2]);
            p.Log("jam cleared");
            return Ok();
        }
        const auto* j = FindJamLocation(w[1]);
        if (!j) return Fail("unknown jam location: " + w[1]);
        c.jams |= j->bit;
        p.Log("paper jam at " + std::string(j->name));
        return Ok();
    }
    if (cmd == "toner" && n == 3) {
        const auto i = CartridgeIndex(w[1]);
        const auto level = Byte(w[2]);
        // Levels 0 to 100 are accepted, plus 254 meaning unknown; 101 to 253 and 255 are refused.
        if (!i || !level || (*level > 100 && *level != 254)) return Fail("toner COLOUR 0-100|254");
        c.toner[*i] = *level;
        return Ok();
    }
    if (cmd == "supply" && n == 3) {
        const auto i = CartridgeIndex(w[1]);
        if (!i) return Fail("unknown cartridge: " + w[1]);
        // "auto" drops the pinned code, so the supply condition follows the toner level again.
        if (EqualsNoCase(w[2], "auto"))
            c.supply[*i].reset();
        else if (auto code = Byte(w[2]))
            c.supply[*i] = *code;
        else
            return Fail("supply COLOUR CODE|auto");
        return Ok();
    }
    if (cmd == "unit" && n == 3) {
        const auto i = UnitIndex(w[1]);
        const auto code = Byte(w[2]);
        if (!i || !code) return Fail("unit fuser|belt|drum CODE");
        c.units[*i] = *code;
        return Ok();
    }
    if (cmd == "paper" && n == 4 && EqualsNoCase(w[2], "size")) {
        const auto i = TrayIndex(w[1]);
        if (!i) return Fail("tray is tray1, tray2 or ssf");
        auto& t = c.trays[*i];
        // Every paper command refuses a tray whose installed flag is false.
        if (!t.installed) return Fail(w[1] + " is not installed");
        if (EqualsNoCase(w[3], "auto"))
            t.loaded_size.reset();
        else if (auto code = ParsePaperSize(w[3]))
            t.loaded_size = *code;
        else
            return Fail("paper TRAY size SIZE|auto (LETTER, A4, LEGAL... or a code 0-65535)");
        p.Log("paper " + LowerAscii(w[1]) + " size " + std::to_string(t.ReportedSize()));
        return Ok();
    }
    if (cmd == "paper" && n == 4 && EqualsNoCase(w[2], "type")) {
        const auto i = TrayIndex(w[1]);
        if (!i) return Fail("tray is tray1, tray2 or ssf");
        auto& t = c.trays[*i];
        if (!t.installed) return Fail(w[1] + " is not installed");
        if (EqualsNoCase(w[3], "auto")) {
            t.loaded_type.reset();
        } else if (const std::uint8_t code = PaperTypeCode(w[3]); code != 255) {
            t.loaded_type = code;
        } else if (auto number = Byte(w[3])) {
            t.loaded_type = *number;
        } else {
            return Fail("paper TRAY type TYPE|auto (NORMAL, THICK... or a code 0-255)");
        }
        p.Log("paper " + LowerAscii(w[1]) + " type " + std::to_string(t.ReportedType()));
        return Ok();
    }
    if (cmd == "paper" && n == 4 && EqualsNoCase(w[2], "state")) {
        const auto i = TrayIndex(w[1]);
        if (!i) return Fail("tray is tray1, tray2 or ssf");
        auto& t = c.trays[*i];
        if (!t.installed) return Fail(w[1] + " is not installed");
        if (EqualsNoCase(w[3], "auto"))
            t.reported_state.reset();
        else if (auto state = U16(w[3]))
            t.reported_state = *state;
        else
            return Fail("paper TRAY state N|auto");
        return Ok();
    }
    if (cmd == "paper" && n == 3 &&
        (EqualsNoCase(w[2], "request") || EqualsNoCase(w[2], "mismatch") ||
         EqualsNoCase(w[2], "out"))) {
        const auto i = TrayIndex(w[1]);
        if (!i) return Fail("tray is tray1, tray2 or ssf");
        if (!c.trays[*i].installed) return Fail(w[1] + " is not installed");
        // Only one paper request is kept at a time. A new request replaces the kind and the tray
        // of any earlier one.
        c.paper_request = EqualsNoCase(w[2], "request")    ? PaperRequest::kNotInTray
                          : EqualsNoCase(w[2], "mismatch") ? PaperRequest::kMismatch
                                                           : PaperRequest::kNoPaper;
        c.paper_request_tray = *i;
        p.Log("paper " + LowerAscii(w[1]) + " " + LowerAscii(w[2]));
        return Ok();
    }
    if (cmd == "paper" && n == 3) {
        const auto i = TrayIndex(w[1]);
        if (!i) return Fail("tray is tray1, tray2 or ssf");
        auto& t = c.trays[*i];
        if (!t.installed) return Fail(w[1] + " is not installed");
        // The single-sheet feeder is filled to kLevelPresent on load, and the other trays are
        // filled to 100.
        const bool ssf = t.id == kSsf;
        if (EqualsNoCase(w[2], "load")) {
            t.level = ssf ? kLevelPresent : 100;
            // Loading paper meets the job's request of this tray.
            if (c.paper_request_tray == *i) c.paper_request = PaperRequest::kNone;
        } else if (EqualsNoCase(w[2], "take"))
            t.level = 0;
        else if (EqualsNoCase(w[2], "open")) {
            // The level is saved only when the tray is not already open. Example: level 60, open
            // saves 60, a second open keeps 60, and close restores 60. Close on a tray that is not
            // open changes nothing.
            if (t.level != kLevelOpen) t.level_when_closed = t.level;
            t.level = kLevelOpen;
        } else if (EqualsNoCase(w[2], "close")) {
            if (t.level == kLevelOpen) t.level = t.level_when_closed;
        } else if (auto level = Byte(w[2]))
            t.level = *level;
        else
            return Fail("paper TRAY load|take|open|close|LEVEL");
        p.Log("paper " + LowerAscii(w[1]) + " " + LowerAscii(w[2]));
        return Ok();
    }
    if (cmd == "condition" && n >= 2) {
        if (n == 2 && EqualsNoCase(w[1], "clear")) {
            c.raised.clear();
            p.Log("conditions cleared");
            return Ok();
        }
        const auto* sc = FindStatusCondition(w[1]);
        if (!sc) return Fail("unknown condition: " + w[1] + " (try help)");
        // Any earlier raise of this condition is removed first, so "on" replaces it with the new
        // code and detail rather than adding a second entry, and "off" simply leaves it removed.
        std::erase_if(c.raised, [&](const RaisedCondition& r) { return r.condition == sc; });
        if (n == 3 && EqualsNoCase(w[2], "off")) {
            p.Log("condition " + std::string(sc->name) + " off");
            return Ok();
        }
        if (n < 3 || n > 5 || !EqualsNoCase(w[2], "on"))
            return Fail(
                "condition NAME on [CCC-LLL [DETAIL]] | condition NAME off | condition clear");
        // The code comes from the condition's table entry and the detail starts at 0. An optional
        // CCC-LLL and an optional detail override them.
        RaisedCondition r{sc, sc->code, 0};
        if (n >= 4) {
            const auto code = ParseErrorCode(w[3]);
            if (!code) return Fail("bad error code: " + w[3]);
            r.code = *code;
        }
        if (n == 5) {
            const auto d = ParseNumber(w[4]);
            if (!d) return Fail("bad detail: " + w[4]);
            r.detail = static_cast<std::uint32_t>(*d);
        }
        c.raised.push_back(r);
        p.Log("condition " + std::string(sc->name) + " on");
        return Ok();
    }
    if (cmd == "bin" && (n == 3 || n == 4)) {
        const auto id = U16(w[1]);
        // The ids of the fixed trays and 0 are refused, which the message gives as 0, 1, 2 and
        // 2001. Removing before adding means a repeated id replaces its entry, and a missing LEVEL
        // defaults to 100.
        if (!id || *id == kTray1 || *id == kTray2 || *id == kSsf || *id == 0)
            return Fail("bin ID (not 0, 1, 2 or 2001) STATE [LEVEL] | bin ID remove");
        std::erase_if(c.extra_bins, [&](const ExtraBin& b) { return b.id == *id; });
        // Removing an id that is not in the list still succeeds.
        if (n == 3 && EqualsNoCase(w[2], "remove")) return Ok();
        const auto state = U16(w[2]);
        const auto level = n == 4 ? Byte(w[3]) : std::optional<std::uint8_t>(100);
        if (!state || !level) return Fail("bin ID STATE [LEVEL] | bin ID remove");
        c.extra_bins.push_back({*id, *state, *level});
        return Ok();
    }
    if (cmd == "optconfig" && n == 3) {
        const auto id = U16(w[1]);
        // Id 1 is refused. As with bins, an existing entry for the id is removed first, so setting
        // the same id twice leaves one entry.
        if (!id || *id == 1) return Fail("optconfig ID (not 1) VALUE | optconfig ID remove");
        std::erase_if(c.extra_options, [&](const ExtraOption& o) { return o.id == *id; });
        if (EqualsNoCase(w[2], "remove")) return Ok();
        const auto value = U16(w[2]);
        if (!value) return Fail("optconfig ID VALUE | optconfig ID remove");
        c.extra_options.push_back({*id, *value});
        return Ok();
    }
    if (cmd == "power" && n == 2) {
        if (EqualsNoCase(w[1], "on"))
            p.SetPower(true);
        else if (EqualsNoCase(w[1], "off"))
            p.SetPower(false);
        else
            return Fail("power on|off");
        return Ok();
    }
    // The comma operator calls the printer method and then returns Ok().
    if (cmd == "sleep" && n == 1) return p.Sleep(), Ok();
    if (cmd == "wake" && n == 1) return p.Wake(), Ok();
    if (cmd == "reboot" && n == 1) return p.Reboot(), Ok();
    if (cmd == "lock" && n == 2) {
        // The password is checked before LockPanel, so an invalid one leaves the lock unchanged.
        if (!IsValidPanelPassword(w[1])) return Fail("the password has 4 digits");
        p.LockPanel(w[1]);
        return Ok();
    }
    if (cmd == "unlock" && n == 1) return p.UnlockPanel(), Ok();
    if (cmd == "fwstatus" && n == 2) {
        if (EqualsNoCase(w[1], "auto"))
            c.fw_status.reset();
        else if (auto v = ParseNumber(w[1]))
            c.fw_status = *v;
        else
            return Fail("fwstatus CODE|auto");
        return Ok();
    }
    if (cmd == "hwerror" && (n == 2 || n == 3)) {
        // "clear" zeroes both the code and the detail. The clear word alone with a detail does not
        // match here; it is parsed as a code, which fails.
        if (EqualsNoCase(w[1], "clear") && n == 2) {
            c.hw_error = 0;
            c.hw_detail = 0;
            return Ok();
        }
        const auto& code = w[1];
        const auto parsed = ParseErrorCode(code);
        if (!parsed) return Fail("hwerror CCC-LLL [DETAIL]");
        std::uint32_t detail = 0;
        if (n == 3) {
            auto d = ParseNumber(w[2]);
            if (!d) return Fail("bad detail: " + w[2]);
            detail = *d;
        }
        c.hw_error = *parsed;
        c.hw_detail = detail;
        p.Log("printer error " + code);
        return Ok();
    }
    if (cmd == "env" && n == 3) {
        // Each reading must be 1 to 16 characters and free of CR, LF and FF, so it cannot break a
        // reply line.
        for (const auto& s : {w[1], w[2]})
            if (s.empty() || s.size() > 16 || s.find_first_of("\r\n\f") != std::string::npos)
                return Fail("env TEMP HUMIDITY");
        p.SetEnvironment(w[1], w[2]);
        return Ok();
    }
    if (cmd == "fault" && n == 2) {
        const auto f = ParseFault(w[1]);
        if (!f) return Fail("fault none|silent|slow|cut|garbage|unknown");
        p.set_fault(*f);
        p.Log("fault " + std::string(FaultName(*f)));
        return Ok();
    }
    if (cmd == "iotresult" && n == 2) {
        // Parsed with ParseDecimal; per the help text, 0 makes the printer run the check instead
        // of answering a fixed result.
        const auto v = ParseDecimal(w[1]);
        if (!v) return Fail("iotresult N");
        p.set_iot_answer(*v);
        return Ok();
    }
    if (cmd == "iotsilent" && n == 2) {
        if (EqualsNoCase(w[1], "off")) {
            p.SilenceAfterIotReports(std::nullopt);
            return Ok();
        }
        const auto v = ParseDecimal(w[1]);
        // N must be between 0 and 100, and "off" removes the limit.
        if (!v || *v < 0 || *v > 100) return Fail("iotsilent N|off (N 0 to 100)");
        p.SilenceAfterIotReports(static_cast<std::uint32_t>(*v));
        return Ok();
    }
    if (cmd == "queue" && n >= 2) {
        if (EqualsNoCase(w[1], "clear") && n == 2) return p.ClearQueue(), Ok();
        if (EqualsNoCase(w[1], "add") && n >= 4) {
            // The owner is the single word w[2], and everything after it is joined into the job
            // name, so a name may contain spaces.
            p.QueueJob(PrinterJob{w[2], Join(w, 3)});
            return Ok();
        }
        return Fail("queue add OWNER NAME... | queue clear");
    }
    if (cmd == "jobs" && n == 1) {
        std::string out;
        // Prints one line per printed job: the output file's name, then its kind, byte count,
        // owner and name.
        for (const auto& j : p.PrintedJobs())
            out += j.file.filename().string() + " kind=" + j.kind +
                   " bytes=" + std::to_string(j.bytes) + " owner=" + j.owner + " name=" + j.name +
                   "\n";
        return Ok(out);
    }
    if (cmd == "events" && n == 1) {
        std::string out;
        for (const auto& e : p.Events())
            out += e + "\n";
        return Ok(out);
    }
    if (cmd == "get" && n == 2) {
        // Tries the value Inquire gives for a DEFAULT variable first, then a TCP/IP word, and
        // fails only when neither knows the name.
        auto v = p.Inquire(w[1]);
        if (!v) v = p.TcpIp(w[1]);
        if (!v) return Fail("unknown variable: " + w[1]);
        return Ok(*v + "\n");
    }
    if (cmd == "set" && n == 3) {
        // The command is routed by whether the name is a TCP/IP word; every other name goes to
        // SetSetting, which may refuse it.
        const bool tcpip = FindTcpIpWord(w[1]).has_value();
        if (!(tcpip ? p.SetTcpIp(w[1], w[2]) : p.SetSetting(w[1], w[2])))
            return Fail("not accepted: " + w[1] + "=" + w[2]);
        return Ok();
    }
    if (cmd == "force" && (n == 2 || n == 3)) {
        // Without a VALUE the variable is forced to the empty string. The value must pass
        // IsReplyText before Force is tried.
        const std::string value = n == 3 ? w[2] : std::string();
        if (!IsReplyText(value)) return Fail("the value cannot go into a reply line");
        if (!p.Force(w[1], value)) return Fail("unknown variable: " + w[1]);
        return Ok();
    }
    if (cmd == "unknown" && n >= 2) {
        // Every name is turned into the printer's spelling first. One bad name fails the whole
        // command and leaves the current list untouched.
        if (n == 2 && EqualsNoCase(w[1], "none")) return p.SetUnknown({}), Ok();
        std::vector<std::string> names;
        for (std::size_t i = 1; i < n; ++i) {
            auto name = QueryName(w[i]);
            if (!name) return Fail("not a variable or INFO category: " + w[i]);
            names.push_back(std::move(*name));
        }
        p.SetUnknown(std::move(names));
        return Ok();
    }
    // With no words the current options are listed one per line; with words the list is changed.
    if (cmd == "options") {
        if (n == 1) {
            std::string out;
            for (const auto& o : p.options())
                out += o + "\n";
            return Ok(out);
        }
        return ChangeOptions(p, w);
    }
    if (cmd == "clock" && n >= 2) {
        // The panel's clock menu: the words of IWACLOCKSETTING, all or none.
        std::vector<KeyValue> fields;
        // Every field must have the KEY=VALUE form before SetClock sees any of them, and SetClock
        // takes or refuses the set as a whole.
        for (std::size_t i = 1; i < n; ++i) {
            const auto kv = SplitKeyValue(w[i]);
            if (!kv) return Fail("not KEY=VALUE: " + w[i]);
            fields.push_back(*kv);
        }
        if (!p.SetClock(fields)) return Fail("not accepted: " + Join(w, 1));
        return Ok();
    }
    if (cmd == "refuse" && n >= 2) {
        // Works like "unknown", but uses SettingName, so only DEFAULT variables and TCP/IP words
        // can be refused.
        if (n == 2 && EqualsNoCase(w[1], "none")) return p.SetRefused({}), Ok();
        std::vector<std::string> names;
        for (std::size_t i = 1; i < n; ++i) {
            auto name = SettingName(w[i]);
            if (!name) return Fail("unknown variable: " + w[i]);
            names.push_back(std::move(*name));
        }
        p.SetRefused(std::move(names));
        return Ok();
    }
    // Reached by unknown commands and by known commands with a word count no branch takes.
    return Fail("unknown or incomplete command: " + Join(w, 0) + " (try help)");
}

}  // namespace

// The loop runs while pos <= size, so a last line with no newline is still read, and the empty
// text after a final newline is skipped. Text from "#" onward is dropped, even inside an argument.
// A bare number is an absolute offset and "+N" is relative to the previous step, which starts at
// 0. Equal times are allowed. Example: "100 ...", "+50 ..." gives 150, and a following "120 ..."
// fails as going backwards. The first error stops parsing and reports its line.
ScenarioParse ParseScenario(std::string_view text) {
    std::vector<ScenarioStep> steps;
    std::uint64_t last = 0;
    int line_no = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        auto line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++line_no;
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = Trim(line.substr(0, hash));
        if (line.empty()) continue;
        const auto words = SplitWords(line);
        if (words.size() < 2)
            return {std::nullopt, "line " + std::to_string(line_no) + ": TIME COMMAND expected"};
        std::string_view time = words[0];
        const bool relative = time.front() == '+';
        if (relative) time.remove_prefix(1);
        const auto ms = ParseNumber(time);
        if (!ms) return {std::nullopt, "line " + std::to_string(line_no) + ": bad time"};
        const std::uint64_t at = relative ? last + *ms : *ms;
        if (at < last)
            return {std::nullopt, "line " + std::to_string(line_no) + ": time goes backwards"};
        last = at;
        ScenarioStep step;
        step.at_ms = at;
        step.line = line_no;
        // The words after TIME become the command for RunControl, and the line number is kept for
        // the event log.
        for (std::size_t i = 1; i < words.size(); ++i)
            step.words.emplace_back(words[i]);
        steps.push_back(std::move(step));
    }
    return {std::move(steps), {}};
}

ScenarioRunner::ScenarioRunner(std::vector<ScenarioStep> steps, std::uint64_t start_ms)
    : steps_(std::move(steps)), start_ms_(start_ms) {}

// Runs every due step in file order, so overdue steps and steps sharing a time all run in one
// call. A failed step does not stop the ones after it. Each event is logged with the step's
// scheduled time, start plus offset, rather than `now`.
void ScenarioRunner::Advance(std::uint64_t now, Printer& printer) {
    while (next_ < steps_.size() && start_ms_ + steps_[next_].at_ms <= now) {
        const auto& step = steps_[next_++];
        const auto result = RunControl(printer, step.words);
        printer.Log("scenario line " + std::to_string(step.line) + ": " + Join(step.words, 0) +
                        (result.ok ? "" : " failed: " + result.text),
                    start_ms_ + step.at_ms);
    }
}

// Gives the absolute time of the next step on the same clock as start_ms_, or nullopt once every
// step has run.
std::optional<std::uint64_t> ScenarioRunner::NextDeadline() const {
    if (done()) return std::nullopt;
    return start_ms_ + steps_[next_].at_ms;
}

}  // namespace ov::printersim
