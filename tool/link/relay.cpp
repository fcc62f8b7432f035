/*
 * Carries each relay operation as one status-manager call on the stored handle, after checking
 * that a handle exists. Text goes out as terminated UTF-16, and raw bytes go through the 8-bit
 * entry. ReplyReader fetches a reply with a size query followed by sized reads, and keeps its
 * buffer between reads. WriteWithRetry repeats one write with pauses and a stop check, and classes
 * the last result as busy or failed.
 */
#include "tool/link/relay.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/clock/clock.h"
#include "platform/text/text.h"

namespace ov::link {

namespace {

constexpr std::uint32_t kOne = 1;

}  // namespace

std::optional<std::uint32_t> RelayByteCount(std::u16string_view text) {
    // The limit keeps (characters + 1) x 2 within 32 bits; for example, 5 characters give 12
    // bytes.
    constexpr std::size_t kMaxChars = std::numeric_limits<std::uint32_t>::max() / 2 - 1;
    if (text.size() > kMaxChars) return std::nullopt;
    return static_cast<std::uint32_t>((text.size() + 1) * 2);
}

int Relay::WriteText(const char16_t* key, std::u16string_view text) const {
    if (!handle_) return OVSRM_FAILED;
    const auto bytes = RelayByteCount(text);
    if (!bytes) return OVSRM_FAILED;
    const std::u16string terminated(text);  // the call reads the terminator as well
    return srm_->SetPrinterStatusDirectW(handle_, key, terminated.c_str(), *bytes);
}

int Relay::OpenExchange(ExchangeKind kind) const {
    if (!handle_) return OVSRM_FAILED;
    const char16_t* key =
        kind == ExchangeKind::kMc ? srm::kStartExchangeMc : srm::kStartExchangeSend;
    return srm_->SetPrinterStatusDirectW(handle_, key, &kOne, sizeof kOne);
}

int Relay::SendRequest(std::u16string_view framed) const {
    return WriteText(srm::kExchangeRead, framed);
}

int Relay::AskForReply() const {
    if (!handle_) return OVSRM_FAILED;
    constexpr std::u16string_view word = srm::kGetResponse;
    // The size counts only the code units, so unlike WriteText no terminator is sent.
    return srm_->SetPrinterStatusDirectW(handle_, srm::kExchangeRead, word.data(),
                                         static_cast<std::uint32_t>(word.size() * 2));
}

int Relay::CloseExchange() const {
    if (!handle_) return OVSRM_FAILED;
    return srm_->SetPrinterStatusDirectW(handle_, srm::kExchangeEnd, &kOne, sizeof kOne);
}

int Relay::SendOneWay(std::u16string_view framed) const {
    return WriteText(srm::kOneWayValue, framed);
}

int Relay::SendBytes(std::span<const std::uint8_t> bytes) const {
    if (!handle_) return OVSRM_FAILED;
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return OVSRM_FAILED;
    // The key is narrow because this call goes through the 8-bit entry.
    static constexpr char kKey[] = "VLValue2";
    return srm_->SetPrinterStatusDirectA(handle_, kKey, bytes.data(),
                                         static_cast<std::uint32_t>(bytes.size()));
}

int ReplyReader::Read(const Relay& relay, ReadEntry entry, std::u16string& text) {
    text.clear();
    const vantrel::StatusManager& srm = relay.Manager();
    const OVSRM_HANDLE handle = relay.Handle();
    if (!handle) return OVSRM_FAILED;
    auto read = [&](void* buffer, std::uint32_t size, std::uint32_t* needed) {
        return entry == ReadEntry::kEngine
                   ? srm.GetPrinterStatusA(handle, srm::kReplyValue, buffer, size, needed)
                   : srm.GetPrinterStatusDirectA(handle, srm::kReplyValue, buffer, size, needed);
    };

    // The size query: the engine passes no buffer, the progress reader its
    // buffer with a size of 0.
    std::uint32_t needed = size_;
    int result = entry == ReadEntry::kEngine
                     ? read(nullptr, 0, &needed)
                     : read(buffer_.empty() ? nullptr : buffer_.data(), 0, &needed);
    // A size query that succeeds copied nothing: the value is empty.
    bool filled = false;
    // The value may grow between the two calls; a few rounds settle it.
    for (int round = 0; result == OVSRM_BUFFER_TOO_SMALL && round < 4; ++round) {
        Release();
        // A refusal here leaves the buffer already released, so a later read starts from nothing.
        if (needed == 0 || needed > kMaxReplyBytes) return kBufferFailed;
        try {
            buffer_.assign(needed, '\0');
        } catch (const std::bad_alloc&) {
            Release();
            return kBufferFailed;
        }
        size_ = needed;
        // needed is reset to the buffer size so that the call can report a new size if the value
        // grew again; if it is still too small after four rounds, that last result is returned as
        // a failure.
        needed = size_;
        result = read(buffer_.data(), size_, &needed);
        filled = true;
    }
    if (result != OVSRM_OK) return result;
    if (!filled) return OVSRM_OK;
    // Up to the first NUL, and never past the buffer when there is none.
    const std::string_view bytes(buffer_.data(), buffer_.size());
    text = text::FromAnsi(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
    return OVSRM_OK;
}

void ReplyReader::Release() {
    // Swapping with an empty vector frees the memory, which clear alone would keep.
    std::vector<char>().swap(buffer_);
    size_ = 0;
}

WriteResult WriteWithRetry(const std::function<int()>& write, const std::function<bool()>& stop) {
    WriteResult r;
    for (int attempt = 1; attempt <= kRelayWriteAttempts; ++attempt) {
        // The pause comes before the stop check, so a stop raised during it prevents the next
        // attempt; at most six pauses, six seconds in all, are spent.
        if (attempt > 1) SystemClock().SleepMs(kRelayRetryMs);
        if (stop && stop()) {
            r.outcome = WriteOutcome::kStopped;
            // When stopped before the first attempt, attempts stays 0 and last_result keeps
            // OVSRM_FAILED.
            return r;
        }
        r.attempts = attempt;
        r.last_result = write();
        if (r.last_result == OVSRM_OK) {
            r.outcome = WriteOutcome::kDone;
            return r;
        }
    }
    // Only the last attempt's result decides; an earlier busy result followed by a different
    // failure gives kFailed.
    r.outcome = (r.last_result == OVSRM_BUSY || r.last_result == OVSRM_BUSY_POLLING)
                    ? WriteOutcome::kBusy
                    : WriteOutcome::kFailed;
    return r;
}

WriteResult WriteWithRetry(const std::function<int()>& write, const std::atomic<bool>& closing) {
    // The flag is read through the reference at each check, so the caller's later stores are seen.
    return WriteWithRetry(write, [&closing] { return closing.load(); });
}

}  // namespace ov::link
