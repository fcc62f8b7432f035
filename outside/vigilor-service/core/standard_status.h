#pragma once
// The status of a printer that does not answer this family's status query,
// taken from what every network printer speaks: the attributes of an IPP
// Get-Printer-Attributes reply and the code of PJL "INFO STATUS". Both are
// turned into the values of the printer status record, so that the status
// window shows what they tell and "unknown" for the rest. README.md lists the
// mapping.
//
// Everything here works on plain data; the IPP request itself is in
// ipp_look.h.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::vigilor {

// What an IPP printer said about itself, as far as the record uses it.
struct IppStatus {
    // printer-state: 3 idle, 4 processing, 5 stopped; 0 not given.
    int state = 0;
    // printer-state-reasons as sent ("media-jam-error", "none", ...).
    std::vector<std::string> reasons;
    struct Marker {
        std::string name;   // marker-names
        std::string color;  // marker-colors ("#00FFFF")
        std::string type;   // marker-types ("toner")
        // marker-levels: 0-100 percent, -1 unavailable, -2 unknown, -3 some
        // remains; kNotGiven when the list was shorter.
        int level = kNotGiven;
        int low_level = kNotGiven;  // marker-low-levels
    };
    std::vector<Marker> markers;
    // printer-input-tray values ("type=...;maxcapacity=250;level=100;name=Tray 1;").
    std::vector<std::string> input_trays;

    static constexpr int kNotGiven = -1000;
};

// Most markers, reasons and trays kept from one reply; the rest is ignored.
inline constexpr std::size_t kMaxIppMarkers = 32;
inline constexpr std::size_t kMaxIppReasons = 64;
inline constexpr std::size_t kMaxIppTrays = 16;
// Longest text kept of one attribute value.
inline constexpr std::size_t kMaxIppText = 256;

// The code of a PJL "INFO STATUS" reply ("CODE=10001"), or nothing when the
// bytes are not a complete, well-formed reply.
enum class PjlStatusParse { kIncomplete, kComplete, kInvalid };
PjlStatusParse ParsePjlInfoStatus(std::string_view received, int* code, std::size_t* consumed);
std::string PjlInfoStatusRequest();

// The record values for what is known: the IPP reply, the PJL status code,
// or both (IPP's state first, the PJL code adds its conditions). Every value
// the status query would give is set, to "unknown" where neither tells.
std::map<std::u16string, std::vector<std::uint8_t>> StandardStatusValues(
    const std::optional<IppStatus>& ipp, std::optional<int> pjl_code);

}  // namespace ov::vigilor
