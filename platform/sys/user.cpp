/*
 * Gives the effective user's login name from the user database, falling back to $USER and then the
 * decimal uid.
 */
#include "platform/sys/user.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/text/text.h"

namespace ov::sys {

std::u16string GetUserNameW() {
    const uid_t uid = ::geteuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit, and 16384 bytes is used then.
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return text::FromUtf8(found->pw_name);
    if (const char* user = std::getenv("USER"); user && *user) return text::FromUtf8(user);
    return text::FromUtf8(std::to_string(uid));
}

}  // namespace ov::sys
