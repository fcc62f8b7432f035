/*
 * Turns the status manager's record into one status text id. ComputeStatusText requires a complete
 * record, unpacks "CurrentStatus" into six words and stores copies in the printer context. It then
 * lets special word states, the ordered bit table, the supply codes and, last, the spooler's
 * work-offline attribute choose the text. ManagerStatusReader supplies those values from the bound
 * status manager and the spooler.
 */
#include "tool/shell/status_line.h"

#include <cstring>

#include "resources/vantrel_ids.h"
#include "tool/base/printer_context.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

struct CodeText {
    std::uint32_t code;
    int text_id;
};

// Each code appears once; StatusTextForCode returns the first match and 0 for a code not listed.
constexpr CodeText kCodeTable[] = {
    {kPsUserIntervention, ids::str::kStatusError},
    {kPsNotAvailable, ids::str::kStatusNotSupported},
    {kPsDoorOpen, ids::str::kStatusCoverOpen},
    {kPsPaperJam, ids::str::kStatusPaperJam},
    {kPsPaperProblem, ids::str::kStatusPaperProblem},
    {kPsNoToner, ids::str::kStatusOutOfToner},
    {kPsOutputBinFull, ids::str::kStatusOutputBinFull},
    {kPsOffline, ids::str::kStatusOffline},
    {kPsOutOfMemory, ids::str::kStatusOutOfMemory},
    {kPsPaperOut, ids::str::kStatusOutOfPaper},
    {kPsBusy, ids::str::kStatusBusy},
    {kPsPrinting, ids::str::kStatusPrinting},
    {kPsTonerLow, ids::str::kStatusTonerLow},
    {kPsError, ids::str::kStatusPrinterError},
    {kPsPendingDeletion, ids::str::kStatusPendingDeletion},
    {kPsPagePunt, ids::str::kStatusPageError},
    {kPsWarmingUp, ids::str::kStatusWarmingUp},
    {kPsPaused, ids::str::kStatusPause},
    {kPsProcessing, ids::str::kStatusProcessing},
    {kPsPowerSave, ids::str::kStatusPowerSave},
    {kPsManualFeed, ids::str::kStatusManualFeed},
    {kPsIoActive, ids::str::kStatusActive},
    {kPsWaiting, ids::str::kStatusWaiting},
    {kPsInitializing, ids::str::kStatusInitializing},
    {kPsServerUnknown, ids::str::kStatusUnknown},
};

struct BitRow {
    int word;  // 1 to 6
    std::uint32_t mask;
    std::uint32_t code;
};

// Order is priority: StatusCodeForWords returns the first row whose bit is set, so moving a row
// changes the winner when several bits are set. Only words 1 to 3 are consulted.
constexpr BitRow kBitTable[] = {
    {2, 0x00000100, kPsUserIntervention},
    {2, 0x00000200, kPsNotAvailable},
    {2, 0x00000080, kPsUserIntervention},
    {3, 0x00000020, kPsInitializing},
    {1, 0x00000080, kPsUserIntervention},
    {3, 0x00008000, kPsDoorOpen},
    {1, 0x00000200, kPsUserIntervention},
    {3, 0x00002000, kPsUserIntervention},
    {1, 0x00004000, kPsUserIntervention},
    {1, 0x00008000, kPsUserIntervention},
    {2, 0x80000000, kPsUserIntervention},
    {2, 0x01000000, kPsUserIntervention},
    {2, 0x00000004, kPsUserIntervention},
    {3, 0x00010000, kPsPaperJam},
    {3, 0x01000000, kPsOutputBinFull},
    {1, 0x00000008, kPsUserIntervention},
    {2, 0x00000008, kPsPaperProblem},
    {2, 0x00000010, kPsUserIntervention},
    {3, 0x00004000, kPsNoToner},
    {3, 0x00040000, kPsPaperProblem},
    {3, 0x00080000, kPsUserIntervention},
    {3, 0x00100000, kPsOutOfMemory},
    {1, 0x00001000, kPsUserIntervention},
    {3, 0x00200000, kPsOutOfMemory},
    {3, 0x00400000, kPsOutOfMemory},
    {1, 0x00002000, kPsUserIntervention},
    {3, 0x40000000, kPsPaperOut},
    {3, 0x00800000, kPsPaperOut},
    {3, 0x04000000, kPsPaperProblem},
    {1, 0x00000010, kPsUserIntervention},
    {1, 0x00000020, kPsUserIntervention},
    {1, 0x00000100, kPsUserIntervention},
    {3, 0x08000000, kPsUserIntervention},
    {3, 0x00020000, kPsNoToner},
    {2, 0x40000000, kPsUserIntervention},
    {2, 0x00200000, kPsUserIntervention},
    {3, 0x00001000, kPsOffline},
    {3, 0x10000000, kPsBusy},
    {3, 0x00000200, kPsBusy},
    {3, 0x00000010, kPsWarmingUp},
    {2, 0x00008000, kPsWarmingUp},
    {3, 0x00000008, kPsPrinting},
    {2, 0x00004000, kPsUserIntervention},
    {3, 0x00000002, kPsTonerLow},
    {3, 0x00000800, kPsUserIntervention},
};

// "ErrSupplies" codes that mean a toner condition rather than a fault.
constexpr std::uint8_t kTonerSupplyCodes[] = {2, 3, 8, 10, 14, 17};

// Reads in host byte order; memcpy tolerates an unaligned buffer. The caller keeps index*4+4
// within the buffer.
std::uint32_t WordAt(const std::uint8_t* bytes, std::size_t index) {
    std::uint32_t w;
    std::memcpy(&w, bytes + index * 4, 4);
    return w;
}

