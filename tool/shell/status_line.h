#pragma once
// The status line's text: the printer status record maps to a spooler
// printer-status code through an ordered bit table, and the code to one of
// the status texts
// (str::kStatusReady to str::kStatusError); a few record states and the
// spooler's "work offline" attribute override it. The values are read through StatusValueReader so
// the computation runs the same against the status manager and in tests.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ov::vantrel {
struct PrinterContext;
}

namespace ov::shell {

// Spooler printer-status codes used by the tables.
inline constexpr std::uint32_t kPsPaused = 0x1;
inline constexpr std::uint32_t kPsError = 0x2;
inline constexpr std::uint32_t kPsPendingDeletion = 0x4;
inline constexpr std::uint32_t kPsPaperJam = 0x8;
inline constexpr std::uint32_t kPsPaperOut = 0x10;
inline constexpr std::uint32_t kPsManualFeed = 0x20;
inline constexpr std::uint32_t kPsPaperProblem = 0x40;
inline constexpr std::uint32_t kPsOffline = 0x80;
inline constexpr std::uint32_t kPsIoActive = 0x100;
inline constexpr std::uint32_t kPsBusy = 0x200;
inline constexpr std::uint32_t kPsPrinting = 0x400;
inline constexpr std::uint32_t kPsOutputBinFull = 0x800;
inline constexpr std::uint32_t kPsNotAvailable = 0x1000;
inline constexpr std::uint32_t kPsWaiting = 0x2000;
inline constexpr std::uint32_t kPsProcessing = 0x4000;
inline constexpr std::uint32_t kPsInitializing = 0x8000;
inline constexpr std::uint32_t kPsWarmingUp = 0x10000;
inline constexpr std::uint32_t kPsTonerLow = 0x20000;
inline constexpr std::uint32_t kPsNoToner = 0x40000;
inline constexpr std::uint32_t kPsPagePunt = 0x80000;
inline constexpr std::uint32_t kPsUserIntervention = 0x100000;
inline constexpr std::uint32_t kPsOutOfMemory = 0x200000;
inline constexpr std::uint32_t kPsDoorOpen = 0x400000;
inline constexpr std::uint32_t kPsServerUnknown = 0x800000;
inline constexpr std::uint32_t kPsPowerSave = 0x1000000;

// The text of a spooler status code; 0 for a code outside the table.
int StatusTextForCode(std::uint32_t code);

// The code of the first bit-table row whose bit is set in its word of
// `words` (index 0 = word 1); nothing when no row matches.
std::optional<std::uint32_t> StatusCodeForWords(const std::array<std::uint32_t, 6>& words);

// Reads the values the computation needs.
class StatusValueReader {
  public:
    virtual ~StatusValueReader() = default;
    // Reads the named status value into `buffer`. Nothing when there is no
    // connection or the read failed; otherwise the number of bytes the
    // status manager delivered (which may be fewer than asked for).
    virtual std::optional<std::uint32_t> Read(std::u16string_view name,
                                              std::span<std::uint8_t> buffer) = 0;
    virtual bool connected() const = 0;
    // The spooler's "work offline" attribute of the queue; nothing when the
    // queue cannot be opened or read.
    virtual std::optional<bool> QueueWorksOffline() = 0;
};

// The status computation. Stores the status copy (words 1-4 and 6) and the
// firmware status in `context` and returns the text id. Does not store the
// text id itself.
int ComputeStatusText(StatusValueReader& reader, vantrel::PrinterContext& context);

}  // namespace ov::shell

namespace ov::spool {
class Spooler;
}

namespace ov::shell {

// Reads through the main window's status-manager connection and asks the
// spooler about the queue that `queue_name` names (default: the context's
// printer name; a reader used off the user-interface thread passes a
// thread-safe source).
class ManagerStatusReader : public StatusValueReader {
  public:
    ManagerStatusReader(const vantrel::PrinterContext& context, spool::Spooler& spooler,
                        std::function<std::u16string()> queue_name = {})
        : context_(context), spooler_(spooler), queue_name_(std::move(queue_name)) {}
    std::optional<std::uint32_t> Read(std::u16string_view name,
                                      std::span<std::uint8_t> buffer) override;
    bool connected() const override;
    std::optional<bool> QueueWorksOffline() override;

  private:
    const vantrel::PrinterContext& context_;
    spool::Spooler& spooler_;
    std::function<std::u16string()> queue_name_;
};

}  // namespace ov::shell
