/*
 * Reads and writes the little-endian fields of printer status values held as byte spans, so that
 * no read goes past the bytes given. The scalar readers return 0 when a field does not fit in the
 * bytes. ReadWide stops at a terminator, at a character limit or at the end of the bytes. The list
 * readers (Jobs, BinConfig, OptConfig) trim the count written in the first four bytes to the whole
 * records that follow it. The writers grow the vector, zero-filled, to reach the offset they
 * write.
 */
#include "common/status_record.h"

#include "platform/text/text.h"

namespace ov::status {

// A linear, case-sensitive scan of the catalogue that returns the first entry whose name matches.
const CatalogueEntry* FindEntry(std::u16string_view name) {
    for (const auto& e : kCatalogue)
        if (e.name == name) return &e;
    return nullptr;
}

std::uint32_t ReadU32(Bytes bytes, std::size_t offset) {
    // Testing offset > size first keeps size - offset from wrapping. For example, with 6 bytes and
    // offset 3 only 3 bytes remain, so the result is 0 rather than a partial value.
    if (offset > bytes.size() || bytes.size() - offset < 4) return 0;
    return static_cast<std::uint32_t>(bytes[offset]) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

std::uint16_t ReadU16(Bytes bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return 0;
    // Both bytes are promoted to int before the shift, so the high byte is not lost.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint8_t ReadU8(Bytes bytes, std::size_t offset) {
    return offset < bytes.size() ? bytes[offset] : 0;
}

std::u16string ReadWide(Bytes bytes, std::size_t offset, std::size_t max_chars) {
    std::u16string out;
    for (std::size_t i = 0; i < max_chars; ++i) {
        const std::size_t at = offset + 2 * i;
        // at < offset catches offset + 2 * i wrapping around. A trailing odd byte is dropped: with
        // 7 bytes and offset 4, one character is read at 4, and at 6 only 1 byte remains, so the
        // loop stops.
        if (at < offset || at > bytes.size() || bytes.size() - at < 2) break;
        const char16_t c = ReadU16(bytes, at);
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

bool ExtStatusValid(Bytes ext_status) {
    // All three low bits must be set; for example, 0x5 fails.
    return ext_status.size() >= 4 &&
           (ReadU32(ext_status, 0) & kExtStatusAvailable) == kExtStatusAvailable;
}

std::uint32_t StatusWord(Bytes current_status, int word) {
    if (word < 1 || word > 6) return 0;
    // Word 1 is at bytes 0-3 and word 6 at bytes 20-23, which is the 24-byte catalogue size.
    return ReadU32(current_status, static_cast<std::size_t>(word - 1) * 4);
}

std::u16string PortName(Bytes port) {
    // The name follows a 4-byte prefix in the 516-byte value, so at most 256 characters are read.
    return ReadWide(port, 4, (516 - 4) / 2);
}

JobList Jobs(Bytes queue) {
    JobList list;
    // ReadU32 yields 0 for fewer than 4 bytes, so claimed is 0 before the early return.
    list.claimed = ReadU32(queue, 0);
    if (queue.size() < 4) return list;
    // For example, 1200 bytes hold (1200 - 4) / 580 = 2 records, so a claimed count of 5 gives 2
    // records.
    const std::size_t fits = (queue.size() - 4) / kJobRecordSize;
    const std::size_t count = std::min<std::size_t>(list.claimed, fits);
    list.records.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.records.push_back(queue.subspan(4 + i * kJobRecordSize, kJobRecordSize));
    return list;
}

std::u16string JobOwner(Bytes record) {
    return ReadWide(record, kJobOwnerOffset, kJobOwnerChars);
}

std::vector<BinEntry> BinConfig(Bytes bin_config) {
    std::vector<BinEntry> out;
    if (bin_config.size() < 4) return out;
    const std::size_t fits = (bin_config.size() - 4) / kBinEntrySize;
    // Each 12-byte entry is read only through byte 6; the bytes after it are ignored.
    const std::size_t count = std::min<std::size_t>(ReadU32(bin_config, 0), fits);
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 4 + i * kBinEntrySize;
        out.push_back({ReadU16(bin_config, at), ReadU16(bin_config, at + 2),
                       ReadU16(bin_config, at + 4), ReadU8(bin_config, at + 6)});
    }
    return out;
}

std::vector<OptEntry> OptConfig(Bytes opt_config) {
    std::vector<OptEntry> out;
    if (opt_config.size() < 4) return out;
    const std::size_t fits = (opt_config.size() - 4) / kOptEntrySize;
    const std::size_t count = std::min<std::size_t>(ReadU32(opt_config, 0), fits);
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 4 + i * kOptEntrySize;
        out.push_back({ReadU16(opt_config, at), ReadU16(opt_config, at + 2)});
    }
    return out;
}

PaperRequest NoPaper(Bytes no_paper2) {
    // Bytes 5 and 7 are not read.
    return {ReadU16(no_paper2, 0), ReadU16(no_paper2, 2), ReadU8(no_paper2, 4),
            ReadU8(no_paper2, 6)};
}

std::u16string HardwareErrorCode(std::uint32_t error) {
    // For example, 0x0003000A gives "003-010".
    return text::Format(u"%03d-%03d",
                        {static_cast<int>(error >> 16), static_cast<int>(error & 0xFFFF)});
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value) {
    if (out.size() < offset + 4) out.resize(offset + 4);
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutU16(std::vector<std::uint8_t>& out, std::size_t offset, std::uint16_t value) {
    if (out.size() < offset + 2) out.resize(offset + 2);
    out[offset] = static_cast<std::uint8_t>(value);
    out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutWide(std::vector<std::uint8_t>& out, std::size_t offset, std::u16string_view text,
             std::size_t max_chars) {
    // A zero limit writes nothing, not even the terminator.
    if (max_chars == 0) return;
    // One slot is kept for the terminator. With max_chars 32 and a 40-character text, 31
    // characters are written and the NUL goes at offset + 62.
    const std::size_t n = std::min(text.size(), max_chars - 1);
    for (std::size_t i = 0; i < n; ++i)
        PutU16(out, offset + 2 * i, text[i]);
    PutU16(out, offset + 2 * n, 0);
}

}  // namespace ov::status
