// The entries of libovsrm.so, the status manager library. Each manager handle
// is a session with the status service (client.h), which connects again when
// the service was restarted; the handle value is a number, never a pointer, so
// a handle used after CloseManager, or a made-up one, is refused instead of
// followed.
//
// OVSRM_EVENT is a pointer to an ov::sync::Event owned by the caller. The
// library takes its own reference to the event when the request is made, so
// the caller may close its handle at any time.

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/ovsrm_api.h"
#include "outside/srm/client.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

// Exported with C linkage and default visibility, so each entry keeps its plain unmangled name and
// is visible from the shared object even when other symbols are hidden.
#define OVSRM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using ov::srm::Session;

// Longest NUL-terminated text an entry reads from its caller.
constexpr std::size_t kMaxTextUnits = 1 << 20;
// Upper bound on the count given to Notify; a larger count is refused before any names are split
// or targets built.
constexpr std::uint32_t kMaxNotifications = 256;

// Guards g_handles and g_next_handle together, so a handle number is taken and stored in one step.
std::mutex g_mutex;
std::map<std::uintptr_t, std::shared_ptr<Session>> g_handles;
// Starts at 1 and only grows, so no handle equals nullptr, the value Open writes on failure, and a
// closed handle's number is not handed out again.
std::uintptr_t g_next_handle = 1;

// Returns a copy of the shared pointer, so the session lives for the whole call even if
// CloseManager erases its entry meanwhile; an unknown or closed handle gives nullptr, which every
// caller turns into OVSRM_BAD_ARGUMENT.
std::shared_ptr<Session> Find(OVSRM_HANDLE handle) {
    std::lock_guard lock(g_mutex);
    const auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == g_handles.end() ? nullptr : it->second;
}

// Counts units up to the first zero, reading at most `max` of them; nullopt for a null pointer or
// when no zero lies within `max`. For example "ab" gives 2, while "abc" with max 2 gives nullopt
// without reading index 2.
template <class Char>
std::optional<std::size_t> BoundedLength(const Char* s, std::size_t max = kMaxTextUnits) {
    if (!s) return std::nullopt;
    for (std::size_t n = 0; n < max; ++n)
        if (s[n] == 0) return n;
    return std::nullopt;
}

// Null or unterminated text becomes nullopt, which the entries refuse; an empty string stays a
// valid empty value, checked separately where a key is required.
std::optional<std::u16string> Wide(const char16_t* s) {
    const auto n = BoundedLength(s);
    if (!n) return std::nullopt;
    return std::u16string(s, *n);
}

std::optional<std::u16string> Ansi(const char* s) {
    const auto n = BoundedLength(s);
    if (!n) return std::nullopt;
    return ov::text::FromAnsi(std::string_view(s, *n));
}

// A key list handed with its byte count: at most that many bytes, up to the
// first NUL.
std::optional<std::u16string> WideList(const char16_t* s, std::uint32_t bytes) {
    // Fewer than 2 bytes cannot hold one UTF-16 unit; an odd count drops its last byte, so 7 bytes
    // allow at most 3 units.
    if (!s || bytes < 2) return std::nullopt;
    const auto n = BoundedLength(s, bytes / 2);
    // Unlike Wide, a list with no NUL inside the count is taken whole: 6 bytes holding "abc" and
    // no terminator give "abc".
    return std::u16string(s, n ? *n : bytes / 2);
}

std::optional<std::u16string> AnsiList(const char* s, std::uint32_t bytes) {
    // Same as WideList for narrow text: up to `bytes` characters or the first NUL, then converted
    // with text::FromAnsi.
    if (!s || bytes < 1) return std::nullopt;
    const auto n = BoundedLength(s, bytes);
    return ov::text::FromAnsi(std::string_view(s, n ? *n : bytes));
}

