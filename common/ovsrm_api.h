#pragma once
// The entries of the status manager library ("OVSRM.DLL", libovsrm.so here),
// which both deliverables load by name and bind one by one. The library keeps a
// per-printer store of named binary values that the status service refreshes,
// and relays PJL between a client and the printer.
//
// Texts of the W entries are NUL-terminated UTF-16, those of the A entries
// NUL-terminated 8-bit text. A window handle is the platform's 64-bit window
// handle; an event handle (OVSRM_EVENT) is a pointer to the caller's
// ov::sync::Event, of which the library takes its own reference when a
// request is made.

#include <cstdint>

extern "C" {

typedef void* OVSRM_HANDLE;
typedef std::uint64_t OVSRM_HWND;
typedef void* OVSRM_EVENT;

// Result codes.
enum : int {
    OVSRM_OK = 0,
    OVSRM_NO_VALUE_YET = 1,        // the value has not been read from the printer yet
    OVSRM_BUSY = -19,              // the printer is busy with another exchange or a poll; retry
    OVSRM_BUFFER_TOO_SMALL = -36,  // the needed size is returned through the size argument
    OVSRM_BUSY_POLLING = -38,      // the service is polling the printer; retry
    OVSRM_FAILED = -1,             // a call through an unbound entry, or a general failure
    OVSRM_NOT_CONNECTED = -2,      // the status service cannot be reached
    OVSRM_BAD_ARGUMENT = -3,       // a null or malformed argument
    OVSRM_NO_PRINTER = -4,         // the printer is not known to the service
    OVSRM_NO_EXCHANGE = -5,        // a relay request without an open exchange
    OVSRM_TIMEOUT = -6,            // the service did not answer in time
};

// Modes of OpenManagerExW: the Vantrel opens with 8, the Status Window with 3.
enum : std::uint32_t { OVSRM_MODE_STATUS_WINDOW = 3, OVSRM_MODE_VANTREL = 8 };

typedef int (*PFN_OpenManagerExW)(const char16_t* printer, std::uint32_t reserved,
                                  std::uint32_t mode, OVSRM_HANDLE* handle);
typedef int (*PFN_OpenManagerExA)(const char* printer, std::uint32_t reserved, std::uint32_t mode,
                                  OVSRM_HANDLE* handle);
typedef int (*PFN_CloseManager)(OVSRM_HANDLE handle);

typedef int (*PFN_GetPrinterStatusW)(OVSRM_HANDLE handle, const char16_t* key, void* buffer,
                                     std::uint32_t size, std::uint32_t* needed);
typedef int (*PFN_GetPrinterStatusA)(OVSRM_HANDLE handle, const char* key, void* buffer,
                                     std::uint32_t size, std::uint32_t* needed);
typedef int (*PFN_GetPrinterStatusDirectA)(OVSRM_HANDLE handle, const char* key, void* buffer,
                                           std::uint32_t size, std::uint32_t* needed);

typedef int (*PFN_SetPrinterStatusDirectW)(OVSRM_HANDLE handle, const char16_t* key,
                                           const void* data, std::uint32_t size);
typedef int (*PFN_SetPrinterStatusDirectA)(OVSRM_HANDLE handle, const char* key, const void* data,
                                           std::uint32_t size);

typedef int (*PFN_SetReqPrinterStatusEventW)(OVSRM_HANDLE handle, const char16_t* request,
                                             const char16_t* keys, std::uint32_t keys_bytes,
                                             OVSRM_EVENT event, std::uint32_t* request_id);
typedef int (*PFN_SetReqPrinterStatusEventA)(OVSRM_HANDLE handle, const char* request,
                                             const char* keys, std::uint32_t keys_bytes,
                                             OVSRM_EVENT event, std::uint32_t* request_id);
typedef int (*PFN_SetReqPrinterStatusMsgW)(OVSRM_HANDLE handle, const char16_t* request,
                                           const char16_t* keys, std::uint32_t keys_bytes,
                                           OVSRM_HWND window, std::uint32_t message,
                                           std::uint32_t* request_id);
typedef int (*PFN_SetReqPrinterStatusMsgA)(OVSRM_HANDLE handle, const char* request,
                                           const char* keys, std::uint32_t keys_bytes,
                                           OVSRM_HWND window, std::uint32_t message,
                                           std::uint32_t* request_id);
typedef int (*PFN_ResSetPrinterStatus)(OVSRM_HANDLE handle, std::uint32_t request_id,
                                       std::uint32_t* reserved1, std::uint32_t* reserved2);

typedef int (*PFN_SetNotificationMsgExW)(OVSRM_HANDLE handle, std::uint32_t count,
                                         const char16_t* keys, OVSRM_HWND window,
                                         const std::uint32_t* messages,
                                         std::uint32_t* notification_id);
typedef int (*PFN_SetNotificationMsgExA)(OVSRM_HANDLE handle, std::uint32_t count, const char* keys,
                                         OVSRM_HWND window, const std::uint32_t* messages,
                                         std::uint32_t* notification_id);
typedef int (*PFN_SetNotificationMsgW)(OVSRM_HANDLE handle, const char16_t* key, OVSRM_HWND window,
                                       std::uint32_t message, std::uint32_t* notification_id);
typedef int (*PFN_SetNotificationMsgA)(OVSRM_HANDLE handle, const char* key, OVSRM_HWND window,
                                       std::uint32_t message, std::uint32_t* notification_id);
typedef int (*PFN_KillNotificationMsg)(OVSRM_HANDLE handle, std::uint32_t notification_id);

// Asks the service to read the named value from the printer again now.
typedef int (*PFN_UpdatePrinterStatusW)(OVSRM_HANDLE handle, const char16_t* key);
typedef int (*PFN_UpdatePrinterStatusA)(OVSRM_HANDLE handle, const char* key);

// Writes a value below HKEY_LOCAL_MACHINE on the caller's behalf.
// type: 1 text, 3 bytes, 4 32-bit number.
typedef int (*PFN_RegSetValueHKLM)(const char* subkey, const char* value_name, std::uint32_t type,
                                   const void* data, std::uint32_t size);

}  // extern "C"

namespace ov::srm {

// Relay keys of the Vantrel's PJL exchanges.
inline constexpr char16_t kStartExchangeMc[] = u"VantrelUstatusStart_MC";
inline constexpr char16_t kStartExchangeSend[] = u"VantrelUstatusStart_Send";
inline constexpr char16_t kExchangeRead[] = u"VantrelUstatusRead";
inline constexpr char16_t kExchangeEnd[] = u"VantrelUstatusEnd";
inline constexpr char16_t kGetResponse[] = u"GetResponse";
inline constexpr char kReplyValue[] = "VLValue";
inline constexpr char16_t kOneWayValue[] = u"VLValue2";
inline constexpr char16_t kRefreshRequest[] = u"RefreshStatus";

}  // namespace ov::srm
