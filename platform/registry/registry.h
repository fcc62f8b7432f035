#pragma once
// The registry as the rest of the system sees it: the Windows registry calls,
// by name and with their rules (Windows error codes as results, the size
// protocol of RegQueryValueExW, case-insensitive and case-preserving key and
// value names, "\" between key names, the empty name for a key's default
// value), plus short typed helpers on top of them.
//
// Implementations: FileRegistry (file_registry.h, one regedit-style text file
// per hive, shared between processes) and MemoryRegistry (memory_registry.h,
// for tests). Both run the same core, so they behave alike call for call.
// Logic classes take a Registry& so tests can hand them a MemoryRegistry;
// DefaultRegistry() is the process-wide one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ov::reg {

using LONG = std::int32_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using REGSAM = std::uint32_t;

// A key handle: one of the three predefined roots or a handle returned by
// RegOpenKeyExW / RegCreateKeyExW. HKEY{} is no key.
enum class HKEY : std::uint32_t {};
inline constexpr HKEY HKEY_CLASSES_ROOT{0x80000000u};
inline constexpr HKEY HKEY_CURRENT_USER{0x80000001u};
inline constexpr HKEY HKEY_LOCAL_MACHINE{0x80000002u};

// Results (Windows error codes).
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_DATA = 13;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;  // a hive that cannot be parsed
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr LONG ERROR_KEY_DELETED = 1018;  // the key of an open handle was deleted

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

// Access rights of a key handle.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Dispositions reported by RegCreateKeyExW.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Longest key name (one path component) and value name, in characters.
inline constexpr std::size_t kMaxKeyNameChars = 255;
inline constexpr std::size_t kMaxValueNameChars = 16383;

// Key paths are relative to `key` and use "\" between names; one trailing "\"
// is ignored, a leading one or an empty name inside gives ERROR_BAD_PATHNAME.
// An empty path names `key` itself. A handle keeps the path of its key: when
// the key is deleted (by this or another process), calls on the handle give
// ERROR_KEY_DELETED. Every object is safe to use from several threads.
class Registry {
  public:
    virtual ~Registry() = default;

    // Opens an existing key. `access` is KEY_READ, KEY_WRITE, KEY_ALL_ACCESS or
    // a combination of the single rights; calls that need a right the handle
    // lacks give ERROR_ACCESS_DENIED. ERROR_FILE_NOT_FOUND when the key is missing.
    virtual LONG RegOpenKeyExW(HKEY key, std::u16string_view sub_key, REGSAM access,
                               HKEY* result) = 0;

    // Opens the key, creating it and any missing parent first (which needs
    // KEY_CREATE_SUB_KEY on `key`). `disposition` (optional) receives
    // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. Names longer than
    // kMaxKeyNameChars or holding control characters give ERROR_INVALID_PARAMETER.
    virtual LONG RegCreateKeyExW(HKEY key, std::u16string_view sub_key, REGSAM access, HKEY* result,
                                 DWORD* disposition) = 0;

    // The name of subkey number `index` (subkeys in alphabetical order, ignoring
    // case). `name_chars` holds the buffer size in characters on entry and the
    // name's length without the terminating NUL on return. ERROR_MORE_DATA when
    // the name and its NUL do not fit (the buffer and `name_chars` stay as they
    // were); ERROR_NO_MORE_ITEMS past the last subkey. Needs KEY_ENUMERATE_SUB_KEYS.
    virtual LONG RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* name_chars) = 0;

    // Reads a value ("" is the default value). `type` (optional) receives its
    // type. The size protocol:
    //  - `data` null: `*data_size` (when given) receives the size the value
    //    needs; ERROR_SUCCESS;
    //  - `*data_size` smaller than the value: ERROR_MORE_DATA, `*data_size`
    //    receives the needed size, `data` is left as it was;
    //  - otherwise the data is copied and `*data_size` receives its size.
    // `data` without `data_size` is ERROR_INVALID_PARAMETER. A REG_SZ value's
    // size counts its terminating NUL. Needs KEY_QUERY_VALUE.
    virtual LONG RegQueryValueExW(HKEY key, std::u16string_view value_name, DWORD* type, BYTE* data,
                                  DWORD* data_size) = 0;

    // Writes a value of type REG_SZ, REG_BINARY or REG_DWORD (other types give
    // ERROR_INVALID_PARAMETER). REG_SZ data is UTF-16 text; it is kept up to its
    // first NUL and always stored with one terminating NUL, whether or not
    // `data_size` counted it. Needs KEY_SET_VALUE.
    virtual LONG RegSetValueExW(HKEY key, std::u16string_view value_name, DWORD type,
                                const BYTE* data, DWORD data_size) = 0;

    // Deletes a value; ERROR_FILE_NOT_FOUND when it is missing. Needs KEY_SET_VALUE.
    virtual LONG RegDeleteValueW(HKEY key, std::u16string_view value_name) = 0;

    // Deletes the subkey `sub_key` of `key` with its values. A key that has
    // subkeys is not deleted: ERROR_ACCESS_DENIED. An empty `sub_key` is
    // ERROR_INVALID_PARAMETER (a root or an open key is not deleted through itself).
    // As on the system, the rights of `key` do not matter: the right to delete
    // belongs to the key deleted.
    virtual LONG RegDeleteKeyW(HKEY key, std::u16string_view sub_key) = 0;

    // Releases a handle. Closing a root is allowed and does nothing.
    virtual LONG RegCloseKey(HKEY key) = 0;

    // Why the hive of `root` cannot be read, naming the file and line of a
    // malformed hive ("…/HKEY_CURRENT_USER.reg:12: …"); empty while it reads
    // fine. Calls on a hive that cannot be parsed give ERROR_BADDB.
    virtual std::string HiveError(HKEY root) const = 0;
};

