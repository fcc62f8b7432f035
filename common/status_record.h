#pragma once
// Names, sizes, change messages and byte layouts of the printer status record:
// the named binary values that the status service keeps per printer and that
// both deliverables read through the status manager. All multi-byte fields are
// little-endian; wide strings are NUL-terminated UTF-16.
//
// The readers below take the bytes exactly as the status manager returned them
// and never read outside them: counts that claim more records than the bytes
// hold are cut to what is there, strings without a terminator end with the
// buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::status {

using Bytes = std::span<const std::uint8_t>;

// Index of a value in the catalogue; the order is fixed.
enum class ValueId : int {
    Port = 0,
    PrinterExtStatus,
    SpoolerQueue,
    SendingJobInfo,
    PrintingJobInfo,
    PrinterQueue,
    PrinterBinConfig,
    PrinterOptConfig,
    UserAuthority,
    PrinterName,
    CurrentStatus,
    CompulsivePolling,
    LMStatus,
    TonerRemain,
    ErrCoverOpen,
    ErrPaperJam,
    ErrSupplies,
    ErrPeriodicChange,
    CurrentFeeder,
    ErrNoPaper2,
    ServiceTag,
    DisplayLang,
    ErrHWError,
    ErrHWErrorDetail,
    DualLM,
    SpoolerStatus,
};
inline constexpr int kValueCount = 26;

struct CatalogueEntry {
    ValueId id;
    std::u16string_view name;
    std::uint32_t size;     // bytes; 0 means the size is asked of the status manager first
    std::uint32_t message;  // window message posted when the value changes
    bool refresh_member;    // named in every refresh request of the Status Window
};

inline constexpr std::array<CatalogueEntry, kValueCount> kCatalogue = {{
    {ValueId::Port, u"Port", 516, 1025, false},
    {ValueId::PrinterExtStatus, u"PrinterExtStatus", 4, 1026, true},
    {ValueId::SpoolerQueue, u"SpoolerQueue", 0, 1027, false},
    {ValueId::SendingJobInfo, u"SendingJobInfo", 580, 1028, false},
    {ValueId::PrintingJobInfo, u"PrintingJobInfo", 584, 1029, false},
    {ValueId::PrinterQueue, u"PrinterQueue", 0, 1030, false},
    {ValueId::PrinterBinConfig, u"PrinterBinConfig", 0, 1031, false},
    {ValueId::PrinterOptConfig, u"PrinterOptConfig", 0, 1032, false},
    {ValueId::UserAuthority, u"UserAuthority", 4, 1033, false},
    {ValueId::PrinterName, u"PrinterName", 520, 1034, false},
    {ValueId::CurrentStatus, u"CurrentStatus", 24, 1035, true},
    {ValueId::CompulsivePolling, u"CompulsivePolling", 4, 1036, false},
    {ValueId::LMStatus, u"LMStatus", 4, 1037, false},
    {ValueId::TonerRemain, u"TonerRemain", 4, 1038, false},
    {ValueId::ErrCoverOpen, u"ErrCoverOpen", 4, 1041, false},
    {ValueId::ErrPaperJam, u"ErrPaperJam", 4, 1042, false},
    {ValueId::ErrSupplies, u"ErrSupplies", 4, 1043, false},
    {ValueId::ErrPeriodicChange, u"ErrPeriodicChange", 4, 1044, false},
    {ValueId::CurrentFeeder, u"CurrentFeeder", 4, 1046, false},
    {ValueId::ErrNoPaper2, u"ErrNoPaper2", 8, 1047, false},
    {ValueId::ServiceTag, u"ServiceTag", 64, 1048, true},
    {ValueId::DisplayLang, u"DisplayLang", 4, 1049, true},
    {ValueId::ErrHWError, u"ErrHWError", 4, 1050, false},
    {ValueId::ErrHWErrorDetail, u"ErrHWErrorDetail", 4, 1051, false},
    {ValueId::DualLM, u"DualLM", 4, 1052, false},
    {ValueId::SpoolerStatus, u"SpoolerStatus", 4, 1053, true},
}};

