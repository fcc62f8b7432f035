/*
 * Builds the replies of the raw port: echo, line end, body, line end and form feed. The list form
 * joins its lines first, and the unknown form sends "?".
 */
#include "outside/printersim/core/reply.h"

namespace ov::printersim {

std::string ReplyBlock(std::string_view echo, std::string_view body) {
    std::string out;
    // Five bytes for the two line ends and the form feed.
    out.reserve(echo.size() + body.size() + 5);
    out.append(echo);
    out.append("\r\n");
    out.append(body);
    out.append("\r\n");
    out.push_back(kFormFeed);
    return out;
}

std::string ReplyBlock(std::string_view echo, const std::vector<std::string>& body_lines) {
    std::string body;
    for (std::size_t i = 0; i < body_lines.size(); ++i) {
        // The separator goes before every line but the first, so the body ends without a line end.
        if (i) body.append("\r\n");
        body.append(body_lines[i]);
    }
    return ReplyBlock(echo, body);
}

std::string UnknownReply(std::string_view echo) {
    return ReplyBlock(echo, kUnknownBody);
}

}  // namespace ov::printersim
