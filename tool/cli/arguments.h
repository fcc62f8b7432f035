#pragma once
// The command line of vantrel-cli:
//
//   vantrel-cli list QUEUE [--raw] [--json]
//   vantrel-cli get QUEUE [SETTING...] [--raw] [--json]
//   vantrel-cli set QUEUE SETTING=VALUE... [--restart=now|later|never] [--password-fd N]
//   vantrel-cli export QUEUE
//   vantrel-cli import QUEUE FILE [--dry-run] [--with-network] [--restart=...] [--password-fd N]
//   vantrel-cli report QUEUE NAME
//   vantrel-cli check QUEUE NAME [--password-fd N]
//
// and --quiet everywhere. Options may stand anywhere after the command.

#include <optional>
#include <string>
#include <vector>

#include "tool/cli/session.h"

namespace ov::cli {

enum class Command { kList, kGet, kSet, kExport, kImport, kReport, kCheck };

// Exit statuses.
enum ExitStatus : int {
    kExitOk = 0,
    kExitBadInput = 1,   // usage, unknown setting or value, a refused file
    kExitRefused = 2,    // a page's rule or the panel lock refused; nothing sent
    kExitFailed = 3,     // sent but not verified, or the printer did not answer
    kExitNoPrinter = 4,  // the queue or the status service cannot be reached
};

struct Arguments {
    Command command = Command::kGet;
    std::string queue;
    std::vector<std::string> operands;  // settings, SETTING=VALUE pairs, the file or the name
    bool raw = false;
    bool json = false;
    bool quiet = false;
    bool dry_run = false;
    bool with_network = false;
    RestartChoice restart = RestartChoice::kLater;
    std::optional<int> password_fd;
};

// The arguments after the program name. Nothing when they make no command;
// `bad` then holds the word at fault (empty when the command is missing).
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& bad);

}  // namespace ov::cli
