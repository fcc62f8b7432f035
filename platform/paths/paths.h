#pragma once
// Where the system keeps its state. Every program honours OVROOT: when it is
// set, all state (registry hives, spooler configuration, runtime files such as
// locks and sockets) lives below it, so tests and demos run side by side.
// Without it the user's XDG folders are used.

#include <filesystem>
#include <system_error>

namespace ov::paths {

// The state root: $OVROOT, else $XDG_STATE_HOME/orvo, else ~/.local/state/orvo.
std::filesystem::path Root();
// Registry hives: <root>/registry.
std::filesystem::path RegistryDir();
// Spooler configuration and the files of file-port jobs: <root>/spooler.
std::filesystem::path SpoolerDir();
// Per-user runtime files (locks, sockets, atoms): <root>/run when OVROOT is
// set, else $XDG_RUNTIME_DIR/orvo, else <root>/run. Created with mode 0700.
std::filesystem::path RuntimeDir();

// Creates `dir` and its parents when missing (mode 0700 for new folders).
// Returns false when it cannot be created.
bool EnsureDir(const std::filesystem::path& dir);
// Why `dir` cannot hold files: missing, not a folder, or not writable for
// this process; no error when it can.
std::error_code WhyUnusable(const std::filesystem::path& dir);

}  // namespace ov::paths
