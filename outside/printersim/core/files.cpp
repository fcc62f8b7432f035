/*
 * Writes files by replacing them through a temporary sibling, and reads them whole under a size
 * cap. WriteFileAtomic uses WriteAll to push every byte through partial writes, then flushes the
 * file, renames it and flushes the folder. ReadWholeFile reads in 64 KiB chunks and returns
 * nothing rather than part of a file.
 */
#include "outside/printersim/core/files.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "platform/paths/paths.h"

namespace ov::printersim {

namespace {

bool WriteAll(int fd, std::string_view data) {
    // write may take fewer bytes than offered; the loop advances past what was written and retries
    // on EINTR, while any other error ends the write.
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view data) {
    const auto dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    if (!paths::EnsureDir(dir)) return false;
    // The temporary file is hidden and lives in the target folder, so rename stays within one file
    // system. The process id keeps two processes writing the same file from sharing one temporary.
    const auto tmp = dir / ("." + file.filename().string() + ".tmp" + std::to_string(::getpid()));
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // close is always called, and its failure also fails the write, since buffered write errors
    // may only show there.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The folder is flushed so that the rename itself reaches the disk; a failure here is ignored
    // and the call still reports success.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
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
        // Exactly limit bytes is allowed; one byte more returns nothing rather than a cut-off
        // file.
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
