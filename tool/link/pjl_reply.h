#pragma once
// The printer's PJL replies as text and as a list of entries.
//
// A reply is a sequence of blocks:
//   header line ending "\r\n"   the echo of the query ("@PJL INFO IWADEVICE\r\n")
//   body                        any text, usually key=value lines ending "\r\n"
//   "\r\n" and a form feed      end of the block
// A body of exactly "?" means the printer does not know the variable.
//
// Each block becomes one entry. Its key is the header line up to its first
// "=", or the whole header line with its "\r\n" when there is no "=" (so
// pages compare keys with the full query line). Its value is the body without
// the "\r\n" before the form feed; when the body is empty, the value is the
// rest of the header line after the "=" (with its "\r\n"), or empty.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ov::link {

struct ReplyEntry {
    std::u16string key;
    std::u16string value;
    bool operator==(const ReplyEntry&) const = default;
};

class ReplyList {
  public:
    using const_iterator = std::vector<ReplyEntry>::const_iterator;

    void Clear() { entries_.clear(); }
    void Append(ReplyEntry e) { entries_.push_back(std::move(e)); }
    void Append(const ReplyList& other);
    void Append(std::vector<ReplyEntry>&& entries);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const ReplyEntry& operator[](std::size_t i) const { return entries_[i]; }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // The first entry whose key equals `key` ignoring ASCII case; null when none.
    const ReplyEntry* Find(std::u16string_view key) const;

  private:
    std::vector<ReplyEntry> entries_;
};

// Parses `text` and appends its entries to `out`. Returns true when the reply
// is complete: at least one block was read and no block had a "?" body. A
// trailing block without its form feed is still on its way and is left out.
// Entries are appended only when the reply is complete, so a reply that has
// to be read again leaves `out` as it was.
//
// Any text is accepted: the parser never reads outside `text`, and its time
// grows linearly with the length.
//
// When the reply is complete and `consumed` is given, it receives the length
// of the text up to the end of the last block taken (its form feed).
bool ParseReply(std::u16string_view text, ReplyList& out, std::size_t* consumed = nullptr);

}  // namespace ov::link
