#pragma once
// The steps of the exchanges that change the printer: delivering a text or a
// print job under the relay's retry rule, the send step with the
// single-sheet-feeder refusal, the job step with the A4/Letter choice, the
// wait until the printer is ready again, and the job request without a page
// exchange (RequestJobSend).
//
// Results: 1 done, 2 the Vigilor service was busy, 0 failed (or the Vantrel
// closes); a refused request returns its flags word.

#include <cstdint>
#include <span>
#include <string_view>

#include "tool/link/exchange_requester.h"
#include "tool/link/exchange_worker.h"

namespace ov::link {

// The restart command.
inline constexpr std::u16string_view kRebootCommand = u"@PJL REBOOT\r\n";

// Single-sheet feeder in "PrinterBinConfig" and its paper levels that refuse
// a request.
inline constexpr std::uint16_t kSsfTrayId = 2001;
inline constexpr std::uint8_t kLevelPaperPresent = 254;
inline constexpr std::uint8_t kLevelTrayOpen = 253;
// Paper size codes that select a print file.
inline constexpr std::uint16_t kPaperLetter = 1;
inline constexpr std::uint16_t kPaperA4 = 9;

// Frames `text` and delivers it: mode 0 opens an exchange ("Send") and sends
// the request, leaving the exchange open for ReadReplies; other modes send it
// one way. Up to seven attempts, a second apart.
Outcome SendText(ProgressJob& job, std::u16string_view text, ExchangeMode mode);
// Sends the bytes of a print job one way under the same rule.
Outcome SendJobBytes(ProgressJob& job, std::span<const std::uint8_t> bytes);
// 1 when the printer is ready again or the passes are used up; 0 when the
// Vantrel closes or the exchange is interrupted.
int WaitReady(ProgressJob& job, int passes);
// The send step: readiness, the feeder refusal, then SendText of the
// request's command in `mode`.
Outcome ApplySettings(ProgressJob& job, ExchangeMode mode);
// The job step of mode 3: readiness, then the in-memory job or a print file
// through the spooler.
Outcome RunJobStep(ProgressJob& job);

// The print file name for a pattern holding "%s": the first "%s" of the
// file name (after the last path separator) replaced by "LT" for Letter or
// "A4"; nothing for other paper. The folder is taken as it is.
std::optional<std::u16string> PaperFilePath(std::u16string_view pattern, std::uint16_t paper_size);

// Sends a print job held in memory behind the progress dialog (mode 3) for
// `page`, on the user-interface thread: kDone when it ended with OK, else
// kFailed. It neither uses the progress event nor disables windows itself.
ExchangeResult RequestJobSend(ExchangeRequester& page, std::span<const std::uint8_t> job,
                              ReadinessClass readiness_class, std::uint32_t flags);

}  // namespace ov::link
