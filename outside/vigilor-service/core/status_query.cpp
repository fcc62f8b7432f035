/*
 * Builds the framed status query and checks its reply as the bytes arrive. ParseStatusReply
 * matches the header as far as it has come and waits for the form feed that ends the block. It
 * then decodes each "Name=HEX" line, keeping only names listed in kShapes and checking each
 * against its fixed or counted size. A malformed line, a repeated name or a missing required value
 * makes the whole reply invalid. Only a complete reply replaces *out.
 */
#include "outside/vigilor-service/core/status_query.h"

#include <optional>

#include "common/status_record.h"
#include "platform/text/text.h"

namespace ov::vigilor {

namespace {

constexpr std::string_view kUel = "\x1b%-12345X";
constexpr std::string_view kQuery = "@PJL INFO OVSTATUS";

// The values the printer reports and the sizes they may have: a fixed size,
// or a 32-bit count followed by records of `record` bytes.
struct ValueShape {
    std::u16string_view name;
    std::uint32_t fixed;   // 0: counted
    std::uint32_t record;  // counted values: bytes per record
    bool required;
};

// Only CurrentStatus and FWStatus are required. Fixed entries have record 0, and ShapeFits never
// divides by it because fixed is checked first.
constexpr ValueShape kShapes[] = {
    {u"CurrentStatus", 24, 0, true},
    {u"FWStatus", 4, 0, true},
    {u"TonerRemain", 4, 0, false},
    {u"ErrSupplies", 4, 0, false},
    {u"ErrCoverOpen", 4, 0, false},
    {u"ErrPaperJam", 4, 0, false},
    {u"ErrNoPaper2", 8, 0, false},
    {u"ErrPeriodicChange", 4, 0, false},
    {u"CurrentFeeder", 4, 0, false},
    {u"PrinterBinConfig", 0, status::kBinEntrySize, false},
    {u"PrinterOptConfig", 0, status::kOptEntrySize, false},
    {u"ErrHWError", 4, 0, false},
    {u"ErrHWErrorDetail", 4, 0, false},
    {u"DisplayLang", 4, 0, false},
    {u"ServiceTag", 64, 0, false},
    {u"PrinterQueue", 0, status::kJobRecordSize, false},
    {u"PrintingJobInfo", 584, 0, false},
};

// Each narrow byte is compared with a UTF-16 code unit, case-sensitively, so "currentstatus" is
// not found and its line is skipped as unknown.
const ValueShape* FindShape(std::string_view name) {
    for (const auto& s : kShapes) {
        if (s.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = s.name[i] == static_cast<unsigned char>(name[i]);
        if (same) return &s;
    }
    return nullptr;
}

// With two records, a counted value must be 4 + 2 × record bytes long and its leading count must
// read 2.
bool ShapeFits(const ValueShape& shape, const std::vector<std::uint8_t>& bytes) {
    if (shape.fixed != 0) return bytes.size() == shape.fixed;
    if (bytes.size() < 4) return false;
    const std::uint32_t count = status::ReadU32(bytes, 0);
    return (bytes.size() - 4) % shape.record == 0 && (bytes.size() - 4) / shape.record == count;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Odd length or any non-hex character gives nothing. "0A1f" gives {0x0A, 0x1F}, and an empty
// string gives an empty vector, which no shape accepts.
std::optional<std::vector<std::uint8_t>> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

// Only ASCII letters are folded.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string StatusQueryRequest() {
    return std::string(kUel) + std::string(kQuery) + "\r\n" + std::string(kUel);
}

ReplyState ParseStatusReply(std::string_view received, StatusReply* out) {
    const std::string header = std::string(kQuery) + "\r\n";
    // The header, as far as it has arrived, must match.
    const std::size_t head = std::min(received.size(), header.size());
    if (!EqualsNoCase(received.substr(0, head), std::string_view(header).substr(0, head)))
        return ReplyState::kInvalid;
    const std::size_t ff = received.find('\f');
    if (ff == std::string_view::npos) {
        return received.size() > kMaxStatusReplyBytes ? ReplyState::kInvalid
                                                      : ReplyState::kIncomplete;
    }
    if (ff < header.size()) return ReplyState::kInvalid;
    // Body lines joined by "\r\n", then "\r\n" and the form feed.
    std::string_view body = received.substr(header.size(), ff - header.size());
    // An empty body fails here too, since the header's own "\r\n" is not part of it.
    if (!body.ends_with("\r\n")) return ReplyState::kInvalid;
    body.remove_suffix(2);

    StatusReply reply;
    std::size_t pos = 0;
    // The loop runs while pos equals the size, so an empty last line is still read and, having no
    // '=', makes the reply invalid.
    while (pos <= body.size()) {
        std::size_t end = body.find("\r\n", pos);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view line = body.substr(pos, end - pos);
        pos = end + 2;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return ReplyState::kInvalid;  // "?" included
        const ValueShape* shape = FindShape(line.substr(0, eq));
        // Unknown names are skipped before their hex is checked.
        if (!shape) continue;  // a value this service does not keep
        auto bytes = FromHex(line.substr(eq + 1));
        if (!bytes || !ShapeFits(*shape, *bytes)) return ReplyState::kInvalid;
        std::u16string name(shape->name);
        if (!reply.values.emplace(std::move(name), std::move(*bytes)).second)
            return ReplyState::kInvalid;  // the same value twice
        // Stops after the last line, since pos would now be past the end.
        if (end == body.size()) break;
    }
    // Required values are checked only after all lines, so their order does not matter.
    for (const auto& s : kShapes)
        if (s.required && !reply.values.count(std::u16string(s.name))) return ReplyState::kInvalid;
    reply.consumed = ff + 1;
    *out = std::move(reply);
    return ReplyState::kComplete;
}

}  // namespace ov::vigilor
