#pragma once
// A registry kept in memory, for tests: the same calls and rules as the file
// registry, without files. Hives can be filled from and dumped to the text
// form of a hive file, so a test can state its fixture as a .reg text.

#include <string>
#include <string_view>

#include "platform/registry/core.h"

namespace ov::reg {

class MemoryRegistry final : public RegistryCore {
  public:
    MemoryRegistry();

    // Replaces the hive `root` with the one described by `reg_text` (the hive
    // file format). A malformed text leaves the hive as it was, returns
    // ERROR_BADDB and is described by HiveError ("<memory>:line: ...") until
    // the next successful import.
    LONG ImportText(HKEY root, std::string_view reg_text);

    // The hive `root` in the hive file format.
    std::string ExportText(HKEY root) const;
};

}  // namespace ov::reg
