/*
 * Builds the printer simulator's reported status from its conditions. DeriveStatus first copies
 * consumables, trays, options, the service tag and the job queue into their byte layouts. For a
 * powered printer it then gathers every active condition with its status bit and error code, sets
 * all those bits, and reports the error code of the highest-priority condition that has one. The
 * engine state and FWStatus follow from whether any condition halted the engine.
 * StatusValues::Encoded turns the result into named values, PjlStatusCode maps it to a PJL status
 * code, and HasStoppingError reruns DeriveStatus on an idle copy to see whether the printer could
 * be ready.
 */
#include "outside/printersim/core/conditions.h"

#include <algorithm>

#include "common/status_record.h"
#include "outside/printersim/core/text_util.h"
#include "platform/text/text.h"

namespace ov::printersim {

namespace {

// A status bit: which of the six CurrentStatus words it is in, and its mask within that word.
struct Bit {
    int word;  // 1..6
    std::uint32_t mask;
};

// Status bits in the priority order in which the status window picks the row
// that describes the printer; the error code the printer reports belongs to the
// condition that comes first here.
constexpr std::array<Bit, 37> kPriority = {{
    {2, 0x1000},   {2, 0x400},   {2, 0x200},   {6, 0x4},      {2, 0x100},     {2, 0x10000},
    {2, 0x80},     {3, 0x8000},  {1, 0x200},   {3, 0x2000},   {1, 0x8000},    {1, 0x4000},
    {1, 0x20},     {3, 0x10000}, {3, 0x4000},  {2, 0x200000}, {3, 0x4000000}, {3, 0x40000},
    {3, 0x200000}, {1, 0x1000},  {1, 0x2000},  {1, 0x40},     {3, 0x8000000}, {3, 0x800000},
    {2, 0x20000},  {3, 0x1000},  {6, 0x2},     {3, 0x10},     {3, 0x8},       {4, 0x1},
    {4, 0x2},      {3, 0x2},     {3, 0x20000}, {1, 0x100},    {3, 0x40},      {3, 0x1},
    {2, 0x800},
}};
// Rows 1 to 26 of that order are errors that stop the engine; the later rows
// are states and warnings.
constexpr std::size_t kFirstStateRow = 26;

// Bits that DeriveStatus sets directly; each one also appears in kPriority, which decides its
// rank.
constexpr Bit kHardwareError{2, 0x80};
constexpr Bit kCoverOpen{3, 0x8000};
constexpr Bit kPaperJam{3, 0x10000};
constexpr Bit kNoPaper{3, 0x800000};
constexpr Bit kPaperNotInTray{3, 0x4000000};
constexpr Bit kPaperMismatch{3, 0x40000};
constexpr Bit kOffline{3, 0x1000};
constexpr Bit kWarmingUp{3, 0x10};
constexpr Bit kPrinting{3, 0x8};
constexpr Bit kPowerSaving{3, 0x40};
constexpr Bit kReady{3, 0x1};
constexpr Bit kPowerOff{2, 0x100};
constexpr Bit kAcquiring{2, 0x800};

// Status bit of a cartridge's supply code. Codes 1, 7, 8 and 18 all ask the
// user to check the cartridge (missing, not fully inserted or not read), the
// same condition as far as the status goes.
std::optional<Bit> SupplyBit(std::uint8_t code) {
    switch (code) {
        case 1:
        case 7:
        case 8:
        case 18:
            return Bit{3, 0x2000};  // check the cartridge: missing or not fully inserted
        case 6:
            return Bit{1, 0x8000};  // not supported
        case 5:
            return Bit{1, 0x4000};  // packing tape left on
        case 2:
        case 14:
        case 17:
            return Bit{3, 0x4000};  // replace now (14: toner low density)
        case 9:
            return Bit{2, 0x200000};  // replace now, printing stopped
        case 10:
            return Bit{3, 0x20000};  // replace
        case 3:
            return Bit{3, 0x2};  // replace soon
        default:
            // Codes not listed, 0 among them, raise no bit, so the cartridge adds no condition.
            return std::nullopt;
    }
}

// Error code of a cartridge condition: the four colours have consecutive links.
std::uint32_t CartridgeCode(std::uint8_t code, int cartridge) {
    // Adds the cartridge index 0 to 3 to the base; for example, code 1 on cartridge 2 gives
    // ErrorCode(93, 972). Codes without a condition give 0.
    const auto c = static_cast<std::uint32_t>(cartridge);
    switch (code) {
        case 1:
        case 7:
        case 8:
        case 18:
            return ErrorCode(93, 970 + c);
        case 6:
            return ErrorCode(93, 960 + c);
        case 5:
            return ErrorCode(93, 950 + c);
        case 14:
            return ErrorCode(93, 919 + c);
        case 2:
        case 17:
        case 10:
            return ErrorCode(93, 930 + c);
        case 9:
            return ErrorCode(93, 934 + c);
        case 3:
            return ErrorCode(93, 423 + c);
        default:
            return 0;
    }
}

// One entry of the unit error-code table: the unit index, its condition code and the error code
// reported for it.
struct UnitCode {
    int unit;
    std::uint8_t code;
    std::uint32_t error;
};
// Status bit of a unit's condition code: as for cartridges, except that code 7
// of the drum means an unsupported unit.
std::optional<Bit> UnitBit(int unit, std::uint8_t code) {
    if (unit == kDrum && code == 7) return Bit{1, 0x8000};
    return SupplyBit(code);
}
constexpr std::array<UnitCode, 10> kUnitCodes = {{
    {kFuser, 1, ErrorCode(10, 317)},
    {kFuser, 2, ErrorCode(10, 351)},
    {kFuser, 3, ErrorCode(10, 421)},
    {kBelt, 2, ErrorCode(94, 911)},
    {kBelt, 3, ErrorCode(94, 422)},
    {kDrum, 1, ErrorCode(91, 972)},
    {kDrum, 7, ErrorCode(93, 965)},
    {kDrum, 5, ErrorCode(91, 912)},
    {kDrum, 2, ErrorCode(91, 935)},
    {kDrum, 3, ErrorCode(91, 402)},
}};

// Returns 0 when the pair is not in the table. A condition with code 0 still sets its bit but
// never supplies the reported error code.
std::uint32_t UnitErrorCode(int unit, std::uint8_t code) {
    for (const auto& u : kUnitCodes)
        if (u.unit == unit && u.code == code) return u.error;
    return 0;
}

// Named jam locations, and every jam code the printer reports by its code
// ("077-102"); "other" is a jam at a place the printer has no code for.
constexpr std::array<JamLocation, 21> kJams = {{
    {"ssf", 0x1, ErrorCode(75, 101)},
    {"tray1", 0x2, ErrorCode(71, 100)},
    {"tray2", 0x4, ErrorCode(72, 100)},
    {"front", 0x8, ErrorCode(77, 100)},
    {"output", 0x10, ErrorCode(77, 900)},
    {"tray12", 0x20, ErrorCode(72, 101)},
    {"belt", 0x40, ErrorCode(77, 901)},
    {"exit", 0x200, ErrorCode(77, 101)},
    {"duplex", 0x10000, ErrorCode(77, 106)},
    {"075-102", 0x100, ErrorCode(75, 102)},
    {"077-102", 0x400, ErrorCode(77, 102)},
    {"077-103", 0x800, ErrorCode(77, 103)},
    {"077-104", 0x1000, ErrorCode(77, 104)},
    {"077-105", 0x2000, ErrorCode(77, 105)},
    {"075-922", 0x4000, ErrorCode(75, 922)},
    {"072-908", 0x8000, ErrorCode(72, 908)},
    {"077-107", 0x20000, ErrorCode(77, 107)},
    {"077-108", 0x40000, ErrorCode(77, 108)},
    {"077-907", 0x20000000, ErrorCode(77, 907)},
    {"075-923", 0x40000000, ErrorCode(75, 923)},
    {"other", 0x80, 0},
}};

// Conditions raised by name with `condition NAME on`, in status priority order.
constexpr std::array<StatusCondition, 18> kStatusConditions = {{
    {"no-info", 2, 0x1000, 0},
    {"info-refused", 2, 0x400, 0},
    {"unsupported", 2, 0x200, 0},
    {"deleting", 6, 0x4, 0},
    {"overheat", 1, 0x200, ErrorCode(42, 700)},
    {"ctd-dirty", 1, 0x20, ErrorCode(92, 310)},
    {"memory-full", 3, 0x200000, ErrorCode(16, 700)},
    {"disk-full", 1, 0x1000, ErrorCode(16, 980)},
    {"pdl-error", 1, 0x2000, ErrorCode(16, 720)},
    {"auth-error", 1, 0x40, ErrorCode(16, 757)},
    {"download-error", 3, 0x8000000, ErrorCode(16, 383)},
    {"wireless-error", 2, 0x20000, ErrorCode(16, 920)},
    {"job-paused", 6, 0x2, 0},
    {"preparing", 4, 0x2, 0},
    {"ctd-warning", 1, 0x100, ErrorCode(92, 310)},
    {"acquiring", 2, 0x800, 0},
    {"paused", 4, 0x1, 0},
    {"offline", 3, 0x1000, 0},
}};

// A condition found in the current state: its bit, its error code (0 when it has none) and its
// detail value.
struct Active {
    Bit bit;
    std::uint32_t code;
    std::uint32_t detail;
};

// Gives the bit's index in kPriority, a lower index meaning more important. A bit not in the table
// gets kPriority.size(), so it never halts the engine and never wins the error code.
std::size_t PriorityOf(Bit b) {
    for (std::size_t i = 0; i < kPriority.size(); ++i)
        if (kPriority[i].word == b.word && kPriority[i].mask == b.mask) return i;
    return kPriority.size();
}

// Copies a fixed-size array into a byte vector for Encoded.
std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> s) {
    return {s.begin(), s.end()};
}
std::vector<std::uint8_t> U32(std::uint32_t v) {
    std::vector<std::uint8_t> out;
    status::PutU32(out, 0, v);
    return out;
}

}  // namespace

