#pragma once
// The commands of vantrel-cli on an opened printer session: results on `out`,
// messages and progress on `err`, in the user's language. Each returns the
// exit status (arguments.h).

#include <cstdio>

#include "tool/cli/arguments.h"
#include "tool/cli/session.h"

namespace ov::cli {

int RunCommand(const Arguments& args, Session& session, std::FILE* out, std::FILE* err);

// The text of a string id in the session's language.
std::u16string CliText(const Session& session, std::uint32_t id);

}  // namespace ov::cli
