#pragma once
// Messages between the status manager library (the client, one connection per
// manager handle) and the status service, on an AF_UNIX stream socket.
// README.md beside this file describes the protocol for people.
//
// Every message is one frame:
//
//   u32 length     bytes that follow this field (8 + payload), at most kMaxFrameBytes
//   u16 type       Type below
//   u16 flags      0
//   u32 sequence   chosen by the client for a request and copied into its reply;
//                  0 in events
//   payload        fields of the type, in order
//
// Numbers are little-endian. A text (str16) is a u32 count of UTF-16 units
// followed by the units; a byte block (bytes) is a u32 count followed by the
// bytes. Nothing here trusts a count: readers check every length against what
// is left of the frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::srm::wire {

// One-way data for the printer may be a whole print file; anything else is small.
inline constexpr std::uint32_t kMaxPayloadBytes = 16u * 1024 * 1024;
inline constexpr std::uint32_t kHeaderBytes = 12;  // length, type, flags, sequence
inline constexpr std::uint32_t kMaxFrameBytes = kMaxPayloadBytes + 4096;

enum class Type : std::uint16_t {
    // Requests (client to service); each is answered by one kReply.
    kOpen = 1,         // u32 mode, str16 printer name
    kGet = 2,          // str16 value name
    kSet = 3,          // str16 value name, u8 form (kFormWide, kFormBytes), bytes data
    kRequest = 4,      // str16 request name, str16 value names joined by ';'
    kRelease = 5,      // u32 request id
    kSubscribe = 6,    // str16 value names joined by ';'
    kUnsubscribe = 7,  // u32 registration id
    kUpdate = 8,       // str16 value name
    // The reply: i32 result, then for kGet (result 0) bytes value, for kRequest
    // and kSubscribe (result 0) u32 id.
    kReply = 64,
    // Events (service to client, sequence 0).
    kChanged = 128,      // u32 registration id, u32 index of the name in its list
    kRequestDone = 129,  // u32 request id, i32 result
};

// How the data of a kSet was handed to the library.
inline constexpr std::uint8_t kFormWide = 0;   // SetPrinterStatusDirectW: UTF-16 text
inline constexpr std::uint8_t kFormBytes = 1;  // SetPrinterStatusDirectA: bytes as they are

struct Frame {
    Type type = Type::kReply;
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> payload;
};

// Builds one frame.
class Writer {
  public:
    Writer& U8(std::uint8_t v);
    Writer& U32(std::uint32_t v);
    Writer& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    Writer& Bytes(std::span<const std::uint8_t> data);
    Writer& Bytes(std::string_view data);
    Writer& Str16(std::u16string_view text);
    // The complete frame with its header.
    std::string Finish(Type type, std::uint32_t sequence) const;

  private:
    std::string payload_;
};

// Reads the fields of one payload. Every read fails (and keeps failing) when
// the field does not fit in what is left.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> payload) : data_(payload) {}
    bool U8(std::uint8_t* v);
    bool U32(std::uint32_t* v);
    bool I32(std::int32_t* v);
    bool Bytes(std::vector<std::uint8_t>* out);
    bool Str16(std::u16string* out);
    // True when every field was read and nothing is left over.
    bool Done() const { return ok_ && pos_ == data_.size(); }
    bool ok() const { return ok_; }

  private:
    bool Take(std::size_t n, const std::uint8_t** at);
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Cuts a byte stream into frames.
class FrameParser {
  public:
    enum class Status { kFrame, kNeedMore, kBad };
    void Feed(const char* data, std::size_t size) { buffer_.append(data, size); }
    // The next complete frame. kBad when the stream cannot be a frame stream
    // (a length out of bounds, flags set): the connection must be dropped.
    Status Next(Frame* out);
    std::size_t Buffered() const { return buffer_.size() - start_; }

  private:
    std::string buffer_;
    std::size_t start_ = 0;
};

// Splits "A;B;C" into its names. Empty names (";;", a leading or trailing ';')
// make the list malformed: nullopt.
std::optional<std::vector<std::u16string>> SplitNames(std::u16string_view joined);

}  // namespace ov::srm::wire
