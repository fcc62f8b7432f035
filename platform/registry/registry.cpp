/*
 * Implements the owning key handle, the typed helpers over the Registry interface, the broken-hive
 * report and the process-wide default registry. The typed helpers write DWORD and REG_SZ data
 * little-endian, byte by byte. They read through the size protocol of RegQueryValueExW: first ask
 * for the size, then allocate, then read again. The one-shot Read and Write forms hold their key
 * in a UniqueKey, so it is closed on every return path. The default registry lives in a state
 * object that is never destroyed, and its mutex guards the current, the kept and the lazily made
 * file registries.
 */
#include "platform/registry/registry.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/registry/file_registry.h"
#include "platform/text/text.h"

namespace ov::reg {

// ---------------------------------------------------------------- UniqueKey

UniqueKey::UniqueKey(UniqueKey&& other) noexcept : registry_(other.registry_), key_(other.key_) {
    // Emptying the source keeps its destructor from closing the handle that this object now owns.
    other.key_ = HKEY{};
}

UniqueKey& UniqueKey::operator=(UniqueKey&& other) noexcept {
    if (this != &other) {
        // Closes the handle held before taking over the other one; the self-check keeps a
        // self-move from closing its own key.
        Reset();
        registry_ = other.registry_;
        key_ = other.key_;
        other.key_ = HKEY{};
    }
    return *this;
}

void UniqueKey::Reset() {
    // Closes only when both a registry and a key are held; the key is cleared either way, so a
    // second Reset does nothing.
    if (registry_ && key_ != HKEY{}) registry_->RegCloseKey(key_);
    key_ = HKEY{};
}

LONG OpenKey(Registry& registry, HKEY key, std::u16string_view sub_key, REGSAM access,
             UniqueKey* result) {
    HKEY opened{};
    const LONG r = registry.RegOpenKeyExW(key, sub_key, access, &opened);
    *result = r == ERROR_SUCCESS ? UniqueKey(registry, opened) : UniqueKey();
    return r;
}

LONG CreateKey(Registry& registry, HKEY key, std::u16string_view sub_key, UniqueKey* result,
               DWORD* disposition) {
    HKEY opened{};
    // The created key is always opened with KEY_ALL_ACCESS; `disposition` may be null.
    const LONG r = registry.RegCreateKeyExW(key, sub_key, KEY_ALL_ACCESS, &opened, disposition);
    *result = r == ERROR_SUCCESS ? UniqueKey(registry, opened) : UniqueKey();
    return r;
}

// ---------------------------------------------------------------- Typed values

LONG QueryDword(Registry& registry, HKEY key, std::u16string_view name, DWORD* value) {
    DWORD type = REG_NONE;
    BYTE bytes[4] = {};
    DWORD size = sizeof bytes;
    const LONG r = registry.RegQueryValueExW(key, name, &type, bytes, &size);
    // A value longer than 4 bytes does not fit the buffer, and that is reported as wrong data for
    // a DWORD rather than as a size to retry with.
    if (r == ERROR_MORE_DATA) return ERROR_INVALID_DATA;
    if (r != ERROR_SUCCESS) return r;
    if (type != REG_DWORD || size != 4) return ERROR_INVALID_DATA;
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    return ERROR_SUCCESS;
}

LONG QueryString(Registry& registry, HKEY key, std::u16string_view name, DWORD max_bytes,
                 std::u16string* value) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    // This first call passes null data, so it learns only the type and the size.
    LONG r = registry.RegQueryValueExW(key, name, &type, nullptr, &size);
    if (r != ERROR_SUCCESS) return r;
    if (type != REG_SZ) return ERROR_INVALID_DATA;
    // Example: a max_bytes of 10 with "abcde" stored as 12 bytes (with its NUL) gives
    // ERROR_MORE_DATA.
    if (size > max_bytes) return ERROR_MORE_DATA;
    std::vector<BYTE> bytes(size);
    // Reads with the size just learned; if the value grew in the meantime, the registry returns
    // ERROR_MORE_DATA here.
    r = registry.RegQueryValueExW(key, name, &type, bytes.data(), &size);
    if (r != ERROR_SUCCESS) return r;  // changed in between: as the system would, report it
    if (type != REG_SZ) return ERROR_INVALID_DATA;
    value->clear();
    // Decodes UTF-16LE pairs up to the first NUL and drops an odd trailing byte; for example, the
    // bytes 'h',0,'i',0,0,0 give "hi".
    for (DWORD i = 0; i + 1 < size; i += 2) {
        const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0) break;
        value->push_back(c);
    }
    return ERROR_SUCCESS;
}

