#pragma once
// The status window's help and the printer's user's guide: found through the
// model's registry values, opened by the desktop at the page asked for, and
// the "not installed" dialog when there is no guide.

#include "statuswnd/window/context.h"

namespace ov::sw {

// How long an opener that was started is watched for a failure, in system
// milliseconds: an opener that finds no browser ends within moments; one that
// still runs then is showing the document.
inline constexpr std::uint32_t kOpenerWatchMs = 10000;

// Help (the Help button, F1): the help of the window's language.
void OpenStatusHelp(StatusWindowContext& ctx);

// The user's guide at the page for the printer's error code, or at its first
// page. Returns false when the window was destroyed meanwhile (while the
// "not installed" dialog was up): the caller must not touch it then.
enum class GuidePage { kForError, kFirst };
bool OpenUsersGuide(StatusWindowContext& ctx, GuidePage page);

// The opener of a help or guide ended with a failure after it was started:
// tells the user with the message `message` (a string id), on the window's
// thread.
void TellOpenerFailed(StatusWindowContext& ctx, std::uint32_t message);

}  // namespace ov::sw