// Writes nullptr first so a failed open leaves a defined handle; the session connects before
// g_mutex is taken, so a slow connect does not hold up calls on other handles.
int Open(const std::optional<std::u16string>& printer, std::uint32_t mode, OVSRM_HANDLE* handle) {
    if (!handle) return OVSRM_BAD_ARGUMENT;
    *handle = nullptr;
    if (!printer || printer->empty()) return OVSRM_BAD_ARGUMENT;
    int result = OVSRM_FAILED;
    std::shared_ptr<Session> c = Session::Open(*printer, mode, &result);
    if (!c) return result;
    std::lock_guard lock(g_mutex);
    const std::uintptr_t id = g_next_handle++;
    g_handles[id] = std::move(c);
    *handle = reinterpret_cast<OVSRM_HANDLE>(id);
    return OVSRM_OK;
}

int Get(OVSRM_HANDLE handle, const std::optional<std::u16string>& key, void* buffer,
        std::uint32_t size, std::uint32_t* needed) {
    auto c = Find(handle);
    if (!c) return OVSRM_BAD_ARGUMENT;
    if (!key || key->empty()) return OVSRM_BAD_ARGUMENT;
    // A read may be sent again on a new connection if the one it went out on dropped.
    const auto a = c->Call(ov::srm::wire::Type::kGet, ov::srm::wire::Writer().Str16(*key),
                           /*repeatable=*/true);
    if (a.result != OVSRM_OK) {
        // With no value yet the caller's size is reported as 0 rather than left unchanged.
        if (needed && a.result == OVSRM_NO_VALUE_YET) *needed = 0;
        return a.result;
    }
    ov::srm::wire::Reader r(a.payload);
    std::vector<std::uint8_t> value;
    // A reply whose payload lacks the byte field counts as a failure.
    if (!r.Bytes(&value)) return OVSRM_FAILED;
    const auto value_size = static_cast<std::uint32_t>(value.size());
    // The size is reported before the buffer is checked, so a caller can learn it with a null or
    // short buffer: a 10-byte value and size 8 give needed = 10 and OVSRM_BUFFER_TOO_SMALL, the
    // buffer untouched.
    if (needed) *needed = value_size;
    if (!buffer || size < value_size) return OVSRM_BUFFER_TOO_SMALL;
    // An empty value copies nothing; its data() need not point anywhere.
    if (!value.empty()) std::memcpy(buffer, value.data(), value.size());
    return OVSRM_OK;
}

int Set(OVSRM_HANDLE handle, const std::optional<std::u16string>& key, const void* data,
        std::uint32_t size, std::uint8_t form) {
    auto c = Find(handle);
    if (!c) return OVSRM_BAD_ARGUMENT;
    // Null data is allowed only with size 0, and the value is kept at least 65536 bytes under the
    // protocol's payload limit.
    if (!key || key->empty() || (!data && size > 0) ||
        size > ov::srm::wire::kMaxPayloadBytes - 65536)
        return OVSRM_BAD_ARGUMENT;
    const std::string_view bytes(static_cast<const char*>(data), data ? size : 0);
    // Not repeatable: a set that may already have reached the service is never sent a second time
    // on a new connection.
    return c
        ->Call(ov::srm::wire::Type::kSet, ov::srm::wire::Writer().Str16(*key).U8(form).Bytes(bytes),
               /*repeatable=*/false)
        .result;
}

int Refresh(OVSRM_HANDLE handle, const std::optional<std::u16string>& request,
            const std::optional<std::u16string>& keys, ov::srm::CompletionTarget target,
            std::uint32_t* request_id) {
    auto c = Find(handle);
    if (!c) return OVSRM_BAD_ARGUMENT;
    // Cleared only once the handle is found, then left 0 on any later refusal.
    if (request_id) *request_id = 0;
    if (!request || !keys) return OVSRM_BAD_ARGUMENT;
    return c->Refresh(*request, *keys, std::move(target), request_id);
}

