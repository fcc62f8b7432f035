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

// A request's readiness class: which entry of the readiness table decides
// whether the printer can take it, named after who asks for it.
enum class ReadinessClass : int {
    kAnyState = 0,           // settings and reports: the printer is always ready
    kIdle = 1,               // maintenance: only in one of the idle states
    kNever = 2,              // never ready
    kMachineCheck = 3,       // a machine check: not while the printer is busy
    kEnvironmentSensor = 4,  // the sensor read: not in state 176
    kAnyStateSpare = 5,      // always ready, like kAnyState
};
inline constexpr int kReadinessClasses = 6;

// The six entries, by readiness class.
const std::array<ReadinessEntry, kReadinessClasses>& ReadinessTable();

// "ErrSupplies": one byte per cartridge.
using ErrSupplies = std::array<std::uint8_t, 4>;

// True when a printer with this firmware status can take a request of
// `readiness_class`. kIdle accepts 185 and 186 only while no cartridge
// reports supply error 2, 10, 14 or 17. A class outside the table is never
// ready.
bool IsReady(ReadinessClass readiness_class, std::uint32_t firmware_status,
             const ErrSupplies& supplies);
// True when the class-1 exception makes `firmware_status` depend on the
// supply errors (so they need to be read).
bool NeedsSupplyErrors(ReadinessClass readiness_class, std::uint32_t firmware_status);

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
