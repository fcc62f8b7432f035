#pragma once
// One PJL request and its reply.
//
// A request is one or more "@PJL ..." lines ending "\r\n", joined without
// separators. It travels framed by the universal exit language: ESC
// "%-12345X", the command text, ESC "%-12345X", and nothing else. A
// PjlMessage lives for one exchange and is owned by the thread that runs it.

#include <cstdint>
#include <string>
#include <string_view>

#include "tool/link/pjl_reply.h"

namespace ov::link {

// The universal exit language sequence.
inline constexpr std::u16string_view kUel = u"\x1b%-12345X";

// The framed form of `command`.
std::u16string FramePjl(std::u16string_view command);

class PjlMessage {
  public:
    // Remembers `command` and returns its framed form.
    std::u16string Frame(std::u16string_view command);

    // Takes a reply text. With `clear_first` the entry list is emptied first.
    // The text replaces the previous reply text; an empty text is incomplete,
    // any other is parsed and, when complete, its entries are appended.
    // Returns true when the reply is complete.
    //
    // The status service hands back everything the printer sent since the
    // request, so a later read repeats the blocks already taken. Without
    // `clear_first`, a text that begins with the blocks taken from the last
    // complete reply contributes only what follows them; when nothing follows,
    // the reply is incomplete (nothing new has come).
    bool SetReply(std::u16string_view text, bool clear_first);
    // Empties the entry list but remembers the blocks taken, so that the next
    // SetReply without `clear_first` holds only the blocks that follow them.
    void ClearEntries() { entries_.Clear(); }

    const ReplyList& Entries() const { return entries_; }
    const std::u16string& Framed() const { return framed_; }
    const std::u16string& Command() const { return command_; }
    const std::u16string& ReplyText() const { return reply_; }

  private:
    std::u16string framed_;
    std::u16string command_;
    ReplyList entries_;
    std::u16string reply_;
    // The blocks of the reply texts whose entries are in entries_.
    std::u16string taken_;
};

}  // namespace ov::link
