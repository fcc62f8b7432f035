#include "outside/printersim/core/files.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "platform/files/files.h"
#include "platform/paths/paths.h"

namespace ov::printersim {

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view data) {
    const auto dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    return paths::EnsureDir(dir) && files::WriteFileAtomic(file, data) == 0;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::size_t limit) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace ov::printersim
