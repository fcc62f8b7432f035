#pragma once
// IPv4 addresses of the TCP/IP settings: the printer reports and takes an
// address as the 32-bit number in host order written in hexadecimal
// ("c0a80001" for 192.168.0.1); the page shows and edits dotted quads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov::pages {

// Printer text to dotted quad: the text read as a base-16 number (as wcstoul
// reads it, saturating at 0xffffffff; nothing readable is 0). "" gives
// "0.0.0.0".
std::u16string DottedFromPrinter(std::u16string_view printer_text);

// Dotted quad (four parts of 1-3 digits, each 0-255) to its number; nothing
// when the text is not one.
std::optional<std::uint32_t> ParseDottedQuad(std::u16string_view dotted);

// Dotted quad to printer text: lower-case hexadecimal left-padded with "0" to
// 8 characters; "" when the text is not a dotted quad.
std::u16string PrinterFromDotted(std::u16string_view dotted);

// Address rule: a dotted quad whose first part is not 127.
bool IsValidAddress(std::u16string_view dotted);
// Mask rule: a dotted quad other than 255.255.255.255 whose parts are 255 or
// one of 0, 128, 192, 224, 240, 248, 252, 254, with only 0 after the first
// part below 255.
bool IsValidMask(std::u16string_view dotted);

enum class AddressKind { kAddress, kMask };

struct AddressCommand {
    std::u16string command;
    bool error = false;  // the address failed its rule; no command
};

// The builder of an IP address control: the control's dotted text converted to
// printer text and compared with `stored` ignoring case. When it differs, or
// `force` is set, it is checked by the rule of `kind`: invalid sets the error,
// valid formats the command, stores the printer text and sets `changed`.
// Otherwise a set `changed` still formats the command with the value.
AddressCommand BuildFromAddress(std::u16string_view dotted, AddressKind kind,
                                std::u16string& stored, std::u16string_view format, bool& changed,
                                bool force);

}  // namespace ov::pages
