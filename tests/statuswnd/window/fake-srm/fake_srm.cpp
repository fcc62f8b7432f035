// A status manager library for tests of programs that load libovsrm.so by
// name. It knows no service: every printer it is opened for has the values
// of the file named by OV_FAKE_SRM_VALUES, one per line as "<name> <hex
// bytes>" (read again at every read), and it appends what it is asked to do
// to the file named by OV_FAKE_SRM_LOG ("open <printer> <mode>",
// "register <count>", "kill", "close").

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/ovsrm_api.h"
#include "platform/text/text.h"

// Exports each entry point under its unmangled C name with default visibility, so a loader can
// find it by name.
#define FAKE_SRM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Serialises both the log appends and the handle counter.
std::mutex g_mutex;
// Incremented before use, so the first handle is 1 and the second is 2; no handle is ever 0.
int g_handles = 0;

// Does nothing when OV_FAKE_SRM_LOG is unset or empty, and reopens the file in append mode on each
// call so that earlier lines are kept.
void Log(const std::string& line) {
    const char* path = std::getenv("OV_FAKE_SRM_LOG");
    if (!path || !*path) return;
    std::lock_guard lock(g_mutex);
    std::ofstream(path, std::ios::app) << line << "\n";
}

// Rereads the values file on every call, so a test can change it between reads; if a name appears
// twice, its later line wins.
std::map<std::u16string, std::vector<std::uint8_t>> Values() {
    std::map<std::u16string, std::vector<std::uint8_t>> values;
    const char* path = std::getenv("OV_FAKE_SRM_VALUES");
    if (!path || !*path) return values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, hex;
        if (!(words >> name)) continue;
        // A line with only a name yields an empty value; an odd trailing digit is dropped, so
        // "abc" gives the single byte 0xab.
        words >> hex;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        values[ov::text::FromUtf8(name)] = std::move(bytes);
    }
    return values;
}

}  // namespace

FAKE_SRM_EXPORT int OpenManagerExW(const char16_t* printer, std::uint32_t, std::uint32_t mode,
                                   OVSRM_HANDLE* handle) {
    if (!printer || !handle) return OVSRM_BAD_ARGUMENT;
    // Logged before taking g_mutex, because Log locks the same non-recursive mutex itself.
    Log("open " + ov::text::ToUtf8(printer) + " " + std::to_string(mode));
    std::lock_guard lock(g_mutex);
    *handle = reinterpret_cast<OVSRM_HANDLE>(static_cast<std::uintptr_t>(++g_handles));
    return OVSRM_OK;
}

// Ignores the handle and logs one "close" per call.
FAKE_SRM_EXPORT int CloseManager(OVSRM_HANDLE) {
    Log("close");
    return OVSRM_OK;
}

FAKE_SRM_EXPORT int GetPrinterStatusW(OVSRM_HANDLE, const char16_t* key, void* buffer,
                                      std::uint32_t size, std::uint32_t* needed) {
    if (!key || !needed) return OVSRM_BAD_ARGUMENT;
    const auto values = Values();
    const auto it = values.find(key);
    // An unknown key leaves needed untouched.
    if (it == values.end()) return OVSRM_NO_VALUE_YET;
    *needed = static_cast<std::uint32_t>(it->second.size());
    if (!buffer || size < it->second.size()) return OVSRM_BUFFER_TOO_SMALL;
    std::memcpy(buffer, it->second.data(), it->second.size());
    return OVSRM_OK;
}

FAKE_SRM_EXPORT int SetPrinterStatusDirectW(OVSRM_HANDLE, const char16_t*, const void*,
                                            std::uint32_t) {
    return OVSRM_OK;
}

FAKE_SRM_EXPORT int SetReqPrinterStatusMsgW(OVSRM_HANDLE, const char16_t*, const char16_t*,
                                            std::uint32_t, OVSRM_HWND, std::uint32_t,
                                            std::uint32_t* request_id) {
    // Every request gets id 1, so ids never tell requests apart.
    if (request_id) *request_id = 1;
    Log("refresh");
    return OVSRM_OK;
}

FAKE_SRM_EXPORT int ResSetPrinterStatus(OVSRM_HANDLE, std::uint32_t, std::uint32_t*,
                                        std::uint32_t*) {
    return OVSRM_OK;
}

FAKE_SRM_EXPORT int UpdatePrinterStatusW(OVSRM_HANDLE, const char16_t*) {
    return OVSRM_OK;
}

FAKE_SRM_EXPORT int SetNotificationMsgW(OVSRM_HANDLE, const char16_t*, OVSRM_HWND, std::uint32_t,
                                        std::uint32_t* id) {
    if (id) *id = 1;
    return OVSRM_OK;
}

FAKE_SRM_EXPORT int SetNotificationMsgExW(OVSRM_HANDLE, std::uint32_t count, const char16_t*,
                                          OVSRM_HWND, const std::uint32_t*, std::uint32_t* id) {
    if (id) *id = 1;
    // Only the count of registrations is logged, not the names or window.
    Log("register " + std::to_string(count));
    return OVSRM_OK;
}

FAKE_SRM_EXPORT int KillNotificationMsg(OVSRM_HANDLE, std::uint32_t) {
    // The id passed in is not checked.
    Log("kill");
    return OVSRM_OK;
}
