/*
 * Decides whether the printer can take a request from a six-entry table indexed by readiness
 * class. Each entry either blocks or allows a list of firmware status codes. IsReady looks up the
 * entry and tests the status against its list, and for two idle codes it also checks the cartridge
 * supply errors. The remaining functions each test single bits of the copied status words.
 */
#include "tool/link/readiness.h"

#include <algorithm>

namespace ov::link {

namespace {

constexpr std::uint32_t kIdleStates[] = {187, 188, 189, 190, 191, 192, 193, 194,
                                         195, 197, 198, 200, 201, 185, 186};
constexpr std::uint32_t kMachineCheckBlocks[] = {180, 181, 182, 183, 184, 89, 199, 87, 84,
                                                 90,  83,  85,  88,  91,  86, 178, 177};
constexpr std::uint32_t kSensorBlocks[] = {176};

// The order must follow the ReadinessClass values, because IsReady indexes this table by the cast
// class. An empty list makes a kBlock entry ready for any status and a kAllow entry ready for
// none.
constexpr std::array<ReadinessEntry, kReadinessClasses> kTable = {{
    {ReadinessMode::kBlock, {}},
    {ReadinessMode::kAllow, kIdleStates},
    {ReadinessMode::kAllow, {}},
    {ReadinessMode::kBlock, kMachineCheckBlocks},
    {ReadinessMode::kBlock, kSensorBlocks},
    {ReadinessMode::kBlock, {}},
}};

// Idle states that a supply error takes back.
bool SupplyDependent(std::uint32_t code) {
    return code == 185 || code == 186;
}

bool BlockingSupplyError(std::uint8_t e) {
    return e == 2 || e == 10 || e == 14 || e == 17;
}

}  // namespace

const std::array<ReadinessEntry, kReadinessClasses>& ReadinessTable() {
    return kTable;
}

bool NeedsSupplyErrors(ReadinessClass readiness_class, std::uint32_t firmware_status) {
    return readiness_class == ReadinessClass::kIdle && SupplyDependent(firmware_status);
}

bool IsReady(ReadinessClass readiness_class, std::uint32_t firmware_status,
             const ErrSupplies& supplies) {
    const auto index = static_cast<std::size_t>(readiness_class);
    if (index >= kTable.size()) return false;
    const ReadinessEntry& e = kTable[index];
    const bool listed = std::find(e.codes.begin(), e.codes.end(), firmware_status) != e.codes.end();
    if (e.mode == ReadinessMode::kBlock) return !listed;
    if (!listed) return false;
    // Example: kIdle with status 185 and supplies {0, 10, 0, 0} is not ready, since 10 blocks;
    // with {0, 0, 0, 0} it is ready.
    if (NeedsSupplyErrors(readiness_class, firmware_status))
        return std::none_of(supplies.begin(), supplies.end(), BlockingSupplyError);
    return true;
}

bool ServiceBusy(const StatusWords& w) {
    return (w[2] & 0x8) != 0 || (w[3] & 0x2) != 0;
}

bool PrinterOffOrUnknown(const StatusWords& w) {
    return (w[1] & 0x100) != 0 || (w[1] & 0x10000) != 0;
}

bool BusyForReadyWait(const StatusWords& w) {
    return PrinterOffOrUnknown(w) || (w[2] & 0x8) != 0 || (w[2] & 0x10) != 0;
}

}  // namespace ov::link
