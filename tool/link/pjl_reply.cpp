#include "tool/link/pjl_reply.h"

#include "platform/text/text.h"

namespace ov::link {

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr char16_t kFormFeed = u'\f';

bool IsUnknownBody(std::u16string_view body) {
    return body == u"?";
}

}  // namespace

void ReplyList::Append(const ReplyList& other) {
    entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
}

const ReplyEntry* ReplyList::Find(std::u16string_view key) const {
    for (const auto& e : entries_)
        if (text::EqualsIgnoreAsciiCase(e.key, key)) return &e;
    return nullptr;
}

bool ParseReply(std::u16string_view text, ReplyList& out) {
    std::vector<ReplyEntry> parsed;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eol = text.find(kLineEnd, pos);
        if (eol == std::u16string_view::npos) break;
        const std::size_t body_start = eol + kLineEnd.size();
        const std::u16string_view header = text.substr(pos, body_start - pos);

        const std::size_t ff = text.find(kFormFeed, body_start);
        if (ff == std::u16string_view::npos) break;

        std::u16string_view body = text.substr(body_start, ff - body_start);
        if (body.size() >= kLineEnd.size() &&
            body.substr(body.size() - kLineEnd.size()) == kLineEnd)
            body.remove_suffix(kLineEnd.size());
        if (IsUnknownBody(body)) return false;

        ReplyEntry entry;
        const std::size_t eq = header.find(u'=');
        if (eq == std::u16string_view::npos) {
            entry.key.assign(header);
        } else {
            entry.key.assign(header.substr(0, eq));
            if (body.empty()) entry.value.assign(header.substr(eq + 1));
        }
        if (!body.empty()) entry.value.assign(body);
        parsed.push_back(std::move(entry));
        pos = ff + 1;
    }
    if (parsed.empty()) return false;
    for (auto& e : parsed)
        out.Append(std::move(e));
    return true;
}

}  // namespace ov::link
