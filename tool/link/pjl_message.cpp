#include "tool/link/pjl_message.h"

namespace ov::link {

std::u16string FramePjl(std::u16string_view command) {
    std::u16string framed;
    framed.reserve(command.size() + 2 * kUel.size());
    framed.append(kUel).append(command).append(kUel);
    return framed;
}

std::u16string PjlMessage::Frame(std::u16string_view command) {
    command_.assign(command);
    framed_ = FramePjl(command);
    return framed_;
}

bool PjlMessage::SetReply(std::u16string_view text, bool clear_first) {
    if (clear_first) entries_.Clear();
    reply_.assign(text);
    if (reply_.empty()) return false;
    return ParseReply(reply_, entries_);
}

}  // namespace ov::link
