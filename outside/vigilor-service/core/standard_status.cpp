/*
 * Turns an optional IPP status reply and an optional PJL status code into the full set of printer
 * status record values. Both sources write into one Derived in a fixed order. IPP reasons, markers
 * and trays go first, then the IPP state, then the PJL code. The PJL code's engine-state bits are
 * dropped when IPP gave a state. Afterwards a stopping condition clears ready and printing, and a
 * result with no bit at all becomes state unknown. The words, trays and fixed zero or unknown
 * values are then serialized with the status_record helpers. ParsePjlInfoStatus reads the PJL
 * reply that supplies the code.
 */
#include "outside/vigilor-service/core/standard_status.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "common/status_record.h"

namespace ov::vigilor {

namespace {

using Bytes = std::vector<std::uint8_t>;

// CurrentStatus bits this mapping sets, as word number and mask.
struct Bit {
    // One-based word number: Set subtracts one, so word 2 is words[1] and kPaused {4, 0x1} sets
    // bit 0 of words[3].
    int word;
    std::uint32_t mask;
};
constexpr Bit kPrinterError{2, 0x80};
constexpr Bit kStateUnknown{2, 0x10000};
constexpr Bit kCoverOpen{3, 0x8000};
constexpr Bit kPaperJam{3, 0x10000};
constexpr Bit kReplaceNow{3, 0x4000};
constexpr Bit kNoPaper{3, 0x800000};
constexpr Bit kMemoryFull{3, 0x200000};
constexpr Bit kOffline{3, 0x1000};
constexpr Bit kWarmingUp{3, 0x10};
constexpr Bit kPrinting{3, 0x8};
constexpr Bit kPowerSaver{3, 0x40};
constexpr Bit kReady{3, 0x1};
constexpr Bit kReplaceSoon{3, 0x2};
constexpr Bit kPaused{4, 0x1};

// Conditions that stop the engine: with one of them neither ready nor
// printing is reported.
constexpr std::uint32_t kStoppingWord2 = 0x80;
// The same masks as kCoverOpen, kPaperJam, kReplaceNow, kNoPaper, kMemoryFull and kOffline; it has
// to change whenever one of those constants does.
constexpr std::uint32_t kStoppingWord3 = 0x8000 | 0x10000 | 0x4000 | 0x800000 | 0x200000 | 0x1000;
// The word-3 bits that describe the engine itself: offline, warming up, printing, power saver and
// ready.
constexpr std::uint32_t kEngineWord3 = 0x1000 | 0x10 | 0x8 | 0x40 | 0x1;

constexpr std::uint32_t kJamWithoutCode = 0x80;  // ErrPaperJam: a jam at no known place
// TonerRemain and ErrSupplies start filled with this and keep it for every cartridge no marker
// reports.
constexpr std::uint8_t kUnknownByte = 0xFF;      // a level or supply code nobody told
constexpr std::uint8_t kUnmeasured = 254;        // present, amount not measured
constexpr std::uint8_t kTrayOpen = 253;
constexpr std::uint8_t kSupplyOk = 0;
constexpr std::uint8_t kSupplyReplace = 2;
constexpr std::uint8_t kSupplyLow = 3;
// The tray id TrayIdOf gives a manual, bypass or by-pass feeder; it sorts after trays 1 to 5 in
// PrinterBinConfig.
constexpr std::uint16_t kSsf = 2001;

constexpr std::size_t kMaxPjlStatusBytes = 64 * 1024;

// Collects what both sources tell before anything is serialized; words are the six CurrentStatus
// words in order.
struct Derived {
    std::array<std::uint32_t, 6> words{};
    std::uint32_t paper_jam = 0;
    std::uint16_t no_paper_tray = 0;  // ErrNoPaper2 tray id; 0 unknown
    // Trays known by id, with their paper level byte.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> trays;

