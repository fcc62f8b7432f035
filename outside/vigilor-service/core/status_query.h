#pragma once
// The printer's status query ("@PJL INFO OVSTATUS") and the reading of its
// reply: one PJL reply block whose body holds one "Name=HEX" line per status
// value, each value in the byte layout of the printer status record.
//
// The reply is checked as it arrives: bytes that cannot begin such a block
// make it invalid at once, so a printer that sends garbage is noticed without
// waiting for the time-out.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ov::vigilor {

// The framed request.
std::string StatusQueryRequest();

// Replies longer than this are not status replies.
inline constexpr std::size_t kMaxStatusReplyBytes = 512 * 1024;

enum class ReplyState {
    kIncomplete,  // what arrived so far may still become a valid reply
    kComplete,    // a valid reply; `values` holds it
    kInvalid,     // not a status reply (garbage, "?", a bad value)
};

struct StatusReply {
    std::map<std::u16string, std::vector<std::uint8_t>> values;
    std::size_t consumed = 0;  // bytes of the reply block, form feed included
};

// Reads the bytes received so far. On kComplete, bytes after `consumed` were
// not part of the reply.
ReplyState ParseStatusReply(std::string_view received, StatusReply* out);

}  // namespace ov::vigilor
