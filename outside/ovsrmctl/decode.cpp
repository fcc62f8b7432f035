/*
 * Turns a raw status value into text for ovsrmctl. Lines picks a layout by the value's name and
 * reads its fields through the status record helpers. Decode puts those lines one per row, and
 * OneLine joins them with semicolons, so both depend on that one dispatch. A value with no known
 * layout yields no lines. Decode then gives an empty string, and OneLine falls back to the hex
 * dump flattened onto one line.
 */
#include "outside/ovsrmctl/decode.h"

#include <cstdio>

#include "common/status_record.h"
#include "platform/text/text.h"

namespace ov::srmctl {

namespace {

using status::Bytes;

// Gives eight upper-case hex digits with a 0x prefix; for example, 255 gives "0x000000FF". The
// 16-byte buffer holds those 10 characters and the terminator.
std::string Hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

std::string Quoted(std::u16string_view s) {
    return "\"" + text::ToUtf8(s) + "\"";
}

// Indexed by byte positions 0 to 3 of TonerRemain and ErrSupplies, so the order of the names must
// match the byte order of those values.
const char* const kColours[] = {"yellow", "magenta", "cyan", "black"};

// Returns no lines for an unknown name unless the value is exactly 4 bytes, which is then shown as
// a number. That empty result is what makes OneLine fall back to hex.
std::vector<std::string> Lines(std::u16string_view name, Bytes b) {
    using status::ReadU32;
    using status::ReadU8;
    std::vector<std::string> out;
    if (name == u"CurrentStatus") {
        for (int w = 1; w <= 6; ++w)
            out.push_back("word " + std::to_string(w) + " " + Hex32(status::StatusWord(b, w)));
    } else if (name == u"PrinterExtStatus") {
        const std::uint32_t v = ReadU32(b, 0);
        out.push_back(Hex32(v) + (status::ExtStatusValid(b) ? " (status available)"
                                                            : " (status not available)"));
    } else if (name == u"Port") {
        out.push_back("port " + Quoted(status::PortName(b)));
    } else if (name == u"PrinterName" || name == u"ServiceTag" || name == u"PrintingJobInfo") {
        out.push_back(Quoted(status::ReadWide(b, 0, b.size() / 2)));
    } else if (name == u"TonerRemain" || name == u"ErrSupplies") {
        // Builds one line of four pairs; for example, bytes 80, 75, 0 and 20 give "yellow 80
        // magenta 75 cyan 0 black 20".
        std::string line;
        for (int i = 0; i < 4; ++i)
            line += std::string(i ? " " : "") + kColours[i] + " " + std::to_string(ReadU8(b, i));
        out.push_back(line);
    } else if (name == u"ErrHWError") {
        const std::uint32_t v = ReadU32(b, 0);
        out.push_back(v ? text::ToUtf8(status::HardwareErrorCode(v)) : "none");
    } else if (name == u"SpoolerQueue" || name == u"PrinterQueue") {
        // The count printed is the one the value claims, and one further line follows for each
        // record the helper returns, so the two can differ.
        const auto jobs = status::Jobs(b);
        out.push_back(std::to_string(jobs.claimed) + " job(s)");
        for (const auto& rec : jobs.records)
            out.push_back("  " + Quoted(status::ReadWide(rec, 0, 256)) + " owner " +
                          Quoted(status::JobOwner(rec)));
    } else if (name == u"PrinterBinConfig") {
        for (const auto& e : status::BinConfig(b))
            out.push_back("tray " + std::to_string(e.tray_id) + " installed " +
                          std::to_string(e.installed) + " size " + std::to_string(e.paper_size) +
                          " level " + std::to_string(e.paper_level));
    } else if (name == u"PrinterOptConfig") {
        for (const auto& e : status::OptConfig(b))
            out.push_back("option " + std::to_string(e.option_id) + " = " +
                          std::to_string(e.value));
    } else if (name == u"ErrNoPaper2") {
        const auto p = status::NoPaper(b);
        out.push_back("tray " + std::to_string(p.tray_id) + " size " +
                      std::to_string(p.paper_size) + " type " + std::to_string(p.paper_type) +
                      " feed " + std::to_string(p.feed_flags));
    } else if (b.size() == 4) {
        const std::uint32_t v = ReadU32(b, 0);
        out.push_back(std::to_string(v) + " (" + Hex32(v) + ")");
    }
    return out;
}

}  // namespace

// For example, 20 bytes give a "0000:" line with 16 bytes and a "0010:" line with 4; an empty
// value gives an empty string.
std::string HexDump(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char buf[24];
    for (std::size_t i = 0; i < bytes.size(); i += 16) {
        std::snprintf(buf, sizeof buf, "%04zx:", i);
        out += buf;
        for (std::size_t j = i; j < i + 16 && j < bytes.size(); ++j) {
            std::snprintf(buf, sizeof buf, " %02X", bytes[j]);
            out += buf;
        }
        out += '\n';
    }
    return out;
}

std::string Decode(std::u16string_view name, const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (const auto& line : Lines(name, bytes))
        out += line + "\n";
    return out;
}

std::string OneLine(std::u16string_view name, const std::vector<std::uint8_t>& bytes) {
    const auto lines = Lines(name, bytes);
    if (lines.empty()) {
        std::string hex = HexDump(bytes);
        std::string flat;
        // Newlines become spaces, so the flattened dump ends with a trailing space.
        for (char c : hex)
            flat += c == '\n' ? ' ' : c;
        return flat;
    }
    std::string out;
    for (const auto& l : lines)
        out += (out.empty() ? "" : "; ") + l;
    return out;
}

}  // namespace ov::srmctl
