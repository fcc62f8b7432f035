#pragma once
// The status manager's PJL relay: each operation is one call on the handle
// that the main window opened for the served printer.
//
// Requests and one-way texts go out as UTF-16 with their terminating NUL, so
// the byte count is (characters + 1) x 2; they are converted nowhere else.
// The poll word "GetResponse" goes out as its 11 code units without a
// terminator (22 bytes). Replies come back as 8-bit text in the ANSI code page
// (Windows-1252) and are converted to UTF-16 by the reader.
//
// With the status manager unbound or no handle, every operation returns -1.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ovsrm_api.h"
#include "tool/base/status_manager.h"

namespace ov::link {

// Which start key opens an exchange.
enum class ExchangeKind { kMc, kSend };

// Byte count of a UTF-16 text written with its terminator, or nothing when it
// does not fit the 32-bit size of the call.
std::optional<std::uint32_t> RelayByteCount(std::u16string_view text);

class Relay {
  public:
    Relay(const vantrel::StatusManager& srm, OVSRM_HANDLE handle) : srm_(&srm), handle_(handle) {}

    const vantrel::StatusManager& Manager() const { return *srm_; }
    OVSRM_HANDLE Handle() const { return handle_; }

    // "VantrelUstatusStart_MC" or "VantrelUstatusStart_Send", data 1, size 4.
    int OpenExchange(ExchangeKind kind) const;
    // "VantrelUstatusRead" with the framed request.
    int SendRequest(std::u16string_view framed) const;
    // "VantrelUstatusRead" with "GetResponse", 22 bytes.
    int AskForReply() const;
    // "VantrelUstatusEnd", data 1, size 4.
    int CloseExchange() const;
    // "VLValue2" with a framed request that has no reply.
    int SendOneWay(std::u16string_view framed) const;
    // "VLValue2" through the 8-bit entry with bytes sent as they are.
    int SendBytes(std::span<const std::uint8_t> bytes) const;

  private:
    int WriteText(const char16_t* key, std::u16string_view text) const;

    const vantrel::StatusManager* srm_;
    OVSRM_HANDLE handle_;
};

// The entry that reads the reply: the engine's own worker uses
// GetPrinterStatusA, the progress dialog's workers GetPrinterStatusDirectA.
enum class ReadEntry { kEngine, kProgress };

// Reads "VLValue" with the size protocol: a size query, then, on -36, a
// buffer of the size asked for and a second read. The buffer is kept between
// reads until Release.
class ReplyReader {
  public:
    // Read result when no buffer of the needed size could be had (the size
    // is beyond kMaxReplyBytes or memory ran out); the exchange then fails.
    static constexpr int kBufferFailed = -1000;
    // The largest reply accepted; a status manager that asks for more is not
    // believed.
    static constexpr std::uint32_t kMaxReplyBytes = 64u << 20;

    // 0: `text` holds the reply up to its first NUL, converted from the ANSI
    // code page. 1: no reply yet. Anything else: the read failed.
    int Read(const Relay& relay, ReadEntry entry, std::u16string& text);
    // Frees the buffer and sets its size back to 0.
    void Release();

    std::uint32_t BufferSize() const { return size_; }

  private:
    std::vector<char> buffer_;
    std::uint32_t size_ = 0;
};

// The retry rule of one relay write.
inline constexpr int kRelayWriteAttempts = 7;
inline constexpr std::uint32_t kRelayRetryMs = 1000;

enum class WriteOutcome {
    kDone,     // an attempt returned 0
    kBusy,     // the last attempt returned -19 or -38
    kFailed,   // the last attempt returned anything else
    kStopped,  // the stop check held before an attempt; counts as a failure
};

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::kFailed;
    int last_result = OVSRM_FAILED;  // result of the last attempt made
    int attempts = 0;
};

// Up to kRelayWriteAttempts calls of `write`, kRelayRetryMs apart on the
// system clock, each preceded by `stop`.
WriteResult WriteWithRetry(const std::function<int()>& write, const std::function<bool()>& stop);
// The same with the printer context's closing flag as the stop check.
WriteResult WriteWithRetry(const std::function<int()>& write, const std::atomic<bool>& closing);

}  // namespace ov::link
