/*
 * Frames PJL commands between UEL sequences and feeds reply texts to ParseReply, skipping the
 * blocks already taken.
 */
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
    if (clear_first) {
        entries_.Clear();
        taken_.clear();
    }
    reply_.assign(text);
    if (reply_.empty()) return false;
    std::u16string_view fresh = reply_;
    std::size_t skipped = 0;
    // Suppose taken_ holds the one block "A\f". A read of "A\fB\f" parses only "B\f", and taken_
    // grows to all four characters. A read equal to taken_ leaves nothing, which ParseReply
    // reports as incomplete.
    if (!taken_.empty() && fresh.starts_with(taken_)) {
        skipped = taken_.size();
        fresh.remove_prefix(skipped);
    }
    std::size_t consumed = 0;
    if (!ParseReply(fresh, entries_, &consumed)) return false;
    taken_ = reply_.substr(0, skipped + consumed);
    return true;
}

}  // namespace ov::link
