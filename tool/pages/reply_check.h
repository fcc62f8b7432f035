#pragma once
// What a page does with a parsed reply: the completeness check against its
// query table, field extraction from a body, and the firmware date.

#include <optional>
#include <string>
#include <string_view>

#include "tool/link/pjl_reply.h"
#include "tool/pages/tables.h"

namespace ov::pages {

using link::ReplyEntry;
using link::ReplyList;

// True when every record of `table` is answered: an entry whose key equals
// slot 0 (ignoring case) exists, and, unless the record only asks for
// presence, every marker of the record occurs (case-sensitive) in the value
// of the first such entry. An empty table is complete.
bool IsReplyComplete(const ReplyList& list, QueryTable table);

// The slot-0 lines of every record, in table order: the text of a query.
std::u16string QueryCommandText(QueryTable table);

// The value of `key` in `body`: from just after the key to the next
// `terminator` (or the end of the body). The key is searched case-sensitively
// and must start a word: at the start of the body or after a character that
// cannot be part of a variable name, so "HOUR=" is not found inside
// "TZ_HOUR=" nor "IPADDRESS=" inside "WLIPADDRESS=". A missing key gives "".
std::u16string ExtractField(std::u16string_view body, std::u16string_view key,
                            std::u16string_view terminator = u"\r\n");

// The value of `key` in the body of the first entry whose key is `query`;
// "" when either is missing.
std::u16string ExtractFromEntry(const ReplyList& list, std::u16string_view query,
                                std::u16string_view key);

// Firmware versions ("FWVER=") are 12-digit dates: yyyymmddhhmm. Two versions
// compare only when both are 12 digits: the leading 8 as a number, then on a
// tie the trailing 4. Negative, 0 or positive; nothing when not comparable.
std::optional<int> CompareFirmwareDates(std::u16string_view a, std::u16string_view b);

// The first firmware that knows the IWAOFFMODEAUTOSW setting.
inline constexpr std::u16string_view kAutoOffSwitchFirmware = u"201303270000";

// NewFirmware: the version compares and is not older than kAutoOffSwitchFirmware.
bool IsNewFirmware(std::u16string_view version);

}  // namespace ov::pages