// Gives the supply code for a toner level when none is set by hand: 0 gives 2 (replace now), 1 to
// 20 give 3 (replace soon) and 21 or more give 0 (no condition). For example, level 15 gives 3.
std::uint8_t SupplyCodeForLevel(std::uint8_t level) {
    if (level == 0) return 2;
    if (level <= 20) return 3;
    return 0;
}

std::span<const StatusCondition> StatusConditions() {
    return kStatusConditions;
}

// Names match regardless of case; an unknown name returns null.
const StatusCondition* FindStatusCondition(std::string_view name) {
    for (const auto& sc : kStatusConditions)
        if (EqualsNoCase(sc.name, name)) return &sc;
    return nullptr;
}

std::span<const JamLocation> JamLocations() {
    return kJams;
}

const JamLocation* FindJamLocation(std::string_view name) {
    for (const auto& j : kJams)
        if (EqualsNoCase(j.name, name)) return &j;
    return nullptr;
}

// Looks the name up regardless of case; 0 means the name is unknown.
std::uint16_t PaperSizeCode(std::string_view size) {
    static constexpr std::pair<std::string_view, std::uint16_t> kSizes[] = {
        {"LETTER", 1},   {"A4", 9},    {"A5", 11},       {"JISB5", 13},
        {"FOLIO", 41},   {"LEGAL", 5}, {"EXECUTIVE", 7}, {"COM10", 20},
        {"MONARCH", 37}, {"C5", 28},   {"DL", 27},       {"UNIVERSAL", 256},
    };
    for (const auto& [name, code] : kSizes)
        if (EqualsNoCase(name, size)) return code;
    return 0;
}