// The low three bits of the first byte must all be set: 0x07 or 0x0F pass, 0x05 fails, as does a
// read of fewer than four bytes.
bool RecordComplete(StatusValueReader& reader) {
    std::array<std::uint8_t, 4> ext{};
    auto got = reader.Read(u"PrinterExtStatus", ext);
    if (!got || *got < 4) return false;
    return (ext[0] & 0x7) == 0x7;
}

}  // namespace

int StatusTextForCode(std::uint32_t code) {
    for (const auto& row : kCodeTable)
        if (row.code == code) return row.text_id;
    return 0;
}

// Example: word 3 = 0x00008000 alone gives kPsDoorOpen, but if word 2 also has 0x00000100 the
// earlier row wins and the result is kPsUserIntervention.
std::optional<std::uint32_t> StatusCodeForWords(const std::array<std::uint32_t, 6>& words) {
    for (const auto& row : kBitTable)
        if (words[static_cast<std::size_t>(row.word - 1)] & row.mask) return row.code;
    return std::nullopt;
}

int ComputeStatusText(StatusValueReader& reader, vantrel::PrinterContext& context) {
    // An incomplete record returns before anything is stored, so the context keeps its previous
    // copies.
    if (!RecordComplete(reader)) return ids::str::kStatusUnknown;

    std::array<std::uint8_t, 24> raw{};
    std::array<std::uint32_t, 6> w{};
    // Only whole words are taken: 10 delivered bytes fill words 1 and 2 and leave the rest 0.
    if (auto got = reader.Read(u"CurrentStatus", raw)) {
        // Words the status manager did not deliver stay 0.
        for (std::size_t i = 0; i < 6 && (i + 1) * 4 <= *got && (i + 1) * 4 <= raw.size(); ++i)
            w[i] = WordAt(raw.data(), i);
    }
    std::array<std::uint8_t, 4> fw{};
    // A failed firmware read is tolerated while the connection stands; without one the result is
    // unknown and the status copy is not updated.
    if (auto got = reader.Read(u"FWStatus", fw); got && *got >= 4) {
        context.firmware_status.store(WordAt(fw.data(), 0));
    } else if (!reader.connected()) {
        return ids::str::kStatusUnknown;
    }

    // Word 5 is not copied, so status_copy[4] keeps whatever it held.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u})
        context.status_copy[i].store(w[i]);

    // Checked before the bit table, whose row for word 2 bit 0x100 would otherwise report user
    // intervention.
    if (w[0] == 0 && (w[1] & 0x100) && w[2] == 0) return ids::str::kStatusPowerOff;

    int text = 0;
    if (auto code = StatusCodeForWords(w)) text = StatusTextForCode(*code);
    // Runs after the lookup, so this state overrides any text the table gave.
    if (w[0] == 0 && (w[1] & 0x10000) && w[2] == 0) text = ids::str::kStatusUnknown;

    // These are the word-3 bits the table maps to kPsNoToner and kPsTonerLow. Unless a supply byte
    // matches a toner code, the result is the error text even when an earlier row chose another;
    // with a match the flow goes on below.
    if (w[2] & (0x4000 | 0x20000 | 0x2)) {
        std::array<std::uint8_t, 4> supplies{};
        // Bytes not delivered, or all four after a failed read, stay 0, which matches no toner
        // code.
        if (!reader.Read(u"ErrSupplies", supplies)) supplies = {};
        bool toner = false;
        for (auto b : supplies)
            for (auto c : kTonerSupplyCodes)
                toner = toner || b == c;
        if (!toner) return ids::str::kStatusError;
    }

    // Pause wins only over no text or warming up; any other text from the table is returned as it
    // is.
    if ((text == 0 || text == ids::str::kStatusWarmingUp) && (w[5] & 0x2))
        return ids::str::kStatusPause;
    if (text != 0) return text;
    if (w[3] & 0x1) return ids::str::kStatusPause;

    // Last resort: the queue's work-offline attribute decides between offline and ready, and an
    // unreadable queue gives unknown.
    auto offline = reader.QueueWorksOffline();
    if (!offline) return ids::str::kStatusUnknown;
    return *offline ? ids::str::kStatusOffline : ids::str::kStatusReady;
}

}  // namespace ov::shell

#include "platform/spooler/spooler.h"
#include "tool/base/status_manager.h"

namespace ov::shell {

// Read checks this first, so without a bound manager and a nonzero handle it reports nothing.
bool ManagerStatusReader::connected() const {
    const auto& c = context_.status_manager;
    return c.manager && c.manager->IsBound() && c.handle;
}

std::optional<std::uint32_t> ManagerStatusReader::Read(std::u16string_view name,
                                                       std::span<std::uint8_t> buffer) {
    if (!connected()) return std::nullopt;
    const std::u16string key(name);
    std::uint32_t needed = 0;
    const int rc = context_.status_manager.manager->GetPrinterStatusW(
        context_.status_manager.handle, key.c_str(), buffer.data(),
        static_cast<std::uint32_t>(buffer.size()), &needed);
    if (rc != OVSRM_OK) return std::nullopt;
    // Never more than the buffer holds, whatever the library reports.
    return std::min<std::uint32_t>(needed, static_cast<std::uint32_t>(buffer.size()));
}

std::optional<bool> ManagerStatusReader::QueueWorksOffline() {
    auto printer = spooler_.OpenPrinterW(queue_name_ ? queue_name_() : context_.printer_name);
    if (!printer) return std::nullopt;
    auto info = spooler_.GetPrinterW(printer.value());
    // The printer is closed before the read result is checked, so both outcomes release the
    // handle.
    spooler_.ClosePrinter(printer.value());
    if (!info) return std::nullopt;
    return (info.value().attributes & spool::kPrinterAttributeWorkOffline) != 0;
}

}  // namespace ov::shell