LONG QueryBinary(Registry& registry, HKEY key, std::u16string_view name, DWORD* type,
                 std::vector<BYTE>* value) {
    // The value may grow between the size query and the read; ask again then.
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD size = 0;
        LONG r = registry.RegQueryValueExW(key, name, type, nullptr, &size);
        if (r != ERROR_SUCCESS) return r;
        value->assign(size, 0);
        r = registry.RegQueryValueExW(key, name, type, value->data(), &size);
        if (r == ERROR_MORE_DATA) continue;
        // `size` now holds the bytes actually copied, which can be fewer than allocated if the
        // value shrank.
        if (r == ERROR_SUCCESS) value->resize(size);
        return r;
    }
    // Reached only when all eight rounds saw the value grow between the two calls.
    return ERROR_MORE_DATA;
}

LONG SetDword(Registry& registry, HKEY key, std::u16string_view name, DWORD value) {
    // Lowest byte first, mirroring QueryDword: 0x12345678 is stored as 78 56 34 12.
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                           static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return registry.RegSetValueExW(key, name, REG_DWORD, bytes, sizeof bytes);
}

LONG SetString(Registry& registry, HKEY key, std::u16string_view name, std::u16string_view value) {
    std::vector<BYTE> bytes;
    bytes.reserve(value.size() * 2 + 2);
    for (char16_t c : value) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    // Appends one NUL character (two zero bytes), so the size passed on counts it, as REG_SZ sizes
    // do.
    bytes.push_back(0);
    bytes.push_back(0);
    return registry.RegSetValueExW(key, name, REG_SZ, bytes.data(),
                                   static_cast<DWORD>(bytes.size()));
}

LONG SetBinary(Registry& registry, HKEY key, std::u16string_view name,
               const std::vector<BYTE>& value) {
    return registry.RegSetValueExW(key, name, REG_BINARY, value.data(),
                                   static_cast<DWORD>(value.size()));
}

