#pragma once
// The physical condition of a simulated printer (covers, jams, paper, toner,
// power, engine state, errors) and the printer status values derived from it
// in the layouts the status service hands on (names and layouts of the
// printer status record). Everything here is plain data and pure functions, so
// that one condition always yields the same, consistent set of values.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov::printersim {

// Cartridge order of TonerRemain and ErrSupplies.
enum Cartridge : int { kYellow = 0, kMagenta = 1, kCyan = 2, kBlack = 3 };
// Periodically replaced units, in the byte order of ErrPeriodicChange.
enum Unit : int { kFuser = 0, kBelt = 1, kDrum = 2 };

enum class Engine { Ready, Offline, WarmingUp, PowerSaver };

// ErrCoverOpen bits.
inline constexpr std::uint32_t kFrontCover = 0x1;
inline constexpr std::uint32_t kTonerCover = 0x2;

// Tray ids of PrinterBinConfig.
inline constexpr std::uint16_t kTray1 = 1;
inline constexpr std::uint16_t kTray2 = 2;
inline constexpr std::uint16_t kSsf = 2001;

// Paper levels with a meaning of their own.
inline constexpr std::uint8_t kLevelPresent = 254;  // present, amount not measured
inline constexpr std::uint8_t kLevelOpen = 253;     // the tray is pulled out

// A printer error code as chain and link ("016-700" is chain 16, link 700).
constexpr std::uint32_t ErrorCode(std::uint32_t chain, std::uint32_t link) {
    return (chain << 16) | link;
}

struct Tray {
    std::uint16_t id = 0;
    bool installed = false;
    std::uint8_t level = 0;        // 0 empty, 1-100 percent, 253 open, 254 present
    std::uint16_t paper_size = 9;  // paper size code (1 Letter, 9 A4, ...)
    std::uint8_t paper_type = 0;   // paper type code (0 plain, ...)
    bool long_edge_feed = false;
    std::uint8_t level_when_closed = 100;  // the level a pulled-out tray returns with
    // The size of the loaded paper when set by hand (configuration or control);
    // otherwise the tray reports `paper_size`, the size its setting names.
    std::optional<std::uint16_t> loaded_size{};
    // The type of the loaded paper when set by hand; otherwise `paper_type`.
    std::optional<std::uint8_t> loaded_type{};
    // The installed state PrinterBinConfig reports when set by hand (2: a
    // tray that reports itself installed in the second way); otherwise 1.
    std::optional<std::uint16_t> reported_state{};

    // The paper size code the printer reports for this tray.
    std::uint16_t ReportedSize() const { return loaded_size.value_or(paper_size); }
    std::uint8_t ReportedType() const { return loaded_type.value_or(paper_type); }
};

// What a job asks of a tray that the tray cannot give.
enum class PaperRequest {
    kNone,
    kNotInTray,  // the specified paper is not in the tray
    kMismatch,   // the paper in the tray has another size than the job's
    kNoPaper,    // the tray (the feeder too) holds no paper for the job
};

// A PrinterBinConfig entry of a tray this printer does not simulate (Tray 3-5,
// the manual feeder 1001), reported as given.
struct ExtraBin {
    std::uint16_t id = 0;
    std::uint16_t state = 1;
    std::uint8_t level = 100;
};

// A PrinterOptConfig entry besides option 1 (the duplex unit).
struct ExtraOption {
    std::uint16_t id = 0;
    std::uint16_t value = 0;
};

// A status condition without a physical part of its own: a printer error
// reported with its status bit and error code (overheating, memory full, a
// failed firmware download...) or a state of the printer's job handling.
struct StatusCondition {
    std::string_view name;
    int word;  // 1..6
    std::uint32_t mask;
    std::uint32_t code;  // default error code, 0 none
};
std::span<const StatusCondition> StatusConditions();
const StatusCondition* FindStatusCondition(std::string_view name);

// A raised status condition with the error code and detail it reports.
struct RaisedCondition {
    const StatusCondition* condition = nullptr;
    std::uint32_t code = 0;
    std::uint32_t detail = 0;
};

