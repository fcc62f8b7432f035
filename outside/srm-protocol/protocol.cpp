/*
 * Encodes and decodes the framed binary messages of the wire protocol. Writer appends
 * little-endian fields to a payload, and Finish puts a header in front of it: a 32-bit length, a
 * 16-bit type, two zero flag bytes and a 32-bit sequence. FrameParser cuts such frames out of a
 * buffered byte stream, and Reader then walks a frame's payload field by field. Variable-length
 * fields carry a 32-bit count ahead of the data, in bytes for Bytes and in 16-bit units for Str16.
 * A Reader failure is sticky, so a caller can read several fields and test only the last result.
 */
#include "outside/srm-protocol/protocol.h"

#include <cstring>

namespace ov::srm::wire {

namespace {

// Least significant byte first, so 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

Writer& Writer::U8(std::uint8_t v) {
    payload_.push_back(static_cast<char>(v));
    return *this;
}

Writer& Writer::U32(std::uint32_t v) {
    PutU32(payload_, v);
    return *this;
}

Writer& Writer::Bytes(std::span<const std::uint8_t> data) {
    // The count comes before the data, the layout Reader::Bytes expects.
    PutU32(payload_, static_cast<std::uint32_t>(data.size()));
    payload_.append(reinterpret_cast<const char*>(data.data()), data.size());
    return *this;
}

Writer& Writer::Bytes(std::string_view data) {
    PutU32(payload_, static_cast<std::uint32_t>(data.size()));
    payload_.append(data);
    return *this;
}

Writer& Writer::Str16(std::u16string_view text) {
    // The count is in UTF-16 units, not bytes, and each unit goes out low byte first.
    PutU32(payload_, static_cast<std::uint32_t>(text.size()));
    for (char16_t c : text) {
        payload_.push_back(static_cast<char>(c & 0xFF));
        payload_.push_back(static_cast<char>(c >> 8));
    }
    return *this;
}

std::string Writer::Finish(Type type, std::uint32_t sequence) const {
    std::string out;
    out.reserve(kHeaderBytes + payload_.size());
    // The length counts the 8 header bytes that follow it plus the payload, but not itself, so an
    // empty payload gives 8.
    PutU32(out, static_cast<std::uint32_t>(8 + payload_.size()));
    const auto t = static_cast<std::uint16_t>(type);
    out.push_back(static_cast<char>(t & 0xFF));
    out.push_back(static_cast<char>(t >> 8));
    // Two zero flag bytes; FrameParser rejects any frame whose flags are not zero.
    out.push_back(0);
    out.push_back(0);
    PutU32(out, sequence);
    out += payload_;
    return out;
}

bool Reader::Take(std::size_t n, const std::uint8_t** at) {
    // Comparing n with the remaining bytes, instead of computing pos_ + n, keeps a huge n from
    // wrapping around. Once ok_ is false, every later read fails.
    if (!ok_ || data_.size() - pos_ < n) {
        ok_ = false;
        return false;
    }
    *at = data_.data() + pos_;
    pos_ += n;
    return true;
}

bool Reader::U8(std::uint8_t* v) {
    const std::uint8_t* p;
    if (!Take(1, &p)) return false;
    *v = *p;
    return true;
}

bool Reader::U32(std::uint32_t* v) {
    const std::uint8_t* p;
    if (!Take(4, &p)) return false;
    *v = GetU32(p);
    return true;
}

bool Reader::I32(std::int32_t* v) {
    std::uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<std::int32_t>(u);
    return true;
}

bool Reader::Bytes(std::vector<std::uint8_t>* out) {
    std::uint32_t n;
    const std::uint8_t* p;
    // n comes from the data, and Take rejects it when fewer than n bytes remain.
    if (!U32(&n) || !Take(n, &p)) return false;
    out->assign(p, p + n);
    return true;
}

bool Reader::Str16(std::u16string* out) {
    std::uint32_t n;
    const std::uint8_t* p;
    if (!U32(&n)) return false;
    // Rejects a count the remaining bytes cannot hold before it is doubled into a byte count.
    if (n > (data_.size() - pos_) / 2) {
        ok_ = false;
        return false;
    }
    if (!Take(static_cast<std::size_t>(n) * 2, &p)) return false;
    out->resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        (*out)[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    return true;
}

FrameParser::Status FrameParser::Next(Frame* out) {
    const std::size_t avail = buffer_.size() - start_;
    // The 4-byte length must be present before anything else can be judged.
    if (avail < 4) return Status::kNeedMore;
    const auto* p = reinterpret_cast<const std::uint8_t*>(buffer_.data() + start_);
    const std::uint32_t length = GetU32(p);
    // A length too short to hold the rest of the header, or above the cap, marks the stream as bad
    // at once, without waiting for more data.
    if (length < kHeaderBytes - 4 || length > kMaxFrameBytes) return Status::kBad;
    // Example: length 8 with an empty payload needs 12 bytes available.
    if (avail < 4 + static_cast<std::size_t>(length)) return Status::kNeedMore;
    const std::uint16_t type = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
    const std::uint16_t flags = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
    if (flags != 0) return Status::kBad;
    out->type = static_cast<Type>(type);
    out->sequence = GetU32(p + 8);
    out->payload.assign(p + kHeaderBytes, p + 4 + length);
    // Moving start_ forward, instead of erasing the bytes, avoids shifting the buffer after every
    // frame.
    start_ += 4 + length;
    // Compact once the consumed part dominates, so the buffer never grows
    // beyond one frame plus what arrived after it.
    if (start_ == buffer_.size()) {
        // Once everything has been consumed, the buffer is emptied outright.
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 65536 && start_ > buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return Status::kFrame;
}

// Splits on ';'. Any empty name, whether from a leading, trailing or doubled ';' or from empty
// input, rejects the whole list: "a;b" gives {"a", "b"}, while "a;" gives nothing.
std::optional<std::vector<std::u16string>> SplitNames(std::u16string_view joined) {
    std::vector<std::u16string> names;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t semi = joined.find(u';', pos);
        const std::u16string_view part = joined.substr(
            pos, semi == std::u16string_view::npos ? std::u16string_view::npos : semi - pos);
        if (part.empty()) return std::nullopt;
        names.emplace_back(part);
        if (semi == std::u16string_view::npos) break;
        pos = semi + 1;
    }
    return names;
}

}  // namespace ov::srm::wire
