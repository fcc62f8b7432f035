/*
 * Checks parsed PJL replies against a query table and pulls values out of reply bodies.
 * IsReplyComplete and QueryCommandText walk the same QueryRecord slots. ExtractField finds a key
 * only where it starts a word, and the firmware helpers compare 12-digit dates.
 */
#include "tool/pages/reply_check.h"

#include "platform/text/text.h"

namespace ov::pages {

namespace {

bool IsNameChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

bool AllDigits(std::u16string_view s) {
    for (char16_t c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Called here only on 8 or 4 digits, so the result stays below 100,000,000.
unsigned long long Decimal(std::u16string_view digits) {
    unsigned long long v = 0;
    for (char16_t c : digits)
        v = v * 10 + static_cast<unsigned>(c - u'0');
    return v;
}

}  // namespace

bool IsReplyComplete(const ReplyList& list, QueryTable table) {
    for (const auto& record : table) {
        const ReplyEntry* entry = list.Find(record.Query());
        if (!entry) return false;
        if (record.PresenceOnly()) continue;
        // Markers are read from slot 1 up to the first empty slot; a marker after an empty slot is
        // never checked.
        for (std::size_t i = 1; i < kQuerySlots && !record.slot[i].empty(); ++i)
            if (entry->value.find(record.slot[i]) == std::u16string::npos) return false;
    }
    return true;
}

std::u16string QueryCommandText(QueryTable table) {
    std::u16string text;
    for (const auto& record : table)
        text.append(record.Query());
    return text;
}

std::u16string ExtractField(std::u16string_view body, std::u16string_view key,
                            std::u16string_view terminator) {
    if (key.empty()) return {};
    const bool word_start = IsNameChar(key.front());
    std::size_t pos = body.find(key);
    // Example: in body "TZ_HOUR=5\r\nHOUR=7\r\n" with key "HOUR=", the match at 3 follows '_', so
    // the search moves on to 11 and returns "7". A key starting with a non-name character is taken
    // at its first match.
    while (pos != std::u16string_view::npos && word_start && pos > 0 && IsNameChar(body[pos - 1]))
        pos = body.find(key, pos + 1);
    if (pos == std::u16string_view::npos) return {};
    const std::size_t start = pos + key.size();
    const std::size_t end =
        terminator.empty() ? std::u16string_view::npos : body.find(terminator, start);
    return std::u16string(
        body.substr(start, end == std::u16string_view::npos ? body.npos : end - start));
}

std::u16string ExtractFromEntry(const ReplyList& list, std::u16string_view query,
                                std::u16string_view key) {
    const ReplyEntry* entry = list.Find(query);
    return entry ? ExtractField(entry->value, key) : std::u16string();
}

std::optional<int> CompareFirmwareDates(std::u16string_view a, std::u16string_view b) {
    if (a.size() != 12 || b.size() != 12 || !AllDigits(a) || !AllDigits(b)) return std::nullopt;
    // The result is -1, 0 or 1: "201303270000" against "201303261200" compares 20130327 with
    // 20130326 and returns 1 without looking at the time.
    auto cmp = [](unsigned long long x, unsigned long long y) { return x < y ? -1 : x > y; };
    if (int c = cmp(Decimal(a.substr(0, 8)), Decimal(b.substr(0, 8)))) return c;
    return cmp(Decimal(a.substr(8)), Decimal(b.substr(8)));
}

bool IsNewFirmware(std::u16string_view version) {
    const auto c = CompareFirmwareDates(version, kAutoOffSwitchFirmware);
    // Versions that cannot be compared, because of a wrong length or non-digits, count as old.
    return c && *c >= 0;
}

}  // namespace ov::pages