struct Conditions {
    bool powered = true;
    Engine engine = Engine::Ready;
    bool printing = false;        // a job is on the engine
    bool maintenance = false;     // a maintenance routine or a machine check runs
    std::uint32_t covers = 0;     // open covers, ErrCoverOpen bits
    std::uint32_t jams = 0;       // jammed locations, ErrPaperJam bits
    std::array<Tray, 3> trays{};  // Tray 1, Tray 2, SSF
    std::array<std::uint8_t, 4> toner = {100, 100, 100, 100};
    // Supply codes set explicitly; without one the code follows the level.
    std::array<std::optional<std::uint8_t>, 4> supply{};
    std::array<std::uint8_t, 3> units = {0, 0, 0};
    std::uint32_t hw_error = 0;  // a printer error set by hand, ErrorCode(chain, link)
    std::uint32_t hw_detail = 0;
    std::optional<std::uint32_t> fw_status;  // pinned firmware status
    std::uint32_t display_lang = 1;
    bool duplex_unit = false;
    std::uint16_t current_feeder = kTray1;
    // A job's paper request that a tray cannot meet: which kind, for which
    // tray (index into `trays`).
    PaperRequest paper_request = PaperRequest::kNone;
    int paper_request_tray = 0;
    std::vector<ExtraBin> extra_bins;
    std::vector<ExtraOption> extra_options;
    std::vector<RaisedCondition> raised;
};

// A job inside the printer (PrinterQueue). Texts are 8-bit (Windows-1252).
struct PrinterJob {
    std::string owner;
    std::string name;
};

// Supply code of a cartridge at `level` percent when none was set by hand:
// empty cartridges must be replaced (2), those at 20 % or less are low (3).
std::uint8_t SupplyCodeForLevel(std::uint8_t level);

// Named places where paper can jam, their ErrPaperJam bit and error code.
struct JamLocation {
    std::string_view name;
    std::uint32_t bit;
    std::uint32_t code;
};
std::span<const JamLocation> JamLocations();
const JamLocation* FindJamLocation(std::string_view name);

// Windows paper size code of a PJL paper size ("A4" -> 9), 0 when unknown,
// and the paper type code of a PJL media word ("NORMAL" -> 0), 255 when unknown.
std::uint16_t PaperSizeCode(std::string_view pjl_size);
// A paper size given by hand: a PJL paper size name or a code 0-65535
// (numbers may name sizes the printer has no PJL word for).
std::optional<std::uint16_t> ParsePaperSize(std::string_view text);
std::uint8_t PaperTypeCode(std::string_view pjl_media);

// The status values of one printer.
struct StatusValues {
    std::array<std::uint32_t, 6> current_status{};  // words 1..6
    std::uint32_t fw_status = 0;
    std::array<std::uint8_t, 4> toner_remain{};
    std::array<std::uint8_t, 4> err_supplies{};
    std::uint32_t err_cover_open = 0;
    std::uint32_t err_paper_jam = 0;
    std::array<std::uint8_t, 8> err_no_paper2{};
    std::array<std::uint8_t, 4> err_periodic_change{};
    std::uint32_t current_feeder = 0;
    std::vector<std::uint8_t> printer_bin_config;
    std::vector<std::uint8_t> printer_opt_config;
    std::uint32_t err_hw_error = 0;
    std::uint32_t err_hw_error_detail = 0;
    std::uint32_t display_lang = 0;
    std::vector<std::uint8_t> service_tag;
    std::vector<std::uint8_t> printer_queue;
    std::vector<std::uint8_t> printing_job_info;

    // Every value as (name, bytes), in the order of the status query reply.
    std::vector<std::pair<std::string_view, std::vector<std::uint8_t>>> Encoded() const;
};

// The code of PJL "INFO STATUS" for the derived status: the common codes of
// the state and of the condition that matters most (PROTOCOL.md lists them).
int PjlStatusCode(const StatusValues& status);

StatusValues DeriveStatus(const Conditions& c, std::string_view service_tag,
                          std::span<const PrinterJob> queue, std::string_view printing_job);

// Firmware status codes this printer reports (see PROTOCOL.md).
namespace fw {
inline constexpr std::uint32_t kOff = 0;
inline constexpr std::uint32_t kWarmingUp = 176;
inline constexpr std::uint32_t kBusy = 177;
inline constexpr std::uint32_t kOffline = 178;
inline constexpr std::uint32_t kError = 180;
inline constexpr std::uint32_t kReadySupplyWarning = 185;
inline constexpr std::uint32_t kReady = 187;
inline constexpr std::uint32_t kPowerSaver = 188;
}  // namespace fw

}  // namespace ov::printersim

namespace ov::printersim {
// True when a condition stops the engine (an error rather than a warning).
bool HasStoppingError(const Conditions& c);
}  // namespace ov::printersim
