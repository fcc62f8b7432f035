// Bytes from outside the service, as its parsers meet them: frames from a
// client (with every field read of their payloads) and a printer's status
// reply. Nothing may read beyond its input, whatever the bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "outside/srm-protocol/protocol.h"
#include "outside/vigilor-service/core/status_query.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace wire = ov::srm::wire;
    wire::FrameParser parser;
    parser.Feed(reinterpret_cast<const char*>(data), size);
    wire::Frame frame;
    while (parser.Next(&frame) == wire::FrameParser::Status::kFrame) {
        wire::Reader r(frame.payload);
        std::u16string text;
        std::vector<std::uint8_t> bytes;
        std::uint32_t n;
        std::uint8_t b;
        r.U32(&n);
        r.Str16(&text);
        r.U8(&b);
        r.Bytes(&bytes);
        r.Done();
        auto names = wire::SplitNames(text);
        (void)names;
    }
    ov::vigilor::StatusReply reply;
    ov::vigilor::ParseStatusReply(std::string_view(reinterpret_cast<const char*>(data), size),
                                  &reply);
    return 0;
}