// ---------------------------------------------------------------- Handles

// Owns one key handle and closes it when it goes.
class UniqueKey {
  public:
    UniqueKey() = default;
    UniqueKey(Registry& registry, HKEY key) : registry_(&registry), key_(key) {}
    ~UniqueKey() { Reset(); }
    UniqueKey(UniqueKey&& other) noexcept;
    UniqueKey& operator=(UniqueKey&& other) noexcept;
    UniqueKey(const UniqueKey&) = delete;
    UniqueKey& operator=(const UniqueKey&) = delete;

    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != HKEY{}; }
    void Reset();

  private:
    Registry* registry_ = nullptr;
    HKEY key_{};
};

LONG OpenKey(Registry& registry, HKEY key, std::u16string_view sub_key, REGSAM access,
             UniqueKey* result);
LONG CreateKey(Registry& registry, HKEY key, std::u16string_view sub_key, UniqueKey* result,
               DWORD* disposition = nullptr);

// ---------------------------------------------------------------- Typed values

// A REG_DWORD value of 4 bytes. Other types or sizes give ERROR_INVALID_DATA.
LONG QueryDword(Registry& registry, HKEY key, std::u16string_view name, DWORD* value);

// A REG_SZ value read as RegQueryValueExW would read it into a buffer of
// `max_bytes` bytes: ERROR_MORE_DATA when the text and its NUL need more.
// `value` receives the text up to its first NUL. Other types: ERROR_INVALID_DATA.
LONG QueryString(Registry& registry, HKEY key, std::u16string_view name, DWORD max_bytes,
                 std::u16string* value);

// A value of any type, all its bytes.
LONG QueryBinary(Registry& registry, HKEY key, std::u16string_view name, DWORD* type,
                 std::vector<BYTE>* value);

LONG SetDword(Registry& registry, HKEY key, std::u16string_view name, DWORD value);
LONG SetString(Registry& registry, HKEY key, std::u16string_view name, std::u16string_view value);
LONG SetBinary(Registry& registry, HKEY key, std::u16string_view name,
               const std::vector<BYTE>& value);

// The names of all subkeys of `key`, in enumeration order.
LONG EnumSubkeys(Registry& registry, HKEY key, std::vector<std::u16string>* names);

// One-shot forms: open `sub_key` of `root` (for reading, or created for
// writing), do the one thing, close it.
LONG ReadDword(Registry& registry, HKEY root, std::u16string_view sub_key, std::u16string_view name,
               DWORD* value);
LONG ReadString(Registry& registry, HKEY root, std::u16string_view sub_key,
                std::u16string_view name, DWORD max_bytes, std::u16string* value);
LONG WriteDword(Registry& registry, HKEY root, std::u16string_view sub_key,
                std::u16string_view name, DWORD value);
LONG WriteString(Registry& registry, HKEY root, std::u16string_view sub_key,
                 std::u16string_view name, std::u16string_view value);

// ---------------------------------------------------------------- Broken hives

// Why each hive of `registry` cannot be read, one text per broken hive naming
// its file and line (HiveError); empty when every hive reads fine.
std::vector<std::string> HiveProblems(Registry& registry);

// Tells a program's user about broken hives on standard error, each problem
// once: "PROGRAM: TEXT" where TEXT is `format` with the problem for "%s". A
// problem that clears and comes back is told again. Safe from any thread.
class HiveProblemReport {
  public:
    HiveProblemReport(std::string program, std::u16string format);
    // Looks at the hives now and tells what is new; returns what it told.
    std::vector<std::string> Check(Registry& registry);

  private:
    const std::string program_;
    const std::u16string format_;
    std::mutex mutex_;
    std::vector<std::string> told_;
};

// ---------------------------------------------------------------- Process default

// The registry of the process: the one installed by SetDefaultRegistry, else a
// FileRegistry over ov::paths::RegistryDir() (which follows OVROOT as it is at
// each call). The reference stays valid for the life of the process.
Registry& DefaultRegistry();

// Installs `registry` as the process default; nullptr goes back to the file
// registry. Registries replaced here stay alive until the process ends, so
// references handed out earlier never dangle.
void SetDefaultRegistry(std::shared_ptr<Registry> registry);

// Installs a registry as the default for the life of the object (tests).
class ScopedDefaultRegistry {
  public:
    explicit ScopedDefaultRegistry(std::shared_ptr<Registry> registry);
    ~ScopedDefaultRegistry();
    ScopedDefaultRegistry(const ScopedDefaultRegistry&) = delete;
    ScopedDefaultRegistry& operator=(const ScopedDefaultRegistry&) = delete;

  private:
    std::shared_ptr<Registry> previous_;
};

}  // namespace ov::reg
