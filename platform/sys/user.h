#pragma once
// The name of the user this process runs as, in place of GetUserNameW. Job
// owners in the spooler carry the same name, so "own jobs" can be told apart.

#include <string>

namespace ov::sys {

// The login name of the effective user; $USER, else the numeric user id, when
// the user database has no entry.
std::u16string GetUserNameW();

}  // namespace ov::sys