int RefreshEvent(OVSRM_HANDLE handle, const std::optional<std::u16string>& request,
                 const std::optional<std::u16string>& keys, OVSRM_EVENT event,
                 std::uint32_t* request_id) {
    if (request_id) *request_id = 0;
    if (!event) return OVSRM_BAD_ARGUMENT;
    // The library keeps its own copy of the caller's event, so the caller may close theirs while
    // the request is pending.
    ov::sync::Event copy = *static_cast<const ov::sync::Event*>(event);
    // An event that tests false is refused before the handle is looked up.
    if (!copy) return OVSRM_BAD_ARGUMENT;
    return Refresh(handle, request, keys, std::move(copy), request_id);
}

int Notify(OVSRM_HANDLE handle, std::uint32_t count, const std::optional<std::u16string>& keys,
           OVSRM_HWND window, const std::uint32_t* messages, std::uint32_t* notification_id) {
    auto c = Find(handle);
    if (!c) return OVSRM_BAD_ARGUMENT;
    if (notification_id) *notification_id = 0;
    if (!keys || !messages || count == 0 || count > kMaxNotifications || window == 0)
        return OVSRM_BAD_ARGUMENT;
    const auto names = ov::srm::wire::SplitNames(*keys);
    // The key list must name exactly `count` keys; messages[i] then goes with the i-th name, so
    // count 2 and messages {m0, m1} give targets {window, m0} and {window, m1}.
    if (!names || names->size() != count) return OVSRM_BAD_ARGUMENT;
    std::vector<ov::srm::WindowTarget> targets;
    for (std::uint32_t i = 0; i < count; ++i)
        targets.push_back({window, messages[i]});
    // The session receives the joined key text unchanged, alongside the targets built from it.
    return c->Subscribe(*keys, std::move(targets), notification_id);
}

int Update(OVSRM_HANDLE handle, const std::optional<std::u16string>& key) {
    auto c = Find(handle);
    if (!c) return OVSRM_BAD_ARGUMENT;
    if (!key || key->empty()) return OVSRM_BAD_ARGUMENT;
    // Repeatable like a read, so it may be sent again once on a new connection.
    return c->Call(ov::srm::wire::Type::kUpdate, ov::srm::wire::Writer().Str16(*key), true).result;
}

// "SOFTWARE\Orvo\" followed by a key path: the only part of HKLM a client may write.
bool MayWriteKey(std::u16string_view key) {
    constexpr std::u16string_view kPrefix = u"SOFTWARE\\Orvo\\";
    // The prefix is compared ignoring ASCII case, and the key must be strictly longer, so the
    // prefix alone is refused.
    return key.size() > kPrefix.size() && ov::text::StartsWithIgnoreAsciiCase(key, kPrefix);
}

}  // namespace

OVSRM_EXPORT int OpenManagerExW(const char16_t* printer, std::uint32_t, std::uint32_t mode,
                                OVSRM_HANDLE* handle) {
    // The second argument is ignored, here and in OpenManagerExA.
    return Open(Wide(printer), mode, handle);
}

OVSRM_EXPORT int OpenManagerExA(const char* printer, std::uint32_t, std::uint32_t mode,
                                OVSRM_HANDLE* handle) {
    return Open(Ansi(printer), mode, handle);
}

OVSRM_EXPORT int CloseManager(OVSRM_HANDLE handle) {
    std::shared_ptr<Session> c;
    {
        // The entry is erased under the lock before Shut, so any later call with this handle is
        // refused; calls that already got the session from Find keep it alive until they return.
        std::lock_guard lock(g_mutex);
        const auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == g_handles.end()) return OVSRM_BAD_ARGUMENT;
        c = std::move(it->second);
        g_handles.erase(it);
    }
    // Runs outside g_mutex, so ending the connection does not block other handles.
    c->Shut();
    return OVSRM_OK;
}

OVSRM_EXPORT int GetPrinterStatusW(OVSRM_HANDLE handle, const char16_t* key, void* buffer,
                                   std::uint32_t size, std::uint32_t* needed) {
    return Get(handle, Wide(key), buffer, size, needed);
}

