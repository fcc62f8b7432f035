// A stand-in for the status manager library in programs started by the
// tests: every printer opens, its spooler reports it ready, nothing blocks it
// and the printer answers. Requests are accepted and never signalled; the
// PJL relay is not offered.

#include <cstring>
#include <string>

#include "common/ovsrm_api.h"

namespace {

// Each handle points to one of these, holding the printer name it was opened with; it lives until
// CloseManager deletes it.
struct Connection {
    std::u16string printer;
};

// The size-query rule: needed is always set to the value's size, and a null or short buffer gets
// OVSRM_BUFFER_TOO_SMALL with nothing copied, so a caller can retry with *needed bytes; e.g. the
// 24-byte CurrentStatus into 16 bytes leaves needed at 24. A null needed fails first and touches
// nothing.
int Copy(const void* value, std::uint32_t bytes, void* buffer, std::uint32_t size,
         std::uint32_t* needed) {
    if (!needed) return OVSRM_BAD_ARGUMENT;
    *needed = bytes;
    if (!buffer || size < bytes) return OVSRM_BUFFER_TOO_SMALL;
    std::memcpy(buffer, value, bytes);
    return OVSRM_OK;
}

// Keys are compared exactly, case included; CurrentStatus is six zero words, 24 bytes, and any
// other key has no value.
int Value(const std::u16string& key, void* buffer, std::uint32_t size, std::uint32_t* needed) {
    static const std::uint32_t kSpoolerReady = 0x8;
    static const std::uint32_t kCurrentStatus[6] = {};
    static const std::uint32_t kDualLm = 0x1;
    if (key == u"SpoolerStatus") return Copy(&kSpoolerReady, 4, buffer, size, needed);
    if (key == u"CurrentStatus") return Copy(kCurrentStatus, 24, buffer, size, needed);
    if (key == u"DualLM") return Copy(&kDualLm, 4, buffer, size, needed);
    // An unknown key also reports a needed size of 0, so a caller does not size a buffer from a
    // stale value.
    if (needed) *needed = 0;
    return OVSRM_NO_VALUE_YET;
}

// Each byte becomes one char16_t of the same value, so bytes above 0x7F map as Latin-1 and
// multibyte UTF-8 is not decoded; a null string gives an empty result.
std::u16string Widen(const char* s) {
    std::u16string out;
    for (; s && *s; ++s)
        out += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return out;
}

}  // namespace

