/*
 * Splits PJL reply text into key/value entries and finds entries by a key compared ignoring ASCII
 * case. ParseReply collects a batch of entries and hands it to ReplyList::Append only once the
 * reply proves complete.
 */
#include "tool/link/pjl_reply.h"

namespace ov::link {

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr char16_t kFormFeed = u'\f';

bool IsUnknownBody(std::u16string_view body) {
    return body == u"?";
}

// Keys are PJL words: equal ignoring ASCII case. Inline, since pages look keys
// up once per query record and most candidates differ in length.
inline char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool SameKey(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace

void ReplyList::Append(std::vector<ReplyEntry>&& entries) {
    if (entries_.empty()) {
        // An empty list takes the parsed vector by move, the usual case after Clear.
        entries_ = std::move(entries);
        return;
    }
    entries_.reserve(entries_.size() + entries.size());
    for (auto& e : entries)
        entries_.push_back(std::move(e));
}

void ReplyList::Append(const ReplyList& other) {
    entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
}

const ReplyEntry* ReplyList::Find(std::u16string_view key) const {
    for (const auto& e : entries_)
        if (SameKey(e.key, key)) return &e;
    return nullptr;
}

bool ParseReply(std::u16string_view text, ReplyList& out, std::size_t* consumed) {
    std::vector<ReplyEntry> parsed;
    std::size_t blocks = 0;
    for (char16_t c : text)
        blocks += c == kFormFeed;
    // Each block ends at exactly one form feed, so the form-feed count bounds the number of
    // blocks.
    parsed.reserve(blocks);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eol = text.find(kLineEnd, pos);
        if (eol == std::u16string_view::npos) break;
        const std::size_t body_start = eol + kLineEnd.size();
        // The header keeps its "\r\n", so a key without "=" carries it too.
        const std::u16string_view header = text.substr(pos, body_start - pos);

        const std::size_t ff = text.find(kFormFeed, body_start);
        if (ff == std::u16string_view::npos) break;

        std::u16string_view body = text.substr(body_start, ff - body_start);
        if (body.size() >= kLineEnd.size() &&
            body.substr(body.size() - kLineEnd.size()) == kLineEnd)
            body.remove_suffix(kLineEnd.size());
        // One unknown variable makes the whole reply incomplete, and nothing parsed so far is
        // appended.
        if (IsUnknownBody(body)) return false;

        ReplyEntry entry;
        const std::size_t eq = header.find(u'=');
        if (eq == std::u16string_view::npos) {
            entry.key.assign(header);
        } else {
            entry.key.assign(header.substr(0, eq));
            // For "@PJL X=1\r\n\r\n\f" the body is empty once trimmed, so the key is "@PJL X" and
            // the value "1\r\n".
            if (body.empty()) entry.value.assign(header.substr(eq + 1));
        }
        if (!body.empty()) entry.value.assign(body);
        parsed.push_back(std::move(entry));
        // pos moves past the form feed. When the loop breaks on an unfinished block, pos marks
        // where that block starts, and this becomes *consumed.
        pos = ff + 1;
    }
    if (parsed.empty()) return false;
    out.Append(std::move(parsed));
    if (consumed) *consumed = pos;
    return true;
}

}  // namespace ov::link