inline constexpr const CatalogueEntry& Entry(ValueId id) {
    return kCatalogue[static_cast<std::size_t>(id)];
}

// Values outside the catalogue that are read by name with the same protocol.
inline constexpr std::u16string_view kFWStatus = u"FWStatus";
inline constexpr std::u16string_view kPrinterDisplay = u"PrinterDisplay";

// Message numbers beside the change messages.
inline constexpr std::uint32_t kRefreshCompletedMessage = 1125;
inline constexpr std::uint32_t kUpdateRequestMessage = 2024;

// The catalogue entry with this name (exact), or nullptr.
const CatalogueEntry* FindEntry(std::u16string_view name);

// ------------------------------------------------------------------ layouts

inline constexpr std::uint32_t kExtStatusAvailable = 0x7;  // bits 0-2: supported and known
inline constexpr std::size_t kJobRecordSize = 580;
inline constexpr std::size_t kJobOwnerOffset = 512;
inline constexpr std::size_t kJobOwnerChars = 32;  // with the terminator
inline constexpr std::size_t kBinEntrySize = 12;
inline constexpr std::size_t kOptEntrySize = 8;

// A 32-bit little-endian number at `offset`; 0 where the bytes end early.
std::uint32_t ReadU32(Bytes bytes, std::size_t offset);
std::uint16_t ReadU16(Bytes bytes, std::size_t offset);
std::uint8_t ReadU8(Bytes bytes, std::size_t offset);

// A wide string at `offset`, ending at its terminator, at `max_chars`
// characters, or at the end of the bytes, whichever comes first.
std::u16string ReadWide(Bytes bytes, std::size_t offset, std::size_t max_chars);

// True when the value reports a supported printer with known status.
bool ExtStatusValid(Bytes ext_status);

// `CurrentStatus` word 1..6; 0 for a word the bytes do not hold.
std::uint32_t StatusWord(Bytes current_status, int word);

// `Port`: the port name from byte 4.
std::u16string PortName(Bytes port);

// `SpoolerQueue` / `PrinterQueue`: the job records that the bytes really hold.
struct JobList {
    std::uint32_t claimed = 0;  // the record count as written
    std::vector<Bytes> records;
};
JobList Jobs(Bytes queue);
// The records view the bytes they were cut from, so a temporary buffer would
// leave them dangling at the end of the statement: keep the bytes in a variable.
JobList Jobs(std::vector<std::uint8_t>&& queue) = delete;
std::u16string JobOwner(Bytes record);

// `PrinterBinConfig`.
struct BinEntry {
    std::uint16_t tray_id;
    std::uint16_t installed;
    std::uint16_t paper_size;
    std::uint8_t paper_level;
};
std::vector<BinEntry> BinConfig(Bytes bin_config);

// `PrinterOptConfig`.
struct OptEntry {
    std::uint16_t option_id;
    std::uint16_t value;
};
std::vector<OptEntry> OptConfig(Bytes opt_config);

// `ErrNoPaper2`.
struct PaperRequest {
    std::uint16_t tray_id;
    std::uint16_t paper_size;
    std::uint8_t paper_type;
    std::uint8_t feed_flags;
};
PaperRequest NoPaper(Bytes no_paper2);

// `ErrHWError` as "%03d-%03d": chain number (high 16 bits) and link number.
std::u16string HardwareErrorCode(std::uint32_t error);

// ------------------------------------------------------------------ writers
// Used by the status service to build values in these layouts.

void PutU32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value);
void PutU16(std::vector<std::uint8_t>& out, std::size_t offset, std::uint16_t value);
// Writes `text` with its terminator at `offset`, cut to `max_chars` - 1
// characters; the vector grows when needed.
void PutWide(std::vector<std::uint8_t>& out, std::size_t offset, std::u16string_view text,
             std::size_t max_chars);

}  // namespace ov::status
