#pragma once
// How the served printer is connected. Kept as a 32-bit number where it is
// handed on (0, 1, 2).

#include <cstdint>

namespace ov::vantrel {

enum class PortKind : std::int32_t {
    Usb = 0,      // a port named "USB..." (also: the port is not in the port list)
    Network = 1,  // a port of the standard TCP/IP port monitor
    Other = 2,
};

}  // namespace ov::vantrel
