// Feeds arbitrary bytes, as the relay hands them over, to the reply parser,
// the completeness check and the field extraction.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text/text.h"
#include "tool/link/pjl_message.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/system_settings_queries.h"
#include "tool/pages/two_phase.h"

namespace {

constexpr ov::pages::QueryRecord kClock[] = {
    ov::pages::QueryRecord{{u"@PJL INFO CLOCKSETTING\r\n", u"DATE_FORMAT=", u"TIME_FORMAT=",
                            u"YEAR=", u"MON=", u"MDAY=", u"HOUR=", u"MIN=", u"SEC=", u"TZ_HOUR=",
                            u"TZ_MIN="}},
    ov::pages::QueryRecord{{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    ov::pages::Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = ov::text::FromAnsi(bytes);

    ov::link::PjlMessage message;
    const bool complete = message.SetReply(text, true);
    const ov::link::ReplyList& list = message.Entries();
    // An incomplete reply leaves the list as it was (empty here).
    if (!complete && !list.empty()) __builtin_trap();
    if (complete && list.empty()) __builtin_trap();

    ov::pages::IsReplyComplete(list, ov::pages::system_settings::kQueriesWithAutoOff);
    ov::pages::IsReplyComplete(list, kClock);
    ov::pages::IsReplyComplete(list, ov::pages::kAutoOffProbe);
    for (const auto& e : list) {
        for (std::u16string_view key : {u"HOUR=", u"SERVICETAG=", u"AUTOPOWEROFF=", u"FWVER="}) {
            const std::u16string v = ov::pages::ExtractField(e.value, key);
            if (v.size() > e.value.size()) __builtin_trap();
        }
        ov::pages::IsNewFirmware(ov::pages::ExtractField(e.value, u"FWVER="));
    }

    // The first bytes as key and terminator over the rest as body.
    const std::u16string_view all = text;
    const std::size_t k = all.empty() ? 0 : all[0] % 8;
    const std::size_t t = all.size() > 1 ? all[1] % 3 : 0;
    if (all.size() >= 2 + k + t) {
        const std::u16string v =
            ov::pages::ExtractField(all.substr(2 + k + t), all.substr(2, k), all.substr(2 + k, t));
        if (v.size() > all.size()) __builtin_trap();
    }
    return 0;
}
