/*
 * Translates errno values into the Windows error codes carried by Result and Status. Related errno
 * values share one code: EACCES, EPERM and EROFS all become ERROR_ACCESS_DENIED. Zero and any
 * value not listed become ERROR_GEN_FAILURE, so the result is never ERROR_SUCCESS.
 */
#include "platform/sys/result.h"

#include <cerrno>

namespace ov::sys {

std::uint32_t ErrorFromErrno(int err) {
    switch (err) {
        // errno 0 still maps to a failure code, so a failing call never reports ERROR_SUCCESS.
        case 0:
            return kErrorGenFailure;
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return kErrorAccessDenied;
        case EBADF:
            return kErrorInvalidHandle;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case EINVAL:
            return kErrorInvalidParameter;
        case ENOSPC:
        case EDQUOT:
            return kErrorDiskFull;
        case ENAMETOOLONG:
            return kErrorFilenameTooLong;
        case ECONNREFUSED:
            return kErrorConnectionRefused;
        case ENETUNREACH:
        case ENETDOWN:
            return kErrorNetworkUnreachable;
        case EHOSTUNREACH:
        case EHOSTDOWN:
            return kErrorHostUnreachable;
        case ETIMEDOUT:
            return kErrorTimeout;
        case EPIPE:
        case ECONNRESET:
        case ECONNABORTED:
            return kErrorNetNameDeleted;
        // ELIBBAD, like ENOEXEC, means the file exists but cannot be run or loaded.
        case ENOEXEC:
        case ELIBBAD:
            return kErrorBadExeFormat;
        case ENOSYS:
        case EOPNOTSUPP:
            return kErrorNotSupported;
        default:
            return kErrorGenFailure;
    }
}

}  // namespace ov::sys
