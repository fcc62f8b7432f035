/*
 * Writes byte buffers fully to a descriptor and replaces files through a temporary sibling.
 * WriteFileAtomic writes the draft with WriteAll, then renames it over the target, so readers see
 * either the old content or the new.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace ov::files {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 would make no progress, so it is reported as EIO.
            if (n == 0) errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int WriteFileAtomic(const std::filesystem::path& file, std::string_view data,
                    const AtomicWriteOptions& options) {
    static std::atomic<unsigned> counter{0};
    const auto folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // Unique per process and call, so concurrent writers never share a draft.
    const auto temp = folder / ("." + file.filename().string() + "." + std::to_string(::getpid()) +
                                "." + std::to_string(counter.fetch_add(1)) + ".tmp");
    // The mask 07777 keeps only the permission bits of an existing file and drops its file-type
    // bits.
    mode_t mode = static_cast<mode_t>(options.mode);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) mode = st.st_mode & 07777;

    int fd;
    do {
        // O_EXCL with O_NOFOLLOW refuses a leftover draft or a link at that name; the draft stays
        // 0600 until fchmod.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    int err = 0;
    if (!WriteAll(fd, data)) err = errno;
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (!err && options.sync && ::fsync(fd) != 0) err = errno;
    // A close error counts only when no earlier step failed, so the first errno is the one
    // returned.
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && options.before_replace && !options.before_replace()) return EIO;
    // The draft sits in the target's folder, so the rename stays on one filesystem and replaces
    // the target in one step.
    if (!err && ::rename(temp.c_str(), file.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return err;
    }
    if (options.sync) {
        // Flushing the folder makes the rename itself durable; failures here are not reported once
        // the rename succeeded.
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return 0;
}

}  // namespace ov::files
