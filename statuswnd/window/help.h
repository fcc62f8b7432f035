#pragma once
// The status window's help and the printer's user's guide: found through the
// model's registry values, opened by the desktop at the page asked for, and
// the "not installed" dialog when there is no guide.

#include "statuswnd/window/context.h"

namespace ov::sw {

// Help (the Help button, F1): the help of the window's language.
void OpenStatusHelp(StatusWindowContext& ctx);

// The user's guide at the page for the printer's error code, or at its first
// page. Returns false when the window was destroyed meanwhile (while the
// "not installed" dialog was up): the caller must not touch it then.
enum class GuidePage { kForError, kFirst };
bool OpenUsersGuide(StatusWindowContext& ctx, GuidePage page);

}  // namespace ov::sw
