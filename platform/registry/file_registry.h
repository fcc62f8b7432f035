#pragma once
// The registry of the system: one text file per hive in the registry folder
// (ov::paths::RegistryDir()), "HKEY_LOCAL_MACHINE.reg", "HKEY_CURRENT_USER.reg"
// and "HKEY_CLASSES_ROOT.reg", in the regedit export format written as UTF-8
// (hive.h), so people can read and edit them.
//
// Several processes share the files (the Vigilor service, the Status Window,
// the Vantrel). Reads notice when a file changed on disk and read it again.
// A write takes an exclusive lock on "<hive file>.lock", reads the file again,
// applies the change, writes "<hive file>.tmp", flushes it to disk, renames it
// over the hive and flushes the folder: readers see the old hive or the new one,
// and a crash at any point leaves a complete hive. A hive file that cannot be
// parsed makes every call on that hive fail with ERROR_BADDB (HiveError names
// the file and line) and is never overwritten. A hive file without write
// permission makes writes fail with ERROR_ACCESS_DENIED.

#include <filesystem>
#include <functional>

#include "platform/registry/core.h"

namespace ov::reg {

class FileRegistry final : public RegistryCore {
  public:
    // `dir` empty: the registry folder as ov::paths::RegistryDir() names it at
    // each call (so it follows OVROOT).
    explicit FileRegistry(std::filesystem::path dir = {});

    // The file that holds the hive `root`.
    std::filesystem::path HiveFile(HKEY root) const;

    // Test hook, called during a write once the new hive is complete in the
    // temporary file and flushed, before it replaces the hive file. Returning
    // false stops the write there as a crash would: the hive file keeps its
    // previous content, the temporary file stays behind, and the call returns
    // ERROR_REGISTRY_IO_FAILED.
    void SetBeforeReplaceHookForTest(std::function<bool()> hook);
};

}  // namespace ov::reg
