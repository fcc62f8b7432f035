#pragma once
// File writing shared by everything that keeps state on disk (registry hives,
// the spooler configuration, the atom table, the simulated printer's state):
// a file is replaced whole or not at all, so a crash never leaves it half
// written.

#include <filesystem>
#include <functional>
#include <string_view>

namespace ov::files {

// Writes all of `data` to `fd`, going on after interruptions. False on error
// (errno tells which).
bool WriteAll(int fd, std::string_view data);

struct AtomicWriteOptions {
    // Mode of a new file; an existing file keeps its own mode.
    unsigned mode = 0600;
    // Flush the data and the folder to disk (off for transient runtime files).
    bool sync = true;
    // Called after the temporary file is complete and before it replaces the
    // target. Returning false stops the write there as a crash would: the
    // target stays as it was and the complete temporary file is left behind.
    std::function<bool()> before_replace;
};

// Replaces `file` with `data`: a temporary file beside it (never following a
// link), flushed, then renamed over the target, then the folder flushed.
// Returns 0 or the errno of the step that failed; on failure the target is
// unchanged and the temporary file removed.
int WriteFileAtomic(const std::filesystem::path& file, std::string_view data,
                    const AtomicWriteOptions& options = {});

}  // namespace ov::files