OVSRM_EXPORT int GetPrinterStatusA(OVSRM_HANDLE handle, const char* key, void* buffer,
                                   std::uint32_t size, std::uint32_t* needed) {
    return Get(handle, Ansi(key), buffer, size, needed);
}

OVSRM_EXPORT int GetPrinterStatusDirectA(OVSRM_HANDLE handle, const char* key, void* buffer,
                                         std::uint32_t size, std::uint32_t* needed) {
    // Follows the same path as GetPrinterStatusA.
    return Get(handle, Ansi(key), buffer, size, needed);
}

OVSRM_EXPORT int SetPrinterStatusDirectW(OVSRM_HANDLE handle, const char16_t* key, const void* data,
                                         std::uint32_t size) {
    // The wide entry marks its value kFormWide, the narrow one kFormBytes, so the service receives
    // which entry wrote the bytes.
    return Set(handle, Wide(key), data, size, ov::srm::wire::kFormWide);
}

OVSRM_EXPORT int SetPrinterStatusDirectA(OVSRM_HANDLE handle, const char* key, const void* data,
                                         std::uint32_t size) {
    return Set(handle, Ansi(key), data, size, ov::srm::wire::kFormBytes);
}

OVSRM_EXPORT int SetReqPrinterStatusEventW(OVSRM_HANDLE handle, const char16_t* request,
                                           const char16_t* keys, std::uint32_t keys_bytes,
                                           OVSRM_EVENT event, std::uint32_t* request_id) {
    // The keys arrive with a byte count, read by WideList up to that count or the first NUL.
    return RefreshEvent(handle, Wide(request), WideList(keys, keys_bytes), event, request_id);
}

OVSRM_EXPORT int SetReqPrinterStatusEventA(OVSRM_HANDLE handle, const char* request,
                                           const char* keys, std::uint32_t keys_bytes,
                                           OVSRM_EVENT event, std::uint32_t* request_id) {
    return RefreshEvent(handle, Ansi(request), AnsiList(keys, keys_bytes), event, request_id);
}

OVSRM_EXPORT int SetReqPrinterStatusMsgW(OVSRM_HANDLE handle, const char16_t* request,
                                         const char16_t* keys, std::uint32_t keys_bytes,
                                         OVSRM_HWND window, std::uint32_t message,
                                         std::uint32_t* request_id) {
    // A zero window is refused before the handle is even looked up.
    if (window == 0) return OVSRM_BAD_ARGUMENT;
    return Refresh(handle, Wide(request), WideList(keys, keys_bytes),
                   ov::srm::WindowTarget{window, message}, request_id);
}

OVSRM_EXPORT int SetReqPrinterStatusMsgA(OVSRM_HANDLE handle, const char* request, const char* keys,
                                         std::uint32_t keys_bytes, OVSRM_HWND window,
                                         std::uint32_t message, std::uint32_t* request_id) {
    if (window == 0) return OVSRM_BAD_ARGUMENT;
    return Refresh(handle, Ansi(request), AnsiList(keys, keys_bytes),
                   ov::srm::WindowTarget{window, message}, request_id);
}

// The two output pointers are ignored; request_id is the session's own id from the refresh
// entries.
OVSRM_EXPORT int ResSetPrinterStatus(OVSRM_HANDLE handle, std::uint32_t request_id, std::uint32_t*,
                                     std::uint32_t*) {
    auto c = Find(handle);
    if (!c) return OVSRM_BAD_ARGUMENT;
    return c->Release(request_id);
}

OVSRM_EXPORT int SetNotificationMsgExW(OVSRM_HANDLE handle, std::uint32_t count,
                                       const char16_t* keys, OVSRM_HWND window,
                                       const std::uint32_t* messages,
                                       std::uint32_t* notification_id) {
    return Notify(handle, count, Wide(keys), window, messages, notification_id);
}

