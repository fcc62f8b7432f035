/*
 * Stores each hive as a text file and keeps the parsed tree of each hive in a cache slot, so a
 * read parses a file again only when its identity on disk changed. Load compares a fresh stat with
 * the one taken when the file was last read, treats a missing file as an empty hive, and records a
 * parse or I/O failure as the slot's status. Write serializes writers across processes with flock
 * on a separate lock file and reloads the hive. It then lets the caller change the tree, writes a
 * temporary file, flushes it and renames it over the hive. One mutex per store serializes Read,
 * Write and HiveError within the process.
 */
#include "platform/registry/file_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/paths/paths.h"

namespace ov::reg {

namespace {

// Maps a root to its cache slot: HKEY_LOCAL_MACHINE to 0, HKEY_CURRENT_USER to 1, and every other
// root to 2, so HKEY_CLASSES_ROOT uses slot 2.
int HiveIndex(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return 0;
    if (root == HKEY_CURRENT_USER) return 1;
    return 2;
}

// Owns one file descriptor and closes it on destruction or Reset. It is move-only so a descriptor
// is closed exactly once; -1 means none.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

// Permission errors and a read-only file system become ERROR_ACCESS_DENIED; any other errno,
// including 0, becomes ERROR_REGISTRY_IO_FAILED.
LONG FromErrno(int err) {
    return (err == EACCES || err == EPERM || err == EROFS) ? ERROR_ACCESS_DENIED
                                                           : ERROR_REGISTRY_IO_FAILED;
}

// Two stat results count as the same unchanged file only when device, inode, size, and both
// modification and status-change times match to the nanosecond, so an edit that keeps the size is
// still told apart through the timestamps.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Loops because write may accept only part of the buffer. An interrupted call (EINTR) is retried;
// any other error returns false with errno set.
bool WriteAll(int fd, std::string_view data) {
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

// Reads to end of file in 64 KiB chunks and retries on EINTR. It returns true at end of file and
// false on the first other error.
bool ReadAll(int fd, std::string* out) {
    out->clear();
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out->append(buf, static_cast<std::size_t>(n));
    }
}

// One hive as last read from its file.
struct Cached {
    std::filesystem::path file;  // the file it was read from
    bool valid = false;          // false: read the file again before use
    bool exists = false;
    // The stat of the file as last read; Load compares it with a fresh stat to decide whether the
    // file changed.
    struct stat id {};
    // Kept open while cached: as long as it is, no other file can take its
    // inode number, so an equal identity means an unchanged file.
    Fd fd;
    hive::Node root;
    // ERROR_BADDB after a failed parse, so calls keep failing until the file's identity changes.
    LONG status = ERROR_SUCCESS;
    std::string error;
};

class FileStore final : public HiveStore {
  public:
    explicit FileStore(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // When dir_ is empty the folder is resolved at each call; if it moves, Load sees a different
    // path and reads the hive again.
    std::filesystem::path Dir() const { return dir_.empty() ? paths::RegistryDir() : dir_; }

    std::filesystem::path HiveFile(HKEY root) const {
        return Dir() / (text::ToUtf8(hive::RootName(root)) + ".reg");
    }

    void SetHook(std::function<bool()> hook) {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

    // Takes no file lock and trusts the cache when Load finds the file unchanged. fn runs while
    // mutex_ is held, so it must not call back into this store.
    LONG Read(HKEY root, const std::function<LONG(const hive::Node&)>& fn) override {
        std::lock_guard lock(mutex_);
        Cached& c = cache_[HiveIndex(root)];
        if (LONG r = Load(root, c)) return r;
        return fn(c.root);
    }

    LONG Write(HKEY root, const std::function<LONG(hive::Node&, bool&)>& fn) override {
        std::lock_guard lock(mutex_);
        Cached& c = cache_[HiveIndex(root)];
        const std::filesystem::path file = HiveFile(root);
        // errno is cleared first so that an EnsureDir failure that sets no errno maps to
        // ERROR_REGISTRY_IO_FAILED rather than to a leftover value.
        errno = 0;
        if (!paths::EnsureDir(file.parent_path())) return FromErrno(errno);

        const std::string lock_name = file.string() + ".lock";
        // The lock lives in its own file because the hive file is replaced by rename; a lock taken
        // on the hive's own descriptor would stay with the old inode.
        Fd lock_fd(::open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!lock_fd) return FromErrno(errno);
        // Blocks until no other process holds the lock and retries on EINTR. The lock is released
        // when lock_fd closes at return.
        while (::flock(lock_fd.get(), LOCK_EX) != 0)
            if (errno != EINTR) return FromErrno(errno);

        // Under the lock, the file is the truth: read it again.
        c.valid = false;
        // A hive that fails to parse stops here with ERROR_BADDB, so such a file is never
        // overwritten.
        if (LONG r = Load(root, c)) return r;
        // An existing hive file without write permission refuses the write before fn runs.
        if (c.exists && ::access(file.c_str(), W_OK) != 0) return FromErrno(errno);

        bool changed = false;
        // Nothing is written when fn fails or reports no change; the cache stays valid then,
        // because fn changes nothing when it fails.
        if (LONG r = fn(c.root, changed); r != ERROR_SUCCESS || !changed) return r;
        // The cached tree is now ahead of the file; it becomes valid again only
        // once the new file is in place.
        c.valid = false;

        const std::string content = hive::Format(c.root, hive::RootName(root));
        const std::string tmp_name = file.string() + ".tmp";
        Fd tmp(
            ::open(tmp_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!tmp) return FromErrno(errno);
        // The new file takes the permission bits of the file it replaces; a brand-new hive keeps
        // the mode given to open.
        if (c.exists) ::fchmod(tmp.get(), c.id.st_mode & 07777);
        // The fsync comes before the rename so the file that takes the hive's name is complete on
        // disk. On failure the partial temporary file is removed.
        if (!WriteAll(tmp.get(), content) || ::fsync(tmp.get()) != 0) {
            const int err = errno;
            ::unlink(tmp_name.c_str());
            return FromErrno(err);
        }
        tmp.Reset();
        // The test hook runs once the temporary file is complete and closed. On false, the
        // temporary file is left behind and the hive file is untouched.
        if (hook_ && !hook_()) return ERROR_REGISTRY_IO_FAILED;
        // Because rename replaces the hive in one step, anyone opening the path sees either the
        // old file or the new one.
        if (::rename(tmp_name.c_str(), file.c_str()) != 0) {
            const int err = errno;
            ::unlink(tmp_name.c_str());
            return FromErrno(err);
        }
        // Flushing the folder makes the rename itself durable. A failure here is not reported,
        // since the new hive is already in place.
        Fd dir_fd(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir_fd) ::fsync(dir_fd.get());

        // Keep the tree just written as the cache, with the new file's identity
        // (no other writer can replace the file while the lock is held).
        Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        // If reopening fails, the cache stays invalid and the next call reads the file again; the
        // write itself still succeeded.
        if (fd && ::fstat(fd.get(), &c.id) == 0) {
            c.fd = std::move(fd);
            c.file = file;
            c.exists = true;
            c.status = ERROR_SUCCESS;
            c.error.clear();
            c.valid = true;
        }
        return ERROR_SUCCESS;
    }

    // Loads first so the message reflects the file as it is now; an empty string means the hive
    // has no error.
    std::string HiveError(HKEY root) const override {
        std::lock_guard lock(mutex_);
        Cached& c = cache_[HiveIndex(root)];
        Load(root, c);
        return c.status == ERROR_SUCCESS ? std::string() : c.error;
    }

  private:
    // Brings `c` up to date with the hive file; returns the hive's status.
    LONG Load(HKEY root, Cached& c) const {
        // There are three outcomes. A missing file is an empty hive, and an unchanged file returns
        // the cached status without reading. Any other file is opened, read and parsed again.
        const std::filesystem::path file = HiveFile(root);
        const bool same_path = c.file == file;
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) {
            const int err = errno;
            if (err == ENOENT || err == ENOTDIR) {
                // A missing file, or a missing folder on its path, is an empty hive. The cache is
                // rebuilt only if it did not already hold that empty hive for this path.
                if (!(c.valid && same_path && !c.exists)) SetEmpty(root, c, file);
                return ERROR_SUCCESS;
            }
            return SetFailed(c, file, FromErrno(err), std::strerror(err));
        }
        // When the identity is unchanged, the cached tree and status stand without reading,
        // including an ERROR_BADDB from a failed parse.
        if (c.valid && same_path && c.exists && SameFile(c.id, st)) return c.status;

        Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) {
            const int err = errno;
            // The file can vanish between stat and open; that case is treated as a missing file.
            if (err == ENOENT) {
                SetEmpty(root, c, file);
                return ERROR_SUCCESS;
            }
            return SetFailed(c, file, FromErrno(err), std::strerror(err));
        }
        std::string bytes;
        // fstat on the open descriptor records the identity of the file actually read, not of
        // whatever the path named at the earlier stat.
        if (::fstat(fd.get(), &c.id) != 0 || !ReadAll(fd.get(), &bytes)) {
            const int err = errno;
            return SetFailed(c, file, FromErrno(err), std::strerror(err));
        }
        c.fd = std::move(fd);
        c.file = file;
        c.exists = true;
        // The entry is valid even after a parse error: the bad content stays cached with
        // ERROR_BADDB until the file's identity changes.
        c.valid = true;
        hive::ParseError error;
        if (hive::Parse(bytes, hive::RootName(root), &c.root, &error)) {
            c.status = ERROR_SUCCESS;
            c.error.clear();
        } else {
            c.status = ERROR_BADDB;
            // Example message: <folder>/HKEY_CURRENT_USER.reg:12: missing closing quote.
            c.error = file.string() + ":" + std::to_string(error.line) + ": " + error.message;
        }
        return c.status;
    }

    // Caches an empty tree named after the root, with no open descriptor, for a hive whose file
    // does not exist.
    static void SetEmpty(HKEY root, Cached& c, const std::filesystem::path& file) {
        c.fd.Reset();
        c.root = hive::Node{};
        c.root.name = std::u16string(hive::RootName(root));
        c.file = file;
        c.exists = false;
        c.valid = true;
        c.status = ERROR_SUCCESS;
        c.error.clear();
    }

    // Marks the entry invalid so the next call tries the file again, and keeps the status and
    // message for HiveError. The old tree is left as it was but is not handed to callers while
    // Load fails.
    static LONG SetFailed(Cached& c, const std::filesystem::path& file, LONG status,
                          const char* why) {
        c.fd.Reset();
        c.valid = false;  // try again at the next call
        c.status = status;
        c.error = file.string() + ": " + why;
        return status;
    }

    const std::filesystem::path dir_;
    mutable std::mutex mutex_;
    // One entry per HiveIndex slot. The array is mutable because the const HiveError refreshes it
    // through Load.
    mutable std::array<Cached, 3> cache_;
    std::function<bool()> hook_;
};

}  // namespace

FileRegistry::FileRegistry(std::filesystem::path dir)
    : RegistryCore(std::make_unique<FileStore>(std::move(dir))) {}

// Returns an empty path for any root other than the three hive roots.
std::filesystem::path FileRegistry::HiveFile(HKEY root) const {
    if (hive::RootName(root).empty()) return {};
    return static_cast<FileStore&>(store()).HiveFile(root);
}

// The cast holds because this class's constructor always installs a FileStore.
void FileRegistry::SetBeforeReplaceHookForTest(std::function<bool()> hook) {
    static_cast<FileStore&>(store()).SetHook(std::move(hook));
}

}  // namespace ov::reg
