// The Machine Check tables and the rules that turn the printer's running
// reports into the result text.

#include "tool/diag/machine_check.h"

#include <limits>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"

namespace ov::diag {

namespace ids = res::vantrel;

namespace {

constexpr MachineCheck kChecks[] = {
    {ids::str::kCheckMainMotor, u"@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n", u"MAIN.WAV"},
    {ids::str::kCheckFuserMotor, u"@PJL IWAIOTCHECK FUNCTION=FUSERMTR\r\n", u"FUSER.WAV"},
    {ids::str::kCheckFeedRoll, u"@PJL IWAIOTCHECK FUNCTION=FEEDROLL\r\n", u"FEED.WAV"},
    {ids::str::kCheckRegiClutch, u"@PJL IWAIOTCHECK FUNCTION=REGICLUTCH\r\n", u"REGI.WAV"},
    {ids::str::kCheckDispenseYellow, u"@PJL IWAIOTCHECK FUNCTION=DISPENCEMTRY\r\n", u"MOTORT.WAV"},
    {ids::str::kCheckDispenseMagenta, u"@PJL IWAIOTCHECK FUNCTION=DISPENCEMTRM\r\n", u"MOTORT.WAV"},
    {ids::str::kCheckDispenseCyan, u"@PJL IWAIOTCHECK FUNCTION=DISPENCEMTRC\r\n", u"MOTORT.WAV"},
    {ids::str::kCheckDispenseBlack, u"@PJL IWAIOTCHECK FUNCTION=DISPENCEMTRK\r\n", u"MOTORT.WAV"},
};

constexpr pages::ControlEntry kControls[] = {
    {ids::ctl::kMachineCheckGroup, static_cast<std::int32_t>(ids::str::kMachineCheckGroup), true},
    {ids::ctl::kMachineCheckResultLabel, static_cast<std::int32_t>(ids::str::kResult), false},
    {ids::ctl::kPlaySoundButton, static_cast<std::int32_t>(ids::str::kPlayOfSound), false},
    {ids::ctl::kMachineCheckStart, static_cast<std::int32_t>(ids::str::kStart), false},
    {ids::ctl::kMachineCheckList, pages::kNoCaption, false},
    {ids::ctl::kMachineCheckResult, pages::kNoCaption, false},
};

constexpr std::u16string_view kCrLf = u"\r\n";
constexpr std::u16string_view kDeviceInfoKey = u"@PJL INFO IWADEVICE\r\n";
constexpr std::u16string_view kDiagKey = u"@PJL USTATUS IWADIAG\r\n";
// The key has no CR LF because it is searched for as a substring: any key that contains it counts
// as the reply to the check command itself.
constexpr std::u16string_view kCheckKey = u"@PJL IWAIOTCHECK";
constexpr std::u16string_view kDiagStatus = u"DIAGSTATUS=";
constexpr std::u16string_view kIdMarker = u"ID=";

// Empty text is not a number.
bool AllDigits(std::u16string_view s) {
    if (s.empty()) return false;
    for (char16_t c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Every CR LF pair is dropped wherever it stands, not only at the end. A lone CR or LF is kept.
// For example, "0\r\n" becomes "0".
std::u16string WithoutCrLf(std::u16string_view value) {
    std::u16string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value.substr(i, 2) == kCrLf) {
            ++i;
            continue;
        }
        out.push_back(value[i]);
    }
    return out;
}

// All trailing pairs are removed, so the caller can append exactly one CR LF before the next
// report.
std::u16string_view TrimTrailingCrLf(std::u16string_view s) {
    while (s.size() >= 2 && s.substr(s.size() - 2) == kCrLf)
        s.remove_suffix(2);
    return s;
}

}  // namespace

std::span<const MachineCheck> MachineChecks() {
    return kChecks;
}

pages::ControlTable MachineCheckControls() {
    return kControls;
}

// This is a linear search over the table that compares each check's text in the page's language
// with `shown`. It returns nullptr when no check matches.
const MachineCheck* FindCheck(std::u16string_view shown,
                              const std::function<std::u16string(std::uint32_t)>& text_of) {
    for (const MachineCheck& c : kChecks)
        if (text::EqualsIgnoreCase(text_of(c.text_id), shown)) return &c;
    return nullptr;
}

bool AsksToRemoveTray(const MachineCheck& check) {
    return check.text_id == ids::str::kCheckFeedRoll;
}

// Some traces: "" gives kEmpty. "0\r\n" gives kRunning with an empty text. "3" gives kNg with code
// 3 and the text "NG(3)". "8", "OK" and "-1" give kShown with the text as it is.
CheckAnswer ReadCheckAnswer(std::u16string_view value) {
    CheckAnswer a;
    a.text = WithoutCrLf(value);
    if (a.text.empty()) {
        a.kind = CheckAnswer::Kind::kEmpty;
        return a;
    }
    a.kind = CheckAnswer::Kind::kShown;
    if (!AllDigits(a.text)) return a;
    // A run of digits too long for a number is some other number: shown.
    long long n = 0;
    // The bound is checked after each digit, so a long run of digits returns as kShown before the
    // long long can overflow.
    for (char16_t c : a.text) {
        n = n * 10 + (c - u'0');
        if (n > std::numeric_limits<int>::max()) return a;
    }
    // "00" is 0 as well, so it reads as still running.
    if (n == 0) {
        a.kind = CheckAnswer::Kind::kRunning;
        a.text.clear();
    } else if (n >= 1 && n <= 7) {
        a.kind = CheckAnswer::Kind::kNg;
        a.code = static_cast<int>(n);
        a.text = u"NG(" + text::FromUtf8(std::to_string(n)) + u")";
    }
    return a;
}

CheckProgress ApplyCheckReply(const link::ReplyList& list, std::u16string_view result,
                              std::u16string_view checking) {
    CheckProgress p;
    p.result = std::u16string(result);
    // With no entries the result stays as it was and the caller is told there is nothing to do.
    if (list.empty()) {
        p.answer = vantrel::ReplyAnswer::kNothingToDo;
        return p;
    }
    // The first delivery replaces the "Checking..." text; any other earlier text stays.
    if (!checking.empty() && p.result == checking) p.result.clear();
    p.answer = vantrel::ReplyAnswer::kIncomplete;
    for (const link::ReplyEntry& e : list) {
        // A device-information entry stops the loop at once. Later entries in this delivery are
        // not applied here.
        if (text::EqualsIgnoreAsciiCase(e.key, kDeviceInfoKey)) {
            p.device_info = true;
            return p;
        }
        // An entry whose key lacks the check command is a status report, not the check's own
        // answer.
        if (text::FindIgnoreAsciiCase(e.key, kCheckKey) == std::u16string_view::npos) {
            const std::u16string_view value = e.value;
            // For example, "DIAGSTATUS=6\r\n" or "DIAGSTATUS=7\r\n" keeps the exchange reading.
            // Any other status value accepts the reply.
            if (const auto at = value.find(kDiagStatus); at != std::u16string_view::npos) {
                std::u16string_view status = value.substr(at + kDiagStatus.size());
                status = status.substr(0, status.find(kCrLf));
                p.answer = (status == u"6" || status == u"7") ? vantrel::ReplyAnswer::kIncomplete
                                                              : vantrel::ReplyAnswer::kAccepted;
            }
            // Only USTATUS IWADIAG values grow the result, each on a new line after trimming the
            // old trailing CR LFs.
            if (text::EqualsIgnoreAsciiCase(e.key, kDiagKey)) {
                if (!p.result.empty()) {
                    p.result = std::u16string(TrimTrailingCrLf(p.result));
                    p.result += kCrLf;
                    p.result += value;
                } else {
                    p.result = std::u16string(value);
                }
            }
            // An "ID=" anywhere in the value overrides an accepting DIAGSTATUS in the same entry,
            // so reading continues.
            if (value.find(kIdMarker) != std::u16string_view::npos)
                p.answer = vantrel::ReplyAnswer::kIncomplete;
            continue;
        }
        // Entries are applied in order, so the last one in the delivery sets the final answer and
        // result.
        const CheckAnswer a = ReadCheckAnswer(e.value);
        switch (a.kind) {
            // An empty answer ends the exchange and clears the result.
            case CheckAnswer::Kind::kEmpty:
                p.answer = vantrel::ReplyAnswer::kAccepted;
                p.result.clear();
                break;
            case CheckAnswer::Kind::kRunning:
                p.answer = vantrel::ReplyAnswer::kIncomplete;
                break;
            case CheckAnswer::Kind::kNg:
            case CheckAnswer::Kind::kShown:
                p.answer = vantrel::ReplyAnswer::kAccepted;
                p.result = a.text;
                break;
        }
    }
    return p;
}

}  // namespace ov::diag
