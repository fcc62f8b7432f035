#pragma once
// Loading shared libraries by name and binding their entries, in place of
// LoadLibraryW / GetProcAddress / FreeLibrary.
//
// Names: a name with a path separator ('/' or '\') is used as given. Any other
// name is a module name in the Windows style and maps to the shared object
// "lib" + lower-case base name + ".so": "OVSRM.DLL" and "ovsrm" both become
// "libovsrm.so" ("HHCTRL.OCX" becomes "libhhctrl.so"); a name that already ends
// in ".so" (or holds ".so.") is kept. The mapped name is looked for first in
// <folder of the loading module>/../lib, then in <folder of the program>/../lib,
// then through the normal dlopen search (LD_LIBRARY_PATH, the cache, ...). The
// first file found decides: if it cannot be loaded the call fails with
// ERROR_BAD_EXE_FORMAT and no other copy is tried.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/result.h"

namespace ov::sys {

// A loaded module (HMODULE); null when nothing is loaded.
struct ModuleHandle {
    void* value = nullptr;
    explicit operator bool() const { return value != nullptr; }
    friend bool operator==(ModuleHandle, ModuleHandle) = default;
};

// An entry point (FARPROC); callers cast it to the entry's real type with
// reinterpret_cast.
using FarProc = void (*)();

// The shared object file name for a module name (see above).
std::string SharedObjectName(std::u16string_view module_name);
// The folders searched before the normal dlopen search for a module loaded by
// the code at `anchor` (an address inside the loading module; null for none).
std::vector<std::filesystem::path> LibrarySearchFolders(const void* anchor);

class LibraryLoader {
  public:
    virtual ~LibraryLoader() = default;
    // LoadLibraryW. Fails with ERROR_MOD_NOT_FOUND (126) when no such library
    // exists and ERROR_BAD_EXE_FORMAT (193) when it exists but cannot be loaded.
    virtual Result<ModuleHandle> LoadLibraryW(std::u16string_view name) = 0;
    // GetProcAddress by entry name; ERROR_PROC_NOT_FOUND (127) when missing.
    virtual Result<FarProc> GetProcAddress(ModuleHandle module, std::string_view entry) = 0;
    // FreeLibrary; ERROR_INVALID_HANDLE for a handle this loader did not give.
    virtual Status FreeLibrary(ModuleHandle module) = 0;
};

// The real loader (dlopen/dlsym/dlclose).
class DlLibraryLoader final : public LibraryLoader {
  public:
    // The loading module is the one that calls this function.
    Result<ModuleHandle> LoadLibraryW(std::u16string_view name) override;
    // The same with the loading module named by an address inside it.
    Result<ModuleHandle> LoadLibraryFrom(std::u16string_view name, const void* anchor);
    Result<FarProc> GetProcAddress(ModuleHandle module, std::string_view entry) override;
    Status FreeLibrary(ModuleHandle module) override;

  private:
    std::mutex mutex_;
    std::map<void*, int> loaded_;  // handles given out, with their counts
};

// A loader of libraries registered in memory, for tests. Names are compared
// ignoring ASCII case after the same mapping as the real loader, so
// "OVSRM.DLL" finds a library added as "ovsrm.dll" or "libovsrm.so".
class FakeLibraryLoader final : public LibraryLoader {
  public:
    FakeLibraryLoader();
    ~FakeLibraryLoader() override;

    void AddLibrary(std::u16string_view name, std::map<std::string, FarProc> entries);
    void RemoveLibrary(std::u16string_view name);
    // Loading `name` fails with `error` (e.g. ERROR_BAD_EXE_FORMAT).
    void FailLoad(std::u16string_view name, std::uint32_t error);

    Result<ModuleHandle> LoadLibraryW(std::u16string_view name) override;
    Result<FarProc> GetProcAddress(ModuleHandle module, std::string_view entry) override;
    Status FreeLibrary(ModuleHandle module) override;

    // Loads minus frees of a library: how many references are held now.
    int References(std::u16string_view name) const;
    // Every LoadLibraryW call, with the name as given.
    std::vector<std::u16string> LoadCalls() const;

  private:
    struct Library;
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Library>> libraries_;
    std::map<std::string, std::uint32_t> failures_;
    std::vector<std::u16string> calls_;
};

// The process-wide loader: DlLibraryLoader unless replaced.
LibraryLoader& DefaultLibraryLoader();
// Replaces it (tests); nullptr goes back to the real one.
void SetDefaultLibraryLoader(std::shared_ptr<LibraryLoader> loader);

}  // namespace ov::sys
