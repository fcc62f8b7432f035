/*
 * Loads shared libraries by Windows-style module names through dlopen. A bare name such as
 * "Foo.dll" is mapped to "libfoo.so" and looked up in the lib folder beside the calling module and
 * beside the executable, and only then by the dynamic linker's own search. DlLibraryLoader counts
 * loads per handle under a mutex, so GetProcAddress and FreeLibrary reject handles it has not
 * handed out or has fully released. FakeLibraryLoader serves libraries registered in memory under
 * the same mapped key, counting references and recording load calls. DefaultLibraryLoader hands
 * out a process-wide loader held by DefaultInstance.
 */
#include "platform/sys/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <system_error>

#include "platform/sys/default_instance.h"
#include "platform/text/text.h"

namespace ov::sys {

namespace {

bool HasSeparator(std::u16string_view name) {
    return name.find_first_of(u"/\\") != std::u16string_view::npos;
}

// True for "libx.so" and the versioned "libx.so.1"; ".so" alone is false.
bool IsSharedObjectName(std::string_view name) {
    const std::string_view so = ".so";
    return (name.size() > so.size() && name.substr(name.size() - so.size()) == so) ||
           name.find(".so.") != std::string_view::npos;
}

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path ModulePath(const void* anchor) {
    if (!anchor) return {};
    Dl_info info{};
    // dladdr names the object that holds the anchor address. A failure or an empty name gives an
    // empty path, which callers skip.
    if (dladdr(anchor, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
    std::filesystem::path p(info.dli_fname);
    // The main program may be reported by its argv[0] name only.
    if (!p.has_parent_path()) return ExecutablePath();
    return p;
}

// Key of a library in the fake: the mapped shared object name.
std::string FakeKey(std::u16string_view name) {
    // A path is keyed by its file name as given. A bare name is keyed by its mapped name in lower
    // case, so "Foo.DLL", "libfoo.so" and "LibFoo.so" share the key "libfoo.so".
    if (HasSeparator(name)) {
        auto utf8 = text::ToUtf8(name);
        return std::filesystem::path(utf8).filename().string();
    }
    std::string mapped = SharedObjectName(name);
    for (auto& c : mapped)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return mapped;
}

}  // namespace

std::string SharedObjectName(std::u16string_view module_name) {
    std::string name = text::ToUtf8(module_name);
    // Example: "Foo.dll" becomes "libfoo.so", "a.b.dll" becomes "liba.b.so", and ".dll" becomes
    // empty, which callers treat as not found.
    if (name.empty() || HasSeparator(module_name) || IsSharedObjectName(name)) return name;
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    if (name.empty()) return {};
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return "lib" + name + ".so";
}

std::vector<std::filesystem::path> LibrarySearchFolders(const void* anchor) {
    std::vector<std::filesystem::path> folders;
    auto add = [&](const std::filesystem::path& module) {
        if (module.empty()) return;
        // Example: a module at /opt/app/bin/prog gives /opt/app/lib. The calling module's folder
        // comes before the executable's, and a duplicate is added once.
        auto folder = (module.parent_path() / ".." / "lib").lexically_normal();
        for (const auto& f : folders)
            if (f == folder) return;
        folders.push_back(folder);
    };
    add(ModulePath(anchor));
    add(ExecutablePath());
    return folders;
}

// ---------------------------------------------------------------------------
// DlLibraryLoader

__attribute__((noinline)) Result<ModuleHandle> DlLibraryLoader::LoadLibraryW(
    std::u16string_view name) {
    // noinline keeps this frame, so the return address lies in the caller's code and the caller's
    // module decides the first search folder.
    return LoadLibraryFrom(name, __builtin_return_address(0));
}

Result<ModuleHandle> DlLibraryLoader::LoadLibraryFrom(std::u16string_view name,
                                                      const void* anchor) {
    // An embedded NUL would cut the name short once it is passed to dlopen as a C string.
    if (name.empty() || name.find(u'\0') != std::u16string_view::npos)
        return Fail(kErrorModNotFound);
    void* handle = nullptr;
    if (HasSeparator(name)) {
        const std::string path = text::ToUtf8(name);
        std::error_code ec;
        // Existence is checked only to tell a missing file (module not found) from one that dlopen
        // refused (bad format).
        const bool exists = std::filesystem::exists(path, ec);
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return Fail(exists ? kErrorBadExeFormat : kErrorModNotFound);
    } else {
        const std::string mapped = SharedObjectName(name);
        if (mapped.empty()) return Fail(kErrorModNotFound);
        for (const auto& folder : LibrarySearchFolders(anchor)) {
            const auto candidate = folder / mapped;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(candidate, ec)) continue;
            // The first regular file found is final: if it fails to load, the result is bad format
            // and neither later folders nor the system search are tried.
            handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) return Fail(kErrorBadExeFormat);
            break;
        }
        if (!handle) handle = ::dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return Fail(kErrorModNotFound);
    }
    std::lock_guard lock(mutex_);
    // dlopen returns the same handle for a library that is already loaded, so each load adds one
    // count; FreeLibrary removes the entry at zero.
    ++loaded_[handle];
    return ModuleHandle{handle};
}

Result<FarProc> DlLibraryLoader::GetProcAddress(ModuleHandle module, std::string_view entry) {
    {
        std::lock_guard lock(mutex_);
        if (!module || !loaded_.count(module.value)) return Fail(kErrorInvalidHandle);
    }
    if (entry.empty() || entry.find('\0') != std::string_view::npos)
        return Fail(kErrorProcNotFound);
    const std::string name(entry);
    ::dlerror();
    // dlerror is cleared first. A symbol whose value is null is reported as not found.
    void* sym = ::dlsym(module.value, name.c_str());
    if (!sym) return Fail(kErrorProcNotFound);
    return reinterpret_cast<FarProc>(sym);
}

Status DlLibraryLoader::FreeLibrary(ModuleHandle module) {
    {
        std::lock_guard lock(mutex_);
        auto it = loaded_.find(module.value);
        if (!module || it == loaded_.end()) return Fail(kErrorInvalidHandle);
        // dlclose runs outside the lock, once for each successful FreeLibrary, matching one load.
        if (--it->second == 0) loaded_.erase(it);
    }
    ::dlclose(module.value);
    return Status::Ok();
}

// ---------------------------------------------------------------------------
// FakeLibraryLoader

struct FakeLibraryLoader::Library {
    std::map<std::string, FarProc> entries;
    int references = 0;
};

FakeLibraryLoader::FakeLibraryLoader() = default;
FakeLibraryLoader::~FakeLibraryLoader() = default;

void FakeLibraryLoader::AddLibrary(std::u16string_view name,
                                   std::map<std::string, FarProc> entries) {
    std::lock_guard lock(mutex_);
    auto lib = std::make_unique<Library>();
    lib->entries = std::move(entries);
    libraries_[FakeKey(name)] = std::move(lib);
}

void FakeLibraryLoader::RemoveLibrary(std::u16string_view name) {
    std::lock_guard lock(mutex_);
    libraries_.erase(FakeKey(name));
}

void FakeLibraryLoader::FailLoad(std::u16string_view name, std::uint32_t error) {
    std::lock_guard lock(mutex_);
    // A failure set here wins over a registered library with the same key on every later load.
    failures_[FakeKey(name)] = error;
}

Result<ModuleHandle> FakeLibraryLoader::LoadLibraryW(std::u16string_view name) {
    std::lock_guard lock(mutex_);
    // Every call is recorded with the name as given, failed ones included.
    calls_.emplace_back(name);
    const auto key = FakeKey(name);
    if (auto f = failures_.find(key); f != failures_.end()) return Fail(f->second);
    auto it = libraries_.find(key);
    if (it == libraries_.end()) return Fail(kErrorModNotFound);
    ++it->second->references;
    return ModuleHandle{it->second.get()};
}

Result<FarProc> FakeLibraryLoader::GetProcAddress(ModuleHandle module, std::string_view entry) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, lib] : libraries_) {
        if (lib.get() != module.value) continue;
        // A library freed as often as it was loaded gives an invalid-handle result, just like an
        // unknown handle.
        if (lib->references <= 0) return Fail(kErrorInvalidHandle);
        auto e = lib->entries.find(std::string(entry));
        if (e == lib->entries.end() || !e->second) return Fail(kErrorProcNotFound);
        return e->second;
    }
    return Fail(kErrorInvalidHandle);
}

Status FakeLibraryLoader::FreeLibrary(ModuleHandle module) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, lib] : libraries_) {
        if (lib.get() != module.value) continue;
        if (lib->references <= 0) return Fail(kErrorInvalidHandle);
        --lib->references;
        return Status::Ok();
    }
    return Fail(kErrorInvalidHandle);
}

int FakeLibraryLoader::References(std::u16string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = libraries_.find(FakeKey(name));
    return it == libraries_.end() ? 0 : it->second->references;
}

std::vector<std::u16string> FakeLibraryLoader::LoadCalls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// ---------------------------------------------------------------------------

namespace {

DefaultInstance<LibraryLoader>& Holder() {
    // The holder is allocated once and never deleted, so it stays usable while other static
    // objects are destroyed.
    static auto* holder = new DefaultInstance<LibraryLoader>(
        [] { return std::shared_ptr<LibraryLoader>(std::make_shared<DlLibraryLoader>()); });
    return *holder;
}

}  // namespace

LibraryLoader& DefaultLibraryLoader() {
    return Holder().Get();
}

void SetDefaultLibraryLoader(std::shared_ptr<LibraryLoader> loader) {
    Holder().Set(std::move(loader));
}

}  // namespace ov::sys