    void Set(Bit b) { words[static_cast<std::size_t>(b.word - 1)] |= b.mask; }
    // True as soon as any stopping bit is set, whichever source set it.
    bool Stopped() const { return (words[1] & kStoppingWord2) || (words[2] & kStoppingWord3); }
    bool EngineKnown() const { return (words[2] & kEngineWord3) != 0; }
    // A known id gets its level replaced, so a later source wins. IPP may say Tray 2 is at 40.
    // Then PJL code 41201 gives CodeTray 2, and the level becomes 0.
    void SetTray(std::uint16_t id, std::uint8_t level) {
        for (auto& t : trays)
            if (t.first == id) {
                t.second = level;
                return;
            }
        trays.emplace_back(id, level);
    }
};

// ASCII only and independent of the locale, unlike std::tolower.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

// A reason without its severity suffix: "media-jam-error" is "media-jam".
std::string_view ReasonWord(std::string_view reason) {
    // The reason must be longer than the suffix, so a bare "-error" is kept whole and falls to the
    // final error branch.
    for (std::string_view suffix : {"-error", "-warning", "-report"})
        if (reason.size() > suffix.size() && reason.ends_with(suffix))
            return reason.substr(0, reason.size() - suffix.size());
    return reason;
}

// Matching uses the word without its suffix, so "media-jam-warning" still sets paper jam. Only an
// unrecognised word whose full reason ends in "-error" becomes a printer error; other unknown
// reasons set nothing.
void ApplyReason(std::string_view reason, Derived* d) {
    const std::string_view word = ReasonWord(reason);
    if (word == "none" || word.empty()) return;
    if (word == "media-jam") {
        d->Set(kPaperJam);
        d->paper_jam |= kJamWithoutCode;
    } else if (word == "cover-open" || word == "door-open" || word == "interlock-open") {
        d->Set(kCoverOpen);
    } else if (word == "media-empty" || word == "media-needed") {
        d->Set(kNoPaper);
    } else if (word == "toner-empty" || word == "marker-supply-empty") {
        d->Set(kReplaceNow);
    } else if (word == "toner-low" || word == "marker-supply-low") {
        d->Set(kReplaceSoon);
    } else if (word == "paused" || word == "moving-to-paused") {
        d->Set(kPaused);
    } else if (word == "offline" || word == "shutdown") {
        d->Set(kOffline);
    } else if (reason.ends_with("-error")) {
        // Any other condition the printer calls an error.
        d->Set(kPrinterError);
    }
}

// The cartridge byte (yellow, magenta, cyan, black) of a marker, or -1.
int CartridgeOf(const IppStatus::Marker& m) {
    // Waste markers are excluded first. An exact colour decides next, and the name is searched
    // only when the colour is empty or "none". "#00FFFF" lowers to "#00ffff" and gives 2.
    const std::string type = LowerCopy(m.type);
    if (type.find("waste") != std::string::npos) return -1;
    const std::string color = LowerCopy(m.color);
    if (color == "#ffff00") return 0;
    if (color == "#ff00ff") return 1;
    if (color == "#00ffff") return 2;
    if (color == "#000000") return 3;
    // A list of colours such as "#00ffff#ff00ff" matches no single value and lands here.
    if (!color.empty() && color != "none") return -1;  // another colour, or several
    const std::string name = LowerCopy(m.name);
    constexpr std::string_view kNames[] = {"yellow", "magenta", "cyan", "black"};
    // The first colour word in this order wins, so a name holding both "cyan" and "black" gives
    // cyan.
    for (int i = 0; i < 4; ++i)
        if (name.find(kNames[i]) != std::string::npos) return i;
    return -1;
}

// One "key=value;" field of a printer-input-tray value.
std::string_view TrayField(std::string_view tray, std::string_view key) {
    // Keys are lowered before comparing, so the key passed in must be lowercase. The first
    // matching field wins, and values are returned untrimmed. A trailing ';' ends the loop because
    // pos passes the size.
    std::size_t pos = 0;
    while (pos < tray.size()) {
        std::size_t end = tray.find(';', pos);
        if (end == std::string_view::npos) end = tray.size();
        const std::string_view field = tray.substr(pos, end - pos);
        const std::size_t eq = field.find('=');
        if (eq != std::string_view::npos && LowerCopy(field.substr(0, eq)) == key)
            return field.substr(eq + 1);
        pos = end + 1;
    }
    return {};
}

std::optional<long> TrayNumber(std::string_view tray, std::string_view key) {
    const std::string_view text = TrayField(tray, key);
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // An empty value, a value with trailing text such as "250 ", or one out of range for long
    // gives no number.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The tray id of a printer-input-tray value: "Tray 1" ... "Tray 5", or the
// manual feeder; 0 for any other.
std::uint16_t TrayIdOf(std::string_view tray) {
    // After the first "tray" in the name and any spaces, dashes or underscores, exactly one digit
    // 1 to 5 must end the name. "Tray 1" gives 1, "Tray-3" gives 3, and "Tray 10" or "Main tray"
    // give 0.
    const std::string type = LowerCopy(TrayField(tray, "type"));
    const std::string name = LowerCopy(TrayField(tray, "name"));
    if (type.find("manual") != std::string::npos || name.find("manual") != std::string::npos ||
        name.find("bypass") != std::string::npos || name.find("by-pass") != std::string::npos)
        return kSsf;
    const std::size_t at = name.find("tray");
    if (at == std::string::npos) return 0;
    std::size_t i = at + 4;
    while (i < name.size() && (name[i] == ' ' || name[i] == '-' || name[i] == '_'))
        ++i;
    if (i + 1 != name.size() || name[i] < '1' || name[i] > '5') return 0;
    return static_cast<std::uint16_t>(name[i] - '0');
}

// The paper level byte of a printer-input-tray value.
std::uint8_t TrayLevelOf(std::string_view tray) {
    // With level=100 and maxcapacity=250 this gives 40. With level=1 the integer division gives 0,
    // which the clamp raises to 1. Level -3 gives kUnmeasured even without a capacity.
    const auto level = TrayNumber(tray, "level");
    const auto capacity = TrayNumber(tray, "maxcapacity");
    if (!level) return kUnknownByte;
    if (*level == -3) return kUnmeasured;  // some paper, amount unknown
    // Other negative levels, a missing or non-positive capacity, or a level above capacity all
    // give the unknown byte.
    if (*level < 0 || !capacity || *capacity <= 0 || *level > *capacity) return kUnknownByte;
    if (*level == 0) return 0;
    // A tray with any paper in it is at least 1 %.
    return static_cast<std::uint8_t>(std::clamp<long>(*level * 100 / *capacity, 1, 100));
}

// Reasons and trays run before the state switch, so Stopped already sees every IPP condition when
// ready, printing or offline is chosen.
void ApplyIpp(const IppStatus& ipp, Derived* d, std::array<std::uint8_t, 4>* remain,
              std::array<std::uint8_t, 4>* supplies) {
    for (const auto& r : ipp.reasons)
        ApplyReason(r, d);
    std::array<bool, 4> seen{};
    for (const auto& m : ipp.markers) {
        const int c = CartridgeOf(m);
        // Only the first marker of each cartridge counts; later duplicates are skipped.
        if (c < 0 || seen[static_cast<std::size_t>(c)]) continue;
        seen[static_cast<std::size_t>(c)] = true;
        auto& level = (*remain)[static_cast<std::size_t>(c)];
        auto& supply = (*supplies)[static_cast<std::size_t>(c)];
        // Levels -1, -2 and kNotGiven fall through both branches and leave the cartridge's two
        // bytes unknown.
        if (m.level >= 0 && m.level <= 100) {
            level = static_cast<std::uint8_t>(m.level);
            // For example, level 10 with low level 15 gives kSupplyLow. Level 0 gives
            // kSupplyReplace whatever the low level is. A low level outside 0 to 100 is ignored.
            if (m.level == 0)
                supply = kSupplyReplace;
            else if (m.low_level >= 0 && m.low_level <= 100 && m.level <= m.low_level)
                supply = kSupplyLow;
            else
                supply = kSupplyOk;
        } else if (m.level == -3) {
            level = kUnmeasured;  // some toner, amount unknown
            supply = kSupplyOk;
        }
    }
    for (const auto& t : ipp.input_trays) {
        const std::uint16_t id = TrayIdOf(t);
        if (id != 0) d->SetTray(id, TrayLevelOf(t));
    }
    const bool stopped = d->Stopped();
    // State 0 or any unlisted value sets no engine bit; ApplyPjl may then supply one.
    switch (ipp.state) {
        case 3:
            if (!stopped) d->Set(kReady);
            break;
        case 4:
            if (!stopped) d->Set(kPrinting);
            break;
        case 5:
            if (!stopped) d->Set(kOffline);
            break;
        default:
            break;
    }
}

// The tray digit of codes written "NNyzz" (11yzz, 12yzz, 41yzz), or 0.
std::uint16_t CodeTray(int code) {
    // 41201 / 100 is 412 and % 10 gives 2, so tray 2; 11011 gives y = 0 and so no tray.
    const int y = (code / 100) % 10;
    return y >= 1 && y <= 5 ? static_cast<std::uint16_t>(y) : 0;
}

// Exact codes are tried first, then the thousands group. Condition bits are always set. Engine
// bits go through engine(), which sets nothing when IPP already gave a state. For example, 10006
// always sets replace soon but sets ready only without an IPP state.
void ApplyPjl(int code, bool engine_from_ipp, Derived* d) {
    auto engine = [&](Bit b) {
        if (!engine_from_ipp) d->Set(b);
    };
    // 41201 / 1000 gives group 41; exact codes such as 40021 or 40079 are handled before their
    // group.
    const int group = code / 1000;
    switch (code) {
        case 10000:
        case 35078:
        case 40000:
            return engine(kPowerSaver);
        case 10001:
            return engine(kReady);
        case 10002:
        case 10005:
        case 40079:
            d->Set(kOffline);
            return;
        case 10003:
            return engine(kWarmingUp);
        case 10004:
        case 10007:
        case 10023:
            return engine(kPrinting);
        case 10006:
        case 40038:
            d->Set(kReplaceSoon);
            return engine(kReady);
        case 30016:
            d->Set(kMemoryFull);
            return;
        case 40021:
            d->Set(kCoverOpen);
            return;
        case 40022:
            d->Set(kPaperJam);
            d->paper_jam |= kJamWithoutCode;
            return;
        default:
            break;
    }
    switch (group) {
        case 11:  // tray y empty, another tray feeds
            if (const auto tray = CodeTray(code)) d->SetTray(tray, 0);
            return engine(kReady);
        case 12:  // tray y open
            if (const auto tray = CodeTray(code)) d->SetTray(tray, kTrayOpen);
            return engine(kReady);
        case 13:
        case 42:
        case 44:
            d->Set(kPaperJam);
            d->paper_jam |= kJamWithoutCode;
            return;
        case 41:  // load paper in tray y
            d->Set(kNoPaper);
            d->no_paper_tray = CodeTray(code);
            // A known tray in the code also marks that tray empty in PrinterBinConfig.
            if (d->no_paper_tray) d->SetTray(d->no_paper_tray, 0);
            return;
        case 40:  // the printer waits for the operator
            d->Set(kOffline);
            return;
        case 50:
            d->Set(kPrinterError);
            return;
        default:
            return;  // a code this table does not know tells nothing
    }
}

// Conditions are checked in priority order: offline, then warming up, then any stopping condition,
// then printing, power saver and ready. Ready alone and ready with replace soon give different
// codes, and 0 is returned when none of these bits is set.
std::uint32_t FirmwareStatus(const Derived& d) {
    const std::uint32_t w3 = d.words[2];
    if (w3 & kOffline.mask) return 178;
    if (w3 & kWarmingUp.mask) return 176;
    if (d.Stopped()) return 180;
    if (w3 & kPrinting.mask) return 177;
    if (w3 & kPowerSaver.mask) return 188;
    if (w3 & kReady.mask) return (w3 & kReplaceSoon.mask) ? 185 : 187;
    return 0;
}

Bytes U32(std::uint32_t v) {
    Bytes out(4, 0);
    status::PutU32(out, 0, v);
    return out;
}

}  // namespace

// The command sits between two universal exit language sequences.
std::string PjlInfoStatusRequest() {
    return "\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X";
}

// The received bytes are lowered and compared with the header only as far as they reach, so a
// partly arrived header stays kIncomplete. The body runs to the first form feed, and the first
// line beginning "code=" after leading blanks decides the result. "CODE=10001\r\n\f" gives 10001
// with consumed set past the form feed.
PjlStatusParse ParsePjlInfoStatus(std::string_view received, int* code, std::size_t* consumed) {
    constexpr std::string_view kHeader = "@pjl info status\r\n";
    const std::size_t head = std::min(received.size(), kHeader.size());
    if (LowerCopy(received.substr(0, head)) != kHeader.substr(0, head))
        return PjlStatusParse::kInvalid;
    // Without a form feed the reply may still grow, up to kMaxPjlStatusBytes.
    const std::size_t ff = received.find('\f');
    if (ff == std::string_view::npos)
        return received.size() > kMaxPjlStatusBytes ? PjlStatusParse::kInvalid
                                                    : PjlStatusParse::kIncomplete;
    // A form feed inside the header cannot end a reply.
    if (ff < kHeader.size()) return PjlStatusParse::kInvalid;
    const std::string_view body = received.substr(kHeader.size(), ff - kHeader.size());
    std::size_t pos = 0;
    while (pos < body.size()) {
        std::size_t end = body.find("\r\n", pos);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(pos, end - pos);
        // Past the last line pos exceeds body.size(), which ends the loop.
        pos = end + 2;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // Lines that do not start with "code=" are skipped.
        if (line.size() < 5 || LowerCopy(line.substr(0, 5)) != "code=") continue;
        const std::string_view digits = line.substr(5);
        int v = 0;
        const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // Digits must fill the rest of the line and lie within five digits; "CODE=10001 " is
        // invalid, and no later line is tried.
        if (ec != std::errc() || p != digits.data() + digits.size() || v < 10000 || v > 99999)
            return PjlStatusParse::kInvalid;
        *code = v;
        *consumed = ff + 1;
        return PjlStatusParse::kComplete;
    }
    return PjlStatusParse::kInvalid;  // "?" or a body without a code
}

// Unknown bytes start in both cartridge arrays, and each source then overwrites only what it
// reports.
std::map<std::u16string, Bytes> StandardStatusValues(const std::optional<IppStatus>& ipp,
                                                     std::optional<int> pjl_code) {
    Derived d;
    std::array<std::uint8_t, 4> remain;
    std::array<std::uint8_t, 4> supplies;
    remain.fill(kUnknownByte);
    supplies.fill(kUnknownByte);
    if (ipp) ApplyIpp(*ipp, &d, &remain, &supplies);
    // Engine bits from PJL are taken only when there is no IPP reply or its state was 0.
    if (pjl_code) ApplyPjl(*pjl_code, ipp && ipp->state != 0, &d);
    // A condition found after the engine state stops the engine all the same.
    if (d.Stopped()) d.words[2] &= ~(kReady.mask | kPrinting.mask);
    // No bit at all, for example an IPP reply with state 0 and no reasons and no PJL code, becomes
    // state unknown.
    const bool any = std::any_of(d.words.begin(), d.words.end(), [](auto w) { return w != 0; });
    if (!any) d.Set(kStateUnknown);

    std::map<std::u16string, Bytes> v;
    // Six words of four bytes each, matching CurrentStatus's fixed size of 24 in status_query.
    Bytes current(24, 0);
    for (std::size_t i = 0; i < d.words.size(); ++i)
        status::PutU32(current, 4 * i, d.words[i]);
    v[u"CurrentStatus"] = current;
    v[u"FWStatus"] = U32(FirmwareStatus(d));
    v[u"TonerRemain"] = Bytes(remain.begin(), remain.end());
    v[u"ErrSupplies"] = Bytes(supplies.begin(), supplies.end());
    v[u"ErrCoverOpen"] = U32(0);  // which cover is open is not told
    v[u"ErrPaperJam"] = U32(d.paper_jam);
    Bytes no_paper(8, 0);
    status::PutU16(no_paper, 0, d.no_paper_tray);
    v[u"ErrNoPaper2"] = no_paper;
    v[u"ErrPeriodicChange"] = Bytes{kUnknownByte, kUnknownByte, kUnknownByte, 0};
    v[u"CurrentFeeder"] = U32(0);
    // Without any tray named, the printer has at least one: Tray 1, level unknown.
    if (d.trays.empty()) d.trays.emplace_back(1, kUnknownByte);
    // Ids are unique because SetTray replaces levels, so this sorts by ascending id and puts kSsf
    // last. The default Tray 1 is added only when no tray is named at all.
    std::sort(d.trays.begin(), d.trays.end());
    // A count followed by kBinEntrySize records, the counted layout ShapeFits checks for
    // PrinterBinConfig.
    Bytes bins = U32(static_cast<std::uint32_t>(d.trays.size()));
    for (const auto& [id, level] : d.trays) {
        Bytes e(status::kBinEntrySize, 0);
        status::PutU16(e, 0, id);
        status::PutU16(e, 2, 1);  // installed
        // Each entry holds the id in bytes 0–1, the installed flag 1 in bytes 2–3 and the level in
        // byte 6; every other byte stays zero.
        e[6] = level;
        bins.insert(bins.end(), e.begin(), e.end());
    }
    v[u"PrinterBinConfig"] = bins;
    v[u"PrinterOptConfig"] = U32(0);
    v[u"ErrHWError"] = U32(0);
    v[u"ErrHWErrorDetail"] = U32(0);
    v[u"DisplayLang"] = U32(0);
    v[u"ServiceTag"] = Bytes(64, 0);
    v[u"PrinterQueue"] = U32(0);
    // 584 and the 64 of ServiceTag match the fixed sizes status_query accepts for these values.
    v[u"PrintingJobInfo"] = Bytes(584, 0);
    return v;
}

}  // namespace ov::vigilor