LONG EnumSubkeys(Registry& registry, HKEY key, std::vector<std::u16string>* names) {
    names->clear();
    // Has room for the longest key name plus its NUL, so a legal name never gets ERROR_MORE_DATA.
    char16_t buffer[kMaxKeyNameChars + 1];
    for (DWORD index = 0;; ++index) {
        // `chars` is in/out, so it is reset every round because the call overwrites it with the
        // name's length.
        DWORD chars = kMaxKeyNameChars + 1;
        const LONG r = registry.RegEnumKeyExW(key, index, buffer, &chars);
        // Running past the last subkey is the normal end; any other error stops the loop and keeps
        // the names gathered so far.
        if (r == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (r != ERROR_SUCCESS) return r;
        names->emplace_back(buffer, chars);
    }
}

LONG ReadDword(Registry& registry, HKEY root, std::u16string_view sub_key, std::u16string_view name,
               DWORD* value) {
    UniqueKey key;
    // A nonzero result is an error code and is returned as is; on later paths the UniqueKey closes
    // the handle.
    if (LONG r = OpenKey(registry, root, sub_key, KEY_READ, &key)) return r;
    return QueryDword(registry, key.get(), name, value);
}

LONG ReadString(Registry& registry, HKEY root, std::u16string_view sub_key,
                std::u16string_view name, DWORD max_bytes, std::u16string* value) {
    UniqueKey key;
    if (LONG r = OpenKey(registry, root, sub_key, KEY_READ, &key)) return r;
    return QueryString(registry, key.get(), name, max_bytes, value);
}

LONG WriteDword(Registry& registry, HKEY root, std::u16string_view sub_key,
                std::u16string_view name, DWORD value) {
    UniqueKey key;
    // Uses CreateKey, so a write also makes any missing key along the path.
    if (LONG r = CreateKey(registry, root, sub_key, &key)) return r;
    return SetDword(registry, key.get(), name, value);
}

LONG WriteString(Registry& registry, HKEY root, std::u16string_view sub_key,
                 std::u16string_view name, std::u16string_view value) {
    UniqueKey key;
    if (LONG r = CreateKey(registry, root, sub_key, &key)) return r;
    return SetString(registry, key.get(), name, value);
}

// ---------------------------------------------------------------- Process default

namespace {

struct DefaultState {
    std::mutex mutex;
    std::shared_ptr<Registry> current;            // null: the file registry
    std::vector<std::shared_ptr<Registry>> kept;  // every registry ever installed
    // Made on the first DefaultRegistry call while no registry is installed, then kept.
    std::shared_ptr<Registry> file;
};

DefaultState& State() {
    static DefaultState* state = new DefaultState();  // never destroyed: outlives every user
    return *state;
}

std::shared_ptr<Registry> Exchange(std::shared_ptr<Registry> registry) {
    DefaultState& s = State();
    std::lock_guard lock(s.mutex);
    // Holding every installed registry here lets references handed out by DefaultRegistry outlive
    // a later replacement; a null is not kept.
    if (registry) s.kept.push_back(registry);
    // After the swap, `registry` holds the previous current, which is null when the file registry
    // was in use.
    std::swap(s.current, registry);
    return registry;
}

}  // namespace

std::vector<std::string> HiveProblems(Registry& registry) {
    std::vector<std::string> problems;
    // Asks the three roots in a fixed order, so problems always come out as local machine, current
    // user, classes root.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT})
        if (std::string why = registry.HiveError(root); !why.empty())
            problems.push_back(std::move(why));
    return problems;
}

HiveProblemReport::HiveProblemReport(std::string program, std::u16string format)
    : program_(std::move(program)), format_(std::move(format)) {}

std::vector<std::string> HiveProblemReport::Check(Registry& registry) {
    std::vector<std::string> problems = HiveProblems(registry);
    std::vector<std::string> fresh;
    std::lock_guard lock(mutex_);
    for (const std::string& problem : problems) {
        // Skips problems already told last time; because told_ is replaced by this round's full
        // list, a problem that cleared and came back is told again.
        if (std::find(told_.begin(), told_.end(), problem) != told_.end()) continue;
        // Fills the problem into format_ through UTF-16, then converts the line back to UTF-8 for
        // stderr.
        const std::string line = text::ToUtf8(text::Format(format_, {text::FromUtf8(problem)}));
        std::fprintf(stderr, "%s: %s\n", program_.c_str(), line.c_str());
        fresh.push_back(problem);
    }
    std::fflush(stderr);
    told_ = std::move(problems);
    return fresh;
}

Registry& DefaultRegistry() {
    DefaultState& s = State();
    std::lock_guard lock(s.mutex);
    // An installed registry wins; otherwise the file registry is made once and returned from then
    // on.
    if (s.current) return *s.current;
    if (!s.file) s.file = std::make_shared<FileRegistry>();
    return *s.file;
}

void SetDefaultRegistry(std::shared_ptr<Registry> registry) {
    Exchange(std::move(registry));
}

ScopedDefaultRegistry::ScopedDefaultRegistry(std::shared_ptr<Registry> registry)
    : previous_(Exchange(std::move(registry))) {}

ScopedDefaultRegistry::~ScopedDefaultRegistry() {
    Exchange(std::move(previous_));
}

}  // namespace ov::reg
