#pragma once
// Results of the calls that stand in for Windows API calls: what the call
// returned on success, or the error code that GetLastError() would have given
// (ERROR_* and WSA* numbers, kept as the Windows values so callers can compare
// them with the numbers that Windows documents).

#include <cstdint>
#include <utility>

namespace ov::sys {

// Common Windows error codes used by the platform layer.
inline constexpr std::uint32_t kErrorSuccess = 0;                // ERROR_SUCCESS
inline constexpr std::uint32_t kErrorFileNotFound = 2;           // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kErrorPathNotFound = 3;           // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t kErrorAccessDenied = 5;           // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kErrorInvalidHandle = 6;          // ERROR_INVALID_HANDLE
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;        // ERROR_NOT_ENOUGH_MEMORY
inline constexpr std::uint32_t kErrorWriteFault = 29;            // ERROR_WRITE_FAULT
inline constexpr std::uint32_t kErrorReadFault = 30;             // ERROR_READ_FAULT
inline constexpr std::uint32_t kErrorGenFailure = 31;            // ERROR_GEN_FAILURE
inline constexpr std::uint32_t kErrorNotSupported = 50;          // ERROR_NOT_SUPPORTED
inline constexpr std::uint32_t kErrorBadNetPath = 53;            // ERROR_BAD_NETPATH
inline constexpr std::uint32_t kErrorNetNameDeleted = 64;        // ERROR_NETNAME_DELETED
inline constexpr std::uint32_t kErrorInvalidParameter = 87;      // ERROR_INVALID_PARAMETER
inline constexpr std::uint32_t kErrorDiskFull = 112;             // ERROR_DISK_FULL
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;   // ERROR_INSUFFICIENT_BUFFER
inline constexpr std::uint32_t kErrorInvalidName = 123;          // ERROR_INVALID_NAME
inline constexpr std::uint32_t kErrorModNotFound = 126;          // ERROR_MOD_NOT_FOUND
inline constexpr std::uint32_t kErrorProcNotFound = 127;         // ERROR_PROC_NOT_FOUND
inline constexpr std::uint32_t kErrorBadExeFormat = 193;         // ERROR_BAD_EXE_FORMAT
inline constexpr std::uint32_t kErrorFilenameTooLong = 206;      // ERROR_FILENAME_EXCED_RANGE
inline constexpr std::uint32_t kErrorDirectory = 267;            // ERROR_DIRECTORY
inline constexpr std::uint32_t kErrorConnectionRefused = 1225;   // ERROR_CONNECTION_REFUSED
inline constexpr std::uint32_t kErrorNetworkUnreachable = 1231;  // ERROR_NETWORK_UNREACHABLE
inline constexpr std::uint32_t kErrorHostUnreachable = 1232;     // ERROR_HOST_UNREACHABLE
inline constexpr std::uint32_t kErrorTimeout = 1460;             // ERROR_TIMEOUT

// Maps an errno value to the nearest Windows error code.
std::uint32_t ErrorFromErrno(int err);

// A failed call; converts to any Result<T> and to Status.
struct Failure {
    std::uint32_t error;
};
// Builds a failure. An error of 0 would read as success, so it becomes ERROR_GEN_FAILURE.
inline Failure Fail(std::uint32_t error) {
    return Failure{error != kErrorSuccess ? error : kErrorGenFailure};
}

// The outcome of a call that returns BOOL and nothing else.
class Status {
  public:
    Status() = default;
    Status(Failure f) : error_(f.error) {}
    static Status Ok() { return Status(); }

    bool ok() const { return error_ == kErrorSuccess; }
    explicit operator bool() const { return ok(); }
    // The GetLastError() value; 0 on success.
    std::uint32_t error() const { return error_; }

  private:
    std::uint32_t error_ = kErrorSuccess;
};

// The outcome of a call that fills a buffer or returns a value on success.
template <class T>
class Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure f) : error_(f.error) {}

    bool ok() const { return error_ == kErrorSuccess; }
    explicit operator bool() const { return ok(); }
    std::uint32_t error() const { return error_; }
    // The value; a default-constructed T after a failure.
    T& value() & { return value_; }
    const T& value() const& { return value_; }
    T&& value() && { return std::move(value_); }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    T& operator*() & { return value_; }
    const T& operator*() const& { return value_; }
    // The status alone, to pass a failure on.
    Status status() const { return ok() ? Status() : Status(Failure{error_}); }

  private:
    T value_{};
    std::uint32_t error_ = kErrorSuccess;
};

}  // namespace ov::sys