// A known size name wins. Otherwise the text must be a number no greater than 0xFFFF, or there is
// no result.
std::optional<std::uint16_t> ParsePaperSize(std::string_view text) {
    if (const std::uint16_t code = PaperSizeCode(text); code != 0) return code;
    const auto n = ParseNumber(text);
    if (!n || *n > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(*n);
}

// Unknown media names give 255.
std::uint8_t PaperTypeCode(std::string_view media) {
    static constexpr std::pair<std::string_view, std::uint8_t> kTypes[] = {
        {"NORMAL", 0},          {"FINE", 23},       {"THICK", 1},     {"THICK2", 13},
        {"LABEL", 6},           {"ENVELOPE", 7},    {"RECYCLED", 4},  {"LETTERHEAD", 39},
        {"PREPRINTED", 40},     {"PREPUNCHED", 10}, {"COLOR", 41},    {"NORMALREV", 29},
        {"HIGHQUALITYREV", 32}, {"RECYCLEREV", 31}, {"COLORREV", 42},
    };
    for (const auto& [name, code] : kTypes)
        if (EqualsNoCase(name, media)) return code;
    return 255;
}

// The first matching test wins, so the tests run in order of severity: a hardware error hides an
// open cover, and so on down to ready.
int PjlStatusCode(const StatusValues& status) {
    const std::uint32_t w2 = status.current_status[1];
    const std::uint32_t w3 = status.current_status[2];
    if (w2 & 0x80) return 50000;     // printer error
    if (w3 & 0x8000) return 40021;   // a cover is open
    if (w3 & 0x10000) return 42000;  // paper jam
    if (w3 & 0x800000) {             // load paper in tray y: 41y00
        // Reads the tray id from bytes 0 and 1 of ErrNoPaper2, low byte first. Tray 2 gives 41200,
        // while a tray outside 1 to 5 gives 41000.
        const int tray = status.err_no_paper2[0] | (status.err_no_paper2[1] << 8);
        return 41000 + (tray >= 1 && tray <= 5 ? tray * 100 : 0);
    }
    if (w3 & 0x4000) return 40020;               // a supply must be replaced
    if (w3 & 0x1000) return 10002;               // offline
    if (w3 & 0x10) return 10003;                 // warming up
    if (w3 & 0x8) return 10023;                  // printing
    if (w3 & 0x40) return 10000;                 // power saver
    if ((w3 & 0x1) && (w3 & 0x2)) return 10006;  // ready, toner low
    if (w3 & 0x1) return 10001;                  // ready
    // With none of these bits set, the offline code 10002 is reported.
    return 10002;
}

StatusValues DeriveStatus(const Conditions& c, std::string_view service_tag,
                          std::span<const PrinterJob> queue, std::string_view printing_job) {
    StatusValues v;
    // ORs a bit into its word; word numbers start at 1.
    auto set = [&v](Bit b) { v.current_status[static_cast<std::size_t>(b.word - 1)] |= b.mask; };

    // Consumables and paper trays are reported whatever the engine does.
    for (int i = 0; i < 4; ++i) {
        v.toner_remain[i] = c.toner[i];
        // A supply code set by hand wins; otherwise the code follows from the toner level.
        v.err_supplies[i] = c.supply[i] ? *c.supply[i] : SupplyCodeForLevel(c.toner[i]);
    }
    for (int i = 0; i < 3; ++i)
        v.err_periodic_change[i] = c.units[i];

    // PrinterBinConfig is a 32-bit count at offset 0, then one entry per installed tray and per
    // extra bin, with id, state, size and level at offsets 0, 2, 4 and 6. The count is written
    // last, once it is known. An installed tray with no reported state is given state 1, and extra
    // bins always report size 9.
    std::vector<std::uint8_t> bins(4, 0);
    std::uint32_t bin_count = 0;
    for (const auto& t : c.trays) {
        if (!t.installed) continue;
        const std::size_t at = 4 + bin_count * status::kBinEntrySize;
        bins.resize(at + status::kBinEntrySize, 0);
        status::PutU16(bins, at, t.id);
        status::PutU16(bins, at + 2, t.reported_state.value_or(1));
        status::PutU16(bins, at + 4, t.ReportedSize());
        bins[at + 6] = t.level;
        ++bin_count;
    }
    for (const auto& b : c.extra_bins) {
        const std::size_t at = 4 + bin_count * status::kBinEntrySize;
        bins.resize(at + status::kBinEntrySize, 0);
        status::PutU16(bins, at, b.id);
        status::PutU16(bins, at + 2, b.state);
        status::PutU16(bins, at + 4, 9);
        bins[at + 6] = b.level;
        ++bin_count;
    }
    status::PutU32(bins, 0, bin_count);
    v.printer_bin_config = std::move(bins);

    // Option 1 tells whether the duplex unit is installed; options set by hand follow.
    std::vector<std::uint8_t> opts;
    // PrinterOptConfig is a count, then 8-byte entries of id, value and a zero 32-bit word. The
    // duplex entry comes first, so the count is one more than the number of hand-set options.
    status::PutU32(opts, 0, static_cast<std::uint32_t>(1 + c.extra_options.size()));
    status::PutU16(opts, 4, 1);
    status::PutU16(opts, 6, c.duplex_unit ? 1 : 0);
    status::PutU32(opts, 8, 0);
    for (std::size_t i = 0; i < c.extra_options.size(); ++i) {
        const std::size_t at = 12 + i * 8;
        status::PutU16(opts, at, c.extra_options[i].id);
        status::PutU16(opts, at + 2, c.extra_options[i].value);
        status::PutU32(opts, at + 4, 0);
    }
    v.printer_opt_config = std::move(opts);

    v.current_feeder = c.current_feeder;
    v.display_lang = c.display_lang;
    status::PutWide(v.service_tag, 0, text::FromAnsi(service_tag), 32);
    v.service_tag.resize(64, 0);

    // At most 64 jobs are written. Each record holds the name in the wide characters before the
    // owner offset, and the owner after it.
    constexpr std::size_t kMaxQueue = 64;
    const std::size_t jobs = std::min(queue.size(), kMaxQueue);
    v.printer_queue.assign(4 + jobs * status::kJobRecordSize, 0);
    status::PutU32(v.printer_queue, 0, static_cast<std::uint32_t>(jobs));
    for (std::size_t i = 0; i < jobs; ++i) {
        const std::size_t at = 4 + i * status::kJobRecordSize;
        status::PutWide(v.printer_queue, at, text::FromAnsi(queue[i].name),
                        status::kJobOwnerOffset / 2);
        status::PutWide(v.printer_queue, at + status::kJobOwnerOffset,
                        text::FromAnsi(queue[i].owner), status::kJobOwnerChars);
    }
    // PrintingJobInfo always has 584 bytes, all zero unless a job is printing.
    v.printing_job_info.assign(584, 0);

    // A powered-off printer reports only the power-off bit and FWStatus off, with no error code,
    // whatever other conditions are set. The consumables and trays filled above are still
    // reported.
    if (!c.powered) {
        set(kPowerOff);
        v.fw_status = fw::kOff;
        return v;
    }

    std::vector<Active> active;
    if (c.hw_error != 0) active.push_back({kHardwareError, c.hw_error, c.hw_detail});
    if (c.covers & kFrontCover) active.push_back({kCoverOpen, ErrorCode(77, 300), 0});
    if (c.covers & kTonerCover) active.push_back({kCoverOpen, ErrorCode(77, 301), 0});
    // Cover bits other than the front and toner covers still count as an open cover, but with no
    // error code of their own.
    if (c.covers & ~(kFrontCover | kTonerCover)) active.push_back({kCoverOpen, 0, 0});
    std::uint32_t known_jams = 0;
    for (const auto& j : kJams) {
        known_jams |= j.bit;
        if (c.jams & j.bit) active.push_back({kPaperJam, j.code, 0});
    }
    // Jam bits that no table entry names still count as a jam, without an error code.
    if (c.jams & ~known_jams) active.push_back({kPaperJam, 0, 0});
    // Uses the derived supply codes, so a low toner level alone raises the replace-soon bit.
    for (int i = 0; i < 4; ++i)
        if (auto b = SupplyBit(v.err_supplies[i]))
            active.push_back({*b, CartridgeCode(v.err_supplies[i], i), 0});
    for (int i = 0; i < 3; ++i)
        if (auto b = UnitBit(i, c.units[i]))
            active.push_back({*b, UnitErrorCode(i, c.units[i]), 0});

    // An installed paper tray without paper stops the engine; the single-sheet
    // feeder is normally empty. A job's paper request that a tray cannot meet
    // stops it too and names that tray instead.
    const Tray* empty = nullptr;
    // Takes the first installed tray, other than the single-sheet feeder, whose level is 0.
    for (const auto& t : c.trays)
        if (t.installed && t.id != kSsf && t.level == 0) {
            empty = &t;
            break;
        }
    const Tray* asked = nullptr;
    // A paper request counts only when its tray index lies inside the tray list; it then takes
    // precedence over an empty tray.
    if (c.paper_request != PaperRequest::kNone && c.paper_request_tray >= 0 &&
        c.paper_request_tray < static_cast<int>(c.trays.size()))
        asked = &c.trays[static_cast<std::size_t>(c.paper_request_tray)];
    // Picks the minor number by tray: one for tray 1, one for tray 2, and one for any other tray.
    auto tray_code = [](const Tray& t, std::uint32_t tray1, std::uint32_t tray2,
                        std::uint32_t ssf) {
        return t.id == kTray1   ? ErrorCode(24, tray1)
               : t.id == kTray2 ? ErrorCode(24, tray2)
                                : ErrorCode(24, ssf);
    };
    if (asked) {
        switch (c.paper_request) {
            case PaperRequest::kNotInTray:
                active.push_back({kPaperNotInTray, tray_code(*asked, 965, 966, 969), 0});
                break;
            case PaperRequest::kMismatch:
                active.push_back({kPaperMismatch, tray_code(*asked, 910, 911, 914), 0});
                break;
            case PaperRequest::kNoPaper:
            case PaperRequest::kNone:
                active.push_back({kNoPaper, tray_code(*asked, 965, 966, 969), 0});
                break;
        }
    } else if (empty) {
        active.push_back({kNoPaper, tray_code(*empty, 965, 966, 969), 0});
    }
    // ErrNoPaper2 describes the requested tray if there is one, else the empty one. Its id and
    // size take two bytes each, low byte first; the type goes in byte 4, and byte 6 is 2 for
    // long-edge feed, while byte 5 stays 0.
    if (const Tray* t = asked ? asked : empty) {
        v.err_no_paper2[0] = static_cast<std::uint8_t>(t->id);
        v.err_no_paper2[1] = static_cast<std::uint8_t>(t->id >> 8);
        const std::uint16_t size = t->ReportedSize();
        v.err_no_paper2[2] = static_cast<std::uint8_t>(size);
        v.err_no_paper2[3] = static_cast<std::uint8_t>(size >> 8);
        v.err_no_paper2[4] = t->ReportedType();
        v.err_no_paper2[6] = t->long_edge_feed ? 2 : 0;
    }
    // Conditions raised by name add their own bit, code and detail; entries without a condition
    // are skipped.
    for (const auto& r : c.raised)
        if (r.condition)
            active.push_back({Bit{r.condition->word, r.condition->mask}, r.code, r.detail});

    bool halted = false;
    const Active* first = nullptr;
    std::size_t first_rank = kPriority.size();
    // Every active bit is set. The reported error code comes from the lowest-ranked condition with
    // a nonzero code; on equal rank the one added first wins, since the comparison is strict.
    for (const auto& a : active) {
        set(a.bit);
        const std::size_t rank = PriorityOf(a.bit);
        // While the printer gathers its information it reports no engine state.
        if (rank < kFirstStateRow ||
            (a.bit.word == kAcquiring.word && a.bit.mask == kAcquiring.mask))
            halted = true;
        if (a.code != 0 && rank < first_rank) {
            first = &a;
            first_rank = rank;
        }
    }
    if (first) {
        v.err_hw_error = first->code;
        v.err_hw_error_detail = first->detail;
    }
    // The cover and jam values keep their defaults when no bit is set.
    if (c.covers) v.err_cover_open = c.covers;
    if (c.jams) v.err_paper_jam = c.jams;

    // Busy needs a job or maintenance, a ready engine, and nothing halting it.
    const bool busy = (c.printing || c.maintenance) && c.engine == Engine::Ready && !halted;
    switch (c.engine) {
        case Engine::Offline:
            set(kOffline);
            break;
        case Engine::WarmingUp:
            set(kWarmingUp);
            break;
        case Engine::PowerSaver:
            set(kPowerSaving);
            break;
        // A ready engine that is halted sets neither Printing nor Ready.
        case Engine::Ready:
            if (busy)
                set(kPrinting);
            else if (!halted)
                set(kReady);
            break;
    }
    if (c.printing && !printing_job.empty())
        status::PutWide(v.printing_job_info, 0, text::FromAnsi(printing_job), 292);

    // Any nonzero supply or unit code counts as a warning for FWStatus.
    bool supply_warning = false;
    for (auto s : v.err_supplies)
        supply_warning |= s != 0;
    for (auto u : c.units)
        supply_warning |= u != 0;
    // A FWStatus set by hand wins. Otherwise the first matching state in this order is used, so a
    // halt outranks busy, power saver and supply warnings, but not offline or warming up.
    if (c.fw_status)
        v.fw_status = *c.fw_status;
    else if (c.engine == Engine::Offline)
        v.fw_status = fw::kOffline;
    else if (c.engine == Engine::WarmingUp)
        v.fw_status = fw::kWarmingUp;
    else if (halted)
        v.fw_status = fw::kError;
    else if (busy)
        v.fw_status = fw::kBusy;
    else if (c.engine == Engine::PowerSaver)
        v.fw_status = fw::kPowerSaver;
    else if (supply_warning)
        v.fw_status = fw::kReadySupplyWarning;
    else
        v.fw_status = fw::kReady;
    return v;
}

// Packs CurrentStatus as six 32-bit words. Single numbers are encoded in 4 bytes, and fixed arrays
// are copied as they are.
std::vector<std::pair<std::string_view, std::vector<std::uint8_t>>> StatusValues::Encoded() const {
    std::vector<std::uint8_t> words;
    for (std::size_t i = 0; i < current_status.size(); ++i)
        status::PutU32(words, i * 4, current_status[i]);
    return {
        {"CurrentStatus", words},
        {"FWStatus", U32(fw_status)},
        {"TonerRemain", Bytes(toner_remain)},
        {"ErrSupplies", Bytes(err_supplies)},
        {"ErrCoverOpen", U32(err_cover_open)},
        {"ErrPaperJam", U32(err_paper_jam)},
        {"ErrNoPaper2", Bytes(err_no_paper2)},
        {"ErrPeriodicChange", Bytes(err_periodic_change)},
        {"CurrentFeeder", U32(current_feeder)},
        {"PrinterBinConfig", printer_bin_config},
        {"PrinterOptConfig", printer_opt_config},
        {"ErrHWError", U32(err_hw_error)},
        {"ErrHWErrorDetail", U32(err_hw_error_detail)},
        {"DisplayLang", U32(display_lang)},
        {"ServiceTag", service_tag},
        {"PrinterQueue", printer_queue},
        {"PrintingJobInfo", printing_job_info},
    };
}

}  // namespace ov::printersim

namespace ov::printersim {

// Powered off counts as stopped. Otherwise the state is derived for an idle copy with a ready
// engine and no hand-set FWStatus. There the Ready bit is set only if no condition halted the
// engine, so its absence means a stopping error.
bool HasStoppingError(const Conditions& c) {
    if (!c.powered) return true;
    Conditions idle = c;
    idle.engine = Engine::Ready;
    idle.printing = false;
    idle.maintenance = false;
    idle.fw_status.reset();
    const auto v = DeriveStatus(idle, {}, {}, {});
    return (v.current_status[2] & 0x1) == 0;
}

}  // namespace ov::printersim
