#pragma once
// Replies as the printer writes them on its raw port. Every answer to a query
// is one block:
//
//   the query line as it was received, ended by "\r\n";
//   the body: zero or more lines joined by "\r\n" (no line end after the last);
//   "\r\n" and a form feed.
//
// A body of exactly "?" says that the printer does not know what was asked.

#include <string>
#include <string_view>
#include <vector>

namespace ov::printersim {

inline constexpr std::string_view kUnknownBody = "?";
inline constexpr char kFormFeed = '\f';

// One reply block. `echo` is the query line without its line end.
std::string ReplyBlock(std::string_view echo, std::string_view body);
std::string ReplyBlock(std::string_view echo, const std::vector<std::string>& body_lines);
// The block for something the printer does not know.
std::string UnknownReply(std::string_view echo);

}  // namespace ov::printersim
