#pragma once
// File helpers: atomic replacement and whole-file reads.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ov::printersim {

// Replaces `file` with `data` so that a reader sees the old or the new
// contents, never a mix: a temporary file in the same folder is written,
// flushed to disk and renamed over the target; the folder is flushed after.
// Creates the folder when missing. Files are private to the user (0600).
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view data);

// The whole file, or nothing when it cannot be read or is larger than `limit`.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file,
                                         std::size_t limit = 16u << 20);

}  // namespace ov::printersim
