#pragma once
// ovreg: reading and changing registry values from a terminal while the
// programs run. Every change goes through the platform's file registry, so it
// takes the same lock as the programs, replaces the hive in one step, and
// never touches a hive that cannot be read.
//
//   ovreg get KEY NAME            the value NAME of KEY
//   ovreg set KEY NAME VALUE      VALUE is dword:N (decimal, or hex with 0x)
//                                 or sz:TEXT
//   ovreg delete KEY NAME         removes the value
//   ovreg keys KEY                the subkeys of KEY, one per line
//
// KEY starts with its root, in full or short: HKEY_LOCAL_MACHINE (HKLM),
// HKEY_CURRENT_USER (HKCU) or HKEY_CLASSES_ROOT (HKCR), then "\" and the
// path. Values print as "NAME = dword:N (0xHEX)", "NAME = sz:TEXT" or
// "NAME = hex:01,02"; the default value's name is "@".

#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace ov::regtool {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the registry refused, or no such key or value
inline constexpr int kExitUsage = 2;

// Runs one command on `registry`; what it prints goes to `out`, problems to
// `err`. Returns the exit status.
int Run(const std::vector<std::string>& args, reg::Registry& registry, std::string* out,
        std::string* err);

}  // namespace ov::regtool