extern "C" {

// A null or empty name or a null handle pointer is refused; each successful open allocates its own
// Connection, even for the same printer, so each handle needs its own CloseManager. Both flag
// words are ignored.
__attribute__((visibility("default"))) int OpenManagerExW(const char16_t* printer, std::uint32_t,
                                                          std::uint32_t, OVSRM_HANDLE* handle) {
    if (!printer || !*printer || !handle) return OVSRM_BAD_ARGUMENT;
    *handle = new Connection{printer};
    return OVSRM_OK;
}
// Same as the wide form, after widening the name byte by byte.
__attribute__((visibility("default"))) int OpenManagerExA(const char* printer, std::uint32_t,
                                                          std::uint32_t, OVSRM_HANDLE* handle) {
    if (!printer || !*printer || !handle) return OVSRM_BAD_ARGUMENT;
    *handle = new Connection{Widen(printer)};
    return OVSRM_OK;
}
// Deleting a null handle does nothing, so closing a failed open still returns OVSRM_OK.
__attribute__((visibility("default"))) int CloseManager(OVSRM_HANDLE handle) {
    delete static_cast<Connection*>(handle);
    return OVSRM_OK;
}
// A handle is required, but its printer is not looked at: every printer reports the same values.
__attribute__((visibility("default"))) int GetPrinterStatusW(OVSRM_HANDLE handle,
                                                             const char16_t* key, void* buffer,
                                                             std::uint32_t size,
                                                             std::uint32_t* needed) {
    if (!handle || !key) return OVSRM_BAD_ARGUMENT;
    return Value(key, buffer, size, needed);
}
__attribute__((visibility("default"))) int GetPrinterStatusA(OVSRM_HANDLE handle, const char* key,
                                                             void* buffer, std::uint32_t size,
                                                             std::uint32_t* needed) {
    if (!handle || !key) return OVSRM_BAD_ARGUMENT;
    return Value(Widen(key), buffer, size, needed);
}
// The direct exchange calls, reads and writes alike, fail with OVSRM_NO_EXCHANGE whatever they are
// given.
__attribute__((visibility("default"))) int GetPrinterStatusDirectA(OVSRM_HANDLE, const char*, void*,
                                                                   std::uint32_t, std::uint32_t*) {
    return OVSRM_NO_EXCHANGE;
}
__attribute__((visibility("default"))) int SetPrinterStatusDirectW(OVSRM_HANDLE, const char16_t*,
                                                                   const void*, std::uint32_t) {
    return OVSRM_NO_EXCHANGE;
}
__attribute__((visibility("default"))) int SetPrinterStatusDirectA(OVSRM_HANDLE, const char*,
                                                                   const void*, std::uint32_t) {
    return OVSRM_NO_EXCHANGE;
}
// Registrations succeed and write id 1 when asked, so every request shares that id; the event is
// kept nowhere and never set.
__attribute__((visibility("default"))) int SetReqPrinterStatusEventW(OVSRM_HANDLE, const char16_t*,
                                                                     const char16_t*, std::uint32_t,
                                                                     OVSRM_EVENT,
                                                                     std::uint32_t* id) {
    if (id) *id = 1;
    return OVSRM_OK;
}
__attribute__((visibility("default"))) int SetReqPrinterStatusEventA(OVSRM_HANDLE, const char*,
                                                                     const char*, std::uint32_t,
                                                                     OVSRM_EVENT,
                                                                     std::uint32_t* id) {
    if (id) *id = 1;
    return OVSRM_OK;
}
// As with events, the window and message are dropped, so no status message is ever sent.
__attribute__((visibility("default"))) int SetReqPrinterStatusMsgW(OVSRM_HANDLE, const char16_t*,
                                                                   const char16_t*, std::uint32_t,
                                                                   OVSRM_HWND, std::uint32_t,
                                                                   std::uint32_t* id) {
    if (id) *id = 1;
    return OVSRM_OK;
}
__attribute__((visibility("default"))) int SetReqPrinterStatusMsgA(OVSRM_HANDLE, const char*,
                                                                   const char*, std::uint32_t,
                                                                   OVSRM_HWND, std::uint32_t,
                                                                   std::uint32_t* id) {
    if (id) *id = 1;
    return OVSRM_OK;
}
// Succeeds without writing either output pointer, so callers see whatever those held before.
__attribute__((visibility("default"))) int ResSetPrinterStatus(OVSRM_HANDLE, std::uint32_t,
                                                               std::uint32_t*, std::uint32_t*) {
    return OVSRM_OK;
}
__attribute__((visibility("default"))) int SetNotificationMsgExW(OVSRM_HANDLE, std::uint32_t,
                                                                 const char16_t*, OVSRM_HWND,
                                                                 const std::uint32_t*,
                                                                 std::uint32_t* id) {
    if (id) *id = 1;
    return OVSRM_OK;
}
__attribute__((visibility("default"))) int SetNotificationMsgExA(OVSRM_HANDLE, std::uint32_t,
                                                                 const char*, OVSRM_HWND,
                                                                 const std::uint32_t*,
                                                                 std::uint32_t* id) {
    if (id) *id = 1;
    return OVSRM_OK;
}
__attribute__((visibility("default"))) int SetNotificationMsgW(OVSRM_HANDLE, const char16_t*,
                                                               OVSRM_HWND, std::uint32_t,
                                                               std::uint32_t* id) {
    if (id) *id = 1;
    return OVSRM_OK;
}
__attribute__((visibility("default"))) int SetNotificationMsgA(OVSRM_HANDLE, const char*,
                                                               OVSRM_HWND, std::uint32_t,
                                                               std::uint32_t* id) {
    if (id) *id = 1;
    return OVSRM_OK;
}
// Any id is accepted, since nothing was ever registered.
__attribute__((visibility("default"))) int KillNotificationMsg(OVSRM_HANDLE, std::uint32_t) {
    return OVSRM_OK;
}
// Refreshing changes nothing: the values in Value are fixed.
__attribute__((visibility("default"))) int UpdatePrinterStatusW(OVSRM_HANDLE, const char16_t*) {
    return OVSRM_OK;
}
__attribute__((visibility("default"))) int UpdatePrinterStatusA(OVSRM_HANDLE, const char*) {
    return OVSRM_OK;
}

}  // extern "C"