OVSRM_EXPORT int SetNotificationMsgExA(OVSRM_HANDLE handle, std::uint32_t count, const char* keys,
                                       OVSRM_HWND window, const std::uint32_t* messages,
                                       std::uint32_t* notification_id) {
    return Notify(handle, count, Ansi(keys), window, messages, notification_id);
}

OVSRM_EXPORT int SetNotificationMsgW(OVSRM_HANDLE handle, const char16_t* key, OVSRM_HWND window,
                                     std::uint32_t message, std::uint32_t* notification_id) {
    // The single-key forms are Notify with a count of 1 and the one message.
    return Notify(handle, 1, Wide(key), window, &message, notification_id);
}

OVSRM_EXPORT int SetNotificationMsgA(OVSRM_HANDLE handle, const char* key, OVSRM_HWND window,
                                     std::uint32_t message, std::uint32_t* notification_id) {
    return Notify(handle, 1, Ansi(key), window, &message, notification_id);
}

OVSRM_EXPORT int KillNotificationMsg(OVSRM_HANDLE handle, std::uint32_t notification_id) {
    auto c = Find(handle);
    if (!c) return OVSRM_BAD_ARGUMENT;
    // notification_id is the session's own id, the one Notify returned.
    return c->Unsubscribe(notification_id);
}

OVSRM_EXPORT int UpdatePrinterStatusW(OVSRM_HANDLE handle, const char16_t* key) {
    return Update(handle, Wide(key));
}

OVSRM_EXPORT int UpdatePrinterStatusA(OVSRM_HANDLE handle, const char* key) {
    return Update(handle, Ansi(key));
}

// Needs no manager handle; only keys under the fixed prefix checked by MayWriteKey may be written.
OVSRM_EXPORT int RegSetValueHKLM(const char* subkey, const char* value_name, std::uint32_t type,
                                 const void* data, std::uint32_t size) {
    namespace reg = ov::reg;
    const auto key = Ansi(subkey);
    const auto name = Ansi(value_name);
    if (!key || !name || !MayWriteKey(*key) || (!data && size > 0)) return OVSRM_BAD_ARGUMENT;
    // Only string, binary and 32-bit values are accepted, and a DWORD must be exactly 4 bytes.
    if (type != reg::REG_SZ && type != reg::REG_BINARY && type != reg::REG_DWORD)
        return OVSRM_BAD_ARGUMENT;
    if (type == reg::REG_DWORD && size != 4) return OVSRM_BAD_ARGUMENT;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    auto& registry = reg::DefaultRegistry();
    reg::UniqueKey handle;
    // Opens the key or creates it when missing.
    if (reg::CreateKey(registry, reg::HKEY_LOCAL_MACHINE, *key, &handle) != reg::ERROR_SUCCESS)
        return OVSRM_FAILED;
    // Stays a failure unless one of the cases below writes.
    reg::LONG written = reg::ERROR_INVALID_PARAMETER;
    switch (type) {
        case reg::REG_SZ: {
            // String data is narrow text cut at its first NUL and then converted: 7 bytes
            // "abc\0xyz" store "abc".
            std::string_view text(reinterpret_cast<const char*>(bytes), size);
            if (const auto nul = text.find('\0'); nul != std::string_view::npos)
                text = text.substr(0, nul);
            written = reg::SetString(registry, handle.get(), *name, ov::text::FromAnsi(text));
            break;
        }
        case reg::REG_BINARY:
            written = reg::SetBinary(registry, handle.get(), *name,
                                     std::vector<reg::BYTE>(bytes, bytes + size));
            break;
        case reg::REG_DWORD: {
            std::uint32_t v;
            // Copied out byte by byte because `data` need not be aligned for a 32-bit read.
            std::memcpy(&v, bytes, 4);
            written = reg::SetDword(registry, handle.get(), *name, v);
            break;
        }
    }
    return written == reg::ERROR_SUCCESS ? OVSRM_OK : OVSRM_FAILED;
}
