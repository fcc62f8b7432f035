#include "platform/sync/atoms.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <system_error>

#include "platform/paths/paths.h"
#include "platform/sync/detail/lock_file.h"

namespace ov::sync {

namespace {

constexpr const char* kTableFile = "atoms";
constexpr const char* kTableDraft = "atoms.new";
constexpr const char* kLockFile = "atoms.lock";
// Far above any real table (16384 atoms of 255 units); a bigger file is junk.
constexpr std::size_t kMaxTableBytes = 64u << 20;

std::string ReadWhole(const std::filesystem::path& path, bool* too_big) {
    std::string data;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return data;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > kMaxTableBytes) {
        *too_big = true;
        ::close(fd);
        return data;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (data.size() + static_cast<std::size_t>(n) > kMaxTableBytes) {
            *too_big = true;
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

// The table as stored; empty when there is none or it is damaged.
AtomTable Load(const std::filesystem::path& dir) {
    bool too_big = false;
    const std::string data = ReadWhole(dir / kTableFile, &too_big);
    if (too_big || data.empty()) return {};
    auto table = AtomTable::Parse(data);
    return table ? std::move(*table) : AtomTable();
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes a draft and renames it over the table, so that a reader sees either
// the old table or the new one. Called under the table lock.
bool Store(const std::filesystem::path& dir, const AtomTable& table) {
    const auto draft = dir / kTableDraft;
    int fd;
    do {
        fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, table.Serialize());
    if (::close(fd) != 0 || !written || ::rename(draft.c_str(), (dir / kTableFile).c_str()) != 0) {
        ::unlink(draft.c_str());
        return false;
    }
    return true;
}

class FileAtoms final : public GlobalAtoms {
  public:
    Atom GlobalAddAtomW(std::u16string_view name) override {
        if (!AtomTable::ValidName(name)) return 0;
        Atom atom = 0;
        Change([&](AtomTable& table) {
            atom = table.Add(name, CurrentProcess());
            return atom != 0;
        });
        return atom;
    }

    Atom GlobalFindAtomW(std::u16string_view name) override {
        if (!AtomTable::ValidName(name)) return 0;
        return Load(paths::RuntimeDir()).Find(name);
    }

    std::u16string GlobalGetAtomNameW(Atom atom) override {
        if (atom < kFirstAtom) return {};
        return Load(paths::RuntimeDir()).Name(atom);
    }

    bool GlobalDeleteAtom(Atom atom) override {
        if (atom < kFirstAtom) return false;
        return Change([&](AtomTable& table) { return table.Delete(atom, CurrentProcess()); });
    }

  private:
    // Reads the table under its lock, drops what ended processes left, applies
    // `change` and stores the result. False when `change` fails or the table
    // cannot be locked or written; a failed change stores nothing.
    template <class F>
    bool Change(F change) {
        std::lock_guard in_process(lock_);  // threads queue here rather than poll the file lock
        const auto dir = paths::RuntimeDir();
        detail::BriefFileLock file_lock(dir / kLockFile);
        if (!file_lock.held()) return false;
        AtomTable table = Load(dir);
        table.DropEndedProcesses(ProcessAlive);
        return change(table) && Store(dir, table);
    }

    std::mutex lock_;
};

class MemoryAtoms final : public GlobalAtoms {
  public:
    Atom GlobalAddAtomW(std::u16string_view name) override {
        std::lock_guard guard(lock_);
        return table_.Add(name, self_);
    }
    Atom GlobalFindAtomW(std::u16string_view name) override {
        std::lock_guard guard(lock_);
        return table_.Find(name);
    }
    std::u16string GlobalGetAtomNameW(Atom atom) override {
        std::lock_guard guard(lock_);
        return table_.Name(atom);
    }
    bool GlobalDeleteAtom(Atom atom) override {
        std::lock_guard guard(lock_);
        return table_.Delete(atom, self_);
    }

  private:
    std::mutex lock_;
    AtomTable table_;
    const ProcessKey self_{1, 0};
};

}  // namespace

GlobalAtoms& SystemAtoms() {
    static auto* atoms = new FileAtoms();  // never destroyed: may be used by static destructors
    return *atoms;
}

std::unique_ptr<GlobalAtoms> MakeMemoryAtoms() {
    return std::make_unique<MemoryAtoms>();
}

}  // namespace ov::sync
