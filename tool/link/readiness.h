#pragma once
// When the printer can take a request: the readiness table indexed by a
// request's readiness class, evaluated against the firmware status
// ("FWStatus"), and the "CurrentStatus" bits that stop an exchange.

#include <array>
#include <cstdint>
#include <span>

namespace ov::link {

enum class ReadinessMode {
    kBlock,  // ready unless the firmware status is listed
    kAllow,  // ready only when the firmware status is listed
};

struct ReadinessEntry {
    ReadinessMode mode;
    std::span<const std::uint32_t> codes;
};

inline constexpr int kReadinessClasses = 6;

// The six entries, by readiness class.
const std::array<ReadinessEntry, kReadinessClasses>& ReadinessTable();

// "ErrSupplies": one byte per cartridge.
using ErrSupplies = std::array<std::uint8_t, 4>;

// True when a printer with this firmware status can take a request of
// `readiness_class`. Class 1 accepts 185 and 186 only while no cartridge
// reports supply error 2, 10, 14 or 17. A class outside the table is never
// ready.
bool IsReady(int readiness_class, std::uint32_t firmware_status, const ErrSupplies& supplies);
// True when the class-1 exception makes `firmware_status` depend on the
// supply errors (so they need to be read).
bool NeedsSupplyErrors(int readiness_class, std::uint32_t firmware_status);

// "CurrentStatus" words as the PrinterContext copies them (index 0 = word 1).
using StatusWords = std::array<std::uint32_t, 6>;

// The Vigilor service is busy with the printer: word 3 bit 0x8 or word 4 bit 0x2.
bool ServiceBusy(const StatusWords& words);
// The printer is powered off or its state unknown: word 2 bit 0x100 or 0x10000.
bool PrinterOffOrUnknown(const StatusWords& words);
// Still busy after a send (the ready wait): word 2 bit 0x100 or 0x10000, or
// word 3 bit 0x8 or 0x10.
bool BusyForReadyWait(const StatusWords& words);

}  // namespace ov::link
